/*
 * Checks ThemeAssets on small resource trees written into a temporary folder, on the resources
 * staged by the build and on those of the source tree. The messages the assets send are appended
 * to one string, so a test compares the whole text, the order of the lines included. Building the
 * assets can already report a missing font, which is why most tests drop the text before they ask
 * for a theme. What follows covers the fallback for unknown names, reading once per theme and
 * platform, and the errors for empty folders.
 */
#include "model/theme_assets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "support/testing/temp_dir.h"

namespace tavri::model::theme {
namespace {
namespace fs = std::filesystem;

// An ofstream does not create folders, so the parents are made first; binary mode keeps line ends
// as given. The temporary stream is closed at the end of its statement, so the file is complete on
// return.
void write_file(const fs::path& path, std::string_view content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

std::string text_of(const Bytes* bytes) {
    return bytes == nullptr ? "<none>" : std::string(bytes->begin(), bytes->end());
}

// Each test gets its own resource folder; what the assets tell goes into `m_told`.
class ResourcesTest : public testing::Test {
protected:
    // A theme whose every asset names the theme (and the platform for pictures).
    void make_theme(std::string_view theme, std::string_view platform) {
        const std::string t(theme);
        const std::string p(platform);
        // The content repeats the folder names, so a mix-up shows in the text: "dark" with
        // "switch" gives "X-dark-switch" for the picture X. Just two style sheets are written,
        // which leaves html_base missing.
        write_file(m_root / "css" / t / "svg.css", "svg-" + t);
        write_file(m_root / "css" / t / "svg2png.css", "svg2png-" + t);
        write_file(m_root / "svg" / t / "mobile.svg", "mobile-" + t);
        write_file(m_root / "png" / t / p / "X.png", "X-" + t + "-" + p);
        // Lies next to X.png so that the choice by file extension has something to leave out.
        write_file(m_root / "png" / t / p / "notes.txt", "not a picture");
    }

    // Hands over the text gathered so far and leaves m_told empty, so the next check sees only
    // messages sent after this call.
    [[nodiscard]] std::string take_told() { return std::exchange(m_told, {}); }

    support::testing::TempDir m_root{"tavri_resources_"};
    std::string m_told;
    // The sink holds this and appends, so several messages form one text and the expected texts
    // are joined line by line.
    support::MessageSink m_messages = [this](std::string_view text) { m_told += text; };
};

TEST_F(ResourcesTest, UnknownThemeReadsTheDefaultTheme) {
    make_theme("light", "mobile");
    const ThemeAssets assets(m_root.path(), m_messages, "en_US");
    static_cast<void>(take_told());  // no font in this folder
    // The folder "blue" does not exist, and no error is expected: the name is replaced by "light"
    // before anything is read. The result is recorded under "light" alone, so is_loaded stays
    // false for the name that was asked.
    const ThemeFiles& files = assets.files("blue", "mobile", m_messages);
    EXPECT_EQ(take_told(), "");
    EXPECT_EQ(files.theme, "light");
    EXPECT_TRUE(assets.is_loaded("light"));
    EXPECT_FALSE(assets.is_loaded("blue"));
    EXPECT_EQ(files.css("svg"), "svg-light");
    EXPECT_EQ(files.css("svg2png"), "svg2png-light");
    EXPECT_EQ(files.css("html_base"), "");  // always named, empty when missing
    EXPECT_EQ(files.svg("mobile"), "mobile-light");
    EXPECT_EQ(text_of(files.png("X")), "X-light-mobile");
    EXPECT_EQ(files.png("notes"), nullptr);  // only .png files are pictures
    // The fourth component is optional, and an empty optional is not equal to 0, so the two whites
    // are spelled out differently.
    EXPECT_EQ(files.png_settings().song_bkg, (Colour{255, 255, 255, std::nullopt}));
    EXPECT_EQ(files.png_settings().text_bkg, (Colour{255, 255, 255, 0}));
    // Reading a theme leaves the settings of the assets themselves without a font colour; the
    // colours belong to the settings of the theme's files.
    EXPECT_FALSE(assets.png_settings().font_color.has_value());
}

TEST_F(ResourcesTest, EachThemeAndPlatformIsReadOnceAndKeepsItsOwnAssets) {
    make_theme("light", "mobile");
    // One theme on two platforms and one platform in two themes: a picture filed by theme alone or
    // by platform alone would come out wrong in the checks below.
    make_theme("light", "switch");
    make_theme("dark", "switch");
    const ThemeAssets assets(m_root.path(), m_messages, "en_US");
    static_cast<void>(take_told());
    const Colour white{255, 255, 255, std::nullopt};
    const Colour black{0, 0, 0, std::nullopt};

    // The three references are kept while more files are loaded, so the test also needs earlier
    // results to stay in place when later ones are added.
    const ThemeFiles& light_mobile = assets.files("light", "mobile", m_messages);
    // The constant is used here and the text "switch" further down; both must lead to the same
    // files.
    const ThemeFiles& dark_switch = assets.files("dark", GamePlatform::SWITCH, m_messages);
    const ThemeFiles& light_switch = assets.files("light", "switch", m_messages);
    EXPECT_EQ(take_told(), "");
    EXPECT_EQ(dark_switch.css("svg"), "svg-dark");
    EXPECT_EQ(dark_switch.svg("mobile"), "mobile-dark");
    EXPECT_EQ(dark_switch.png_settings().font_color, white);
    EXPECT_EQ(dark_switch.png_settings().harp_color, (Colour{54, 57, 63, std::nullopt}));
    EXPECT_EQ(text_of(dark_switch.png("X")), "X-dark-switch");
    EXPECT_EQ(light_switch.css("svg"), "svg-light");
    EXPECT_EQ(light_switch.png_settings().font_color, black);
    EXPECT_EQ(light_switch.png_settings().harp_color, white);
    EXPECT_EQ(text_of(light_switch.png("X")), "X-light-switch");
    EXPECT_EQ(text_of(light_mobile.png("X")), "X-light-mobile");

    // Asking again reads nothing and hands out the same files.
    fs::remove_all(m_root / "css");
    fs::remove_all(m_root / "svg");
    fs::remove_all(m_root / "png");
    // Addresses are compared, not contents, so an equal copy would fail. With the folders gone, a
    // second read would also show up as an error message.
    EXPECT_EQ(&assets.files("dark", "switch", m_messages), &dark_switch);
    EXPECT_EQ(&assets.files("light", "mobile", m_messages), &light_mobile);
    EXPECT_EQ(take_told(), "");
    EXPECT_EQ(light_mobile.css("svg"), "svg-light");

    // A platform not read yet reads its pictures alone: the theme's sheets are kept.
    const ThemeFiles& light_ps = assets.files("light", "playstation", m_messages);
    // The css and svg folders are gone too, so reading them again would add two more lines to this
    // text.
    EXPECT_EQ(take_told(), "tavrimusic: error: no PNG file of the theme was found in " +
                               (m_root / "png" / "light" / "playstation").string() +
                               ": the program's resources are incomplete\n");
    // A platform without a single picture still counts as read.
    EXPECT_TRUE(assets.is_loaded("light", "playstation"));
    EXPECT_EQ(light_ps.css("svg"), "svg-light");
}

TEST_F(ResourcesTest, FoldersHoldingNoFileTellOneErrorEach) {
    // The css folder exists and holds a file of another type, which is enough to keep the CSS
    // error away. The png and svg folders are missing, so the expected text has those two lines
    // only.
    write_file(m_root / "css" / "dark" / "readme.txt", "no style sheet here");
    const ThemeAssets assets(m_root.path(), m_messages, "en_US");
    static_cast<void>(take_told());
    const ThemeFiles& files = assets.files("dark", "switch", m_messages);
    const std::string expected = "tavrimusic: error: no PNG file of the theme was found in " +
                                 (m_root / "png" / "dark" / "switch").string() +
                                 ": the program's resources are incomplete\n"
                                 "tavrimusic: error: no SVG file of the theme was found in " +
                                 (m_root / "svg" / "dark").string() +
                                 ": the program's resources are incomplete\n";
    EXPECT_EQ(take_told(), expected);
    // The theme still counts as read, with its colours.
    EXPECT_TRUE(assets.is_loaded("dark"));
    EXPECT_EQ(files.png_settings().font_color, (Colour{255, 255, 255, std::nullopt}));
    EXPECT_EQ(files.css("svg"), "");
}

TEST_F(ResourcesTest, EmptyThemeFoldersTellTheThreeErrorLinesInOrder) {
    const ThemeAssets assets(m_root.path(), m_messages, "en_US");
    static_cast<void>(take_told());
    // Nothing was written below the root, so even the default theme finds no file. The text is
    // compared as a whole, which fixes the order: pictures, style sheets, then drawings.
    const ThemeFiles& files = assets.files("light", "playstation", m_messages);
    EXPECT_EQ(take_told(), "tavrimusic: error: no PNG file of the theme was found in " +
                               (m_root / "png" / "light" / "playstation").string() +
                               ": the program's resources are incomplete\n" +
                               "tavrimusic: error: no CSS file of the theme was found in " +
                               (m_root / "css" / "light").string() +
                               ": the program's resources are incomplete\n" +
                               "tavrimusic: error: no SVG file of the theme was found in " +
                               (m_root / "svg" / "light").string() +
                               ": the program's resources are incomplete\n");
    // The pictures are dereferenced without a check: a read that found nothing must still leave a
    // container, though an empty one.
    EXPECT_TRUE(files.pictures->empty());
}

TEST_F(ResourcesTest, UnknownPlatformNeverBecomesAFolderName) {
    make_theme("light", "mobile");
    write_file(m_root / "png" / "light" / "outside.png", "outside");
    const ThemeAssets assets(m_root.path(), m_messages, "en_US");
    static_cast<void>(take_told());
    // The platform is replaced by "mobile", whose files were written above, so the fallback is
    // quiet. As with themes, the name that was asked is not recorded as loaded.
    const ThemeFiles& files = assets.files("light", "..", m_messages);
    EXPECT_EQ(take_told(), "");
    EXPECT_EQ(files.platform, "mobile");
    EXPECT_FALSE(assets.is_loaded("light", ".."));
    EXPECT_EQ(files.png("outside"), nullptr);
}

TEST_F(ResourcesTest, MissingFontIsToldAndItsPathKept) {
    const ThemeAssets assets(m_root.path(), m_messages, "en_US");
    // Both fonts are missing in this empty folder, yet a single line is expected: the regular
    // weight is not reported.
    EXPECT_EQ(take_told(),
              "tavrimusic: error: the font fonts/NotoSansCJKjp-Bold.otf was not found: PNG and PDF "
              "sheets are drawn in a plain font\n");
    // The message names the font relative to the root, while the settings keep the full path
    // although no file is there.
    EXPECT_EQ(assets.png_settings().font_path, m_root / "fonts" / "NotoSansCJKjp-Bold.otf");
    // The regular weight falls back on the bold font's path.
    EXPECT_EQ(assets.png_settings().regular_font_path, assets.png_settings().font_path);
    // The files of a theme take over the font path found when the assets were built.
    EXPECT_EQ(assets.files("light", "mobile", m_messages).png_settings().font_path,
              assets.png_settings().font_path);
}

TEST_F(ResourcesTest, PresentFontsAreQuiet) {
    // The content is no real font: building the assets looks only for the files, so their presence
    // is enough to stay quiet.
    write_file(m_root / "fonts" / "NotoSansCJKjp-Bold.otf", "font");
    write_file(m_root / "fonts" / "NotoSansCJKjp-Regular.otf", "font");
    const ThemeAssets assets(m_root.path(), m_messages, "en_US");
    EXPECT_EQ(take_told(), "");
    EXPECT_EQ(assets.png_settings().regular_font_path,
              m_root / "fonts" / "NotoSansCJKjp-Regular.otf");
}

// The theme assets the program ships: the style sheets and templates of resources/ with the
// pictures and data URIs that the build draws from them (cmake/make_theme.py). The names,
// sizes, ids and colours themselves are checked by tests/theme/check_theme_assets.py.
class ShippedThemeTest : public testing::Test {
protected:
    std::string m_told;
    support::MessageSink m_messages = [this](std::string_view text) { m_told += text; };
};

// False for a null pointer, which stands for a picture that was not found. The size is tested
// before std::equal runs, since a shorter buffer would be read past its end. Eight bytes alone are
// refused as well, because the signature must be followed by something; the rest of the picture is
// not examined.
bool is_png(const Bytes* bytes) {
    static constexpr std::array<std::uint8_t, 8> SIGNATURE{0x89, 'P',  'N',  'G',
                                                           '\r', '\n', 0x1a, '\n'};
    return bytes != nullptr && bytes->size() > SIGNATURE.size() &&
           std::equal(SIGNATURE.begin(), SIGNATURE.end(), bytes->begin());
}

TEST_F(ShippedThemeTest, EveryThemeAndPlatformLoadsFromBesideTheBuiltProgram) {
    const ThemeAssets assets(default_resource_root(), m_messages, "en_US");
    for (const std::string_view theme : THEMES) {
        for (const std::string_view platform : PLATFORMS) {
            // The same checks run for each pair, so the trace adds the pair, such as
            // "dark/switch", to a failure.
            SCOPED_TRACE(std::string(theme) + "/" + std::string(platform));
            const ThemeFiles& files = assets.files(theme, platform, m_messages);
            // The text is not cleared in this test, so a message from building the assets, such as
            // a missing font, fails here too, and a message from one pair fails again at the later
            // ones.
            EXPECT_EQ(m_told, "");
            for (const std::string_view sheet :
                 {"html_base", "html_mobile", "html_gamepad", "svg", "svg2png"}) {
                // A missing sheet reads as empty text, so this shows that the sheet was found and
                // has content.
                EXPECT_NE(files.css(sheet), "") << sheet;
            }
            // The HTML sheets carry their drawings, no placeholder is left.
            EXPECT_NE(files.css("html_mobile").find("data:image/svg+xml,"), std::string_view::npos);
            // The sheets of the source tree refer to a drawing as url("svg:mobile#note.r1"). The
            // search takes the quote with the prefix, so a reference left by the build is found
            // whatever drawing it names.
            EXPECT_EQ(files.css("html_gamepad").find("\"svg:"), std::string_view::npos);
            EXPECT_NE(files.svg("mobile").find("<symbol id=\"instr\""), std::string_view::npos);
            EXPECT_NE(files.svg("switch").find("<symbol id=\"swZL\""), std::string_view::npos);
            // The name depends on the platform ("X" for playstation), so it is asked from the
            // settings.
            EXPECT_TRUE(is_png(files.png(files.png_settings().typical_note(platform))));
            for (const std::string_view picture :
                 {"broken-symbol", "silent-symbol", "empty-harp", "empty-drum",
                  "unhighlighted-harp", "unhighlighted-drum"}) {
                EXPECT_TRUE(is_png(files.png(picture))) << picture;
            }
        }
        // Asked for one platform only, hence outside the inner loop; the pair was read there
        // already.
        EXPECT_TRUE(is_png(assets.files(theme, "mobile", m_messages).png("circle-highlighted")));
        // The Switch drum layout names the buttons U and D.
        EXPECT_TRUE(is_png(assets.files(theme, "switch", m_messages).png("U")));
        EXPECT_TRUE(is_png(assets.files(theme, "switch", m_messages).png("D")));
    }
}

TEST_F(ShippedThemeTest, SourceTreeHoldsTheSheetsAndTemplatesButNoPictures) {
    // TAVRI_SOURCE_DIR must be defined as a string literal when this is compiled.
    const fs::path source = fs::path(TAVRI_SOURCE_DIR) / "resources";
    const ThemeAssets assets(source, m_messages, "en_US");
    m_told.clear();  // the fonts are staged by the build too
    const ThemeFiles& files = assets.files("dark", "switch", m_messages);
    // The pictures are drawn by the build into the staged folder only.
    EXPECT_EQ(m_told, "tavrimusic: error: no PNG file of the theme was found in " +
                          (source / "png" / "dark" / "switch").string() +
                          ": the program's resources are incomplete\n");
    // The counterpart of the check on the shipped sheets: the reference must still be there, which
    // shows that ThemeAssets hands out the text without filling in drawings.
    EXPECT_NE(files.css("html_mobile").find("url(\"svg:mobile#note.r1\")"), std::string_view::npos);
    EXPECT_NE(files.svg("switch").find("<symbol id=\"swbroken\""), std::string_view::npos);
    // The colours do not depend on the pictures, so the dark ones are there although the PNG
    // folder is missing.
    EXPECT_EQ(files.png_settings().song_bkg, (Colour{54, 57, 63, std::nullopt}));
}

// An unknown platform gives an empty name here, unlike files(), which falls back on a default
// platform.
TEST(PngSettingsTest, TypicalNotePerPlatform) {
    EXPECT_EQ(PngSettings{}.typical_note("playstation"), "X");
    EXPECT_EQ(PngSettings{}.typical_note("tv"), "");
}

}  // namespace
}  // namespace tavri::model::theme
