#include "render/png/pdf_song_renderer.h"

namespace tavri::render::png {

PdfSongRenderer::PdfSongRenderer(const model::theme::ThemeAssets& assets,
                                 std::optional<std::string> locale, double aspect_ratio,
                                 std::optional<model::GamepadLayout> gamepad, std::string theme,
                                 support::MessageSink messages)
    : PngSongRenderer(assets, std::move(locale), aspect_ratio, gamepad, std::move(theme),
                      std::move(messages)) {
    set_canvas(support::raster::Canvas::DRAWING);
    // A4 pages go on A4 paper: the page is drawn as 70/99, a shade wider than the paper, so it
    // fills the paper's width.
    if (aspect_ratio == model::get_ratio(model::AspectRatio::A4)) {
        m_paper = support::raster::A4_PAPER;
    }
}

RenderBuffer PdfSongRenderer::write_booklet(const model::Song& song) {
    support::raster::PdfDocument document(png_settings().png_dpi.first, song.get_title(), m_paper);
    // A booklet is never cut: it holds the whole song, however long.
    static_cast<void>(draw_pages(song, 0, [&](const Picture& page) { document.add_page(page); }));
    return ByteBuffer{document.finish()};
}

}  // namespace tavri::render::png
