#pragma once

#include <optional>
#include <vector>

#include "model/coord.h"

// A view of one key of a harp or drum, made by renderers for one drawing step. It does not
// own its instrument, which must outlive it.
namespace tavri::model {

class Harp;

class Note {
public:
    Note(const Harp& instrument, std::optional<Coord> coord);

    [[nodiscard]] const Harp& get_instrument() const { return *m_instrument; }
    [[nodiscard]] std::optional<Coord> get_coord() const { return m_coord; }
    // Sets the coordinate and recomputes the index (absent with the coordinate).
    void set_coord(std::optional<Coord> coord);
    // Row × the instrument's columns + column.
    [[nodiscard]] std::optional<int> get_index() const { return m_index; }
    // The instrument's frames in which this key is highlighted, ascending.
    [[nodiscard]] std::vector<int> get_highlighted_frames() const;
    [[nodiscard]] bool is_highlighted() const { return !get_highlighted_frames().empty(); }

private:
    const Harp* m_instrument;
    std::optional<Coord> m_coord;
    std::optional<int> m_index;
};

}  // namespace tavri::model
