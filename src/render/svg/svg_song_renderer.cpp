/*
 * Builds a song's pages as SVG text, one buffer per page. The constructor derives sizes in view
 * box units from the aspect ratio and keeps the theme's symbols and styles as text. For a song,
 * write_buffers first has lay_out place everything, with SvgMeasure reading the sizes held here,
 * then writes each page in turn: head, song header, lines through SvgPageWriter, and the note if
 * there is one. Laying out also resets the harp sizes to the song's own ratio, so a renderer's
 * state depends on the last song it laid out.
 */
#include "render/svg/svg_song_renderer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

#include "lang/lang.h"
#include "model/constants.h"
#include "model/theme_assets.h"
#include "render/page_header.h"
#include "render/page_layout.h"
#include "render/svg/svg_markup.h"
#include "render/svg/svg_page_writer.h"
#include "support/output.h"
#include "support/unicode.h"

namespace tavri::render::svg {
namespace {

namespace theme = model::theme;

// Page width over height at which the theme's counts per line apply unscaled.
constexpr double WIDESCREEN = 16.0 / 9.0;
// The harp shape the constructor starts from. The theme's ratio is kept relative to it, so that
// lay_out can stretch a song's own ratio in the same proportion.
constexpr double HARP_RATIO = 5.0 / 3.0;

// A count that scales with the page width, at least 1 so that wrapping stays defined for any
// ratio a caller passes.
int scaled_count(int count_at_widescreen, double aspect_ratio) {
    // A count of 8 on a 4:3 page becomes 8 × 0.75 = 6.
    return std::max(
        1, static_cast<int>(std::nearbyint(count_at_widescreen * aspect_ratio / WIDESCREEN)));
}

// The text between the first `<defs ...>` tag and the last "</defs>".
std::string defs_of(std::string_view text) {
    std::size_t open = text.find("<defs");
    while (open != std::string_view::npos) {
        // The tag name must end right after its five characters, or a longer name that begins the
        // same way would match. At the end of the text the null character matches none of the
        // accepted ones, and the search goes on.
        const char next = open + 5 < text.size() ? text[open + 5] : '\0';
        if (next == '>' || next == ' ' || next == '\n' || next == '\t' || next == '\r') {
            break;
        }
        open = text.find("<defs", open + 5);
    }
    // Taking the last closing tag keeps any nested defs block whole inside the result.
    const std::size_t close = text.rfind("</defs>");
    if (open == std::string_view::npos || close == std::string_view::npos) {
        return {};
    }
    // The tag may carry attributes, so the content starts after its closing bracket. If that lies
    // beyond the closing tag the result is empty; otherwise the unsigned length below would wrap
    // round.
    const std::size_t start = text.find('>', open);
    if (start == std::string_view::npos || start + 1 > close) {
        return {};
    }
    return std::string(text.substr(start + 1, close - start - 1));
}

std::string replace_backslashes(std::string path) {
    // In CSS a backslash starts an escape, so a path with Windows separators would be misread
    // inside url().
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

}  // namespace

SvgSongRenderer::SvgSongRenderer(const model::theme::ThemeAssets& assets,
                                 std::optional<std::string> locale, double aspect_ratio,
                                 std::optional<model::GamepadLayout> gamepad, std::string theme,
                                 support::MessageSink messages)
    : SongRenderer(std::move(locale), std::move(messages)),
      m_theme(std::move(theme)),
      m_gamepad(model::constants::BYPASS_GAMEPAD_SVG ? std::nullopt : gamepad),
      m_platform(m_gamepad ? model::get_name(model::get_platform(*m_gamepad)) : "mobile"),
      m_aspect_ratio(aspect_ratio),
      m_max_harps_line(scaled_count(theme::SVG_SETTINGS.max_harps_line, aspect_ratio)),
      m_max_gp_notes_line(scaled_count(theme::SVG_SETTINGS.max_gp_notes_line, aspect_ratio)),
      m_view_width(VIEW_HEIGHT * aspect_ratio),
      m_min_dim(0.01 * m_view_width),
      m_line_width(m_view_width - 2 * MARGINS.first),
      m_text_height(theme::SVG_SETTINGS.font_size * PT2PX),
      m_rule_height(theme::SVG_SETTINGS.font_size * PT2PX * 0.15),
      m_layer_height(theme::SVG_SETTINGS.font_size * PT2PX),
      // A full line of harps keeps room for a line number of up to three digits before the
      // right margin.
      m_harp_width(
          std::max(m_min_dim, (m_line_width - line_number_width(999)) / (m_max_harps_line * 1.13))),
      m_harp_rel_aspect_ratio(theme::SVG_SETTINGS.harp_aspect_ratio / HARP_RATIO) {
    // m_files holds a pointer, not a copy, and must be set before load_svg_template reads through
    // it.
    m_files = &assets.files(m_theme, m_platform, get_messages());
    m_svg_defs = load_svg_template();
    m_css = std::string(m_files->css("svg"));
    // The rescale must be known before the gamepad spacings, which are computed from it.
    set_harp_aspect_ratio(HARP_RATIO, m_harp_rel_aspect_ratio);
    set_gamepad_rescale();
    set_gamepad_spacings(SizeKind::ABSOLUTE, m_gamepad_rescale);
}

std::string SvgSongRenderer::load_svg_template() const {
    return defs_of(m_files->svg(m_platform));
}

// The width stays fixed and the height follows. With a width of 100, a ratio of 5/3 and a relative
// factor of 1, the height is 60 and the vertical space around texts a quarter of it, 15.
void SvgSongRenderer::set_harp_aspect_ratio(double ratio, double relative) {
    m_harp_aspect_ratio = ratio * relative;
    const double height = std::max(m_min_dim, m_harp_width / m_harp_aspect_ratio);
    m_harp_size = {m_harp_width, height};
    const auto [horizontal, vertical] = theme::SVG_SETTINGS.harp_rel_spacings;
    m_harp_spacings = {horizontal * m_harp_width, vertical * m_harp_width / m_harp_aspect_ratio};
    m_nontonal_spacings = {m_harp_width, height / 4};
}

// Finds the scale at which a full line of buttons, each with its gap, fills the line width. If the
// line were 1100 wide, with 10 buttons and a relative gap of 0.1, the target would be 1100 / (10 ×
// 1.1) = 100, the template's own button width, hence a scale of 1.
void SvgSongRenderer::set_gamepad_rescale() {
    const double gap = SvgInstrumentRenderer::get_gamepad_gaps(SizeKind::RELATIVE).at("note-gapH");
    const double target = std::max(m_min_dim, m_line_width / (m_max_gp_notes_line * (1 + gap)));
    // The upper bound is the note count: a bound, not a scale, so it never bites in practice.
    m_gamepad_rescale = std::min(static_cast<double>(m_max_gp_notes_line),
                                 std::max(0.1, target / GP_NOTE_SIZE.first));
}

void SvgSongRenderer::set_gamepad_spacings(SizeKind kind, double rescale) {
    const GapTable gaps = SvgInstrumentRenderer::get_gamepad_gaps(kind, rescale);
    // Lines of buttons are set apart as far as the buttons of a chord, plus the separator
    // between them: two button heights would leave a band taller than most lines, and pages
    // would break while two thirds empty.
    m_gamepad_spacings = {gaps.at("note-gapH"), gaps.at("note-gapV")};
}

// The gap across comes first, the gap down second.
std::pair<double, double> SvgSongRenderer::get_instr_spacings() const {
    return m_gamepad ? m_gamepad_spacings : m_harp_spacings;
}

// Leaves the root svg element open; write_buffers closes it once the page's content is in.
void SvgSongRenderer::write_headers(std::string& buffer, std::size_t filenum,
                                    const model::Song& song, model::CSSMode css_mode) const {
    // XML allows this declaration only at the very start of a document, so the buffer must be
    // empty on entry.
    buffer.append(R"(<?xml version="1.0" encoding="utf-8" ?>)");
    // A style sheet instruction has to stand before the root element, which is why this mode is
    // handled here and the two that write a style element wait for the defs section.
    if (css_mode == model::CSSMode::XML) {
        buffer.append(fmt::format(
            "\n<?xml-stylesheet href=\"{}\" type=\"text/css\" alternate=\"no\" media=\"all\"?>",
            model::constants::rel_css_path));
    }
    buffer.append(fmt::format(
        "\n<svg baseProfile=\"full\" version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\" "
        "xmlns:ev=\"http://www.w3.org/2001/xml-events\" "
        "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"100%\" height=\"100%\" "
        "viewBox=\"{} {} {} {}\" preserveAspectRatio=\"xMinYMin\">",
        fixed(0), fixed(0), fixed(m_view_width), fixed(VIEW_HEIGHT)));
    // The symbols go in as they are, being markup already. The section stays open so that a style
    // element can join them.
    buffer.append("\n<defs>").append(m_svg_defs);
    // Inside CDATA the style sheet may hold characters such as "&" or "<" unescaped, but it must
    // not contain the sequence that ends the section.
    if (css_mode == model::CSSMode::EMBED) {
        buffer.append("\n<style type=\"text/css\"><![CDATA[\n")
            .append(m_css)
            .append("\n]]></style>");
    } else if (css_mode == model::CSSMode::IMPORT) {
        buffer.append(
            fmt::format("\n<style type=\"text/css\">@import url({});</style>",
                        replace_backslashes(std::string(model::constants::rel_css_path))));
    }
    buffer.append("</defs>");
    buffer.append(fmt::format("\n<title>{}-{}</title>", escape_xml(song.get_title()), filenum));
    // The page paints its own background: a style rule for the root alone is ignored by some
    // viewers, which then show a dark page's pale texts on white.
    const model::theme::Colour& background = model::theme::theme_colours(m_theme).song_bkg;
    // Drawn before all other content, so it lies beneath it. Two padded hex digits per channel
    // keep the colour valid: a red of 5 must read "05".
    buffer.append(fmt::format(
        "\n<rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"#{:02x}{:02x}{:02x}\" "
        "class=\"page\"/>",
        fixed(0), fixed(0), fixed(m_view_width), fixed(VIEW_HEIGHT), background.red,
        background.green, background.blue));
}

// Serves two callers: write_buffers keeps the markup, while SvgMeasure passes a scratch string and
// wants only the returned height. Measuring by writing keeps the two in step, so a change to the
// header's spacing reaches the layout by itself.
double SvgSongRenderer::write_song_header(std::string& buffer, std::size_t filenum,
                                          const model::Song& song) const {
    buffer.append(fmt::format("\n<svg x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\">",
                              fixed(MARGINS.first), fixed(MARGINS.second), fixed(m_line_width),
                              fixed(VIEW_HEIGHT - MARGINS.second)));
    double y = m_text_height;
    const std::string title = escape_xml(song.get_title());
    if (filenum == 0) {
        buffer.append(
            fmt::format("\n<text x=\"0.00\" y=\"{}\" class=\"title\">{}</text>", fixed(y), title));
        // The label ends in ": ": the value follows it after that one space.
        for (const model::MetaEntry* entry : header_entries(song)) {
            y += 2 * m_text_height;
            buffer.append(fmt::format("\n<text x=\"0.00\" y=\"{}\" class=\"headers\">{}{}</text>",
                                      fixed(y), escape_xml(entry->label),
                                      escape_xml(entry->value)));
        }
    } else {
        // Pages count from 0 in the code and from 1 for the reader: filenum 1 reads "(page 2)".
        buffer.append(fmt::format("\n<text x=\"0.00\" y=\"{}\" class=\"title\">{} (page {})</text>",
                                  fixed(y), title, filenum + 1));
    }
    // Leaves two text heights after the last baseline. A first page with three entries returns 1 +
    // 3 × 2 + 2 = 9 text heights, a later page 3.
    y += 2 * m_text_height;
    buffer.append("\n</svg>");
    return y;
}

layout::Layout SvgSongRenderer::lay_out(const model::Song& song) {
    // Must come before the settings and the measure, which both take their harp sizes from the
    // members this call changes.
    set_harp_aspect_ratio(song.get_harp_aspect_ratio(), m_harp_rel_aspect_ratio);
    const SvgMeasure measure(*this, song);
    // The bottom is a y coordinate, not a margin. Lines and the instruments stacked within one get
    // the same vertical gap.
    const layout::PageSettings settings{
        .page_width = m_view_width,
        .page_height = VIEW_HEIGHT,
        .left = MARGINS.first,
        .line_width = m_line_width,
        .bottom = VIEW_HEIGHT - MARGINS.second,
        .instr_gap_h = get_instr_spacings().first,
        .instr_gap_v = get_instr_spacings().second,
        .line_gap = get_instr_spacings().second,
        .text_gap = m_nontonal_spacings.second,
        .separator_height = 3 * m_rule_height,
        .max_per_line = m_max_harps_line,
        .max_pages = m_max_pages,
        .first_row = first_drawn_row(song),  // the header already shows the title
    };
    return layout::lay_out(song, settings, measure, [&](std::size_t missing) {
        return lang::get_filled_string("output_files/page_note", get_locale(),
                                       {{"num_missing", std::to_string(missing)}});
    });
}

std::optional<RenderBuffers> SvgSongRenderer::write_buffers(const model::Song& song,
                                                            model::CSSMode css_mode) {
    const layout::Layout laid = lay_out(song);
    RenderBuffers buffers;
    for (std::size_t filenum = 0; filenum < laid.pages.size(); ++filenum) {
        const layout::Page& page = laid.pages[filenum];
        std::string out;
        write_headers(out, filenum, song, css_mode);
        // The song area begins where the header ends. Positions in the layout count from there, so
        // the note below has this value added to its y.
        const double top = write_song_header(out, filenum, song);
        out.append(fmt::format(
            "\n<svg x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" class=\"song\">",
            fixed(MARGINS.first), fixed(top), fixed(m_line_width), fixed(VIEW_HEIGHT - top)));
        // The writer appends to the same string through a reference, so its output lands between
        // the opening tag above and the closing one below.
        SvgPageWriter(*this, song, out).write_lines(page);
        out.append("\n</svg>");
        if (page.note) {
            // Below the last line, in the words of the page's header.
            const double note_top = top + page.note->y;
            out.append(
                fmt::format("\n<svg x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" class=\"note\">",
                            fixed(MARGINS.first), fixed(note_top), fixed(m_line_width),
                            fixed(VIEW_HEIGHT - note_top)));
            for (std::size_t i = 0; i < page.note->lines.size(); ++i) {
                // The y of a text is its baseline, hence i + 1: at 0 the first line would stand
                // above its box and be clipped.
                out.append(fmt::format("\n<text x=\"0.00\" y=\"{}\" class=\"headers\">{}</text>",
                                       fixed(m_text_height * static_cast<double>(i + 1)),
                                       escape_xml(page.note->lines[i])));
            }
            out.append("\n</svg>");
        }
        // Closes the root element opened by write_headers.
        out.append("\n</svg>");
        buffers.emplace_back(TextBuffer{std::move(out)});
    }
    if (laid.cut) {
        // A page limit of 0 gives no number to report, so the count of pages laid out is told
        // instead.
        tell_pages_cut(song, "SVG", m_max_pages == 0 ? laid.pages.size() : m_max_pages,
                       laid.lines_drawn);
    }
    // A layout without pages gives an empty list, not an absent value.
    return buffers;
}

}  // namespace tavri::render::svg
