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

void PitchNotation::name_pitches_in_key(int tonic, bool flats) {
    m_written_key = WrittenKey{.tonic = tonic, .flats = flats};
    build_inv_coord_map();
}

void PitchNotation::build_inv_coord_map() {
    m_inv_coord_map.clear();
    m_inv_coord_map.emplace(PAUSE_COORD, std::string(PAUSE_NAME));
    for (int row = 0; row < get_num_rows(); ++row) {
        for (int column = 0; column < get_num_columns(); ++column) {
            const int index = row * get_num_columns() + column;
            m_inv_coord_map.emplace(Coord{row, column}, m_written_key
                                                            ? pitch_name(index, *m_written_key)
                                                            : degree_name(index));
        }
    }
}

std::string PitchNotation::degree_name(int index) const {
    const int octaves_up = index / BASE_OF_MAJOR_SCALE;
    std::string name(m_major_notes[static_cast<std::size_t>(index % BASE_OF_MAJOR_SCALE)]);
    if (m_octave_style == OctaveStyle::SIGNS) {
        name.append(static_cast<std::size_t>(octaves_up), '+');
    } else if (const int octave = get_default_starting_octave() + octaves_up; octave > 1) {
        name += std::to_string(octave);
    }
    return name;
}

std::string PitchNotation::pitch_name(int index, WrittenKey key) const {
    // The starting octave is the tonic's: keys above the scale's last step climb into the next.
    const int semitones = key.tonic + semitones_above_tonic(index);
    const int position = semitones % CHROMATIC_SCALE_COUNT;
    std::string name(get_chromatic_scale().preferred_name(position).value_or(UNNAMED_KEY));
    if (key.flats) {
        for (const auto& [written, at] : get_chromatic_scale().entries()) {
            if (at == position && written.size() > 1 && written.back() == 'b') {
                name = written;
                break;
            }
        }
    }
    if (const int octave = get_default_starting_octave() + semitones / CHROMATIC_SCALE_COUNT;
        octave > 1) {
        name += std::to_string(octave);
    }
    return name;
}

}  // namespace tavri::notation
