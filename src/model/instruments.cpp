/*
 * Holds the parts of voices and harps that need more than a getter: lyric markup, key geometry,
 * grid replacement and creation by type. Voices hand their text to read_emphasis and strip_tags,
 * while harps work from the shape fixed at construction, which their grid must match. Drums run
 * the same code with their own shape.
 */
#include "model/instruments.h"

#include <fmt/format.h>

#include <stdexcept>

#include "model/emphasis.h"
#include "model/note.h"
#include "support/unicode.h"

namespace tavri::model {

namespace unicode = support::unicode;

namespace {

[[nodiscard]] std::string shape_text(Shape shape) {
    return fmt::format("({}, {})", shape.rows, shape.columns);
}

}  // namespace

void Voice::set_lyric(std::string_view text) {
    auto read = read_emphasis(unicode::trim(text));
    m_lyric = std::move(read.text);
    // Text without markup leaves the emphasis of the previous lyric in place.
    if (read.emphasis) {
        m_emphasis = std::move(read.emphasis);
    }
}

std::string Voice::get_lyric(bool strip_html) const {
    return strip_html ? strip_tags(m_lyric) : m_lyric;
}

// Tags in the lyric count too, since the stored text is measured.
std::size_t Voice::length() const {
    return unicode::length(m_lyric);
}

bool Harp::get_is_dead() const {
    return get_is_broken() && m_grid.get_num_highlighted() == 0;
}

double Harp::get_aspect_ratio() const {
    return static_cast<double>(m_shape.columns) / static_cast<double>(m_shape.rows);
}

// Integer division: 3 / 2 and 5 / 2 give (1, 2) on a harp, 2 / 2 and 4 / 2 the same on a drum.
Coord Harp::get_middle_coord() const {
    return {m_shape.rows / 2, m_shape.columns / 2};
}

int Harp::get_middle_index() const {
    return (m_shape.rows * m_shape.columns) / 2;
}

Note Harp::get_note_from_coord(Coord coord) const {
    return Note(*this, coord);
}

void Harp::set_tavrigrid(Tavrigrid grid) {
    // Compared before the move, so a throw leaves m_grid untouched.
    if (grid.get_shape() != m_shape) {
        throw std::invalid_argument(
            fmt::format("Tavrigrid shape {} is not equal to instrument shape {}",
                        shape_text(grid.get_shape()), shape_text(m_shape)));
    }
    m_grid = std::move(grid);
}

std::unique_ptr<Harp> get_instrument(InstrumentType type) {
    switch (type) {
        case InstrumentType::DRUM:
            return std::make_unique<Drum>();
        case InstrumentType::HARP:
            break;
    }
    return std::make_unique<Harp>();
}

}  // namespace tavri::model
