#include "render/svg/svg_page_writer.h"

#include <fmt/format.h>

#include <algorithm>
#include <tuple>

#include "model/instruments.h"
#include "render/svg/svg_markup.h"
#include "support/unicode.h"

namespace tavri::render::svg {
namespace {

// The text whose length sizes the elements of a text line: a lyric without its tags, the code
// of a rule or layer mark.
std::size_t text_length(const model::LineElement& element) {
    if (const auto* voice = dynamic_cast<const model::Voice*>(&element)) {
        return support::unicode::length(voice->text_form());
    }
    if (const auto* ruler = dynamic_cast<const model::Ruler*>(&element)) {
        return support::unicode::length(ruler->text_form());
    }
    return 0;
}

bool is_silent_instrument(const model::LineElement& element) {
    const auto* harp = dynamic_cast<const model::Harp*>(&element);
    return harp != nullptr && harp->get_is_silent();
}

}  // namespace

std::pair<std::string, PageEnd> SvgSongRenderer::write_page(
    model::Song& song, model::CSSMode css_mode, std::size_t start_row, std::size_t start_col,
    std::size_t filenum, const PageBounds& bounds) {
    set_harp_AspectRatio(song.get_harp_aspect_ratio(), m_harp_rel_aspect_ratio);
    std::string out;
    write_headers(out, filenum, song, css_mode);
    const double top = write_song_header(out, filenum, song);
    out.append(fmt::format("\n<svg x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" class=\"song\">",
                           fixed(MARGINS.first), fixed(top), fixed(m_line_width),
                           fixed(VIEW_HEIGHT - top)));
    SvgPageWriter writer(*this, song, top, bounds, out);
    const PageEnd end = writer.write_rows(start_row, start_col);
    out.append("\n</svg>");
    if (!bounds.note.empty()) {
        // Below the last line, in the words of the page's header.
        const std::vector<std::string> lines = note_lines(bounds.note);
        out.append(
            fmt::format("\n<svg x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" class=\"note\">",
                        fixed(MARGINS.first), fixed(bounds.bottom), fixed(m_line_width),
                        fixed(VIEW_HEIGHT - bounds.bottom)));
        for (std::size_t i = 0; i < lines.size(); ++i) {
            out.append(fmt::format("\n<text x=\"0.00\" y=\"{}\" class=\"headers\">{}</text>",
                                   fixed(m_text_height * static_cast<double>(i + 1)),
                                   escape_xml(lines[i])));
        }
        out.append("\n</svg>");
    }
    out.append("\n</svg>");
    return {std::move(out), end};
}

SvgPageWriter::SvgPageWriter(const SvgSongRenderer& page, model::Song& song, double top,
                             const PageBounds& bounds, std::string& out)
    : m_page(page),
      m_bounds(bounds),
      m_song(song),
      m_instruments(page.get_locale(), page.m_platform, page.m_gamepad, page.get_messages()),
      m_out(out),
      m_top(top),
      m_instr_spacings(page.get_instr_spacings()),
      m_nontonal_spacings(page.m_nontonal_spacings),
      // A button fills its box to the edge, where a harp's panel has a border inside: the mark
      // keeps the gap of a quick run's frames from the last button.
      m_mark_gap(page.m_gamepad ? SvgInstrumentRenderer::get_gamepad_gaps(SizeKind::ABSOLUTE,
                                                                          page.m_gamepad_rescale)
                                      .at("quaver-gapH")
                                : 0) {}

PageEnd SvgPageWriter::write_rows(std::size_t start_row, std::size_t start_col) {
    for (std::size_t row = start_row; row < m_song.get_num_lines(); ++row) {
        if (row >= m_bounds.end_row) {
            return {row, 0, true};
        }
        const std::optional<std::size_t> cut = write_row(row, row == start_row ? start_col : 0);
        if (cut) {
            return {row, *cut, true};
        }
    }
    return {};
}

bool SvgPageWriter::is_past_page_bottom() const {
    return m_y + m_top > m_bounds.bottom;
}

std::optional<std::size_t> SvgPageWriter::write_row(std::size_t row, std::size_t start) {
    const model::Line& line = m_song.get_line(row);
    if (line.empty()) {
        return std::nullopt;
    }
    const model::LineElement& line0 = *line.front();
    // Where the row, then its current sub-line, began: a (sub-)line that the page bottom cuts
    // before its first element is taken back, so that no empty line or lone separator is left
    // at the foot of the page.
    std::size_t empty_mark = m_out.size();
    double empty_y = m_y;
    double empty_x = 0;
    RowLayout layout =
        line0.get_is_tonal() ? open_tonal_row(row, line, start) : open_row(row, line0);
    RowLayout empty_layout = layout;
    m_x = 0;
    int sub_line = 0;
    int on_sub_line = 0;
    std::optional<std::size_t> cut;
    for (std::size_t column = start; column < line.size(); ++column) {
        model::LineElement& element = *line[column];
        element.set_index(m_index);
        if (needs_wrap(on_sub_line, m_x, footprint(element, layout))) {
            empty_mark = m_out.size();
            empty_y = m_y;
            empty_x = m_x;
            empty_layout = layout;
            m_out.append("\n</svg>");
            size_gamepad_sub_line(line, column, layout);
            open_sub_line(row, ++sub_line, layout);
            m_x = 0;
            on_sub_line = 0;
        }
        if (is_past_page_bottom()) {
            cut = column;
            break;
        }
        write_element(element, layout);
        ++on_sub_line;
    }
    if (cut && on_sub_line == 0) {
        m_out.resize(empty_mark);
        m_y = empty_y;
        m_x = empty_x;
        layout = empty_layout;
        if (sub_line == 0) {
            return cut;
        }
    }
    if (m_song.get_num_lines() > 10 && layout.tonal) {
        write_line_number(layout);
    }
    m_out.append("\n</svg>");
    m_previous_type = line0.get_type();
    return cut;
}

bool SvgPageWriter::needs_wrap(int on_sub_line, double x, double footprint) const {
    if (on_sub_line == 0) {
        return false;
    }
    // Gamepad instruments are wider than harps: a count of harps alone would send the last
    // ones of a long line past the page's edge, where nobody sees them.
    return on_sub_line >= m_page.m_max_harps_line || x + footprint > m_page.m_line_width;
}

std::size_t SvgPageWriter::sub_line_end(const model::Line& line, std::size_t from,
                                        const RowLayout& layout) const {
    double x = 0;
    int on_sub_line = 0;
    std::size_t column = from;
    for (; column < line.size(); ++column) {
        const double width = footprint(*line[column], layout);
        if (needs_wrap(on_sub_line, x, width)) {
            break;
        }
        x += width + m_instr_spacings.first;
        ++on_sub_line;
    }
    return column;
}

void SvgPageWriter::size_gamepad_sub_line(const model::Line& line, std::size_t from,
                                          RowLayout& layout) const {
    if (m_page.m_gamepad && layout.tonal) {
        std::tie(layout.element_size, layout.grid) =
            gamepad_row_size(line, from, sub_line_end(line, from, layout));
    }
}

double SvgPageWriter::element_width(const model::LineElement& element,
                                    const RowLayout& layout) const {
    if (m_page.m_gamepad && layout.tonal) {
        return SvgInstrumentRenderer::get_gamepad_size(element, m_page.m_gamepad_rescale).first;
    }
    return layout.element_size.first;
}

double SvgPageWriter::footprint(const model::LineElement& element, const RowLayout& layout) const {
    const double width = element_width(element, layout);
    if (element.get_repeat() <= 1) {
        return width;
    }
    if (m_page.m_gamepad && is_silent_instrument(element)) {
        return width * element.get_repeat();
    }
    return width + m_instr_spacings.first;
}

SvgPageWriter::RowLayout SvgPageWriter::open_row(std::size_t row, const model::LineElement& line0) {
    const double half_gap = m_nontonal_spacings.second / 2;
    const double line_width = m_page.m_line_width;
    m_y += half_gap;
    if (line0.get_is_textual()) {
        const double text_height = m_page.m_text_height;
        // A rule or layer mark runs along the top of its line and its heading sits below it: a
        // line of one text height would set the heading's letters on the rule.
        const double height = line0.get_is_decorative() ? 2 * text_height : text_height;
        m_out.append(fmt::format(
            "\n<svg x=\"0\" y=\"{}\" width=\"{}\" height=\"{}\" class=\"line\" id=\"line-{}\">",
            fixed(m_y), fixed(line_width), fixed(height), row));
        m_y += height + half_gap;
        return {{text_height * static_cast<double>(text_length(line0)), height}, {}, false, true};
    }
    const double rule = line0.get_type() == "layer" ? m_page.m_layer_height : m_page.m_rule_height;
    m_out.append(fmt::format(
        "\n<svg x=\"0\" y=\"{}\" width=\"{}\" height=\"{}\" class=\"line\" id=\"line-{}\">",
        fixed(m_y), fixed(line_width), fixed(m_nontonal_spacings.second), row));
    m_y += 3 * rule + half_gap;
    return {{line_width, rule}, {}, false, false};
}

SvgPageWriter::RowLayout SvgPageWriter::open_tonal_row(std::size_t row, const model::Line& line,
                                                       std::size_t start) {
    RowLayout layout{m_page.m_harp_size, {}, true, false};
    size_gamepad_sub_line(line, start, layout);
    // A thin rule sets a line of keys apart from the line of keys or words above it.
    const std::string previous = m_previous_type.value_or("ruler");
    if (previous != "ruler" && previous != "layer") {
        m_y += m_nontonal_spacings.second / 2;
        m_out.append(fmt::format(
            "\n<svg x=\"0\" y=\"{}\" width=\"{}\" height=\"{}\">\n<line x1=\"0\" y1=\"50%\" "
            "x2=\"100%\" y2=\"50%\" class=\"sep\"/>\n</svg>",
            fixed(m_y), fixed(m_page.m_line_width), fixed(3 * m_page.m_rule_height)));
        m_y += m_nontonal_spacings.second / 2;
    }
    if (m_previous_type) {
        m_y += m_instr_spacings.second;
    }
    const double height = layout.element_size.second;
    m_out.append(fmt::format(
        "\n<svg x=\"0\" y=\"{}\" width=\"{}\" height=\"{}\" class=\"line\" id=\"line-{}\">",
        fixed(m_y), fixed(m_page.m_line_width), fixed(height), row));
    m_y += height + m_instr_spacings.second / 2;
    return layout;
}

std::pair<std::pair<double, double>, GridSize> SvgPageWriter::gamepad_row_size(
    const model::Line& line, std::size_t from, std::size_t to) const {
    // Buttons of one sub-line share one height, that of its fullest chord; each instrument
    // keeps its own width.
    std::pair<double, double> size{0, 0};
    GridSize grid;
    for (std::size_t column = from; column < to; ++column) {
        const model::LineElement& element = *line[column];
        const auto [width, height] =
            SvgInstrumentRenderer::get_gamepad_size(element, m_page.m_gamepad_rescale);
        const GridSize element_grid = SvgInstrumentRenderer::get_grid_size(element);
        size = {std::max(size.first, width), std::max(size.second, height)};
        grid = {std::max(grid.notes, element_grid.notes),
                std::max(grid.frames, element_grid.frames)};
    }
    return {size, grid};
}

void SvgPageWriter::open_sub_line(std::size_t row, int sub_line, const RowLayout& layout) {
    const double line_width = m_page.m_line_width;
    if (layout.textual) {
        const double text_height = m_page.m_text_height;
        m_out.append(fmt::format(
            "\n<svg x=\"0.00\" y=\"{}\" width=\"{}\" height=\"{}\" class=\"line-{}-{}\">",
            fixed(m_y), fixed(line_width), fixed(text_height), row, sub_line));
        m_y += text_height + m_nontonal_spacings.second / 2;
        return;
    }
    const double height = layout.element_size.second;
    m_y += m_instr_spacings.second / 2;
    m_out.append(
        fmt::format("\n<svg x=\"0.00\" y=\"{}\" width=\"{}\" height=\"{}\" class=\"line-{}-{}\">",
                    fixed(m_y), fixed(line_width), fixed(height), row, sub_line));
    m_y += height + m_instr_spacings.second / 2;
}

void SvgPageWriter::write_element(model::LineElement& element, const RowLayout& layout) {
    const double width = element_width(element, layout);
    const std::string width_text = percent(100 * width / m_page.m_line_width);
    const InstrumentLayout last = m_page.m_gamepad ? InstrumentLayout(layout.grid)
                                                   : InstrumentLayout(m_page.m_harp_aspect_ratio);
    m_out.append("\n").append(m_instruments.render(element, m_x, width_text, "100%", last));
    ++m_index;
    m_x += width;
    if (element.get_repeat() > 1) {
        // A pause on a gamepad sheet is counted out rather than marked with a number.
        if (m_page.m_gamepad && is_silent_instrument(element)) {
            for (int copy = 1; copy < element.get_repeat(); ++copy) {
                m_out.append(m_instruments.render(element, m_x, width_text, "100%", last));
                m_x += width;
            }
        } else {
            m_out.append(
                m_instruments.render_repeat(element, m_x + m_mark_gap, mark_height(layout)));
            m_x += m_instr_spacings.first;
        }
    }
    m_x += m_instr_spacings.first;
}

std::string SvgPageWriter::mark_height(const RowLayout& layout) const {
    // On a gamepad, repeat marks and line numbers stand beside the first row of buttons, not
    // halfway down a line that a chord made tall.
    return m_page.m_gamepad ? SvgInstrumentRenderer::get_button_row_height(layout.grid)
                            : std::string("100%");
}

void SvgPageWriter::write_line_number(const RowLayout& layout) {
    const std::string number = std::to_string(m_line_number);
    m_out.append(fmt::format("\n<svg x=\"{}\" y=\"0%\" width=\"{}em\" height=\"{}\">", fixed(m_x),
                             number.size(), mark_height(layout)));
    m_out.append(fmt::format("\n<text x=\"2%\" y=\"{}\" class=\"num\">{}</text>",
                             m_page.m_gamepad ? "50%" : "98%", number));
    m_out.append("</svg>\n");
    m_x += 1.5 * m_page.m_text_height;
    ++m_line_number;
}

}  // namespace tavri::render::svg
