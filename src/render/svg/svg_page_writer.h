#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "model/line_element.h"
#include "model/song.h"
#include "render/page_layout.h"
#include "render/svg/svg_instrument_renderer.h"
#include "render/svg/svg_song_renderer.h"

// The song area of one SVG page, painted from its layout: lines, sub-lines, separators,
// instruments, repeat marks, line numbers and texts where the layout put them.
namespace tavri::render::svg {

// The sizes of an SVG page's things, in view box units, for the layout.
class SvgMeasure : public layout::Measure {
public:
    SvgMeasure(const SvgSongRenderer& page, const model::Song& song);

    [[nodiscard]] double header_height(std::size_t page) const override;
    [[nodiscard]] std::pair<double, double> instrument_size(
        const model::LineElement& element) const override;
    [[nodiscard]] layout::RepeatMark repeat_mark(const model::LineElement& element) const override;
    [[nodiscard]] bool repeats_as_copies(const model::LineElement& element) const override;
    [[nodiscard]] double number_width(int number) const override;
    [[nodiscard]] layout::TextBlock text(const model::LineElement& element,
                                         double width) const override;
    [[nodiscard]] double rule_height(const model::LineElement& element) const override;
    [[nodiscard]] layout::TextBlock note(std::string_view text, double width) const override;

private:
    const SvgSongRenderer& m_page;
    const model::Song& m_song;
};

class SvgPageWriter {
public:
    // Writes into `out`.
    SvgPageWriter(const SvgSongRenderer& page, const model::Song& song, std::string& out);

    // The page's lines.
    void write_lines(const layout::Page& page);

private:
    void write_sub_line(const layout::LaidLine& line, std::size_t sub_line, bool first);
    void write_box(const layout::Box& box, const layout::SubLine& sub, GridSize grid);
    void write_wrapped_text(const layout::Box& box, const model::LineElement& element);
    // The height of the box of a repeat mark or line number, from the top of the line.
    [[nodiscard]] std::string mark_height(GridSize grid) const;

    const SvgSongRenderer& m_page;
    const model::Song& m_song;
    SvgInstrumentRenderer m_instruments;
    std::string& m_out;
};

// The room a line number takes after the line's last instrument, in view box units.
[[nodiscard]] double line_number_width(int number);

// The text broken into lines of at most `longest` characters, at spaces; a word longer
// than a line is cut.
[[nodiscard]] std::vector<std::string> break_text(std::string_view text, std::size_t longest);

}  // namespace tavri::render::svg
