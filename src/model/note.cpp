/*
 * Keeps a row-major index in step with an optional coordinate and passes highlight queries on to
 * the instrument.
 */
#include "model/note.h"

#include "model/instruments.h"

namespace tavri::model {

Note::Note(const Harp& instrument, std::optional<Coord> coord) : m_instrument(&instrument) {
    set_coord(coord);
}

void Note::set_coord(std::optional<Coord> coord) {
    m_coord = coord;
    // Cleared first, so that an absent coordinate leaves no stale index.
    m_index.reset();
    if (coord) {
        m_index = coord->row * m_instrument->get_num_columns() + coord->column;
    }
}

std::vector<int> Note::get_highlighted_frames() const {
    if (!m_coord) {
        return {};
    }
    return m_instrument->get_highlighted_frames(*m_coord);
}

}  // namespace tavri::model
