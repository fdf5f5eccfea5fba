/*
 * Checks how SongRenderer names its output files, what it writes into them, and how it reports
 * failures and a missing locale. The naming tests only compute paths, while the writing tests work
 * in a temporary folder and read the results back from disk. Most fix the locale to "en_US", so
 * that neither the system's settings nor a warning about them plays a part.
 */
#include "render/song_renderer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "render/song_renderer_error.h"
#include "support/output.h"
#include "support/testing/temp_dir.h"

namespace tavri::render {
namespace {

namespace fs = std::filesystem;
using model::RenderMode;

// Keeps just the last component of each path, so that expectations do not depend on where the
// temporary folder lies.
std::vector<std::string> names_of(const std::vector<fs::path>& paths) {
    std::vector<std::string> names;
    for (const auto& path : paths) {
        names.push_back(path.filename().string());
    }
    return names;
}

// Binary mode hands back the bytes as they are on disk; text mode could translate line ends on
// some platforms and hide what was written.
std::string read_file(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(SongRendererTest, FilePathsAreNumberedOnlyWhenSeveral) {
    const SongRenderer renderer("en_US");
    struct Case {
        std::string title;
        RenderMode mode;
        std::size_t num_files;
        std::vector<std::string> names;
    };
    // The counts 0, 1 and 2 cover the three naming forms. Eleven files show that the number is not
    // padded: "A__B10" follows "A__B9". The suffix need not be a bare extension, as "_english.txt"
    // shows, and an empty title leaves the suffix alone as the name.
    const std::vector<Case> cases{
        {"A__B", RenderMode::SVG, 0, {}},
        {"A__B", RenderMode::HTML, 1, {"A__B.html"}},
        {"A__B", RenderMode::SVG, 2, {"A__B0.svg", "A__B1.svg"}},
        {"A__B",
         RenderMode::PNG,
         11,
         {"A__B0.png", "A__B1.png", "A__B2.png", "A__B3.png", "A__B4.png", "A__B5.png", "A__B6.png",
          "A__B7.png", "A__B8.png", "A__B9.png", "A__B10.png"}},
        {"T", RenderMode::ENGLISHASCII, 1, {"T_english.txt"}},
        {"T", RenderMode::TAVRIJSON, 1, {"T.json.txt"}},
        {"", RenderMode::MIDI, 1, {".mid"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title + " " + std::to_string(c.num_files));
        const auto paths = renderer.build_file_paths(c.title, c.mode, c.num_files, "out");
        EXPECT_EQ(names_of(paths), c.names);
        for (const auto& path : paths) {
            // Holds for the empty title too: "out" joined with an empty name ends in a separator,
            // so ".mid" still lands inside "out".
            EXPECT_EQ(path.parent_path(), fs::path("out"));
        }
    }
}

TEST(SongRendererTest, TitleWithPathSeparatorIsRefused) {
    const SongRenderer renderer("en_US");
    // The backslash is refused on every platform, also where it would be an ordinary character in
    // a file name.
    for (const std::string title : {"../evil", "a/b", "a\\b"}) {
        SCOPED_TRACE(title);
        EXPECT_THROW((void)renderer.build_file_paths(title, RenderMode::HTML, 1, "out"),
                     SongRendererError);
    }
}

TEST(SongRendererTest, WritesTextAndBytesIntoANewFolder) {
    const support::testing::TempDir temp{"tavri_render_test_"};
    // This folder does not exist yet, but its parent does, so the single level that the writer
    // creates is enough.
    const fs::path out = temp.path() / "songs_out";
    const SongRenderer renderer("en_US");
    // "\xff" does not decode as UTF-8 and is dropped; the é survives.
    const RenderBuffers buffers{TextBuffer{"line\xff 1\nl\xc3\xa9 2\n"},
                                ByteBuffer{{0x00, 0xff, 0x0a}}};

    const auto written = renderer.write_buffers_to_files("S", RenderMode::PNG, buffers, out);

    ASSERT_EQ(names_of(written), (std::vector<std::string>{"S0.png", "S1.png"}));
    EXPECT_EQ(read_file(written[0]), "line 1\nl\xc3\xa9 2\n");
    // The explicit length of 3 is needed because the data begins with a zero byte, at which a
    // plain C string would end. The 0x0a must come back as one byte, since byte buffers get no
    // line-end conversion.
    EXPECT_EQ(read_file(written[1]), std::string("\x00\xff\x0a", 3));
}

// The second text is shorter than the first, so any remainder of the old file would show up in the
// comparison.
TEST(SongRendererTest, SingleBufferIsAListOfOneAndReplacesAnOldFile) {
    const support::testing::TempDir temp{"tavri_render_test_"};
    const SongRenderer renderer("en_US");
    (void)renderer.write_buffers_to_files("S", RenderMode::HTML,
                                          RenderBuffer{TextBuffer{"old and long"}}, temp.path());

    const auto written = renderer.write_buffers_to_files(
        "S", RenderMode::HTML, RenderBuffer{TextBuffer{"new"}}, temp.path());

    ASSERT_EQ(names_of(written), std::vector<std::string>{"S.html"});
    EXPECT_EQ(read_file(written[0]), "new");
}

TEST(SongRendererTest, AbsentBufferIsSkippedAndLeftOutOfTheResult) {
    const support::testing::TempDir temp{"tavri_render_test_"};
    const SongRenderer renderer("en_US");
    const std::vector<std::optional<RenderBuffer>> buffers{TextBuffer{"a"}, std::nullopt,
                                                           TextBuffer{"c"}};

    const auto written =
        renderer.write_buffers_to_files("S", RenderMode::SVG, buffers, temp.path());

    // The third buffer keeps the number 2 although only two files are written; numbers follow the
    // position in the list.
    EXPECT_EQ(names_of(written), (std::vector<std::string>{"S0.svg", "S2.svg"}));
    EXPECT_FALSE(fs::exists(temp.path() / "S1.svg"));
}

TEST(SongRendererTest, OnlyOneFolderLevelIsCreated) {
    const support::testing::TempDir temp{"tavri_render_test_"};
    const SongRenderer renderer("en_US");
    // Two levels are missing here. Creating "out" fails because its parent does not exist, and the
    // second check shows that the parent was not created on the way.
    EXPECT_THROW(
        (void)renderer.write_buffers_to_files("S", RenderMode::HTML, RenderBuffer{TextBuffer{"a"}},
                                              temp.path() / "missing" / "out"),
        fs::filesystem_error);
    EXPECT_FALSE(fs::exists(temp.path() / "missing"));
}

TEST(SongRendererTest, AWriteErrorGivesTheSystemsReason) {
    const support::testing::TempDir temp{"tavri_render_test_"};
    const SongRenderer renderer("en_US");
    // A file where the folder should be: refused even to root, unlike permission bits.
    const fs::path not_a_folder = temp.path() / "out";
    // The temporary stream is closed at the end of this statement, so the file is on disk before
    // the renderer runs. As the path exists, no folder creation is tried and the failure comes
    // from the file write itself.
    std::ofstream(not_a_folder) << "x";
    try {
        (void)renderer.write_buffers_to_files("S", RenderMode::HTML, RenderBuffer{TextBuffer{"a"}},
                                              not_a_folder);
        // Reached only when nothing was thrown; without it the test would pass silently in that
        // case.
        FAIL() << "no error";
    } catch (const SongRendererError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Could not write the file: " + (not_a_folder / "S.html").string() +
                      ": Not a directory");
    }
}

TEST(SongRendererTest, MissingLocaleIsGuessedWithAWarning) {
    // The capture has to exist before the renderer, because the warning is printed during
    // construction, through the default message sink.
    support::OutputCapture capture;
    const SongRenderer renderer(std::nullopt);
    EXPECT_FALSE(renderer.get_locale().empty());
    const std::string printed = capture.take();
    // Position 0 means that the output begins with this text; what follows it is left open.
    EXPECT_EQ(printed.find("tavrimusic: warning: no language was given: " + renderer.get_locale()),
              0U)
        << printed;
}

}  // namespace
}  // namespace tavri::render
