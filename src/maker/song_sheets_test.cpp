#include "maker/song_sheets.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/testing/run_context.h"
#include "support/testing/temp_dir.h"

namespace tavri::maker {
namespace {

namespace fs = std::filesystem;
using model::RenderMode;

// The title, artist, transcript and key a song holds.
std::vector<std::string> texts_of(const model::Song& song) {
    std::vector<std::string> texts;
    for (const auto& [key, entry] : song.get_meta()) {
        texts.push_back(entry.value);
    }
    return texts;
}

model::Song& parse_grid(SongPipeline& pipeline, const SongInput& lines) {
    pipeline.start_song(parsers::Warnings::SILENT);
    return parse_with_choices(pipeline, lines, {.notation = model::InputMode::TAVRI});
}

// Texts a song file gives are kept only when asked to, the given ones over theirs, the key as
// the file left it; a title the file left untitled takes the fallback; any other song takes the
// given texts, the fallback title and the key.
TEST(SettleTexts, GivenTextsOverTheFilesOnlyWhenTheyAreKept) {
    const SongInput with_texts{"#$Title: Tune", "#$Artist: Band", "A1"};
    const SongInput artist_only{"#$Artist: Band", "A1"};
    const SongInput plain{"A1"};
    const SongTexts given{.title = "Given", .artist = std::nullopt, .transcript = "Me"};
    const struct {
        const char* label;
        SongInput lines;
        bool keep;
        SongTexts texts;
        std::vector<std::string> expected;
    } cases[] = {
        {"kept, the given replace theirs", with_texts, true, given, {"Given", "Band", "Me", ""}},
        {"kept, nothing given", with_texts, true, {}, {"Tune", "Band", "", ""}},
        {"kept, untitled takes the fallback", artist_only, true, {}, {"tune", "Band", "", ""}},
        {"not kept", with_texts, false, given, {"Given", "Band", "Me", "D"}},
        {"no texts of its own", plain, true, {}, {"tune", "", "", "D"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const model::RunContext context = model::testing::shipped_run_context();
        SongPipeline pipeline(context, "en_US", "unused", [](std::string_view) {});
        model::Song& song = parse_grid(pipeline, c.lines);
        const SongChoices choices{.keep_file_texts = c.keep, .texts = c.texts};

        settle_texts(song, choices, "D", "tune", "en_US");

        EXPECT_EQ(texts_of(song), c.expected);
    }
}

// Without a stem to claim the sheets are only rendered; with one, each format's files are
// written under it and told as soon as they are.
TEST(MakeSheets, WritesOnlyWhenAStemIsClaimed) {
    for (const bool writes : {false, true}) {
        SCOPED_TRACE(writes ? "claimed" : "not claimed");
        const support::testing::TempDir folder("tavri_sheets_test_");
        const model::RunContext context = model::testing::shipped_run_context();
        SongPipeline pipeline(context, "en_US", folder.path(), [](std::string_view) {});
        parse_grid(pipeline, {"A1 B1"});
        std::vector<std::string> told;
        SheetOutput output{.naming = {.song = "tune.txt", .file = "tune.txt", .locale = "en_US"},
                           .folder = folder.path(),
                           .claim_stem = {},
                           .on_written = {},
                           .on_buffers = {}};
        if (writes) {
            output.claim_stem = [](const StemRequest&) { return std::string("stem"); };
            output.on_written = [&](std::optional<RenderMode> mode,
                                    const std::vector<fs::path>& paths) {
                ASSERT_TRUE(mode);
                for (const fs::path& path : paths) {
                    told.push_back(path.filename().string());
                }
            };
        }

        const SongBundle bundle = make_sheets(
            pipeline, {.render_modes = {RenderMode::TAVRIASCII, RenderMode::ENGLISHASCII}}, output,
            [](std::string_view) {});

        EXPECT_EQ(bundle.size(), 2U);
        EXPECT_EQ(told.size(), writes ? 2U : 0U);
        EXPECT_EQ(fs::is_empty(folder.path()), !writes);
        for (const std::string& name : told) {
            EXPECT_THAT(name, testing::StartsWith("stem"));
            EXPECT_TRUE(fs::is_regular_file(folder.path() / name)) << name;
        }
    }
}

}  // namespace
}  // namespace tavri::maker
