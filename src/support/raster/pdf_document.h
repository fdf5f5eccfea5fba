#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "support/raster/picture.h"

// A PDF file made of pictures, one per page. A drawing (Canvas::DRAWING) stays vectors, images
// and text that can be selected, its fonts embedded; a pixel picture becomes one image.
namespace tavri::support::raster {

// A sheet of paper, in points (1/72 inch).
struct PaperSize {
    double width = 0;
    double height = 0;
};

// ISO A4, 210 × 297 mm.
inline constexpr PaperSize A4_PAPER{210 / 25.4 * 72, 297 / 25.4 * 72};

class PdfDocument {
public:
    // Pictures are laid out at `dpi` pixels per inch: a page 1920 pixels wide at 192 dpi is
    // 10 inches (720 points) wide. The title goes into the document's information. With a
    // paper size every page is that paper instead, the picture scaled to fill as much of it
    // as its shape allows (never cut, its ratio kept) and centred on it.
    PdfDocument(int dpi, std::string_view title, std::optional<PaperSize> paper = std::nullopt);
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    // A new last page of the picture's size showing the picture; an empty picture is skipped.
    void add_page(const Picture& page);
    [[nodiscard]] int num_pages() const { return m_num_pages; }
    // Ends the document and returns the file. Nothing can be added after.
    [[nodiscard]] std::vector<std::uint8_t> finish();

private:
    struct Output;

    std::unique_ptr<Output> m_output;
    double m_points_per_pixel;
    std::optional<PaperSize> m_paper;
    int m_num_pages = 0;
};

}  // namespace tavri::support::raster
