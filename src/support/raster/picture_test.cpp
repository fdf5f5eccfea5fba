/*
 * Draws small pictures whose results can be worked out by hand, then reads them back with pixel()
 * to check compositing, resizing, the PNG file and text. Sizes, offsets and colours are chosen so
 * that one or two pixels tell a right result from a wrong one. Where antialiasing makes exact
 * pixels unpredictable, count_not() measures how much was drawn instead. Each test builds its own
 * pictures and fonts, so they share only the constants and helpers and can run in any order.
 */
#include "support/raster/picture.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/raster/font.h"

namespace tavri::support::raster {
namespace {

constexpr Rgba WHITE{255, 255, 255, 255};
constexpr Rgba RED{255, 0, 0, 255};
// Equal to what pixel() gives outside a picture, so a comparison with CLEAR alone does not show
// that a point lies inside.
constexpr Rgba CLEAR{0, 0, 0, 0};

// The 4-byte big-endian number at `at`.
std::uint32_t read_u32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    // Each byte is widened before its shift, as a byte of 128 or more moved 24 places would not
    // fit a signed int. The caller makes sure that at + 3 is within the vector. The bytes 0, 0,
    // 29, 135 give 29 * 256 + 135 = 7559.
    return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
           (std::uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
}

// Counts the pixels that differ from the background in any channel, alpha included, so faint
// antialiased edges count too. It calls pixel() for every point, which suits pixel pictures; a
// drawing would be drawn anew each time.
std::size_t count_not(const Picture& picture, Rgba background) {
    std::size_t count = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            count += picture.pixel(x, y) != background ? 1 : 0;
        }
    }
    return count;
}

TEST(PictureTest, PasteFollowsTheForegroundsAlpha) {
    // A half-transparent red over white gives pink and an alpha channel; an opaque foreground
    // replaces the pixels and takes the alpha channel away; what falls outside is cut off.
    Picture background({4, 4}, Channels::RGB, WHITE);
    // Only the foreground's top-left pixel lands inside, at (3, 3). Its green is 255 * (1 - 128 /
    // 255) = 127, give or take the rounding of premultiplied storage.
    background.paste(Picture({2, 2}, Channels::RGBA, {255, 0, 0, 128}), 3, 3);
    EXPECT_TRUE(background.has_alpha());
    const Rgba blended = background.pixel(3, 3);
    EXPECT_EQ(blended.red, 255);
    EXPECT_NEAR(blended.green, 127, 1);
    EXPECT_EQ(blended.alpha, 255);
    EXPECT_EQ(background.pixel(2, 2), WHITE);

    Picture clear({4, 4}, Channels::RGBA, CLEAR);
    // The 2 × 2 foreground covers -1 to 0 on both axes, so (0, 0) is the one pixel it replaces.
    clear.paste(Picture({2, 2}, Channels::RGB, RED), -1, -1);
    EXPECT_FALSE(clear.has_alpha());
    EXPECT_EQ(clear.pixel(0, 0), RED);
    EXPECT_EQ(clear.pixel(1, 1), CLEAR);
}

TEST(PictureTest, ResizingHitsTheSizeAndKeepsFlatColour) {
    // One size shrinks both sides, one enlarges both by different factors, and 1 × 1 is the
    // smallest that is not empty.
    const struct { Size to; } cases[] = {{{7, 3}}, {{40, 90}}, {{1, 1}}};
    const Picture flat({20, 10}, Channels::RGB, {10, 200, 30, 255});
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.to.width << "x" << c.to.height);
        const Picture resized = flat.resized(c.to);
        EXPECT_EQ(resized.size(), c.to);
        EXPECT_FALSE(resized.has_alpha());
        // The corner is read as well as the middle: there the filter reaches past the picture's
        // edge, and a wrong edge rule would darken the colour or make it transparent.
        for (const Rgba colour :
             {resized.pixel(c.to.width / 2, c.to.height / 2), resized.pixel(0, 0)}) {
            EXPECT_NEAR(colour.red, 10, 1);
            EXPECT_NEAR(colour.green, 200, 1);
            EXPECT_NEAR(colour.blue, 30, 1);
            EXPECT_EQ(colour.alpha, 255);
        }
    }
    EXPECT_TRUE(flat.resized({0, 5}).empty());
}

TEST(PictureTest, PngFileRoundTripsWithItsResolution) {
    Picture picture({3, 2}, Channels::RGBA, {0, 0, 255, 64});
    // On pixels the fill replaces what was there, so (0, 0) is exactly RED while the other pixels
    // keep alpha 64.
    picture.fill_rect(0, 0, 1, 1, RED);
    for (const RowFilter filter : {RowFilter::NONE, RowFilter::UP, RowFilter::ADAPTIVE}) {
        // Only the filter is set; dpi keeps its default of 192, on which the resolution checked
        // below depends.
        const std::vector<std::uint8_t> file = picture.encode_png({.filter = filter});
        const std::optional<Picture> back = Picture::decode_png(file);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->size(), (Size{3, 2}));
        EXPECT_TRUE(back->has_alpha());
        EXPECT_EQ(back->pixel(0, 0), RED);
        EXPECT_EQ(back->pixel(2, 1).alpha, 64);
        // The pHYs chunk follows the 8-byte signature and the 25-byte IHDR chunk.
        ASSERT_GT(file.size(), 54U);
        // The chunk starts at 8 + 25 = 33 with a 4-byte length, so its type is at 37, the two
        // resolutions at 41 and 45, and the unit at 49. With its checksum it ends at 54.
        EXPECT_EQ(std::string(file.begin() + 37, file.begin() + 41), "pHYs");
        EXPECT_EQ(read_u32(file, 41), 7559U);  // 192 dots per inch in dots per metre
        // Unit 1 says that the resolution is per metre; 0 would give only the pixel aspect ratio.
        EXPECT_EQ(file[49], 1);
    }
    EXPECT_FALSE(Picture::decode_png(std::vector<std::uint8_t>{1, 2, 3}).has_value());
}

TEST(PictureTest, FontFileDrawsJapaneseChineseAndVietnamese) {
    const std::filesystem::path file = std::filesystem::path(TAVRI_BUILD_DIR) /
                                       "share/tavrimusic/resources/fonts/NotoSansCJKjp-Bold.otf";
    const Font font = Font::load(file, 36);
    // load() falls back to the default font when the file is missing, so this stops the test
    // before it measures the wrong font.
    ASSERT_FALSE(font.is_default());
    for (const std::string_view text : {"桜の花", "你好世界", "Tiếng Việt"}) {
        SCOPED_TRACE(text);
        const Size size = font.measure(text);
        EXPECT_GT(size.width, 36);
        EXPECT_EQ(size.height, font.line_height());
        Picture picture(size, Channels::RGBA, CLEAR);
        picture.draw_text(font, text, 0, 0, RED);
        // A loose lower bound, more drawn pixels than one full row has, which holds without fixing
        // the exact shapes of the glyphs.
        EXPECT_GT(count_not(picture, CLEAR), static_cast<std::size_t>(size.width));
    }
    EXPECT_EQ(font.measure("a\nb").height, 2 * font.line_height());
}

TEST(PictureTest, ACharacterTheFontLacksIsDrawnAsAQuestionMark) {
    const std::filesystem::path file = std::filesystem::path(TAVRI_BUILD_DIR) /
                                       "share/tavrimusic/resources/fonts/NotoSansCJKjp-Bold.otf";
    const Font font = Font::load(file, 36);
    ASSERT_FALSE(font.is_default());
    // An emoji, which the font has no glyph for, takes the place and the look of "?".
    const Size size = font.measure("\U0001F3B5");
    EXPECT_EQ(size, font.measure("?"));
    Picture emoji(size, Channels::RGBA, CLEAR);
    emoji.draw_text(font, "\U0001F3B5", 0, 0, RED);
    Picture mark(size, Channels::RGBA, CLEAR);
    mark.draw_text(font, "?", 0, 0, RED);
    // Both pictures have the same size, so equal counts mean equally much ink; the next check
    // rules out that both are blank.
    EXPECT_EQ(count_not(emoji, CLEAR), count_not(mark, CLEAR));
    EXPECT_GT(count_not(emoji, CLEAR), 0U);
}

// The same picture drawn on both canvases: a drawing turned into pixels gives the pixels.
TEST(PictureTest, ADrawingLooksLikeTheSamePictureInPixels) {
    const std::filesystem::path file = std::filesystem::path(TAVRI_BUILD_DIR) /
                                       "share/tavrimusic/resources/fonts/NotoSansCJKjp-Bold.otf";
    const Font font = Font::load(file, 20);
    Picture key({6, 6}, Channels::RGBA, {0, 0, 255, 128});
    key.fill_rect(1, 1, 2, 2, RED);
    const auto draw = [&](Canvas canvas) {
        Picture picture({60, 40}, Channels::RGB, WHITE, canvas);
        picture.fill_rect(0, 30, 60, 3, {0, 0, 0, 255});
        // The half-transparent key gives the picture an alpha channel and the opaque paste after
        // it takes it away again, so both canvases must follow the same channel changes.
        picture.paste(key, 4, 4);
        picture.paste(Picture({5, 5}, Channels::RGB, RED, canvas), 50, 2);
        picture.draw_text(font, "x2 歌", 12, 2, {20, 20, 20, 255});
        return picture;
    };
    const Picture pixels = draw(Canvas::PIXELS);
    const Picture drawing = draw(Canvas::DRAWING);
    EXPECT_EQ(drawing.canvas(), Canvas::DRAWING);
    EXPECT_EQ(drawing.channels(), pixels.channels());
    // Drawn once here, because pixel() on the drawing itself would draw it whole for each of the
    // 2400 points.
    const Picture drawn = drawing.rasterised();
    EXPECT_EQ(drawn.canvas(), Canvas::PIXELS);
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            const Rgba a = pixels.pixel(x, y);
            const Rgba b = drawn.pixel(x, y);
            // Colours may differ by 2 from rounding along the two routes, but alpha must agree
            // exactly.
            ASSERT_NEAR(a.red, b.red, 2) << x << "," << y;
            ASSERT_NEAR(a.green, b.green, 2) << x << "," << y;
            ASSERT_NEAR(a.blue, b.blue, 2) << x << "," << y;
            ASSERT_EQ(a.alpha, b.alpha) << x << "," << y;
        }
    }

    const Picture half = drawing.resized({30, 20});
    EXPECT_EQ(half.canvas(), Canvas::DRAWING);
    EXPECT_EQ(half.size(), (Size{30, 20}));
    // At half size this point stands for x 52 to 53 and y 4 to 5 of the full drawing, well inside
    // the red square at x 50 to 54 and y 2 to 6.
    EXPECT_EQ(half.pixel(26, 2), RED);
    EXPECT_EQ(drawing.copy().rasterised().pixel(52, 4), RED);
}

TEST(PictureTest, ADrawingKeepsThePixelsPastedIntoIt) {
    // The pasted picture goes away before the drawing is drawn: its pixels must not.
    Picture drawing({8, 8}, Channels::RGBA, CLEAR, Canvas::DRAWING);
    {
        Picture key({4, 4}, Channels::RGBA, RED);
        drawing.paste(key, 2, 2);
        // Moving the key away means that both Picture objects are gone at the end of the block,
        // and only what the drawing recorded is left to draw from.
        const Picture replaced = std::move(key);
    }
    EXPECT_EQ(drawing.pixel(3, 3), RED);
    EXPECT_EQ(drawing.pixel(0, 0), CLEAR);
}

TEST(PictureTest, MissingFontFileFallsBackToTheDefaultFont) {
    const Font font = Font::load("/nonexistent/font.otf", 30);
    EXPECT_TRUE(font.is_default());
    const Size size = font.measure("Hello");
    EXPECT_GT(size.width, 0);
    Picture picture(size, Channels::RGB, WHITE);
    picture.draw_text(font, "Hello", 0, 0, {0, 0, 0, 255});
    EXPECT_GT(count_not(picture, WHITE), 0U);
}

}  // namespace
}  // namespace tavri::support::raster
