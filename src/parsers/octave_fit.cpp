#include "parsers/octave_fit.h"

#include <cstdlib>
#include <optional>
#include <tuple>

#include "notation/note_parser.h"

namespace tavri::parsers {

int OctaveFit::get_kept(int octave_shift) const {
    if (octave_shift < MIN_OCTAVE_SHIFT || octave_shift > MAX_OCTAVE_SHIFT) {
        return 0;
    }
    return m_kept[static_cast<std::size_t>(octave_shift - MIN_OCTAVE_SHIFT)];
}

int OctaveFit::get_lost(int octave_shift, notation::RangeFit fit) const {
    return m_num_notes - (fit == notation::RangeFit::FOLD ? m_in_key : get_kept(octave_shift));
}

int OctaveFit::get_folded(int octave_shift, notation::RangeFit fit) const {
    return fit == notation::RangeFit::FOLD ? m_in_key - get_kept(octave_shift) : 0;
}

int OctaveFit::get_best_shift() const {
    // Shifts that keep as many notes differ in how far they move the song from its written
    // octaves: the least moved is the one to recommend.
    const auto rank = [this](int shift) {
        return std::tuple(-get_kept(shift), std::abs(shift - WRITTEN_PITCH_SHIFT), std::abs(shift));
    };
    int best = WRITTEN_PITCH_SHIFT;
    for (int shift = MIN_OCTAVE_SHIFT; shift <= MAX_OCTAVE_SHIFT; ++shift) {
        if (rank(shift) < rank(best)) {
            best = shift;
        }
    }
    return best;
}

OctaveFit fit_octave_shift(const SongParser& parser, const SongInput& input,
                           std::string_view song_key) {
    const auto note_parser = parser.get_note_parser();
    const int key_position = note_parser->key_position(song_key);
    int num_notes = 0;
    int in_key = 0;
    std::array<int, OctaveFit::NUM_SHIFTS> kept{};
    // Each note is read once; only its placement depends on the shift.
    parser.for_each_note(parser.song_text_lines(input), [&](std::string_view note) {
        const auto pitch = note_parser->read_pitch(note);
        if (!pitch && pitch.error().is_format()) {
            return;
        }
        ++num_notes;
        if (!pitch) {
            return;
        }
        const auto placed =
            note_parser->place_pitch(*pitch, note, key_position, 0, notation::KeyFinding::OFF);
        if (placed || placed.error().reason() != notation::NoteErrorReason::NOT_IN_KEY) {
            ++in_key;
        }
        for (int shift = MIN_OCTAVE_SHIFT; shift <= MAX_OCTAVE_SHIFT; ++shift) {
            if (note_parser->can_place_pitch(*pitch, key_position,
                                             notation::NoteParser::BASE_OF_MAJOR_SCALE * shift,
                                             notation::KeyFinding::OFF)) {
                ++kept[static_cast<std::size_t>(shift - MIN_OCTAVE_SHIFT)];
            }
        }
    });
    return {num_notes, kept, in_key};
}

}  // namespace tavri::parsers
