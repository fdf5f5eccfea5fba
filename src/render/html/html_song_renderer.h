#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/modes.h"
#include "model/song.h"
#include "model/theme_assets.h"
#include "render/render_buffer.h"
#include "render/song_renderer.h"
#include "support/output.h"

// A whole song as one HTML page: the head (title, scripts, style sheet), the metadata, a
// hidden copy of the song in the grid notation that the HTML importer reads back, and the
// transcript, one division per song line. Song texts are escaped (render/html/html_text.h).
namespace tavri::render::html {

class HtmlSongRenderer : public SongRenderer {
public:
    // Takes the theme's style sheets from `assets` (for the gamepad's platform, or for "mobile"
    // without one). An absent locale is guessed, with a warning to `messages` (see
    // SongRenderer).
    HtmlSongRenderer(const model::theme::ThemeAssets& assets, std::optional<std::string> locale,
                     std::optional<model::GamepadLayout> gamepad = std::nullopt,
                     std::string_view theme = model::theme::THEMES.front(),
                     support::MessageSink messages = support::print);

    // One text buffer with the page. Elements are numbered from 0 in reading order (their
    // ids). Throws notation::NoteLookupError when the gamepad layout has no buttons for the
    // song's instrument.
    [[nodiscard]] std::optional<RenderBuffers> write_buffers(
        const model::Song& song, model::CSSMode css_mode = model::CSSMode::EMBED);

    // The doctype, the head (creation time in UTC, title, scripts, style) and the header: the
    // title and one paragraph per other metadata entry.
    void write_headers(std::string& buffer, const model::Song& song, model::CSSMode css_mode) const;
    // The hidden division id="ascii" with the song in the grid notation, escaped.
    void write_ascii(std::string& buffer, const model::Song& song) const;
    void write_footer(std::string& buffer) const;

private:
    void write_style(std::string& buffer, model::CSSMode css_mode) const;
    void write_transcript(std::string& buffer, const model::Song& song) const;

    std::optional<model::GamepadLayout> m_gamepad;
    const model::theme::ThemeFiles* m_files;
};

// The time as the page's creation stamp: "YYYY-MM-DD HH:MM:SS" in UTC, followed by "." and six
// digits of microseconds when they are not zero.
[[nodiscard]] std::string format_created(double seconds_since_epoch);

}  // namespace tavri::render::html
