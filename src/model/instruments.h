#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/coord.h"
#include "model/line_element.h"
#include "model/modes.h"
#include "model/tavrigrid.h"

// The played elements of a song line: a voice (a piece of lyrics), a harp icon and a drum
// icon. Harps and drums own the Tavrigrid of their pressed keys.
namespace tavri::model {

class Note;

class Instrument : public LineElement {
public:
    [[nodiscard]] std::string get_type() const override { return "GenericInstrument"; }
    [[nodiscard]] bool get_is_tonal() const override { return false; }
    [[nodiscard]] bool get_is_textual() const override { return false; }
    [[nodiscard]] bool get_is_decorative() const override { return false; }
    [[nodiscard]] bool get_is_broken() const override { return m_is_broken; }

    // Only pauses, no highlighted key. New instruments are silent.
    [[nodiscard]] bool get_is_silent() const { return m_is_silent; }
    void set_is_silent(bool silent = true) { m_is_silent = silent; }
    // A note of the icon could not be read.
    void set_is_broken(bool broken = true) { m_is_broken = broken; }
    // Nothing left to draw but the broken symbol.
    [[nodiscard]] virtual bool get_is_dead() const { return m_is_broken; }

protected:
    Instrument() : LineElement(1) {}

private:
    bool m_is_silent = true;
    bool m_is_broken = false;
};

class Voice : public Instrument {
public:
    Voice() = default;
    explicit Voice(std::string_view lyric) { set_lyric(lyric); }

    [[nodiscard]] std::string get_type() const override { return "voice"; }
    [[nodiscard]] bool get_is_textual() const override { return true; }
    void accept(LineElementVisitor& visitor) const override { visitor.visit_voice(*this); }

    // Trims the text and reads its heading, bold or italic markup; see read_emphasis.
    void set_lyric(std::string_view text);
    // The lyric, with every markup tag removed when `strip_html` is set.
    [[nodiscard]] std::string get_lyric(bool strip_html = false) const;
    // "h1", "h2"…, "b", "i", or absent.
    [[nodiscard]] const std::optional<std::string>& get_emphasis() const { return m_emphasis; }
    // The lyric without tags.
    [[nodiscard]] std::string text_form() const { return get_lyric(true); }
    // Length of the lyric in characters.
    [[nodiscard]] std::size_t length() const;

private:
    std::string m_lyric;
    std::optional<std::string> m_emphasis;
};

class Harp : public Instrument {
public:
    Harp() : Harp(HARP_SHAPE) {}

    [[nodiscard]] std::string get_type() const override { return "harp"; }
    [[nodiscard]] bool get_is_tonal() const override { return true; }
    void accept(LineElementVisitor& visitor) const override { visitor.visit_harp(*this); }
    // Broken and without any highlighted key.
    [[nodiscard]] bool get_is_dead() const override;

    [[nodiscard]] Shape get_shape() const { return m_shape; }
    [[nodiscard]] int get_num_rows() const { return m_shape.rows; }
    [[nodiscard]] int get_num_columns() const { return m_shape.columns; }
    // Columns ÷ rows.
    [[nodiscard]] double get_aspect_ratio() const;
    // Number of keys.
    [[nodiscard]] int length() const { return m_shape.rows * m_shape.columns; }
    // Where the broken and silent symbols are drawn: (1, 2) on harp and drum.
    [[nodiscard]] Coord get_middle_coord() const;
    [[nodiscard]] int get_middle_index() const;
    [[nodiscard]] Note get_note_from_coord(Coord coord) const;

    // Throws std::invalid_argument, keeping the old grid, when the shapes differ.
    void set_tavrigrid(Tavrigrid grid);
    [[nodiscard]] const Tavrigrid& get_tavrigrid() const { return m_grid; }

    // The grid's operations, offered on the instrument for renderers.
    void set_note(Coord coord, int frame, bool highlighted = true) {
        m_grid.set_note(coord, frame, highlighted);
    }
    [[nodiscard]] Tavrigrid::Grid get_grid() const { return m_grid.get_grid(); }
    [[nodiscard]] Tavrigrid::InverseGrid get_inverse_grid() const {
        return m_grid.get_inverse_grid();
    }
    [[nodiscard]] std::vector<int> get_highlighted_frames() const {
        return m_grid.get_highlighted_frames();
    }
    [[nodiscard]] std::vector<int> get_highlighted_frames(Coord coord) const {
        return m_grid.get_highlighted_frames(coord);
    }
    [[nodiscard]] std::vector<Coord> get_highlighted_coords(int frame) const {
        return m_grid.get_highlighted_coords(frame);
    }
    [[nodiscard]] int get_num_frames() const { return m_grid.get_num_frames(); }
    [[nodiscard]] Tavrigrid::FrameCounts get_num_by_frame() const {
        return m_grid.get_num_by_frame();
    }
    [[nodiscard]] int get_num_highlighted() const { return m_grid.get_num_highlighted(); }
    [[nodiscard]] std::optional<int> get_num_highlighted(int frame) const {
        return m_grid.get_num_highlighted(frame);
    }
    [[nodiscard]] int get_max_num_by_frame() const { return m_grid.get_max_num_by_frame(); }

protected:
    explicit Harp(Shape shape) : m_shape(shape), m_grid(shape) {}

private:
    Shape m_shape;
    Tavrigrid m_grid;
};

class Drum : public Harp {
public:
    Drum() : Harp(DRUM_SHAPE) {}
    [[nodiscard]] std::string get_type() const override { return "drum"; }
};

// A new, empty instrument of the type: a Harp or a Drum.
[[nodiscard]] std::unique_ptr<Harp> get_instrument(InstrumentType type);

}  // namespace tavri::model
