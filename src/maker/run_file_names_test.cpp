/*
 * Checks which stems are granted when songs share a folder, what the rename warning says, how a
 * request falls back when a title cleans to nothing, and that turns keep song order across
 * threads. The conflict cases run on one thread through granted, with a fresh RunFileNames per
 * case so that claims cannot leak between them. The last test holds two threads back until the
 * main thread has dropped one turn and claimed another.
 */
#include "maker/run_file_names.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "model/song.h"

namespace tavri::maker {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// One row of a conflict case; pages are off unless the row asks for them.
struct Claim {
    std::string folder;
    std::string stem;
    PageFiles pages = PageFiles::NONE;
};

// The stems granted to songs claiming one after the other.
std::vector<std::string> granted(const std::vector<Claim>& claims) {
    RunFileNames names;
    std::vector<std::string> stems;
    for (const Claim& claim : claims) {
        // The stem doubles as the song's name, which only messages use, and the empty sink drops
        // those.
        stems.push_back(names.claim(
            {.folder = claim.folder, .stem = claim.stem, .song = claim.stem, .pages = claim.pages},
            "en_US", {}));
    }
    return stems;
}

TEST(RunFileNamesTest, ASongWhoseFilesWouldMeetAnEarlierSongsGetsTheFirstFreeNumber) {
    constexpr PageFiles PAGES = PageFiles::NUMBERED;
    struct Case {
        std::string_view name;
        std::vector<Claim> claims;
        std::vector<std::string> stems;
    };
    // Stems are expected in claim order. In "both paged", page 11 of "__a" and page 1 of "__a1"
    // would both be named "__a11", so the later song is renamed. In the case of a numbered name
    // already taken, the second "__a" finds "(2)" in use and moves on to "(3)".
    const Case cases[] = {
        {"same stem",
         {{"o", "__tune"}, {"o", "__tune"}, {"o", "__tune"}},
         {"__tune", "__tune (2)", "__tune (3)"}},
        {"other folders", {{"o", "__tune"}, {"p", "__tune"}}, {"__tune", "__tune"}},
        {"the same folder written two ways",
         {{"o", "__tune"}, {"o/", "__tune"}},
         {"__tune", "__tune (2)"}},
        {"pages of the first are the second's file",
         {{"o", "__song_4", PAGES}, {"o", "__song_40"}},
         {"__song_4", "__song_40 (2)"}},
        {"pages of the second are the first's file",
         {{"o", "__song_40"}, {"o", "__song_4", PAGES}},
         {"__song_40", "__song_4 (2)"}},
        {"both paged", {{"o", "__a1", PAGES}, {"o", "__a", PAGES}}, {"__a1", "__a (2)"}},
        {"no pages, no numbered names",
         {{"o", "__song_4"}, {"o", "__song_40"}},
         {"__song_4", "__song_40"}},
        {"more than digits",
         {{"o", "__song_4", PAGES}, {"o", "__song_4x"}},
         {"__song_4", "__song_4x"}},
        {"a numbered name already taken",
         {{"o", "__a (2)"}, {"o", "__a"}, {"o", "__a"}},
         {"__a (2)", "__a", "__a (3)"}},
        {"the empty stem", {{"o", ""}, {"o", ""}}, {"", " (2)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(granted(c.claims), c.stems);
    }
}

TEST(RunFileNamesTest, TheWarningNamesBothSongsAndTheNewName) {
    RunFileNames names;
    std::vector<std::string> messages;
    // The text is copied because grant passes a temporary string.
    const support::MessageSink sink = [&](std::string_view text) { messages.emplace_back(text); };
    static_cast<void>(
        names.claim({.folder = "o", .stem = "__tune", .song = "a/tune.txt"}, "en_US", sink));
    // A first claim meets nothing, so it must stay silent.
    EXPECT_TRUE(messages.empty());
    static_cast<void>(
        names.claim({.folder = "o", .stem = "__tune", .song = "b/tune.txt"}, "fr_FR", sink));
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_THAT(messages[0], HasSubstr("tavrimusic : avertissement : b/tune.txt"));
    EXPECT_THAT(messages[0], HasSubstr("a/tune.txt"));
    EXPECT_THAT(messages[0], HasSubstr("__tune (2)"));
    EXPECT_THAT(messages[0], HasSubstr("fichiers"));  // in the song's language
}

// The last song claims first but is granted last; a song that ends without claiming lets the
// others go on. Nothing here depends on which thread runs first.
TEST(RunFileNamesTest, ASongWhoseNameCleansToNothingTakesItsFileNameThenUntitled) {
    // "Rain" wins although its file name would clean to nothing, as the file is looked at only
    // after the metadata fails. The last row has no file, so it goes straight to the untitled
    // name.
    const struct {
        std::string title;
        std::optional<std::filesystem::path> file;
        std::string stem;
    } cases[] = {
        {"Rain", "songs/???.txt", "__Rain"},
        {"???", "songs/rain song.txt", "rain_song"},
        {"???", "songs/???.txt", "Untitled"},
        {"\x1b", std::nullopt, "Untitled"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        model::Song song("en_US");
        song.set_meta_value("title", c.title);
        // A blank artist still counts as known, so the title alone decides whether the stem is
        // empty.
        song.set_meta_value("artist", "");
        const StemRequest request =
            stem_request(song, "out", {.song = "the song", .file = c.file, .locale = "en_US"}, {});
        EXPECT_EQ(request.stem, c.stem);
    }
}

TEST(RunFileNamesTest, TurnsGrantStemsInSongOrder) {
    RunFileNames names;
    const StemRequest request{.folder = "o", .stem = "__tune", .song = "song"};
    std::string last_stem;
    // Turn 3 cannot be granted before turns 0, 1 and 2 are over, even if this thread runs first.
    std::thread last([&] {
        RunFileNames::Turn turn(names, 3);
        last_stem = turn.claim(request, "en_US", {});
    });
    std::string second_stem;
    std::thread second([&] {
        RunFileNames::Turn turn(names, 2);
        second_stem = turn.claim(request, "en_US", {});
        // The second call must return the stored stem without waiting: m_next_turn has passed 2
        // and would never equal it again.
        EXPECT_EQ(turn.claim(request, "en_US", {}), second_stem);  // once per song
    });
    { const RunFileNames::Turn failed(names, 1); }
    // Turn 1 was dropped above while 0 was pending, so it is remembered as ended early. Claiming 0
    // then moves the next turn straight to 2.
    std::string first_stem;
    {
        RunFileNames::Turn turn(names, 0);
        first_stem = turn.claim(request, "en_US", {});
    }
    // Both joins come after turn 0 is claimed, or they would wait forever, and before the threads'
    // results are read.
    last.join();
    second.join();
    EXPECT_THAT((std::vector{first_stem, second_stem, last_stem}),
                ElementsAre("__tune", "__tune (2)", "__tune (3)"));
}

}  // namespace
}  // namespace tavri::maker
