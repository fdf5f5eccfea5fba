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
    EXPECT_NE(file.find("/MediaBox [ 0 0 720 405 ]"), std::string::npos);
    EXPECT_NE(file.find("/MediaBox [ 0 0 360 562.5 ]"), std::string::npos);
    EXPECT_NE(file.find("/Title (Tune)"), std::string::npos);
}

}  // namespace
}  // namespace tavri::support::raster
