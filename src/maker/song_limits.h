#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include "model/song.h"
#include "parsers/html_song_parser.h"
#include "support/file_utils.h"

// How large a song may be. A song is refused, before anything is written, when its text passes
// a number of bytes or its notes pass a number of notes, whichever comes first: this keeps the
// memory and time of every format within known bounds. The limit of notes can be set (one-shot
// --max-notes); the limit of bytes follows it.
namespace tavri::maker {

inline constexpr std::size_t DEFAULT_MAX_NOTES = 200'000;
// Bytes of song text a song may take per note of its limit: 4,000,000 bytes at the default.
inline constexpr std::size_t BYTES_PER_NOTE = 20;
// MIDI files, JSON recordings and HTML sheets are counted by their notes: their files may be
// larger than the song text limit, up to the largest page the HTML reader takes.
inline constexpr std::size_t MAX_IMPORTED_BYTES = parsers::HtmlSongParser::MAX_PAGE_SIZE;

struct SongLimits {
    std::size_t max_notes = DEFAULT_MAX_NOTES;
    // Bytes of song text: BYTES_PER_NOTE for every note of the limit.
    [[nodiscard]] std::size_t max_bytes() const;
    // How a song file or standard input is read: song text up to max_bytes, the forms counted
    // by notes up to MAX_IMPORTED_BYTES.
    [[nodiscard]] support::ReadLimit read_limit() const;
};

// A song over its limits. what() is the whole message, naming the song, its size and the
// option that raises the limit, in the song's locale; without a message prefix.
class SongTooLargeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Whether content that starts with `start` is a MIDI file, a JSON recording or an HTML sheet,
// which are counted by notes, not by bytes. A quick look at the start, no full detection.
[[nodiscard]] bool counted_by_notes(std::string_view start);

// The notes a song plays: every harp or drum icon counts its chords (one at least) as many
// times as it is repeated.
[[nodiscard]] std::size_t count_notes(const model::Song& song);

// The error for a song that was read past `error.max_bytes()`; `song` names it.
[[nodiscard]] SongTooLargeError too_many_bytes(std::string_view song,
                                               const support::InputTooLargeError& error,
                                               const SongLimits& limits, std::string_view locale);
// The error for a song of `num_notes` notes, more than the limit.
[[nodiscard]] SongTooLargeError too_many_notes(std::string_view song, std::size_t num_notes,
                                               const SongLimits& limits, std::string_view locale);
// Throws too_many_notes when the song plays more notes than the limit.
void check_notes_limit(const model::Song& song, std::string_view name, const SongLimits& limits,
                       std::string_view locale);

}  // namespace tavri::maker
