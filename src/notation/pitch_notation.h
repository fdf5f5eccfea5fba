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

private:
    void build_inv_coord_map();

    MajorNotes m_major_notes;
    OctaveStyle m_octave_style;
    std::map<Coord, std::string> m_inv_coord_map;
};

}  // namespace tavri::notation
