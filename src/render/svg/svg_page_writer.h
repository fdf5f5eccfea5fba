#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "model/line_element.h"
#include "model/song.h"
#include "render/svg/svg_instrument_renderer.h"
#include "render/svg/svg_song_renderer.h"

// The song area of one SVG page: lines, sub-lines when a line is longer than the page is
// wide, separators, repeat marks and line numbers, until the page is full.
namespace tavri::render::svg {

class SvgPageWriter {
public:
    // `top`: where the song area starts below the page header; `bounds`: where it ends.
    // Writes into `out`.
    SvgPageWriter(const SvgSongRenderer& page, model::Song& song, double top,
                  const PageBounds& bounds, std::string& out);

    // The rows from (start_row, start_col) on; where the page was cut, if it was.
    [[nodiscard]] PageEnd write_rows(std::size_t start_row, std::size_t start_col);

private:
    // How one row is laid out: the size of its elements (with a gamepad, the widest and the
    // tallest instrument) and, with a gamepad, the largest chord and run on the row.
    struct RowLayout {
        std::pair<double, double> element_size;
        GridSize grid;
        bool tonal = false;
        bool textual = false;
    };

    // The row; the column where the page was cut, if it was.
    [[nodiscard]] std::optional<std::size_t> write_row(std::size_t row, std::size_t start);
    [[nodiscard]] RowLayout open_row(std::size_t row, const model::LineElement& line0);
    [[nodiscard]] RowLayout open_tonal_row(std::size_t row, const model::Line& line,
                                           std::size_t start);
    // A new sub-line after max_harps_line elements, or before an element whose footprint
    // would reach past the line's width from x.
    [[nodiscard]] bool needs_wrap(int on_sub_line, double x, double footprint) const;
    // The column after the last element of the sub-line that starts at `from`.
    [[nodiscard]] std::size_t sub_line_end(const model::Line& line, std::size_t from,
                                           const RowLayout& layout) const;
    // With a gamepad, sizes the layout for the instruments of the sub-line that starts at
    // `from`.
    void size_gamepad_sub_line(const model::Line& line, std::size_t from, RowLayout& layout) const;
    // The element's width on the line: its own on a gamepad, the row's element width else.
    [[nodiscard]] double element_width(const model::LineElement& element,
                                       const RowLayout& layout) const;
    // The width the element takes with its repetitions or its repeat mark.
    [[nodiscard]] double footprint(const model::LineElement& element,
                                   const RowLayout& layout) const;
    void open_sub_line(std::size_t row, int sub_line, const RowLayout& layout);
    // The widest and tallest instrument of the columns [from, to), and their largest chord
    // and run.
    [[nodiscard]] std::pair<std::pair<double, double>, GridSize> gamepad_row_size(
        const model::Line& line, std::size_t from, std::size_t to) const;
    // Draws the element and its repetitions at m_x.
    void write_element(model::LineElement& element, const RowLayout& layout);
    void write_line_number(const RowLayout& layout);
    // The height of the box of a repeat mark or line number, from the top of the line.
    [[nodiscard]] std::string mark_height(const RowLayout& layout) const;
    [[nodiscard]] bool is_past_page_bottom() const;

    const SvgSongRenderer& m_page;
    const PageBounds& m_bounds;
    model::Song& m_song;
    SvgInstrumentRenderer m_instruments;
    std::string& m_out;
    double m_top;
    std::pair<double, double> m_instr_spacings;
    std::pair<double, double> m_nontonal_spacings;
    // Between an element and its repeat mark.
    double m_mark_gap;
    double m_y = 0;
    double m_x = 0;
    int m_index = 0;
    int m_line_number = 1;
    std::optional<std::string> m_previous_type;
};

}  // namespace tavri::render::svg
