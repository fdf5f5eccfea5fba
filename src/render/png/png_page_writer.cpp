// The song area of one PNG page: lines drawn into line pictures, wrapped into sub-lines when
// longer than the page is wide, set apart by separators, with repeat marks and line numbers,
// until the next element would fall below the page.
#include <algorithm>
#include <cmath>

#include "model/instruments.h"
#include "model/sheet_layout.h"
#include "render/png/png_song_renderer.h"

namespace tavri::render::png {
namespace {

using support::raster::Channels;

int nearest(double value) {
    return static_cast<int>(std::nearbyint(value));
}

bool is_silent(const model::LineElement& element) {
    const auto* harp = dynamic_cast<const model::Harp*>(&element);
    return harp != nullptr && harp->get_is_silent();
}

bool is_rule(const model::LineElement* element) {
    return element != nullptr && (element->get_type() == "ruler" || element->get_type() == "layer");
}

std::string lower_ascii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

class PngPageWriter {
public:
    PngPageWriter(PngSongRenderer& page, model::Song& song, Picture& picture, int tonal_row,
                  const PngSongRenderer::PageBounds& bounds)
        : m_page(page),
          m_bounds(bounds),
          m_song(song),
          m_picture(picture),
          m_harp_type(song.get_harp_type()),
          m_instruments(page.get_locale(), m_harp_type, page.m_platform, page.m_gamepad,
                        page.get_messages(), page.m_canvas),
          m_tonal_row(tonal_row) {
        set_up_sizes();
    }

    // The rows from (start_row, start_col) on, from the song top down; where the page was cut.
    PngSongRenderer::PageEnd write_rows(std::size_t start_row, std::size_t start_col, int top);
    [[nodiscard]] int tonal_row() const { return m_tonal_row; }

private:
    struct Row {
        bool tonal = false;
        bool textual = false;
        bool decorative = false;
        int height = 0;
    };

    void set_up_sizes();
    [[nodiscard]] Row open_row(const model::Line& line, const model::LineElement& line0);
    [[nodiscard]] int gamepad_line_height(const model::Line& line);
    // The element at m_x; false when it would fall below the page.
    [[nodiscard]] bool write_element(model::LineElement& element, const Row& row, bool last,
                                     Picture& line_picture);

    PngSongRenderer& m_page;
    const PngSongRenderer::PageBounds& m_bounds;
    model::Song& m_song;
    Picture& m_picture;
    std::string m_harp_type;
    PngInstrumentRenderer m_instruments;
    int m_tonal_row;
    double m_r = 1;
    double m_t = 1;
    int m_voice_height = 0;
    IntPair m_instr_spacings;
    IntPair m_nontonal_spacings;
    IntPair m_harp_size;
    int m_h1_height = 0;
    int m_h2_height = 0;
    int m_text_height = 0;
    int m_number_width = 0;
    PicturePtr m_separator;
    int m_line_x = 0;
    int m_line_y = 0;
    int m_top = 0;
    double m_x = 0;
    int m_index = 0;
};

void PngPageWriter::set_up_sizes() {
    m_page.switch_harp(m_harp_type);
    m_r = m_page.m_gamepad ? m_page.m_gamepad_rescale
                           : m_page.set_harp_rescale(m_song.get_max_instruments_per_line());
    m_t = std::pow(m_r, 0.6);
    m_voice_height = m_page.get_voice_height(m_t);
    m_instr_spacings = m_page.get_instr_spacings(m_r);
    m_nontonal_spacings = m_page.get_nontonal_spacings(m_r);
    m_harp_size = m_page.get_harp_size(m_r);
    m_text_height = PngSongRenderer::get_text_height(m_page.m_text_font, m_t);
    m_h1_height = PngSongRenderer::get_text_height(m_page.m_h1_font, m_t);
    m_h2_height = PngSongRenderer::get_text_height(m_page.m_h2_font, m_t);
    m_number_width = m_page.m_dimmed_font.measure("99").width;
    const int thickness = std::max(1, nearest(4 * m_r));
    m_separator = m_instruments.render_ruler(
        model::Ruler("__"), 1, SizeD{static_cast<double>(m_page.m_line_width), 1.5 * thickness});
}

PngSongRenderer::PageEnd PngPageWriter::write_rows(std::size_t start_row, std::size_t start_col,
                                                   int top) {
    m_line_x = PngSongRenderer::SHEET_MARGINS.first;
    m_line_y = top;
    m_top = top;
    const model::LineElement* previous = nullptr;
    for (std::size_t row_index = start_row; row_index < m_song.get_num_lines(); ++row_index) {
        if (row_index >= m_bounds.end_row) {
            return {row_index, 0, true};
        }
        const model::Line& line = m_song.get_line(row_index);
        if (line.empty()) {
            continue;
        }
        const model::LineElement& line0 = *line.front();
        if (previous != nullptr) {
            if (previous->get_is_tonal() && line0.get_is_tonal()) {
                m_line_y += m_instr_spacings.second / 2;
            } else if (previous->get_is_tonal() && line0.get_is_textual()) {
                m_line_y += m_nontonal_spacings.second / 4;
            } else {
                m_line_y += m_nontonal_spacings.second / 2;
            }
        }
        const Row row = open_row(line, line0);
        if (row.tonal && !is_rule(previous)) {
            m_picture.paste(*m_separator, m_line_x, m_line_y);
            m_line_y += m_separator->height() + m_nontonal_spacings.second;
        }
        Picture line_picture({m_page.m_line_width, row.height}, Channels::RGBA,
                             m_page.m_colours.harp, m_page.m_canvas);
        m_x = 0;
        const std::size_t first = row_index == start_row ? start_col : 0;
        std::optional<std::size_t> cut;
        for (std::size_t column = first; column < line.size(); ++column) {
            if (!write_element(*line[column], row, column + 1 == line.size(), line_picture)) {
                cut = column;
                break;
            }
        }
        m_picture.paste(line_picture, m_line_x, m_line_y);
        m_line_y += line_picture.height() +
                    (row.tonal ? m_instr_spacings.second / 2 : m_nontonal_spacings.second / 2);
        previous = &line0;
        if (cut) {
            return {row_index, *cut, true};
        }
    }
    return {};
}

PngPageWriter::Row PngPageWriter::open_row(const model::Line& line,
                                           const model::LineElement& line0) {
    Row row{line0.get_is_tonal(), line0.get_is_textual(), line0.get_is_decorative(), 0};
    // Lyrics and rule texts wrap to the line: the row is as tall as its longest text.
    int text_lines = 1;
    if (row.textual) {
        // A text after the line's first element starts at least one element further right.
        int width = m_page.m_line_width;
        for (const auto& element : line) {
            text_lines =
                std::max(text_lines, PngInstrumentRenderer::count_text_lines(*element, m_t, width));
            width = m_page.m_line_width - m_harp_size.first - m_instr_spacings.first;
        }
    }
    const auto* ruler = dynamic_cast<const model::Ruler*>(&line0);
    const bool rule_text = ruler != nullptr && !ruler->get_text().empty();
    if (row.textual || row.decorative) {
        row.height = rule_text ? m_voice_height : m_voice_height * text_lines;
    } else if (row.tonal) {
        row.height = m_page.m_gamepad ? gamepad_line_height(line) : m_harp_size.second;
    }
    if (rule_text) {
        const std::string emphasis = lower_ascii(ruler->get_emphasis());
        row.height += text_lines * (emphasis == "h1"   ? m_h1_height
                                    : emphasis == "h2" ? m_h2_height
                                                       : m_text_height);
    }
    // A text too long for an empty page is shrunk to the page rather than never drawn.
    if (row.textual) {
        const int room = m_bounds.bottom - m_top - m_nontonal_spacings.second;
        row.height = std::max(m_voice_height, std::min(row.height, room));
    }
    return row;
}

int PngPageWriter::gamepad_line_height(const model::Line& line) {
    // The buttons drawn on the line's first sub-line decide its height.
    double predicted = 0;
    int height = 0;
    for (const auto& element : line) {
        const Size size = m_instruments.get_gamepad_size(*element);
        predicted += (size.width + m_page.get_instr_spacings().first) * m_r;
        if (predicted > m_page.m_line_width) {
            break;
        }
        height = std::max(height, size.height);
    }
    return height;
}

bool PngPageWriter::write_element(model::LineElement& element, const Row& row, bool last,
                                  Picture& line_picture) {
    element.set_index(m_index);
    const bool gamepad = m_page.m_gamepad.has_value();
    const int element_width = (gamepad && element.get_is_tonal())
                                  ? m_instruments.get_gamepad_size(element).width
                                  : m_harp_size.first;
    const double predicted_x = m_x + m_instr_spacings.first / 2.0 + m_number_width + element_width;
    if (predicted_x > m_page.m_line_width) {
        m_picture.paste(line_picture, m_line_x, m_line_y);
        m_line_y += line_picture.height() +
                    (row.tonal ? m_instr_spacings.second : m_nontonal_spacings.second);
        line_picture =
            Picture(line_picture.size(), Channels::RGBA, m_page.m_colours.harp, m_page.m_canvas);
        m_x = 0;
    }
    const double half_gap =
        row.tonal ? m_instr_spacings.second / 2.0 : m_nontonal_spacings.second / 2.0;
    const int element_height = row.textual      ? row.height
                               : row.decorative ? m_separator->height()
                                                : m_harp_size.second;
    if (m_line_y + half_gap + element_height > m_bounds.bottom) {
        return false;
    }
    // Texts wrap to what is left of the line.
    const double room_width =
        element.get_is_tonal() ? m_page.m_line_width : std::max(1.0, m_page.m_line_width - m_x);
    const SizeD room{room_width, static_cast<double>(line_picture.height())};
    const PicturePtr picture =
        m_instruments.render(element, element.get_is_tonal() ? m_r : m_t, room);
    const int y = 0;
    line_picture.paste(*picture, nearest(m_x), y);
    m_x += gamepad ? picture->width() : std::max(m_harp_size.first, picture->width());
    const SizeD fit{3.0 * m_instr_spacings.first, static_cast<double>(picture->height())};
    if (element.get_repeat() > 1) {
        const PicturePtr repeat = m_instruments.get_repeat_png(element, fit, m_t);
        line_picture.paste(*repeat, nearest(m_x), y + picture->height() - repeat->height());
        m_x += std::max(repeat->width(), m_instr_spacings.first);
        if (gamepad && !is_silent(element)) {
            m_x += m_instr_spacings.first;
        }
    } else {
        m_x += m_instr_spacings.first;
    }
    ++m_index;
    if (last && row.tonal) {
        ++m_tonal_row;
        if (m_song.get_num_lines() > 5) {
            const PicturePtr number = m_page.get_num_png(m_tonal_row, fit, m_r);
            m_x += m_instr_spacings.first;
            line_picture.paste(*number, nearest(m_x), y + picture->height() - number->height());
        }
    }
    return true;
}

std::pair<Picture, PngSongRenderer::PageEnd> PngSongRenderer::draw_page(
    model::Song& song, std::size_t start_row, std::size_t start_col, int& tonal_row,
    std::size_t filenum, const PageBounds& bounds) {
    Picture page({m_sheet_size.first, m_sheet_size.second}, Channels::RGBA, m_colours.harp,
                 m_canvas);
    PngPageWriter writer(*this, song, page, tonal_row, bounds);
    const int top =
        write_header(page, filenum, song, SHEET_MARGINS.first, SHEET_MARGINS.first).second;
    const PageEnd end = writer.write_rows(start_row, start_col, top);
    tonal_row = writer.tonal_row();
    if (!bounds.note.empty()) {
        // Below the last line, in the words of the page's header.
        const int height = get_text_height(m_text_font);
        const auto [wrapped, lines] = wrap_text(m_text_font, bounds.note, m_line_width);
        Picture block({m_line_width, height * lines}, Channels::RGBA, {0, 0, 0, 0}, m_canvas);
        block.draw_text(m_text_font, wrapped, 0, 0, m_colours.font);
        page.paste(block, SHEET_MARGINS.first, bounds.bottom + SHEET_MARGINS.second);
    }
    return {std::move(page), end};
}

}  // namespace tavri::render::png
