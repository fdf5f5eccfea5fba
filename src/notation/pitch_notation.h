#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>

#include "notation/note_parser.h"

namespace tavri::notation {

// How a pitch notation writes the octave of a key it names.
enum class OctaveStyle {
    DIGITS,  // the octave in decimal after the name, nothing when it is 1 or lower ("C", "C2")
    SIGNS,   // one "+" per octave above the first, whatever the starting octave ("1", "1+")
};

using MajorNotes = std::array<std::string_view, NoteParser::BASE_OF_MAJOR_SCALE>;

// Base of the notations that name pitches: they keep the pitch calculation of NoteParser and
// add the names used for writing keys (inv_coord_map).
class PitchNotation : public NoteParser {
public:
    void set_shape(std::optional<Shape> shape) override;
    // The name in inv_coord_map (grid key → name, the pause included); "X" where the map has none.
    [[nodiscard]] std::string get_note_from_coord(Coord coord) const override;

protected:
    PitchNotation(const NoteParserArgs& args, const MajorNotes& major_notes, OctaveStyle style);

    // From now on names each key by its pitch in the major key on `tonic` (a chromatic
    // position, 0 to 11) rather than by its degree, accidentals spelt as flats when `flats`.
    // Call it from the constructor of the notation, whose chromatic scale gives the names.
    void name_pitches_in_key(int tonic, bool flats);

private:
    struct WrittenKey {
        int tonic = 0;
        bool flats = false;
    };

    void build_inv_coord_map();
    [[nodiscard]] std::string degree_name(int index) const;
    [[nodiscard]] std::string pitch_name(int index, WrittenKey key) const;

    MajorNotes m_major_notes;
    OctaveStyle m_octave_style;
    std::optional<WrittenKey> m_written_key;
    std::map<Coord, std::string> m_inv_coord_map;
};

}  // namespace tavri::notation
