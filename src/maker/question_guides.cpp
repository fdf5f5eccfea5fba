/*
 * Builds the localized passages that questions show as guidance: how many notes an octave shift
 * keeps, and which song files lie closest to a typed name. Wording comes from the language store
 * by key and locale, and counts and names are put in here.
 */
#include "maker/question_guides.h"

#include <fmt/format.h>

#include "dialogue/communicator.h"
#include "lang/lang.h"
#include "support/file_utils.h"
#include "support/unicode.h"

namespace tavri::maker {
namespace {

[[nodiscard]] std::string text(std::string_view key, std::string_view locale,
                               const dialogue::Replacements& replacements = {}) {
    // If the placeholders cannot be filled, the stored text is shown as it is, so a faulty
    // translation does not leave the question blank.
    const std::string stored = lang::get_string(key, locale);
    return dialogue::fill_placeholders(stored, replacements).value_or(stored);
}

// "all 8 notes", "5 of 8 notes", "none", in the locale's words.
[[nodiscard]] std::string kept_notes(int kept, int num_notes, std::string_view locale) {
    const dialogue::Replacements counts{{"kept", fmt::format("{}", kept)},
                                        {"num_notes", fmt::format("{}", num_notes)}};
    // Zero is tested first, so an empty song reads as "none" and not as "all".
    if (kept == 0) {
        return text("octave_fit/no_note", locale);
    }
    if (kept < num_notes) {
        return text("octave_fit/some_notes", locale, counts);
    }
    return text(num_notes == 1 ? "octave_fit/only_note" : "octave_fit/all_notes", locale, counts);
}

}  // namespace

// Controls are escaped, then braces doubled: a{1}.txt becomes a{{1}}.txt, the way fmt-style
// templates write literal braces.
std::string shown_in_question(std::string_view name) {
    std::string shown;
    for (const char c : support::unicode::escape_controls(name)) {
        shown += c;
        if (c == '{' || c == '}') {
            shown += c;
        }
    }
    return shown;
}

std::string octave_fit_line(const parsers::OctaveFit& fit, std::string_view locale) {
    const int best = fit.get_best_shift();
    const std::string zero_kept = kept_notes(fit.get_kept(0), fit.get_num_notes(), locale);
    // A best shift that only ties with zero is not offered, as moving would gain nothing.
    if (best == 0 || fit.get_kept(best) == fit.get_kept(0)) {
        return text("octave_fit/zero_best", locale, {{"zero_kept", zero_kept}});
    }
    // The sign is always written, so 2 shows as +2.
    return text("octave_fit/best_shift", locale,
                {{"best_shift", fmt::format("{:+d}", best)},
                 {"best_kept", kept_notes(fit.get_kept(best), fit.get_num_notes(), locale)},
                 {"zero_kept", zero_kept}});
}

std::string song_file_list(const std::filesystem::path& folder, std::string_view typed_name,
                           std::string_view locale) {
    const support::NearestFiles files =
        support::nearest_files(folder, typed_name, MAX_LISTED_SONG_FILES);
    if (files.total == 0) {
        return text("song_files/none", locale);
    }
    std::string list = text("song_files/heading", locale);
    for (const std::filesystem::path& file : files.nearest) {
        list += fmt::format("\n  {}", shown_in_question(file.string()));
    }
    // With 12 files found and 5 listed, the closing line reports 7 more.
    if (files.total > files.nearest.size()) {
        list += fmt::format(
            "\n  {}", text("song_files/more", locale,
                           {{"num_more", fmt::format("{}", files.total - files.nearest.size())}}));
    }
    return list;
}

}  // namespace tavri::maker
