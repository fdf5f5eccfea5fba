/*
 * Checks which theme picture the renderer picks for a key, how it resizes that picture, and what
 * it does when the theme has none. The tests build a harp from key and frame pairs, take one note
 * from it and compare the returned pointer with the cached theme picture, so equality means the
 * same object and not merely equal pixels. The fixture collects the renderer's messages, so a test
 * can also prove that nothing was reported.
 */
#include "render/png/png_note_renderer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "model/instruments.h"
#include "model/theme_assets.h"
#include "render/testing/song_fixtures.h"
#include "support/testing/temp_dir.h"

namespace tavri::render::png {
namespace {

class PngNoteRendererTest : public ::testing::Test {
protected:
    const model::theme::ThemeAssets m_assets{model::theme::default_resource_root(), support::print,
                                             "en_US"};
    // Refers into m_assets, so it has to be declared after it: members are initialised in
    // declaration order.
    const model::theme::ThemeFiles& m_files = m_assets.files("light", "mobile", support::print);

    std::vector<std::string> m_messages;
    support::MessageSink m_sink = [this](std::string_view line) { m_messages.emplace_back(line); };
};

// A key of a run is one picture whatever its frames (the harp drawing writes the numbers), so
// the seventh note and later ones are not drawn as another note's number.
TEST_F(PngNoteRendererTest, TouchKeyPictureFollowsRowAspectAndFirstFrame) {
    // Each case gives the sounding keys as a coordinate and a frame, the coordinate asked for, and
    // the picture expected. Frames 0 and 2 on {1, 0} give "B-circle", since the first is 0; frames
    // 2 and 3 give "circle-highlighted". In the last case only {0, 1} sounds, so {2, 4} is
    // unhighlighted.
    const struct {
        std::vector<testing::Key> keys;
        model::Coord coord;
        std::string_view picture;
    } cases[] = {
        {{{{1, 0}, 0}, {{1, 0}, 2}}, {1, 0}, "B-circle"},
        {{{{1, 0}, 2}, {{1, 0}, 3}}, {1, 0}, "circle-highlighted"},
        {{{{1, 2}, 7}}, {1, 2}, "root-highlighted"},
        {{{{0, 1}, 16}}, {0, 1}, "diamond-highlighted"},
        {{{{0, 1}, 0}}, {0, 1}, "A-diamond"},
        {{{{0, 1}, 0}}, {2, 4}, "C-unhighlighted"},
    };
    const PngNoteRenderer renderer(m_files, std::nullopt, m_sink, "en_US");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        const auto harp = testing::icon(c.keys);
        // Casting to a reference throws std::bad_cast if the fixture ever yields something other
        // than a harp, which fails the test at once.
        const auto& instrument = dynamic_cast<const model::Harp&>(*harp);
        const PicturePtr picture =
            renderer.render(instrument.get_note_from_coord(c.coord), 1, nullptr);
        EXPECT_EQ(picture, theme_picture(m_files, c.picture));
    }
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(PngNoteRendererTest, RescaleResizesTheKey) {
    const PngNoteRenderer renderer(m_files, std::nullopt, m_sink, "en_US");
    const auto harp = testing::icon({{{0, 0}}});
    const model::Note note = dynamic_cast<const model::Harp&>(*harp).get_note_from_coord({0, 0});
    const PicturePtr full = renderer.render(note, 1, nullptr);
    const PicturePtr half = renderer.render(note, 0.5, nullptr);
    ASSERT_TRUE(full && half);
    // The expected width comes from the shared rounding helper, so odd widths do not make the test
    // fail by a pixel.
    EXPECT_EQ(half->width(), scaled_side(full->width(), 0.5));
    EXPECT_EQ(renderer.get_note_size(0.5), half->size());
    // The resized key is kept: asking again gives the very same picture.
    EXPECT_EQ(renderer.render(note, 0.5, nullptr), half);
}

TEST_F(PngNoteRendererTest, MissingPicturesAreReportedAndYieldNothing) {
    // A theme folder holding only the typical note.
    const support::testing::TempDir root;
    const std::filesystem::path folder = root.path() / "png/light/mobile";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(
        model::theme::default_resource_root() / "png/light/mobile/A-root.png",
        folder / "A-root.png");
    // Loading is silenced here, so that m_messages receives only what the renderer itself reports.
    const model::theme::ThemeAssets assets(
        root.path(), [](std::string_view) {}, "en_US");
    const PngNoteRenderer renderer(assets.files("light", "mobile", [](std::string_view) {}),
                                   std::nullopt, m_sink, "en_US");

    EXPECT_EQ(renderer.get_unhighlighted_png({2, 0}), nullptr);
    EXPECT_EQ(renderer.get_mobile_png("circle", {0, 0}, {3}), nullptr);
    EXPECT_EQ(renderer.get_gamepad_png("ZR"), nullptr);
    const std::vector<std::string> expected{
        "tavrimusic: error: the picture 'C-unhighlighted' of mobile is missing from the "
        "program's resources\n",
        "tavrimusic: error: the picture 'circle-highlighted' of mobile is missing from the "
        "program's resources\n",
        "tavrimusic: error: the picture 'ZR' of mobile is missing from the program's "
        "resources\n",
    };
    // Compares the whole list: the three lookups report once each, in call order, and construction
    // adds nothing.
    EXPECT_EQ(m_messages, expected);
}

}  // namespace
}  // namespace tavri::render::png
