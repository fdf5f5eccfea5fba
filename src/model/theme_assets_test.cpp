#include "model/theme_assets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/output.h"
#include "support/testing/temp_dir.h"

namespace tavri::model::theme {
namespace {
namespace fs = std::filesystem;

void write_file(const fs::path& path, std::string_view content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

std::string text_of(const Bytes* bytes) {
    return bytes == nullptr ? "<none>" : std::string(bytes->begin(), bytes->end());
}

// Each test gets its own resource folder, and the process-wide tables start empty.
class ResourcesTest : public testing::Test {
protected:
    void SetUp() override { set_resource_root(m_root.path()); }
    void TearDown() override { set_resource_root({}); }

    // A theme whose every asset names the theme (and the platform for pictures).
    void make_theme(std::string_view theme, std::string_view platform) {
        const std::string t(theme);
        const std::string p(platform);
        write_file(m_root / "css" / t / "svg.css", "svg-" + t);
        write_file(m_root / "css" / t / "svg2png.css", "svg2png-" + t);
        write_file(m_root / "svg" / t / "mobile.svg", "mobile-" + t);
        write_file(m_root / "png" / t / p / "X.png", "X-" + t + "-" + p);
        write_file(m_root / "png" / t / p / "notes.txt", "not a picture");
    }

    support::testing::TempDir m_root{"tavri_resources_"};
};

TEST_F(ResourcesTest, TablesStartWithEmptyNamedEntriesAndNoColours) {
    EXPECT_EQ(
        css_table(),
        (TextTable{{"html_base", ""}, {"html_gamepad", ""}, {"html_mobile", ""}, {"svg", ""}}));
    EXPECT_EQ(svg_table(), (TextTable{{"mobile", ""}, {"playstation", ""}, {"switch", ""}}));
    EXPECT_TRUE(png_table("mobile").empty());
    EXPECT_FALSE(png_settings().font_color.has_value());
    EXPECT_FALSE(png_settings().dimmed_font_color.has_value());
    EXPECT_FALSE(is_theme_loaded("light"));
}

TEST_F(ResourcesTest, UnknownThemeLoadsTheDefaultTheme) {
    make_theme("light", "mobile");
    support::OutputCapture output;
    load_theme("blue");
    EXPECT_EQ(output.text(), "");
    EXPECT_TRUE(is_theme_loaded("light"));
    EXPECT_FALSE(is_theme_loaded("blue"));
    EXPECT_TRUE(is_platform_loaded("mobile"));
    EXPECT_EQ(css("svg"), "svg-light");
    EXPECT_EQ(css("svg2png"), "svg2png-light");
    EXPECT_EQ(svg("mobile"), "mobile-light");
    EXPECT_EQ(text_of(png("mobile", "X")), "X-light-mobile");
    EXPECT_EQ(png("mobile", "notes"), nullptr);  // only .png files are pictures
    EXPECT_EQ(png_settings().song_bkg, (Colour{255, 255, 255, std::nullopt}));
    EXPECT_EQ(png_settings().text_bkg, (Colour{255, 255, 255, 0}));
}

TEST_F(ResourcesTest, LoadedThemeAndPlatformAreNotReadAgain) {
    make_theme("light", "mobile");
    load_theme("light", "mobile");
    fs::remove_all(m_root / "css");
    fs::remove_all(m_root / "svg");
    fs::remove_all(m_root / "png");

    support::OutputCapture output;
    load_theme("light", "mobile");
    EXPECT_EQ(output.take(), "");
    EXPECT_EQ(css("svg"), "svg-light");
    EXPECT_EQ(text_of(png("mobile", "X")), "X-light-mobile");

    // A platform not loaded yet reads its pictures alone: the theme's sheets are kept.
    load_theme("light", "switch");
    EXPECT_EQ(output.take(), "\n*** ERROR: could not find any PNG file to embed from " +
                                 (m_root / "png" / "light" / "switch").string() + ". ***\n");
    EXPECT_TRUE(is_platform_loaded("switch"));
    EXPECT_EQ(css("svg"), "svg-light");
}

TEST_F(ResourcesTest, EachThemeAndPlatformShowsItsOwnAssets) {
    make_theme("light", "mobile");
    make_theme("light", "switch");
    make_theme("dark", "switch");
    const Colour white{255, 255, 255, std::nullopt};
    const Colour black{0, 0, 0, std::nullopt};

    load_theme("light", "mobile");
    load_theme("dark", GamePlatform::SWITCH);
    EXPECT_EQ(css("svg"), "svg-dark");
    EXPECT_EQ(svg("mobile"), "mobile-dark");
    EXPECT_EQ(png_settings().font_color, white);
    EXPECT_EQ(png_settings().harp_color, (Colour{54, 57, 63, std::nullopt}));
    EXPECT_EQ(text_of(png("switch", "X")), "X-dark-switch");
    // Another platform keeps the pictures it was last shown with.
    EXPECT_EQ(text_of(png("mobile", "X")), "X-light-mobile");

    // The light theme was loaded before, and the switch platform too, but not together.
    load_theme("light", "switch");
    EXPECT_EQ(css("svg"), "svg-light");
    EXPECT_EQ(css("svg2png"), "svg2png-light");
    EXPECT_EQ(svg("mobile"), "mobile-light");
    EXPECT_EQ(png_settings().font_color, black);
    EXPECT_EQ(png_settings().harp_color, white);
    EXPECT_EQ(text_of(png("switch", "X")), "X-light-switch");

    // Going back to a pair read before shows its own files again, without reading them.
    fs::remove_all(m_root / "css");
    fs::remove_all(m_root / "svg");
    fs::remove_all(m_root / "png");
    support::OutputCapture output;
    load_theme("dark", "switch");
    EXPECT_EQ(output.take(), "");
    EXPECT_EQ(css("svg"), "svg-dark");
    EXPECT_EQ(png_settings().font_color, white);
    EXPECT_EQ(text_of(png("switch", "X")), "X-dark-switch");
    load_theme("light", "mobile");
    EXPECT_EQ(output.take(), "");
    EXPECT_EQ(css("svg"), "svg-light");
    EXPECT_EQ(text_of(png("mobile", "X")), "X-light-mobile");
    EXPECT_EQ(text_of(png("switch", "X")), "X-dark-switch");
}

TEST_F(ResourcesTest, FoldersHoldingNoFilePrintOneErrorEach) {
    write_file(m_root / "css" / "dark" / "readme.txt", "no style sheet here");
    support::OutputCapture output;
    load_theme("dark", "switch");
    const std::string expected = "\n*** ERROR: could not find any PNG file to embed from " +
                                 (m_root / "png" / "dark" / "switch").string() +
                                 ". ***\n"
                                 "\n*** ERROR: could not find any SVG file to embed from " +
                                 (m_root / "svg" / "dark").string() + ". ***\n";
    EXPECT_EQ(output.text(), expected);
    // The theme still counts as loaded, with its colours.
    EXPECT_TRUE(is_theme_loaded("dark"));
    EXPECT_EQ(png_settings().font_color, (Colour{255, 255, 255, std::nullopt}));
    EXPECT_EQ(css("svg"), "");
}

TEST_F(ResourcesTest, EmptyThemeFoldersPrintTheThreeErrorLinesInOrder) {
    support::OutputCapture output;
    load_theme("light", "playstation");
    EXPECT_EQ(output.text(), "\n*** ERROR: could not find any PNG file to embed from " +
                                 (m_root / "png" / "light" / "playstation").string() + ". ***\n" +
                                 "\n*** ERROR: could not find any CSS file to embed from " +
                                 (m_root / "css" / "light").string() + ". ***\n" +
                                 "\n*** ERROR: could not find any SVG file to embed from " +
                                 (m_root / "svg" / "light").string() + ". ***\n");
    EXPECT_TRUE(png_table("playstation").empty());
}

TEST_F(ResourcesTest, UnknownPlatformNeverBecomesAFolderName) {
    make_theme("light", "mobile");
    write_file(m_root / "png" / "light" / "outside.png", "outside");
    support::OutputCapture output;
    load_theme("light", "..");
    EXPECT_EQ(output.text(), "");
    EXPECT_TRUE(is_platform_loaded("mobile"));
    EXPECT_FALSE(is_platform_loaded(".."));
    EXPECT_TRUE(png_table("..").empty());
}

TEST_F(ResourcesTest, MissingFontIsReportedOnceAndItsPathKept) {
    support::OutputCapture output;
    EXPECT_EQ(set_up_font(), m_root / "fonts" / "NotoSansCJKjp-Bold.otf");
    EXPECT_EQ(png_settings().font_path, m_root / "fonts" / "NotoSansCJKjp-Bold.otf");
    (void)set_up_font();
    EXPECT_EQ(output.text(), "***ERROR: Could not find: 'fonts/NotoSansCJKjp-Bold.otf'\n");
}

TEST_F(ResourcesTest, PresentFontIsQuiet) {
    write_file(m_root / "fonts" / "NotoSansCJKjp-Bold.otf", "font");
    support::OutputCapture output;
    EXPECT_EQ(png_settings().font_path, m_root / "fonts" / "NotoSansCJKjp-Bold.otf");
    EXPECT_EQ(output.text(), "");
}

// The theme assets the program ships: the style sheets and templates of resources/ with the
// pictures and data URIs that the build draws from them (cmake/make_theme.py). The names,
// sizes, ids and colours themselves are checked by tests/theme/check_theme_assets.py.
class ShippedThemeTest : public testing::Test {
protected:
    void SetUp() override { set_resource_root({}); }
    void TearDown() override { set_resource_root({}); }
};

bool is_png(const Bytes* bytes) {
    static constexpr std::array<std::uint8_t, 8> SIGNATURE{0x89, 'P',  'N',  'G',
                                                           '\r', '\n', 0x1a, '\n'};
    return bytes != nullptr && bytes->size() > SIGNATURE.size() &&
           std::equal(SIGNATURE.begin(), SIGNATURE.end(), bytes->begin());
}

TEST_F(ShippedThemeTest, EveryThemeAndPlatformLoadsFromBesideTheBuiltProgram) {
    for (const std::string_view theme : THEMES) {
        for (const std::string_view platform : PLATFORMS) {
            SCOPED_TRACE(std::string(theme) + "/" + std::string(platform));
            set_resource_root({});
            support::OutputCapture output;
            load_theme(theme, platform);
            EXPECT_EQ(output.text(), "");
            for (const std::string_view sheet :
                 {"html_base", "html_mobile", "html_gamepad", "svg", "svg2png"}) {
                EXPECT_NE(css(sheet), "") << sheet;
            }
            // The HTML sheets carry their drawings, no placeholder is left.
            EXPECT_NE(css("html_mobile").find("data:image/svg+xml,"), std::string_view::npos);
            EXPECT_EQ(css("html_gamepad").find("\"svg:"), std::string_view::npos);
            EXPECT_NE(svg("mobile").find("<symbol id=\"instr\""), std::string_view::npos);
            EXPECT_NE(svg("switch").find("<symbol id=\"swZL\""), std::string_view::npos);
            EXPECT_TRUE(is_png(png(platform, png_settings().typical_note(platform))));
            for (const std::string_view picture :
                 {"broken-symbol", "silent-symbol", "empty-harp", "empty-drum",
                  "unhighlighted-harp", "unhighlighted-drum"}) {
                EXPECT_TRUE(is_png(png(platform, picture))) << picture;
            }
        }
        set_resource_root({});
        load_theme(theme, "mobile");
        EXPECT_TRUE(is_png(png("mobile", "circle-highlighted")));
        load_theme(theme, "switch");
        // The Switch drum layout names the buttons U and D.
        EXPECT_TRUE(is_png(png("switch", "U")));
        EXPECT_TRUE(is_png(png("switch", "D")));
    }
}

TEST_F(ShippedThemeTest, SourceTreeHoldsTheSheetsAndTemplatesButNoPictures) {
    const fs::path source = fs::path(TAVRI_SOURCE_DIR) / "resources";
    set_resource_root(source);
    support::OutputCapture output;
    load_theme("dark", "switch");
    // The pictures are drawn by the build into the staged folder only.
    EXPECT_EQ(output.text(), "\n*** ERROR: could not find any PNG file to embed from " +
                                 (source / "png" / "dark" / "switch").string() + ". ***\n");
    EXPECT_NE(css("html_mobile").find("url(\"svg:mobile#note.r1\")"), std::string_view::npos);
    EXPECT_NE(svg("switch").find("<symbol id=\"swbroken\""), std::string_view::npos);
    EXPECT_EQ(png_settings().song_bkg, (Colour{54, 57, 63, std::nullopt}));
}

TEST(PngSettingsTest, TypicalNotePerPlatform) {
    EXPECT_EQ(PngSettings{}.typical_note("playstation"), "X");
    EXPECT_EQ(PngSettings{}.typical_note("tv"), "");
}

}  // namespace
}  // namespace tavri::model::theme
