#pragma once

#include <optional>
#include <string>

#include "model/modes.h"
#include "model/song.h"
#include "render/png/png_song_renderer.h"
#include "render/render_buffer.h"
#include "support/output.h"
#include "support/raster/pdf_document.h"

// A PDF booklet: the song's PNG pages, laid out and drawn by the same code, kept as drawings
// and written as the pages of one PDF file: the rules and text stay vectors and selectable
// text in the embedded font, the theme's pictures are images. A booklet has no page limit.
namespace tavri::render::png {

class PdfSongRenderer : public PngSongRenderer {
public:
    // As for PngSongRenderer.
    PdfSongRenderer(const model::theme::ThemeAssets& assets, std::optional<std::string> locale,
                    double aspect_ratio = DEFAULT_ASPECT_RATIO,
                    std::optional<model::GamepadLayout> gamepad = std::nullopt,
                    std::string theme = "light", support::MessageSink messages = support::print);

    // The booklet of the whole song, pages at the PNG sheets' resolution (a 16/9 page is
    // 1,000 × 562.5 points), except that A4 pages are printed on A4 paper (595.3 × 841.9
    // points), the page scaled to fit it.
    [[nodiscard]] RenderBuffer write_booklet(const model::Song& song);

private:
    std::optional<support::raster::PaperSize> m_paper;
};

}  // namespace tavri::render::png
