#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "model/constants.h"
#include "model/song_questions.h"
#include "parsers/song_parser.h"

// How well a song in a pitch notation fits the instrument under each octave shift: the octave
// question shows it, and a run without questions can pick the shift from it.
namespace tavri::parsers {

// The octave question's bounds.
inline constexpr int MIN_OCTAVE_SHIFT = model::questions::OCTAVE_SHIFT.low;
inline constexpr int MAX_OCTAVE_SHIFT = model::questions::OCTAVE_SHIFT.high;
// The shift that makes the instrument play the octaves as written: the lowest key is read as
// the parsing start octave and sounds in the rendering start octave (C4 to C1: -3).
inline constexpr int WRITTEN_PITCH_SHIFT =
    model::constants::PARSING_START_OCTAVE - model::constants::RENDERING_START_OCTAVE;

class OctaveFit {
public:
    static constexpr std::size_t NUM_SHIFTS = MAX_OCTAVE_SHIFT - MIN_OCTAVE_SHIFT + 1;

    OctaveFit(int num_notes, std::array<int, NUM_SHIFTS> kept, int in_key)
        : m_num_notes(num_notes), m_kept(kept), m_in_key(in_key) {}

    // Notes of the song that name a pitch (in the song key or not).
    [[nodiscard]] int get_num_notes() const { return m_num_notes; }
    // Notes that land on the instrument with this shift; 0 outside MIN to MAX_OCTAVE_SHIFT.
    [[nodiscard]] int get_kept(int octave_shift) const;
    // Notes in the song key, wherever they lie.
    [[nodiscard]] int get_in_key() const { return m_in_key; }
    // Notes lost with this shift: with RangeFit::FOLD only those outside the key.
    [[nodiscard]] int get_lost(int octave_shift, notation::RangeFit fit) const;
    // Notes in the key that must be moved by octaves onto the instrument with this shift; 0
    // with RangeFit::STRICT, which loses them instead.
    [[nodiscard]] int get_folded(int octave_shift, notation::RangeFit fit) const;
    // The shift that keeps the most notes in place (and so folds the fewest). Among equals, the one
    // nearest WRITTEN_PITCH_SHIFT (the notes then sound as written, or as near as the instrument
    // allows), then nearest 0.
    [[nodiscard]] int get_best_shift() const;

private:
    int m_num_notes;
    std::array<int, NUM_SHIFTS> m_kept;
    int m_in_key;
};

// Counts, for every shift from MIN to MAX_OCTAVE_SHIFT, the notes of `input` that land on the
// instrument in `song_key` (written in the parser's notation), and those in the key. Notes that
// do not read as a pitch are left out; notes outside the key count but are never kept. Throws as
// parse_song.
[[nodiscard]] OctaveFit fit_octave_shift(const SongParser& parser, const SongInput& input,
                                         std::string_view song_key);

}  // namespace tavri::parsers
