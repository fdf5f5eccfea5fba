/*
 * Streams pictures through a Cairo PDF surface into a byte vector in memory. The constructor opens
 * the surface, each add_page sets the sheet size, paints the scaled picture and ends the page, and
 * finish completes the file and hands the bytes over. Cairo records errors on the surface, so
 * check follows each of these steps and turns an error into an exception.
 */
#include "support/raster/pdf_document.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "support/raster/libraries.h"
#include "support/raster/surface.h"

namespace tavri::support::raster {
namespace {

// Cairo passes the file here piece by piece, in order, and may do so before finish is called.
cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(closure);
    bytes->insert(bytes->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

void check(cairo_surface_t* surface) {
    if (const cairo_status_t status = lib::cairo_surface_status(surface);
        status != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error(std::string("PDF writing failed: ") +
                                 lib::cairo_status_to_string(status));
    }
}

}  // namespace

// Held by pointer so that the address of bytes, given to Cairo as the closure, stays put. The
// destructor body runs while bytes still lives, as destroying an unfinished surface writes the
// rest of the file.
struct PdfDocument::Output {
    std::vector<std::uint8_t> bytes;
    cairo_surface_t* surface = nullptr;
    ~Output() {
        if (surface != nullptr) {
            lib::cairo_surface_destroy(surface);
        }
    }
};

PdfDocument::PdfDocument(int dpi, std::string_view title, std::optional<PaperSize> paper)
    : m_output(std::make_unique<Output>()), m_points_per_pixel(72.0 / dpi), m_paper(paper) {
    // The size is set again for each page.
    m_output->surface =
        lib::cairo_pdf_surface_create_for_stream(&append_bytes, &m_output->bytes, 1, 1);
    check(m_output->surface);
    lib::cairo_pdf_surface_set_metadata(m_output->surface, CAIRO_PDF_METADATA_TITLE,
                                        std::string(title).c_str());
    lib::cairo_pdf_surface_set_metadata(m_output->surface, CAIRO_PDF_METADATA_CREATOR,
                                        "tavrimusic");
}

// Defined where Output is complete, which unique_ptr needs to delete it.
PdfDocument::~PdfDocument() = default;

void PdfDocument::add_page(const Picture& page) {
    if (page.empty()) {
        return;
    }
    double scale = m_points_per_pixel;
    PaperSize sheet{page.width() * scale, page.height() * scale};
    double left = 0;
    double top = 0;
    if (m_paper) {
        // The smaller ratio makes both sides fit. For 1920 × 1080 on A4 the width gives 0.310 and
        // the height 0.780, so the picture becomes 595 × 335 points with about 253.5 points above
        // and below.
        scale = std::min(m_paper->width / page.width(), m_paper->height / page.height());
        left = (m_paper->width - page.width() * scale) / 2;
        top = (m_paper->height - page.height() * scale) / 2;
        sheet = *m_paper;
    }
    // The size holds for the page about to be drawn, so it is set before any drawing on it.
    lib::cairo_pdf_surface_set_size(m_output->surface, sheet.width, sheet.height);
    cairo_t* context = lib::cairo_create(m_output->surface);
    lib::cairo_translate(context, left, top);
    lib::cairo_scale(context, scale, scale);
    lib::cairo_set_source_surface(context, page.m_surface->surface, 0, 0);
    lib::cairo_paint(context);
    lib::cairo_show_page(context);
    lib::cairo_destroy(context);
    check(m_output->surface);
    ++m_num_pages;
}

std::vector<std::uint8_t> PdfDocument::finish() {
    // This writes the remaining objects and the trailer through append_bytes, so bytes is complete
    // only afterwards.
    lib::cairo_surface_finish(m_output->surface);
    check(m_output->surface);
    return std::move(m_output->bytes);
}

}  // namespace tavri::support::raster
