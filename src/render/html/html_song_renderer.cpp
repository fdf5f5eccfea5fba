/*
 * Builds a song's page by appending to a single string, so the order of the calls in write_buffers
 * is the order of the document: head and header, hidden song text, transcript, closing tags. The
 * style sheets are looked up once, at construction, and read when the head is written. Texts taken
 * from the song are escaped here or by the instrument renderer before they reach the string. The
 * transcript keeps its own counters for line ids, element ids and printed line numbers, and these
 * advance differently.
 */
#include "render/html/html_song_renderer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <ctime>

#include "model/constants.h"
#include "model/theme_assets.h"
#include "render/html/html_instrument_renderer.h"
#include "render/html/html_text.h"
#include "render/page_header.h"
#include "render/page_layout.h"
#include "render/text/ascii_song_renderer.h"
#include "support/clock.h"

namespace tavri::render::html {
namespace {

namespace theme = model::theme;
namespace constants = model::constants;

// A key the song does not have gives an empty string, so the page then has an empty title and
// heading rather than none.
std::string meta_value(const model::Song& song, std::string_view key) {
    for (const auto& [name, entry] : song.get_meta()) {
        if (name == key) {
            return entry.value;
        }
    }
    return {};
}

std::string forward_slashes(std::string_view path) {
    std::string text(path);
    std::ranges::replace(text, '\\', '/');
    return text;
}

// The empty type that stands before the first drawn line counts as no decoration, so a song that
// opens with notes starts with a separator.
bool after_decoration(std::string_view previous_type) {
    return previous_type == "ruler" || previous_type == "layer";
}

}  // namespace

std::string format_created(double seconds_since_epoch) {
    // Rounding to whole microseconds comes first, because a double rarely holds a decimal fraction
    // exactly and truncation could lose the last digit. The seconds are then rounded down, also
    // before 1970, which keeps the fraction between 0 and 999999. For -0.25, micros is -250000,
    // seconds is -1 and the fraction is 750000, which prints as 1969-12-31 23:59:59.750000.
    const auto micros = static_cast<long long>(std::llround(seconds_since_epoch * 1e6));
    const long long seconds = micros >= 0 ? micros / 1000000 : -((-micros + 999999) / 1000000);
    const long long fraction = micros - seconds * 1000000;
    const auto time = static_cast<std::time_t>(seconds);
    std::tm utc{};
    gmtime_r(&time, &utc);
    std::string text =
        fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", utc.tm_year + 1900, utc.tm_mon + 1,
                    utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    if (fraction != 0) {
        text += fmt::format(".{:06}", fraction);
    }
    return text;
}

// The base class is built first and takes `messages` by move, so the style sheet lookup must use
// get_messages() and not the emptied parameter. Only a pointer to the theme's files is kept:
// `assets` has to outlive the renderer.
HtmlSongRenderer::HtmlSongRenderer(const model::theme::ThemeAssets& assets,
                                   std::optional<std::string> locale,
                                   std::optional<model::GamepadLayout> gamepad,
                                   std::string_view theme, support::MessageSink messages)
    : SongRenderer(std::move(locale), std::move(messages)),
      m_gamepad(gamepad),
      m_files(&assets.files(theme,
                            gamepad ? model::get_platform(*gamepad) : model::GamePlatform::MOBILE,
                            get_messages())) {}

std::optional<RenderBuffers> HtmlSongRenderer::write_buffers(const model::Song& song,
                                                             model::CSSMode css_mode) {
    std::string buffer;
    write_headers(buffer, song, css_mode);
    write_ascii(buffer, song);
    write_transcript(buffer, song);
    write_footer(buffer);
    RenderBuffers buffers;
    buffers.emplace_back(TextBuffer{std::move(buffer)});
    return buffers;
}

void HtmlSongRenderer::write_headers(std::string& buffer, const model::Song& song,
                                     model::CSSMode css_mode) const {
    // Escaped once, then used for both the title element and the visible heading.
    const std::string title = escape_html(meta_value(song, "title"));
    buffer +=
        fmt::format("<!DOCTYPE html>\n<html xmlns:svg=\"http://www.w3.org/2000/svg\" lang=\"{}\">",
                    escape_html(get_locale()));
    buffer += fmt::format(
        "\n<head>\n<meta charset=\"utf-8\"/>\n<meta name=\"date.created\" content=\"{}\"/>"
        "\n<title>{}</title>",
        format_created(support::clock().now()), title);
    for (const std::string_view path : constants::online_scripts_urls) {
        buffer += fmt::format("\n<script type=\"text/javascript\" src=\"{}\"></script>", path);
    }
    for (const std::string& script : constants::script_buffers()) {
        buffer += fmt::format("\n<script type=\"text/javascript\">\n{}</script>", script);
    }
    write_style(buffer, css_mode);
    buffer += fmt::format("</head>\n<body>\n<h1>{}</h1>", title);
    for (const model::MetaEntry* entry : header_entries(song)) {
        buffer += fmt::format("\n<p class=\"header\"><b>{}</b>{}</p>", escape_html(entry->label),
                              escape_html(entry->value));
    }
    buffer += "\n<!-- Embedded video tag goes here (Youtube: share/embed/iframe) -->";
}

void HtmlSongRenderer::write_style(std::string& buffer, model::CSSMode css_mode) const {
    switch (css_mode) {
        case model::CSSMode::EMBED:
            // The platform's sheet follows the base sheet, so its rules win over base rules of
            // equal weight.
            buffer += fmt::format("\n<style type=\"text/css\">\n{}{}\n</style>",
                                  m_files->css("html_base"),
                                  m_files->css(m_gamepad ? "html_gamepad" : "html_mobile"));
            return;
        case model::CSSMode::IMPORT:
            // A backslash starts an escape inside a CSS url(), so the path needs forward slashes
            // here.
            buffer += fmt::format("\n<style type=\"text/css\">@import url({});</style>",
                                  forward_slashes(constants::rel_css_path));
            return;
        case model::CSSMode::XML:
            buffer +=
                fmt::format("\n<link href=\"{}\" rel=\"stylesheet\" />", constants::rel_css_path);
            return;
    }
}

void HtmlSongRenderer::write_ascii(std::string& buffer, const model::Song& song) const {
    buffer += "\n<div id=\"ascii\" style=\"display:none;\" hidden>";
    const auto texts = text::AsciiSongRenderer(get_locale(), get_messages())
                           .write_buffers(song, model::RenderMode::TAVRIASCII);
    // When the text renderer returns no buffers, the division is still written, only without
    // content.
    for (const RenderBuffer& text : texts.value_or(RenderBuffers{})) {
        buffer += "\n" + escape_html(std::get<TextBuffer>(text).text);
    }
    buffer += "\n</div>";
}

void HtmlSongRenderer::write_transcript(std::string& buffer, const model::Song& song) const {
    HtmlInstrumentRenderer renderer(get_locale(), m_gamepad, get_messages());
    const bool numbered = layout::is_numbered(song);
    buffer += "\n<div id=\"transcript\">";
    int tonal_lines = 0;
    // Counts elements of all kinds, not just instruments: after an icon and a rule, the next icon
    // is number 2. Elements of lines that are skipped take no number.
    int index = 0;
    std::string previous_type;
    // The header already shows the title: a first heading that repeats it is left out.
    for (std::size_t i = first_drawn_row(song); i < song.get_num_lines(); ++i) {
        const model::Line& line = song.get_line(i);
        // An empty line leaves `previous_type` alone, so a rule followed by an empty line still
        // suppresses the separator before the next notes.
        if (line.empty()) {
            continue;
        }
        // The first element decides for the whole line, here and for the type remembered below.
        const bool tonal = line.front()->get_is_tonal();
        tonal_lines += tonal ? 1 : 0;
        if (tonal && !after_decoration(previous_type)) {
            buffer += "\n<hr class=\"sep\" />";
        }
        // The id uses the song's own row, so skipped lines leave gaps: when row 0 is left out as
        // the title, the first division is line-1.
        buffer += fmt::format("\n<div class=\"line\" id=\"line-{}\">", i);
        for (const auto& element : line) {
            const int number = index++;
            // A repeated icon and its repeat mark (or its copies) are kept together: a narrow
            // screen wraps the line before or after them, never between them.
            if (element->get_is_tonal() && element->get_repeat() > 1) {
                buffer +=
                    "\n<div class=\"repeated\">" + renderer.render(*element, number) + "</div>";
            } else {
                buffer += "\n" + renderer.render(*element, number);
            }
        }
        // Prints the count of tonal lines, not the row: after one lyric line, the first line of
        // notes is 1.
        if (numbered && tonal) {
            buffer +=
                fmt::format("\n<div class=\"{}num\">{}</div>", m_gamepad ? "gp " : "", tonal_lines);
        }
        buffer += "\n</div>";
        previous_type = line.front()->get_type();
    }
    buffer += "\n</div>";
}

void HtmlSongRenderer::write_footer(std::string& buffer) const {
    buffer += "\n</body>\n</html>";
}

}  // namespace tavri::render::html
