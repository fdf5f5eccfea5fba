/*
 * Measures how many notes of a song land on the instrument under each octave shift, and picks a
 * shift from those counts. fit_octave_shift reads the notes through the parser, tallies them in
 * one pass and packs the totals into an OctaveFit. The getters then derive lost and folded notes
 * by subtraction, without going back to the song.
 */
#include "parsers/octave_fit.h"

#include <cstdlib>
#include <optional>
#include <tuple>

#include "notation/note_parser.h"
#include "support/string_map.h"

namespace tavri::parsers {

int OctaveFit::get_kept(int octave_shift) const {
    // Without this check a shift below the minimum would turn into a huge unsigned index.
    // MIN_OCTAVE_SHIFT itself sits in slot 0.
    if (octave_shift < MIN_OCTAVE_SHIFT || octave_shift > MAX_OCTAVE_SHIFT) {
        return 0;
    }
    return m_kept[static_cast<std::size_t>(octave_shift - MIN_OCTAVE_SHIFT)];
}

int OctaveFit::get_lost(int octave_shift, notation::RangeFit fit) const {
    // With 3 notes, 2 of them in the key and none kept at shift 0, STRICT loses 3 there while FOLD
    // loses 1 and folds 2.
    return m_num_notes - (fit == notation::RangeFit::FOLD ? m_in_key : get_kept(octave_shift));
}

int OctaveFit::get_folded(int octave_shift, notation::RangeFit fit) const {
    return fit == notation::RangeFit::FOLD ? m_in_key - get_kept(octave_shift) : 0;
}

int OctaveFit::get_best_shift() const {
    // Shifts that keep as many notes differ in how far they move the song from its written
    // octaves: the least moved is the one to recommend.
    const auto rank = [this](int shift) {
        // The smallest tuple wins, so the kept count is negated. If -2 and -3 both keep 8 notes,
        // they rank (-8, 1, 2) and (-8, 0, 3), and -3 is chosen.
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
    // What one note adds to the counts.
    struct NoteFit {
        bool counted = false;  // a note that is not badly formatted
        bool in_key = false;
        std::array<bool, OctaveFit::NUM_SHIFTS> kept{};
    };
    const auto fit_note = [&](std::string_view note) {
        NoteFit fit;
        const auto pitch = note_parser->read_pitch(note);
        // A format error means the text is no note at all, so it counts nowhere. Another reading
        // error still counts as a note, but one that is neither in the key nor kept.
        if (!pitch && pitch.error().is_format()) {
            return fit;
        }
        fit.counted = true;
        if (!pitch) {
            return fit;
        }
        const auto placed =
            note_parser->place_pitch(*pitch, note, key_position, 0, notation::KeyFinding::OFF);
        // Failing to be placed for a reason other than the key, such as lying beyond the
        // instrument, still leaves the note in the key.
        fit.in_key = placed || placed.error().reason() != notation::NoteErrorReason::NOT_IN_KEY;
        for (int shift = MIN_OCTAVE_SHIFT; shift <= MAX_OCTAVE_SHIFT; ++shift) {
            fit.kept[static_cast<std::size_t>(shift - MIN_OCTAVE_SHIFT)] =
                note_parser->can_place_pitch(*pitch, key_position,
                                             notation::NoteParser::BASE_OF_MAJOR_SCALE * shift,
                                             notation::KeyFinding::OFF);
        }
        return fit;
    };
    int num_notes = 0;
    int in_key = 0;
    std::array<int, OctaveFit::NUM_SHIFTS> kept{};
    // Each distinct note is read once: a song writes few.
    support::StringMap<NoteFit> fits;
    // The cache saves only the reading: a repeated note still adds to the totals each time. Reuse
    // is sound because the key and the parser stay the same for the whole pass.
    parser.for_each_note(parser.song_text_lines(input), [&](std::string_view note) {
        auto found = fits.find(note);
        if (found == fits.end()) {
            found = fits.emplace(std::string(note), fit_note(note)).first;
        }
        const NoteFit& fit = found->second;
        num_notes += fit.counted ? 1 : 0;
        in_key += fit.in_key ? 1 : 0;
        for (std::size_t i = 0; i < kept.size(); ++i) {
            kept[i] += fit.kept[i] ? 1 : 0;
        }
    });
    return {num_notes, kept, in_key};
}

}  // namespace tavri::parsers
