#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/modes.h"
#include "model/song.h"
#include "model/theme_assets.h"
#include "render/render_buffer.h"
#include "support/output.h"

// Rendering a song in one output format: the table that maps each RenderMode to its song
// renderer. A format without a renderer yet has an empty slot; has_renderer() tells which
// modes can be offered to the user.
//
// Use from the sheet maker, once per chosen mode:
//     render::RenderSettings settings{.aspect_ratio = ..., .theme = ..., .gamepad = ...,
//                                     .css_mode = ..., .tempo = ...};
//     if (auto buffers = render::render_song(song, mode, settings, assets, messages)) {
//         bundle.add_render(...);
//     }
namespace tavri::render {

// Whether the mode has a song renderer.
[[nodiscard]] bool has_renderer(model::RenderMode render_mode);
// The modes that have a song renderer, in declaration order.
[[nodiscard]] std::vector<model::RenderMode> get_rendered_modes();

// The song's buffers in the mode, one per output file, from a renderer built for this call in
// the song's locale, drawing from the theme assets. Absent when the mode has no renderer, or
// the renderer gave no buffers. Rendering errors (SongRendererError) reach the caller; the
// renderer's warnings go to `messages`.
[[nodiscard]] std::optional<RenderBuffers> render_song(const model::Song& song,
                                                       model::RenderMode render_mode,
                                                       const RenderSettings& settings,
                                                       const model::theme::ThemeAssets& assets,
                                                       const support::MessageSink& messages);

// The file-name suffix of a PDF booklet.
inline constexpr std::string_view PDF_EXTENSION = ".pdf";

// The song's pages as one PDF booklet, drawn as the PNG pages are (aspect ratio, theme and
// gamepad of the settings), with no page limit. render_song gives it for RenderMode::PDF.
[[nodiscard]] RenderBuffer render_pdf_booklet(const model::Song& song,
                                              const RenderSettings& settings,
                                              const model::theme::ThemeAssets& assets,
                                              const support::MessageSink& messages);

// Defaults shared by the renderers that take these settings.
// The page ratio (width / height) of the settings' AspectRatio; 16/9 when absent.
[[nodiscard]] double get_aspect_ratio_number(const RenderSettings& settings);
// The settings' theme; the default theme ("light") when absent.
[[nodiscard]] std::string get_theme(const RenderSettings& settings);
// The settings' tempo in beats per minute; DEFAULT_BPM when absent.
[[nodiscard]] double get_tempo(const RenderSettings& settings);

}  // namespace tavri::render
