/*
 * Renders fixture songs to PDF booklets in memory and checks them by searching the raw bytes for
 * the page tree's count and the page boxes. The first test draws the same song with the PNG
 * renderer and takes its page count as the expected one, so the two renderers must get equal
 * arguments. The second relies on the booklet passing a page limit of 0 to the shared drawing
 * code. Messages from both renderers collect in the fixture, which GoogleTest builds anew for each
 * test.
 */
#include "render/png/pdf_song_renderer.h"

#include <gtest/gtest.h>

#include <charconv>
#include <sstream>
#include <utility>
#include <vector>

#include "model/theme_assets.h"
#include "render/testing/song_fixtures.h"
#include "render/testing/theme.h"

namespace tavri::render::png {
namespace {

using testing::harp_lines;
using testing::song_of;

// The page count of the PDF file's page tree.
int page_count(const RenderBuffer& buffer) {
    const auto& bytes = std::get<ByteBuffer>(buffer).bytes;
    const std::string file(bytes.begin(), bytes.end());
    // The plural matters: "/Type /Page" alone would also match a single page's object.
    const std::size_t pages = file.find("/Type /Pages");
    const std::size_t count = file.find("/Count ", pages);
    if (pages == std::string::npos || count == std::string::npos) {
        return -1;
    }
    int number = -1;
    // Skips the 7 characters of "/Count "; if no digits follow, number stays -1, the same result
    // as for a missing page tree.
    std::from_chars(file.data() + count + 7, file.data() + file.size(), number);
    return number;
}

class PdfSongRendererTest : public ::testing::Test {
protected:
    const model::theme::ThemeAssets m_assets = render::testing::shipped_assets();

    support::MessageSink sink() {
        // The sink captures this, so a renderer holding it must not outlive the fixture.
        return [this](std::string_view line) { m_messages.emplace_back(line); };
    }
    std::vector<std::string> m_messages;
};

// Width and height in points of every page of the PDF file, in file order.
std::vector<std::pair<double, double>> page_sizes(const RenderBuffer& buffer) {
    const auto& bytes = std::get<ByteBuffer>(buffer).bytes;
    const std::string file(bytes.begin(), bytes.end());
    std::vector<std::pair<double, double>> sizes;
    for (std::size_t at = file.find("/MediaBox [ 0 0 "); at != std::string::npos;
         at = file.find("/MediaBox [ 0 0 ", at + 1)) {
        // The searched text is 16 characters long, so the stream starts at the width; 40
        // characters leave room for both numbers.
        std::istringstream numbers(file.substr(at + 16, 40));
        double width = 0;
        double height = 0;
        numbers >> width >> height;
        sizes.emplace_back(width, height);
    }
    return sizes;
}

TEST_F(PdfSongRendererTest, TheBookletHoldsThePngPages) {
    // An A4 booklet is printed on A4 paper; the other shapes keep the PNG pages' own size.
    const struct {
        double ratio;
        std::optional<model::GamepadLayout> gamepad;
        std::pair<double, double> page;
    } cases[] = {
        {16.0 / 9.0, std::nullopt, {1000.125, 562.5}},
        {0.5, model::GamepadLayout::PS4, {281.25, 562.5}},
        {70.0 / 99.0, std::nullopt, {595.28, 841.89}},
        {70.0 / 99.0, model::GamepadLayout::SW1, {595.28, 841.89}},
    };
    for (const auto& [ratio, gamepad, page] : cases) {
        SCOPED_TRACE(ratio);
        model::Song song = song_of(harp_lines(12, 3));
        const std::size_t png_pages =
            PngSongRenderer(m_assets, "en_US", ratio, gamepad, "light", sink())
                .write_buffers(song)
                ->size();
        // With a single page, a booklet that dropped later pages would still pass.
        ASSERT_GT(png_pages, 1U);
        const RenderBuffer booklet =
            PdfSongRenderer(m_assets, "en_US", ratio, gamepad, "light", sink()).write_booklet(song);
        EXPECT_EQ(page_count(booklet), static_cast<int>(png_pages));
        const auto sizes = page_sizes(booklet);
        ASSERT_EQ(sizes.size(), png_pages);
        for (const auto& [width, height] : sizes) {
            EXPECT_NEAR(width, page.first, 0.01);
            EXPECT_NEAR(height, page.second, 0.01);
        }
    }
}

TEST_F(PdfSongRendererTest, ABookletHasNoFileLimit) {
    model::Song song = song_of(harp_lines(300, 1));
    EXPECT_GT(
        page_count(PdfSongRenderer(m_assets, "en_US", 16.0 / 9.0, std::nullopt, "dark", sink())
                       .write_booklet(song)),
        15);
    // A long booklet must also finish without reporting anything to the sink.
    EXPECT_TRUE(m_messages.empty());
}

}  // namespace
}  // namespace tavri::render::png
