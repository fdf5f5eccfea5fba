// The pages of a PNG sheet or PDF booklet: the sizes of their things, in pixels, told to the
// page layout, and each page painted from the layout, element by element where it put them.
#include <algorithm>
#include <cmath>
#include <sstream>

#include "lang/lang.h"
#include "model/instruments.h"
#include "model/sheet_layout.h"
#include "render/page_header.h"
#include "render/page_layout.h"
#include "render/png/png_song_renderer.h"

namespace tavri::render::png {
namespace {

using layout::Box;
using layout::BoxKind;
using support::raster::Channels;

// Under the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int nearest(double value) {
    return static_cast<int>(std::nearbyint(value));
}

// Empty text gives no lines at all, and a newline at the very end adds no empty last line; an
// empty line in the middle is kept.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

}  // namespace

// Answers the layout's questions about sizes and then paints the pages that the layout returns.
// Both halves read the same scales and spacings, fixed once at construction, so things land in the
// room that was measured for them. The writer holds references to the renderer and the song, which
// must outlive it, and it changes the renderer's current harp and scale.
class PngPageWriter : public layout::Measure {
public:
    PngPageWriter(PngSongRenderer& page, const model::Song& song)
        : m_page(page),
          m_song(song),
          m_harp_type(song.get_harp_type()),
          m_instruments(*page.m_files, page.get_locale(), m_harp_type, page.m_gamepad,
                        page.get_messages(), page.m_canvas) {
        // Runs in the body because the separator is rendered with m_instruments, which must
        // already exist.
        set_up_sizes();
    }

    [[nodiscard]] layout::PageSettings settings() const;
    [[nodiscard]] layout::Layout lay_out(std::size_t max_pages) const;
    [[nodiscard]] Picture draw(const layout::Page& page, std::size_t filenum);

    [[nodiscard]] double header_height(std::size_t page) const override;
    [[nodiscard]] std::pair<double, double> instrument_size(
        const model::LineElement& element) const override;
    [[nodiscard]] layout::RepeatMark repeat_mark(const model::LineElement& element) const override;
    [[nodiscard]] bool repeats_as_copies(const model::LineElement& /*element*/) const override {
        return false;
    }
    [[nodiscard]] double number_width(int number) const override;
    [[nodiscard]] layout::TextBlock text(const model::LineElement& element,
                                         double width) const override;
    // Half the height of a voice line in whole pixels, but at least 12 so that small scales keep
    // some room: 50 gives 25, and 20 gives 12.
    [[nodiscard]] double rule_height(const model::LineElement& /*element*/) const override {
        return std::max(12, m_voice_height / 2);
    }
    [[nodiscard]] layout::TextBlock note(std::string_view text, double width) const override;

private:
    void set_up_sizes();
    // Repeat marks and numbers fit beside an instrument of this height.
    [[nodiscard]] SizeD mark_fit(double height) const {
        return {3.0 * m_instr_spacings.first, height};
    }
    void draw_box(Picture& picture, const Box& box, const layout::SubLine& sub, int left, int top);
    // The right edge of the pause sign in an instrument's room `room` wide, as drawn there:
    // centred, at the instruments' scale.
    [[nodiscard]] double pause_sign_right(double room) const {
        const PicturePtr sign = theme_picture(*m_page.m_files, "silent-symbol");
        const double width = sign ? sign->width() * m_r : 0;
        return (room + width) / 2;
    }

    PngSongRenderer& m_page;
    const model::Song& m_song;
    std::string m_harp_type;
    // Mutable because the const measuring methods render marks and measure gamepad instruments
    // through it.
    mutable PngInstrumentRenderer m_instruments;
    // The scale of the instruments; m_t below is the milder one for text, repeat marks and rules.
    double m_r = 1;
    double m_t = 1;
    int m_voice_height = 0;
    IntPair m_instr_spacings;
    IntPair m_nontonal_spacings;
    IntPair m_harp_size;
    // Rendered once in set_up_sizes() and pasted wherever a page has a separator.
    PicturePtr m_separator;
};

// The order matters: the harp type is switched first because set_harp_rescale() divides by the
// harp's unscaled width, and every later size is derived from m_r or m_t.
void PngPageWriter::set_up_sizes() {
    m_page.switch_harp(m_harp_type);
    // On a gamepad the scale already stands from the renderer's construction; on the touch grid it
    // depends on how many instruments the song puts on a line.
    m_r = m_page.m_gamepad ? m_page.m_gamepad_rescale
                           : m_page.set_harp_rescale(m_song.get_max_instruments_per_line());
    // The power pulls the text scale towards 1, so that text shrinks less than the instruments:
    // 0.5 gives about 0.66.
    m_t = std::pow(m_r, 0.6);
    m_voice_height = m_page.get_voice_height(m_t);
    m_instr_spacings = m_page.get_instr_spacings(m_r);
    m_nontonal_spacings = m_page.get_nontonal_spacings(m_r);
    m_harp_size = m_page.get_harp_size(m_r);
    // A scale of 1 gives a thickness of 4 and a separator 6 high. At 0.1 the rounding would give
    // 0, so 1 is the floor and the height becomes 1.5.
    const int thickness = std::max(1, nearest(4 * m_r));
    m_separator = m_instruments.render_ruler(
        model::Ruler("__"), 1, SizeD{static_cast<double>(m_page.m_line_width), 1.5 * thickness});
}

// Collects the sizes in unrounded doubles; rounding to pixels waits until draw(), so half a pixel
// in a line gap does not add up down the page. The max_pages given here is a placeholder that
// lay_out() replaces.
layout::PageSettings PngPageWriter::settings() const {
    const auto [width, height] = m_page.m_sheet_size;
    return {
        .page_width = static_cast<double>(width),
        .page_height = static_cast<double>(height),
        .left = static_cast<double>(PngSongRenderer::SHEET_MARGINS.first),
        .line_width = static_cast<double>(m_page.m_line_width),
        .bottom = static_cast<double>(height - PngSongRenderer::SHEET_MARGINS.second),
        .instr_gap_h = static_cast<double>(m_instr_spacings.first),
        .instr_gap_v = static_cast<double>(m_instr_spacings.second),
        .line_gap = m_instr_spacings.second / 2.0,
        .text_gap = static_cast<double>(m_nontonal_spacings.second),
        .separator_height = static_cast<double>(m_separator->height()),
        .max_per_line = 0,
        .max_pages = 0,
    };
}

double PngPageWriter::header_height(std::size_t page) const {
    // The header drawn on a picture too small to hold it tells where it ends.
    Picture scratch({1, 1}, Channels::RGBA, {0, 0, 0, 0});
    // The same start position as in draw(), so the end of the header measured here is the one that
    // the boxes are placed under.
    const int margin = PngSongRenderer::SHEET_MARGINS.first;
    return m_page.write_header(scratch, page, m_song, margin, margin).second;
}

// A tonal element on a gamepad is measured one by one, as its size depends on its content.
// Everything else takes the room of one harp, already scaled by m_r.
std::pair<double, double> PngPageWriter::instrument_size(const model::LineElement& element) const {
    if (m_page.m_gamepad && element.get_is_tonal()) {
        const Size size = m_instruments.get_gamepad_size(element, m_r);
        return {size.width, size.height};
    }
    return {m_harp_size.first, m_harp_size.second};
}

// Renders the mark to learn its width. The offset is counted from the right end of the
// instrument's room, and the advance is how far the line moves on after it.
layout::RepeatMark PngPageWriter::repeat_mark(const model::LineElement& element) const {
    const double height = instrument_size(element).second;
    const PicturePtr mark = m_instruments.get_repeat_png(element, mark_fit(height), m_t);
    const double gap = m_instr_spacings.first;
    const auto* harp = dynamic_cast<const model::Harp*>(&element);
    // A gamepad instrument's panel fills its box to the edge: the mark keeps off it.
    const bool on_panel = m_page.m_gamepad && (harp == nullptr || !harp->get_is_silent());
    // With a gap of 40 and a mark 25 wide, a panel gives an offset of 10 and an advance of 10 + 40
    // + 40 = 90; without a panel they are 0 and 40. A mark narrower than the gap still takes a
    // full gap.
    const double offset = on_panel ? gap / 4 : 0;
    double advance = offset + std::max<double>(mark->width(), gap);
    if (on_panel) {
        advance += gap;
    }
    // A touch pause is a small sign in the middle of a whole instrument's room: its count
    // stands beside the sign, not at the far end of the room.
    if (as_touch_pause(element, m_page.m_gamepad.has_value()) != nullptr) {
        // The offset usually comes out negative, which pulls the mark back into the room: a room
        // of 300, a sign ending at 180 and a gap of 40 give 180 + 10 - 300 = -110. The advance
        // stays as computed above, so the next instrument does not move with the mark.
        const double room = instrument_size(element).first;
        return {.offset = pause_sign_right(room) + gap / 4 - room,
                .width = static_cast<double>(mark->width()),
                .advance = advance};
    }
    return {.offset = offset, .width = static_cast<double>(mark->width()), .advance = advance};
}

// Measures the picture itself and not the digits, so that any shrinking to fit is already counted.
double PngPageWriter::number_width(int number) const {
    return m_page.get_num_png(number, mark_fit(m_harp_size.second), m_r)->width();
}

// Wraps with the font that belongs to the element, so the measured height matches the text as
// broken into lines. The lines are handed over only when there are two or more; a text that fits
// on one line leaves the list empty. The width is kept at 1 or more, unless the room itself is
// narrower.
layout::TextBlock PngPageWriter::text(const model::LineElement& element, double width) const {
    if (const auto* ruler = dynamic_cast<const model::Ruler*>(&element)) {
        // The rule at the top, its text below it.
        const Font font = PngInstrumentRenderer::rule_font(m_page.png_settings(), *ruler, m_t);
        const auto [wrapped, count] = wrap_text(font, ruler->get_text(), width);
        const Size size = font.measure(wrapped);
        std::vector<std::string> lines =
            count > 1 ? split_lines(wrapped) : std::vector<std::string>{};
        // The text height is added to a voice height reserved for the rule, where a lyric takes
        // the larger of the two.
        return {.lines = std::move(lines),
                .width = std::min(width, static_cast<double>(std::max(size.width, 1))),
                .height = static_cast<double>(m_voice_height + size.height)};
    }
    // An element that is not a voice is measured as an empty lyric and still gets at least the
    // height of a voice line.
    const auto* voice = dynamic_cast<const model::Voice*>(&element);
    const std::string lyric = voice != nullptr ? voice->get_lyric(true) : std::string();
    const Font font = PngInstrumentRenderer::lyric_font(m_page.png_settings(), m_t);
    const auto [wrapped, count] = wrap_text(font, lyric, width);
    const Size size = font.measure(wrapped);
    std::vector<std::string> lines = count > 1 ? split_lines(wrapped) : std::vector<std::string>{};
    return {.lines = std::move(lines),
            .width = std::min(width, static_cast<double>(std::max(size.width, 1))),
            .height = static_cast<double>(std::max(m_voice_height, size.height))};
}

layout::TextBlock PngPageWriter::note(std::string_view text, double width) const {
    const auto [wrapped, lines] = wrap_text(m_page.m_text_font, text, width);
    // Each line takes one pixel more than its text, and the margin that draw() leaves above the
    // block is included: two lines of 30 with a margin of 40 need 62 + 40 = 102.
    const int height = (PngSongRenderer::get_text_height(m_page.m_text_font) + 1) * lines;
    return {.lines = split_lines(wrapped),
            .width = width,
            .height = static_cast<double>(height + PngSongRenderer::SHEET_MARGINS.second)};
}

// The page must come from lay_out() of this same writer, since its boxes refer to the song by row
// and column. The file number counts from 0 and chooses between the full header and the short one.
// Box positions are relative to the left margin and the end of the header.
Picture PngPageWriter::draw(const layout::Page& page, std::size_t filenum) {
    Picture picture({m_page.m_sheet_size.first, m_page.m_sheet_size.second}, Channels::RGBA,
                    m_page.m_colours.harp, m_page.m_canvas);
    const int left = PngSongRenderer::SHEET_MARGINS.first;
    const int top =
        m_page.write_header(picture, filenum, m_song, left, PngSongRenderer::SHEET_MARGINS.first)
            .second;
    for (const layout::LaidLine& line : page.lines) {
        if (line.separator) {
            picture.paste(*m_separator, left + nearest(line.separator->x),
                          top + nearest(line.separator->y));
        }
        for (const layout::SubLine& sub : line.sub_lines) {
            for (const Box& box : sub.boxes) {
                draw_box(picture, box, sub, left, top);
            }
        }
    }
    if (page.note) {
        // Below the last line, in the words of the page's header.
        const Font& font = m_page.m_text_font;
        const int height = PngSongRenderer::get_text_height(font);
        std::string wrapped;
        // Joins the lines again with newlines, which keeps the breaks chosen in note() without
        // wrapping a second time.
        for (const std::string& line : page.note->lines) {
            wrapped += (wrapped.empty() ? "" : "\n") + line;
        }
        const int lines = static_cast<int>(page.note->lines.size());
        // The block is transparent, so pasting it leaves the page's background visible around the
        // letters.
        Picture block({m_page.m_line_width, height * lines}, Channels::RGBA, {0, 0, 0, 0},
                      m_page.m_canvas);
        block.draw_text(font, wrapped, 0, 0, m_page.m_colours.font);
        picture.paste(block, left,
                      top + nearest(page.note->y) + PngSongRenderer::SHEET_MARGINS.second);
    }
    return picture;
}

// Line numbers and repeat marks are handled first and return early; what remains is an instrument,
// a voice or a rule, rendered to the size of its box.
void PngPageWriter::draw_box(Picture& picture, const Box& box, const layout::SubLine& sub, int left,
                             int top) {
    const int x = left + nearest(box.x);
    const int y = top + nearest(box.y);
    if (box.kind == BoxKind::NUMBER) {
        const PicturePtr number = m_page.get_num_png(box.number, mark_fit(sub.height), m_r);
        // Stands on the bottom of its row: in a row 200 high, a number 30 high starts 170 below
        // the row's top.
        picture.paste(*number, x, y + nearest(sub.height) - number->height());
        return;
    }
    const model::LineElement& element = *m_song.get_line(box.row)[box.column];
    if (box.kind == BoxKind::REPEAT) {
        const double height = instrument_size(element).second;
        const PicturePtr mark = m_instruments.get_repeat_png(element, mark_fit(height), m_t);
        // Beside a touch pause's sign, level with it; under other instruments' last row.
        const int below = nearest(height) - mark->height();
        const bool pause = as_touch_pause(element, m_page.m_gamepad.has_value()) != nullptr;
        // With an instrument 200 high and a mark 40 high, the mark starts 160 down, level with the
        // bottom edge, or 80 down beside a pause, which centres it.
        picture.paste(*mark, x, y + (pause ? below / 2 : below));
        return;
    }
    // Must agree with the scales used for measuring: m_r for instruments, m_t for text and rules.
    const double rescale = element.get_is_tonal() ? m_r : m_t;
    // A rule runs to the end of the line, however short its text.
    const double width =
        element.get_is_decorative() ? static_cast<double>(m_page.m_line_width) - box.x : box.width;
    const PicturePtr drawn = m_instruments.render(element, rescale, SizeD{width, box.height});
    picture.paste(*drawn, x, y);
}

// Hands this object to the layout as its measure. The lambda runs only inside the call, so
// capturing by reference holds; it words the note for pages left out, with the count the layout
// passes in.
layout::Layout PngPageWriter::lay_out(std::size_t max_pages) const {
    layout::PageSettings page = settings();
    page.max_pages = max_pages;
    page.first_row = first_drawn_row(m_song);  // the header already shows the title
    return layout::lay_out(m_song, page, *this, [&](std::size_t missing) {
        return lang::get_filled_string("output_files/page_note", m_page.get_locale(),
                                       {{"num_missing", std::to_string(missing)}});
    });
}

// The writer lives only for this call, but the harp and scale it sets remain in the renderer
// afterwards.
layout::Layout PngSongRenderer::lay_out(const model::Song& song) {
    return PngPageWriter(*this, song).lay_out(m_max_pages);
}

// The whole song is laid out before the first page is painted. Each picture is then handed to
// `take` and not kept, so the caller decides how many are in memory at once.
PngSongRenderer::PagesDrawn PngSongRenderer::draw_pages(const model::Song& song,
                                                        std::size_t max_pages,
                                                        const std::function<void(Picture)>& take) {
    PngPageWriter writer(*this, song);
    const layout::Layout laid = writer.lay_out(max_pages);
    for (std::size_t filenum = 0; filenum < laid.pages.size(); ++filenum) {
        take(writer.draw(laid.pages[filenum], filenum));
    }
    return {.cut = laid.cut, .lines_drawn = laid.lines_drawn};
}

}  // namespace tavri::render::png
