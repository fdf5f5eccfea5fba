/*
 * Measures songs against their limits and words the errors for those that pass them. Bytes are
 * limited while a song is read, notes once it is parsed, and both limits derive from max_notes.
 * Formats recognised by their first bytes may be longer, as their notes are what counts. Sums and
 * products stop at the largest value instead of wrapping round, so a huge song cannot appear
 * small.
 */
#include "maker/song_limits.h"

#include <fmt/core.h>

#include <algorithm>
#include <limits>

#include "lang/lang.h"
#include "model/instruments.h"

namespace tavri::maker {
namespace {

constexpr std::size_t MOST = std::numeric_limits<std::size_t>::max();
// HTML sheets are recognised on their first lines; this much of the start is looked at.
constexpr std::size_t HTML_SNIFF_BYTES = 64U * 1024U;

// Dividing first tells whether the product would overflow without computing it; testing b for 0
// before that avoids a division by zero, and the product is then 0.
[[nodiscard]] std::size_t saturating_product(std::size_t a, std::size_t b) {
    return b != 0 && a > MOST / b ? MOST : a * b;
}

}  // namespace

std::size_t SongLimits::max_bytes() const {
    // A limit of 1,000 notes gives 20,000 bytes.
    return saturating_product(max_notes, BYTES_PER_NOTE);
}

support::ReadLimit SongLimits::read_limit() const {
    // The maximum keeps the long limit from falling below the text limit when max_notes is raised
    // far enough.
    return {.max_bytes = max_bytes(),
            .max_long_bytes = std::max(max_bytes(), MAX_IMPORTED_BYTES),
            .allows_long = counted_by_notes};
}

bool counted_by_notes(std::string_view start) {
    // MIDI files open with these four bytes, so they are tested before any blanks are skipped.
    if (start.starts_with("MThd")) {
        return true;
    }
    // Empty or blank content gives npos, which must be ruled out before indexing.
    const std::size_t first = start.find_first_not_of(" \t\r\n\f\v");
    if (first != std::string_view::npos && (start[first] == '{' || start[first] == '[')) {
        return true;
    }
    const support::FileLines lines =
        support::file_lines(start.substr(0, HTML_SNIFF_BYTES), support::ContentKind::TEXT);
    return parsers::HtmlSongParser().detect_html(lines.lines);
}

std::size_t count_notes(const model::Song& song) {
    std::size_t notes = 0;
    for (const model::Line& line : song.get_lines()) {
        for (const auto& element : line) {
            const auto* instrument = dynamic_cast<const model::Harp*>(element.get());
            if (instrument == nullptr) {
                continue;
            }
            // A chord of 3 frames repeated 4 times counts 12. Raising both values to 1 before
            // multiplying makes an icon without frames count, and keeps a negative number from
            // becoming huge in the cast.
            const auto chords = static_cast<std::size_t>(std::max(1, instrument->get_num_frames()));
            const auto repeat = static_cast<std::size_t>(std::max(1, element->get_repeat()));
            const std::size_t played = saturating_product(chords, repeat);
            // Compares with the room left before adding, since the sum itself could wrap.
            notes = notes > MOST - played ? MOST : notes + played;
        }
    }
    return notes;
}

SongTooLargeError too_many_bytes(std::string_view song, const support::InputTooLargeError& error,
                                 const SongLimits& limits, std::string_view locale) {
    // A read stopped at more than the text limit ran under the long limit, so the message for
    // imported files applies.
    const bool imported = error.max_bytes() > limits.max_bytes();
    return SongTooLargeError(lang::get_filled_string(
        imported ? "song_limits/imported_too_large" : "song_limits/too_many_bytes", locale,
        {{"song", std::string(song)},
         {"size_limit", fmt::format("{}", error.max_bytes())},
         {"max_bytes", fmt::format("{}", limits.max_bytes())},
         {"max_notes", fmt::format("{}", limits.max_notes)}}));
}

SongTooLargeError too_many_notes(std::string_view song, std::size_t num_notes,
                                 const SongLimits& limits, std::string_view locale) {
    return SongTooLargeError(
        lang::get_filled_string("song_limits/too_many_notes", locale,
                                {{"song", std::string(song)},
                                 {"num_notes", fmt::format("{}", num_notes)},
                                 {"max_bytes", fmt::format("{}", limits.max_bytes())},
                                 {"max_notes", fmt::format("{}", limits.max_notes)}}));
}

void check_notes_limit(const model::Song& song, std::string_view name, const SongLimits& limits,
                       std::string_view locale) {
    // Exactly the limit is accepted: by default 200,000 notes pass and 200,001 throw.
    if (const std::size_t notes = count_notes(song); notes > limits.max_notes) {
        throw too_many_notes(name, notes, limits, locale);
    }
}

}  // namespace tavri::maker
