/*
 * Builds small PDF files in memory and searches their raw bytes for the page count, page sizes and
 * title. This relies on Cairo writing those dictionaries uncompressed and on its exact number
 * formatting.
 */
#include "support/raster/pdf_document.h"

#include <gtest/gtest.h>

#include <string>

namespace tavri::support::raster {
namespace {

std::string text_of(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

TEST(PdfDocumentTest, OnePagePerPictureSizedByTheResolution) {
    PdfDocument document(192, "Tune");
    document.add_page(Picture({1920, 1080}, Channels::RGB, {255, 255, 255, 255}));
    document.add_page(Picture());  // nothing to show: no page
    document.add_page(Picture({960, 1500}, Channels::RGBA, {0, 0, 0, 0}, Canvas::DRAWING));
    EXPECT_EQ(document.num_pages(), 2);
    const std::string file = text_of(document.finish());
    EXPECT_TRUE(file.starts_with("%PDF-"));
    EXPECT_NE(file.find("/Count 2"), std::string::npos);
    // One pixel at 192 dpi is 72 / 192 = 0.375 points, so 1920 × 1080 becomes 720 × 405, and 960 ×
    // 1500 below becomes 360 × 562.5.
    EXPECT_NE(file.find("/MediaBox [ 0 0 720 405 ]"), std::string::npos);
    EXPECT_NE(file.find("/MediaBox [ 0 0 360 562.5 ]"), std::string::npos);
    EXPECT_NE(file.find("/Title (Tune)"), std::string::npos);
}

TEST(PdfDocumentTest, PagesOnPaperTakeThePapersSize) {
    PdfDocument document(192, "Tune", A4_PAPER);
    // Wider than the paper, then taller: each is scaled to fit and every page is the paper.
    document.add_page(Picture({1920, 1080}, Channels::RGB, {255, 255, 255, 255}));
    // Nearly the shape of A4: the width allows a scale of 0.5611 and the height 0.5613.
    document.add_page(Picture({1061, 1500}, Channels::RGB, {255, 255, 255, 255}));
    const std::string file = text_of(document.finish());
    const std::string a4 = "/MediaBox [ 0 0 595.275591 841.889764 ]";
    const std::size_t first = file.find(a4);
    ASSERT_NE(first, std::string::npos);
    // Searching from one past the first match demands a second page of the same size.
    EXPECT_NE(file.find(a4, first + 1), std::string::npos);
    EXPECT_EQ(file.find("/MediaBox [ 0 0 720"), std::string::npos);
}

}  // namespace
}  // namespace tavri::support::raster
