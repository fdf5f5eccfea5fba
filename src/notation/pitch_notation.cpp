#include "notation/pitch_notation.h"

namespace tavri::notation {

PitchNotation::PitchNotation(const NoteParserArgs& args, const MajorNotes& major_notes,
                             OctaveStyle style)
    : NoteParser(args), m_major_notes(major_notes), m_octave_style(style) {
    build_inv_coord_map();
}

void PitchNotation::set_shape(std::optional<Shape> shape) {
    NoteParser::set_shape(shape);
    build_inv_coord_map();
}

std::string PitchNotation::get_note_from_coord(Coord coord) const {
    const auto found = m_inv_coord_map.find(coord);
    return found == m_inv_coord_map.end() ? std::string(UNNAMED_KEY) : found->second;
}

void PitchNotation::build_inv_coord_map() {
    m_inv_coord_map.clear();
    m_inv_coord_map.emplace(PAUSE_COORD, std::string(PAUSE_NAME));
    for (int row = 0; row < get_num_rows(); ++row) {
        for (int column = 0; column < get_num_columns(); ++column) {
            const int index = row * get_num_columns() + column;
            const int octaves_up = index / BASE_OF_MAJOR_SCALE;
            std::string name(m_major_notes[static_cast<std::size_t>(index % BASE_OF_MAJOR_SCALE)]);
            if (m_octave_style == OctaveStyle::SIGNS) {
                name.append(static_cast<std::size_t>(octaves_up), '+');
            } else if (const int octave = get_default_starting_octave() + octaves_up; octave > 1) {
                name += std::to_string(octave);
            }
            m_inv_coord_map.emplace(Coord{row, column}, std::move(name));
        }
    }
}

}  // namespace tavri::notation
