#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "notation/note_parser.h"

namespace tavri::notation {

// Base of the notations that name grid keys directly (grid letters, keyboard keys, JSON key
// numbers, gamepad buttons): a note is looked up in coord_map instead of being computed from a
// pitch; the song key plays no part and the shift moves the note along the grid.
class CoordMapParser : public NoteParser {
public:
    // Rebuilds both maps for the new shape.
    void set_shape(std::optional<Shape> shape) override;

    // Name → key, holding the pause (the reverse map, inv_coord_map, holds it too).
    [[nodiscard]] const std::map<std::string, Coord, std::less<>>& get_coord_map() const {
        return m_coord_map;
    }

    // The name in inv_coord_map; "X" where the map has none.
    [[nodiscard]] std::string get_note_from_coord(Coord coord) const override;

protected:
    explicit CoordMapParser(const NoteParserArgs& args) : NoteParser(args) {}

    // Names of the keys of the current shape, row by row (the pause is added by the caller).
    [[nodiscard]] virtual std::vector<std::pair<std::string, Coord>> key_names() const = 0;
    // Names used for writing; by default the reading names.
    [[nodiscard]] virtual std::vector<std::pair<Coord, std::string>> inv_key_names() const;
    // The note as it is looked up in coord_map.
    [[nodiscard]] virtual std::string normalize_note(std::string_view note) const = 0;
    // Fills both maps from key_names (set_coord_maps); each final class calls it once built.
    void set_coord_maps();

    [[nodiscard]] CoordResult compute_coordinate(std::string_view note,
                                                 std::optional<std::string_view> song_key,
                                                 int note_shift, KeyFinding finding) const override;

private:
    std::map<std::string, Coord, std::less<>> m_coord_map;
    std::map<Coord, std::string> m_inv_coord_map;
};

}  // namespace tavri::notation
