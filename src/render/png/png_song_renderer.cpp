/*
 * Turns a song into PNG pages held in memory, and works out the sizes that decide how much fits on
 * them. Construction picks the theme files, fonts and sheet size, then measures a harp and a
 * gamepad note, from which the spacings and scales follow. The page writer switches the harp and,
 * on the touch grid, the scale for its song before reading sizes back through the getters, so a
 * renderer carries the state of the last song and cannot serve two at once. write_buffers() takes
 * the painted pages one by one and encodes them.
 */
#include "render/png/png_song_renderer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <future>
#include <limits>
#include <tuple>
#include <vector>

#include "lang/lang.h"
#include "model/constants.h"
#include "model/theme_assets.h"
#include "render/page_header.h"

namespace tavri::render::png {
namespace {

namespace theme = model::theme;

// The page shape for which the theme's counts per line hold; scaled_count() adapts them to other
// shapes.
constexpr double WIDESCREEN = 16.0 / 9.0;

int nearest(double value) {
    return static_cast<int>(std::nearbyint(value));
}

IntPair scaled_pair(IntPair pair, double r) {
    return {nearest(pair.first * r), nearest(pair.second * r)};
}

// A count that scales with the page width, at least 1 so that fitting stays defined.
int scaled_count(int count_at_widescreen, double aspect_ratio) {
    // Eight per line at 16:9 become six at 4:3, as 8 * (4/3) / (16/9) = 6.
    return std::max(1, nearest(count_at_widescreen * aspect_ratio / WIDESCREEN));
}

std::string platform_of(const std::optional<model::GamepadLayout>& gamepad) {
    return gamepad ? std::string(model::get_name(model::get_platform(*gamepad))) : "mobile";
}

}  // namespace

// Keeps a pointer to what `assets` returns for the theme and platform, so those files must outlive
// the renderer. The sheet's height is fixed and the aspect ratio sets its width: 16:9 gives
// 2666.67, rounded to 2667 pixels.
PngSongRenderer::PngSongRenderer(const model::theme::ThemeAssets& assets,
                                 std::optional<std::string> locale, double aspect_ratio,
                                 std::optional<model::GamepadLayout> gamepad, std::string theme,
                                 support::MessageSink messages)
    : SongRenderer(std::move(locale), std::move(messages)),
      m_theme(std::move(theme)),
      m_gamepad(gamepad),
      m_platform(platform_of(gamepad)),
      m_files(&assets.files(m_theme, m_platform, get_messages())),
      m_aspect_ratio(aspect_ratio),
      m_sheet_size{nearest(aspect_ratio * 750 * 2), SHEET_HEIGHT},
      m_line_width(m_sheet_size.first - 2 * SHEET_MARGINS.first),
      m_max_harps_line(scaled_count(png_settings().max_harps_line, aspect_ratio)),
      m_max_gp_notes_line(scaled_count(png_settings().max_gp_notes_line, aspect_ratio)),
      m_colours(colours_of(png_settings())),
      m_h1_font(scaled_font(png_settings(), png_settings().h1_font_size)),
      m_h2_font(scaled_font(png_settings(), png_settings().h2_font_size)),
      m_text_font(scaled_font(png_settings(), png_settings().font_size)),
      m_dimmed_font(scaled_font(png_settings(), png_settings().font_size)),
      m_meta_font(Font::load(png_settings().regular_font_path, png_settings().font_size)) {
    // These four depend on each other: the harp's size feeds the nontonal spacings of the touch
    // grid, and the gamepad's note size and spacings feed its scale.
    switch_harp("harp");
    set_nontonal_spacings();
    set_gamepad_spacings();
    set_gamepad_rescale(m_max_gp_notes_line);
}

// Measures the harp unscaled and derives its spacings as fractions of that size. The scale is left
// alone, so set_harp_rescale() has to follow for it to fit the new harp.
void PngSongRenderer::switch_harp(const std::string& harp_type) {
    const PngInstrumentRenderer instruments(*m_files, get_locale(), harp_type, m_gamepad,
                                            get_messages());
    const Size size = instruments.get_harp_size();
    m_harp_size = {size.width, size.height};
    const auto [horizontal, vertical] = png_settings().harp_rel_spacings;
    m_harp_spacings = {nearest(horizontal * size.width), nearest(vertical * size.height)};
    m_voice_height = PngInstrumentRenderer::get_text_size(instruments.voice_font()).height;
}

// Finds the scale at which n harps fit beside each other, keeps it for get_instr_rescale() and
// returns it. With n at 0 or no measured harp width the earlier scale stays.
double PngSongRenderer::set_harp_rescale(std::size_t n) {
    if (n == 0 || m_harp_size.first <= 0) {
        return m_harp_rescale;
    }
    // Capping n at 1000 before the cast keeps a huge count from overflowing int; the result lies
    // between 1 and the most harps a line may hold.
    const int count =
        std::max(1, std::min(m_max_harps_line, static_cast<int>(std::min<std::size_t>(n, 1000))));
    const double harp_width = m_harp_size.first;
    // Only one margin is taken off: the line number after the last harp may reach the edge.
    const double width =
        std::min(harp_width, (m_sheet_size.first - SHEET_MARGINS.first) / (count * 1.13));
    // With 2600 pixels to fill, 8 harps and a harp 400 wide, each gets 2600 / 9.04, about 288, for
    // a scale of 0.72. The width never exceeds the harp's own, so harps are not enlarged, and 0.1
    // keeps them from vanishing.
    m_harp_rescale = std::min(2.0, std::max(0.1, width / harp_width));
    return m_harp_rescale;
}

// The counterpart for gamepad notes: no count, or 0, keeps the current scale, and a negative count
// is treated as 1. The gap after a note is part of its room, so set_gamepad_spacings() must have
// run before.
double PngSongRenderer::set_gamepad_rescale(std::optional<int> n) {
    if (!n || *n == 0) {
        return m_gamepad_rescale;
    }
    if (!m_gp_note_size) {
        PngInstrumentRenderer instruments(*m_files, get_locale(), "harp", m_gamepad,
                                          get_messages());
        m_gp_note_size = instruments.get_gp_note_size();
    }
    const int count = std::max(1, std::min(m_max_gp_notes_line, *n));
    const double width = static_cast<double>(m_sheet_size.first - SHEET_MARGINS.first) / count;
    const double note = m_gp_note_size->width + m_gamepad_spacings.first;
    // Guards the division when the note has no size. Otherwise 2600 pixels for 20 notes leave 130
    // each, and a note with its gap of 260 gets the scale 0.5.
    if (note > 0) {
        m_gamepad_rescale = std::min(1.0, std::max(0.1, width / note));
    }
    return m_gamepad_rescale;
}

double PngSongRenderer::get_instr_rescale() const {
    return m_gamepad ? m_gamepad_rescale : m_harp_rescale;
}

IntPair PngSongRenderer::get_harp_size(double r) const {
    return scaled_pair(m_harp_size, r);
}

IntPair PngSongRenderer::get_harp_spacings(double r) const {
    return scaled_pair(m_harp_spacings, r);
}

int PngSongRenderer::get_voice_height(double r) const {
    return nearest(m_voice_height * r);
}

void PngSongRenderer::set_gamepad_spacings() {
    PngInstrumentRenderer instruments(*m_files, get_locale(), "harp", m_gamepad, get_messages());
    const Size note = instruments.get_gp_note_size();
    // Filled here as well, so that set_gamepad_rescale() need not build another instrument
    // renderer to measure the same note.
    if (!m_gp_note_size) {
        m_gp_note_size = note;
    }
    m_gamepad_spacings = {nearest(0.43 * note.width), nearest(2 * note.height)};
}

IntPair PngSongRenderer::get_gamepad_spacings(double r) const {
    return scaled_pair(m_gamepad_spacings, r);
}

IntPair PngSongRenderer::get_instr_spacings(double r) const {
    return m_gamepad ? get_gamepad_spacings(r) : get_harp_spacings(r);
}

// The touch grid takes its values from m_harp_size, so switch_harp() must have run first; a
// gamepad measures its own note instead.
void PngSongRenderer::set_nontonal_spacings() {
    if (m_gamepad) {
        PngInstrumentRenderer instruments(*m_files, get_locale(), "harp", m_gamepad,
                                          get_messages());
        const Size note = instruments.get_gp_note_size();
        m_nontonal_spacings = {note.width, note.height / 3.0};
        return;
    }
    m_nontonal_spacings = {m_harp_size.first, m_harp_size.second / 4.0};
}

IntPair PngSongRenderer::get_nontonal_spacings(double r) const {
    return {nearest(m_nontonal_spacings.first * r), nearest(m_nontonal_spacings.second * r)};
}

// Measures a fixed sample with tall letters and descenders, so a line has the same height whatever
// its text, and rows stay even.
int PngSongRenderer::get_text_height(const Font& font, double r) {
    return nearest(font.measure("HQfgjyp").height * r);
}

PicturePtr PngSongRenderer::get_num_png(int number, std::optional<SizeD> fit_size, double r) const {
    const std::string text = std::to_string(number);
    const Size size = m_text_font.measure(text);
    auto picture = std::make_shared<Picture>(size, support::raster::Channels::RGBA,
                                             m_colours.text_bkg, m_canvas);
    // The vertical position works out to -0.05 of the height, which lifts the digits slightly: by
    // 2 pixels when the height is 40.
    picture->draw_text(m_dimmed_font, text, 0, size.height - 1.05 * size.height,
                       m_colours.dimmed_font);
    if (fit_size && size.width > 0 && size.height > 0) {
        // Fitting only shrinks, and r applies on top of it: a number 60 by 40 in a room of 30 by
        // 100 is halved, and with r at 0.8 ends at 0.4, or 24 wide. The size check avoids dividing
        // by zero.
        r *= std::min({1.0, fit_size->width / size.width, fit_size->height / size.height});
    }
    return scaled(picture, r);
}

// Returns x unchanged and the y at which the content starts. Page 0 gets the title and the song's
// details; later pages get a single line with the page number.
IntPair PngSongRenderer::write_header(Picture& page, std::size_t filenum, const model::Song& song,
                                      int x, int y) const {
    // Captures y by reference, so each block moves the next one down, with one extra pixel per
    // line: two lines of 30 advance it by 62.
    const auto draw_block = [&](const Font& font, std::string_view text) {
        const int height = get_text_height(font);
        const auto [wrapped, lines] = wrap_text(font, text, m_line_width, MAX_HEADER_LINES);
        Picture block({m_line_width, height * lines}, support::raster::Channels::RGBA, {0, 0, 0, 0},
                      m_canvas);
        block.draw_text(font, wrapped, 0, 0, m_colours.font);
        page.paste(block, x, y);
        y += (height + 1) * lines;
    };
    if (filenum == 0) {
        draw_block(m_h1_font, song.get_title());
        const Font* last = &m_h1_font;
        // The label ends in ": ": the value follows it after that one space.
        for (const model::MetaEntry* entry : header_entries(song)) {
            draw_block(m_meta_font, entry->label + entry->value);
            last = &m_meta_font;
        }
        // Leaves one empty line in the font of the last block drawn, whether that was the title or
        // a detail.
        y += get_text_height(*last);
        return {x, y};
    }
    const int height = get_text_height(m_text_font);
    Picture block({m_line_width, height}, support::raster::Channels::RGBA, {0, 0, 0, 0}, m_canvas);
    // One line: a title too long for it is cut, so that the page number stays.
    const std::string page_number = fmt::format(" (page {})", filenum + 1);
    // The width of the page number is taken off first, so title and number together stay within
    // the line.
    const std::string title = wrap_text(m_text_font, song.get_title(),
                                        m_line_width - m_text_font.measure(page_number).width, 1)
                                  .first;
    block.draw_text(m_text_font, title + page_number, 0, 0, m_colours.font);
    page.paste(block, x, y);
    y += height + 2 * get_nontonal_spacings().second;
    return {x, y};
}

std::optional<RenderBuffers> PngSongRenderer::write_buffers(const model::Song& song) {
    RenderBuffers buffers;
    const support::raster::PngOptions options{.compression = png_settings().png_compress,
                                              .dpi = png_settings().png_dpi.first};
    // Needed only for the message about cut pages: a limit of 0 means no limit and is told as the
    // largest possible number.
    const std::size_t max_files =
        m_max_pages == 0 ? std::numeric_limits<std::size_t>::max() : m_max_pages;
    // While a page is encoded on the second thread the next one is laid out on this one; at
    // most one page waits for its encoding, which bounds the pixels held at once.
    std::future<std::vector<std::uint8_t>> pending;
    // Waits for the page being encoded and appends it. get() leaves the future invalid, so a
    // second call does nothing, and it rethrows an exception from the encoding here.
    const auto collect = [&] {
        if (pending.valid()) {
            buffers.emplace_back(ByteBuffer{pending.get()});
        }
    };
    const PagesDrawn drawn = draw_pages(song, m_max_pages, [&](Picture page) {
        // Collecting before a new page is started keeps the buffers in page order.
        collect();
        if (m_encoding_threads > 1) {
            // The explicit launch policy matters: the default one may put the work off until
            // get(), and nothing would run in parallel. The picture is moved into the task, which
            // then owns it.
            pending = std::async(std::launch::async, [picture = std::move(page), options] {
                return picture.encode_png(options);
            });
        } else {
            buffers.emplace_back(ByteBuffer{page.encode_png(options)});
        }
    });
    // The last page is still pending when drawing ends; without this call its buffer would not be
    // returned.
    collect();
    if (drawn.cut) {
        tell_pages_cut(song, "PNG", max_files, drawn.lines_drawn);
    }
    return buffers;
}

}  // namespace tavri::render::png
