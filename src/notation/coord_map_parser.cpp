/*
 * Finds the grid key of a note by its name, and the name of a key by its coordinate, with two maps
 * rebuilt from the subclass's key names whenever the shape changes. A note is normalised, looked
 * up and then shifted.
 */
#include "notation/coord_map_parser.h"

namespace tavri::notation {

void CoordMapParser::set_shape(std::optional<Shape> shape) {
    // The base takes the shape first, because the key names are made for the current shape.
    NoteParser::set_shape(shape);
    set_coord_maps();
}

std::string CoordMapParser::get_note_from_coord(Coord coord) const {
    const auto found = m_inv_coord_map.find(coord);
    return found == m_inv_coord_map.end() ? std::string(UNNAMED_KEY) : found->second;
}

std::vector<std::pair<Coord, std::string>> CoordMapParser::inv_key_names() const {
    std::vector<std::pair<Coord, std::string>> names;
    for (auto& [name, coord] : key_names()) {
        names.emplace_back(coord, std::move(name));
    }
    return names;
}

void CoordMapParser::set_coord_maps() {
    m_coord_map.clear();
    m_inv_coord_map.clear();
    m_coord_map.emplace(PAUSE_NAME, PAUSE_COORD);
    m_inv_coord_map.emplace(PAUSE_COORD, PAUSE_NAME);
    // A later key replaces an earlier entry of the same name, the pause included.
    for (auto& [name, coord] : key_names()) {
        m_coord_map.insert_or_assign(std::move(name), coord);
    }
    for (auto& [coord, name] : inv_key_names()) {
        m_inv_coord_map.insert_or_assign(coord, std::move(name));
    }
}

CoordResult CoordMapParser::compute_coordinate(std::string_view note,
                                               std::optional<std::string_view> /*song_key*/,
                                               int note_shift, KeyFinding /*finding*/) const {
    std::string normalized = normalize_note(note);
    const auto found = m_coord_map.find(normalized);
    if (found == m_coord_map.end()) {
        return std::unexpected(NoteError(NoteErrorReason::NOT_IN_COORD_MAP, std::move(normalized)));
    }
    const Coord coord = found->second;
    // Returned before the shift is added, so a pause stays a pause.
    if (coord.row < 0 && coord.column < 0) {
        return PAUSE_COORD;
    }
    // Keys are numbered row by row, so a shift runs on into the next row: with 5 columns, row 0,
    // column 4 and shift 1 give index 5, which is row 1, column 0.
    const int index = coord.row * get_num_columns() + coord.column + note_shift;
    if (index < 0 || index >= get_num_rows() * get_num_columns()) {
        return std::unexpected(
            NoteError(NoteErrorReason::OUT_OF_KEYBOARD_RANGE, std::string(note)));
    }
    return Coord{index / get_num_columns(), index % get_num_columns()};
}

}  // namespace tavri::notation
