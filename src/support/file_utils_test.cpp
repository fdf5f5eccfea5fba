/*
 * Tests the file helpers on real files in a temporary folder and the read limits on in-memory
 * streams. Many tests run a table of cases in a loop, with a trace naming the case that failed.
 * Small guard classes change settings of the whole process, namely the file size limit, HOME and
 * the current folder, and put them back when destroyed. Tests that use them must therefore not run
 * beside others in threads of one process.
 */
#include "support/file_utils.h"

#include <fmt/core.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "support/testing/temp_dir.h"

namespace tavri::support {
namespace {
namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The test framework builds a new fixture object for each test, so files written under m_root by
// one test are not seen through the m_root of another.
class FileUtilsTest : public ::testing::Test {
protected:
    support::testing::TempDir m_root{"tavri_files_"};
};

// Opened as binary so that bytes are compared unchanged. A file that cannot be opened reads as
// empty, so a comparison with non-empty content fails.
std::string content_of(const fs::path& path) {
    std::ifstream stream(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// The order of a directory listing is unspecified, hence the sort. Hidden names are included, so a
// temporary file left behind shows up in the comparison.
std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::ranges::sort(names);
    return names;
}

// While it lives, files of this process cannot grow past `bytes`, and a write that would
// reach further fails with EFBIG instead of ending the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        static_cast<void>(::getrlimit(RLIMIT_FSIZE, &m_saved));
        // Ignored before the limit is lowered, since the default action of SIGXFSZ ends the
        // process.
        m_saved_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        // Only the soft limit changes. An unprivileged process may raise that again up to the hard
        // limit, but could not raise a lowered hard limit.
        limit.rlim_cur = bytes;
        static_cast<void>(::setrlimit(RLIMIT_FSIZE, &limit));
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    ~FileSizeLimit() {
        // Undone in reverse order: the old limit is back before the signal regains its old
        // handler, so the low limit never meets the default action.
        static_cast<void>(::setrlimit(RLIMIT_FSIZE, &m_saved));
        static_cast<void>(std::signal(SIGXFSZ, m_saved_handler));
    }

private:
    rlimit m_saved{};
    void (*m_saved_handler)(int) = SIG_DFL;
};

TEST_F(FileUtilsTest, WriteFileSafelyReplacesTheFileWholeAndLeavesNothingElse) {
    const fs::path sheet = m_root.write("out/song.svg", "an earlier, longer sheet");
    // The new content is shorter than the old, so writing over the old bytes without replacing the
    // file would leave a tail that the next check finds.
    write_file_safely(sheet, "new");
    EXPECT_EQ(content_of(sheet), "new");
    // Here no earlier file exists, so the same call also has to create one.
    write_file_safely(m_root / "out" / "other.png", std::string(100000, 'x'));
    EXPECT_EQ(fs::file_size(m_root / "out" / "other.png"), 100000U);
    // The exact list also proves that neither write left its hidden file.
    EXPECT_THAT(names_in(m_root / "out"), ElementsAre("other.png", "song.svg"));
}

// Each failure leaves the earlier sheet as it was and no hidden file beside it, and says
// which file and why.
TEST_F(FileUtilsTest, WriteFileSafelyKeepsTheEarlierFileWhenAWriteFails) {
    struct Case {
        std::string_view name;
        // Run after the earlier sheet is in place and before the new write.
        std::function<void(const fs::path& folder)> break_disk;
        std::string_view reason;
        bool needs_permissions = false;
    };
    // The first case changes nothing in the folder, as the size limit set in the loop makes its
    // write fail. In the second, the hidden file cannot even be created, so the limit is never
    // reached.
    const Case cases[] = {
        {"the disk fills up halfway", [](const fs::path&) {}, "File too large"},
        {"the folder is read-only",
         [](const fs::path& folder) {
             fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
         },
         "Permission denied", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needs_permissions && ::geteuid() == 0) {
            continue;  // permissions do not stop the superuser
        }
        const fs::path folder = m_root / c.name;
        // Must come before break_disk, which may take away the right to create files here.
        const fs::path sheet = m_root.write(fs::path(c.name) / "song.png", "earlier sheet");
        c.break_disk(folder);
        try {
            // Lives only inside the try block, so it is lifted before the checks below and before
            // the next case writes its own sheet.
            const FileSizeLimit limit(4096);
            // 64 KiB against a limit of 4096 bytes: the hidden file can take the first part before
            // a later write fails, so there is a partial file to clean up.
            write_file_safely(sheet, std::string(64 * 1024, 'x'));
            // Reached only when nothing was thrown; without it a write that wrongly succeeds would
            // pass this block unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const FileWriteError& error) {
            EXPECT_EQ(error.path(), sheet);
            EXPECT_THAT(error.reason(), HasSubstr(c.reason));
            EXPECT_THAT(error.what(), HasSubstr(sheet.string()));
        }
        // Without write permission on the folder, its entries could not be deleted afterwards.
        fs::permissions(folder, fs::perms::owner_all);
        EXPECT_EQ(content_of(sheet), "earlier sheet");
        EXPECT_THAT(names_in(folder), ElementsAre("song.png"));
    }
}

TEST_F(FileUtilsTest, WriteFileSafelyNeedsTheFolder) {
    // Creating the hidden file fails for want of the folder, which is not a taken name, so the
    // error comes on the first try.
    EXPECT_THROW(write_file_safely(m_root / "missing" / "song.html", "x"), FileWriteError);
}

TEST_F(FileUtilsTest, FileStatusTellsFilesMisspeltNamesAndSongText) {
    const fs::path existing = m_root.write("songs/my song.txt");
    const fs::path songs = m_root / "songs";
    struct Case {
        fs::path given;
        FileStatus status;
        // The path expected back: the corrected one after a misspelling, otherwise the given one
        // unchanged.
        fs::path path;
    };
    // "My Sonng" is one edit away from "my song" once the case is lowered, so it is found. "xyz"
    // differs in length by 4 already, beyond the 2 that a name of 7 characters allows.
    const Case cases[] = {
        {existing, FileStatus::FOUND, existing},
        {songs / "My Sonng.txt", FileStatus::FOUND, existing},
        {songs / "xyz.txt", FileStatus::MISSING, songs / "xyz.txt"},
        {"A1 B2.C3", FileStatus::MISSING, "A1 B2.C3"},     // looks like a name, no folder to search
        {"A1 B2 C3", FileStatus::NOT_A_FILE, "A1 B2 C3"},  // no extension
        {"A1 B1. C2", FileStatus::NOT_A_FILE, "A1 B1. C2"},  // extension starts with a blank
        {songs / "my song.abcde", FileStatus::NOT_A_FILE, songs / "my song.abcde"},  // too long
        {songs / "my song.t", FileStatus::NOT_A_FILE, songs / "my song.t"},          // too short
        {songs / ".txt", FileStatus::NOT_A_FILE, songs / ".txt"},  // a leading dot is no extension
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given.string());
        const FileLookup lookup = file_status(c.given);
        EXPECT_EQ(lookup.status, c.status);
        EXPECT_EQ(lookup.path, c.path);
    }
}

TEST_F(FileUtilsTest, FileStatusSurvivesSongTextTooLongForAPath) {
    // The extension "C3" has two characters and so looks like a file name. The system refuses the
    // long name, which must count as not existing, and the search then finds no file under m_root.
    const std::string notes = std::string(5000, 'A') + ".C3";
    EXPECT_EQ(file_status(m_root / notes).status, FileStatus::MISSING);
}

// Distances run between the keys "abcd" and "abcdefghij" and the wanted key, while the limit
// depends on the length of the whole wanted name. The last two cases differ only in one letter of
// the extension, which moves the length from 10 to 11 and the limit from 2 to 3.
TEST_F(FileUtilsTest, ClosestFileAcceptsMoreDistanceForLongNames) {
    m_root.write("songs/abcd.txt");
    m_root.write("songs/abcdefghij.txt");
    struct Case {
        std::string wanted;
        std::optional<std::string> found;
    };
    const Case cases[] = {
        {"abxy.txt", "abcd.txt"},              // 8 characters, distance 2
        {"axyz.txt", std::nullopt},            // 8 characters, distance 3
        {"abcdefgxyz.txt", "abcdefghij.txt"},  // 14 characters, distance 3
        {"abcdefwxyz.txt", std::nullopt},      // 14 characters, distance 4
        {"abcdxyz.md", std::nullopt},          // exactly 10 characters, distance 3
        {"abcdxyz.mid", "abcd.txt"},           // 11 characters, distance 3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wanted);
        const std::optional<fs::path> found = closest_file(m_root / "songs" / c.wanted);
        if (c.found) {
            // An assertion that ends the test at once, because the next line reads the optional.
            ASSERT_TRUE(found.has_value());
            EXPECT_EQ(found->filename(), *c.found);
        } else {
            // The streamed value is evaluated only when the check fails, that is, when there is a
            // path to read.
            EXPECT_FALSE(found.has_value()) << *found;
        }
    }
}

TEST_F(FileUtilsTest, ClosestFileIgnoresAccentsCaseAndTwoExtensions) {
    // Each pair has a folder of its own, so that no file of another pair can be the nearer match.
    const fs::path chanson = m_root.write("songs/chanson ete.txt");
    const fs::path ete = m_root.write("other/ete.txt");
    const fs::path recorded = m_root.write("json/song.json.txt");
    EXPECT_EQ(closest_file(m_root / "songs" / "Chanson été.txt"), chanson);
    // The capital É is not stripped, so it stays one substitution away.
    EXPECT_EQ(closest_file(m_root / "other" / "Été.txt"), ete);
    // Two extensions are cut from the stored name and the only one from the wanted name; both keys
    // are "song", at distance 0.
    EXPECT_EQ(closest_file(m_root / "json" / "song.mid"), recorded);
}

TEST_F(FileUtilsTest, ClosestFileSearchesSubFoldersAfterTheFolderItself) {
    // The files are added one at a time, and each check relies on those written before it.
    const fs::path deep = m_root.write("songs/a/b/My Song.txt");
    EXPECT_EQ(closest_file(m_root / "songs" / "my song.txt"), deep);

    // Equal distances: the folder's own file is met first and kept.
    const fs::path top = m_root.write("songs/my song.mid");
    EXPECT_EQ(closest_file(m_root / "songs" / "my song.txt"), top);
    // A strictly nearer file deeper down still wins.
    const fs::path nearer = m_root.write("songs/a/my sonk.md");
    // Both earlier files have the key "my song", one edit from "my sonk", while the new file
    // matches exactly.
    EXPECT_EQ(closest_file(m_root / "songs" / "my sonk.txt"), nearer);
}

TEST_F(FileUtilsTest, ClosestFileNeedsAnExistingFolder) {
    m_root.write("my song.txt");
    // The file does exist under m_root, but a name without a folder part is not looked for.
    EXPECT_EQ(closest_file("my song.txt"), std::nullopt);
    // Listing a missing folder fails quietly, so the walk offers no candidate.
    EXPECT_EQ(closest_file(m_root / "missing" / "my song.txt"), std::nullopt);
}

TEST_F(FileUtilsTest, NearestFilesListsTheNearestNamesFirstUpToTheLimit) {
    for (const char* name : {"zebra.txt", "my song.txt", "a/my sonk.mid", "mysong.json.txt",
                             "b/other.txt", ".hidden.txt"}) {
        m_root.write(fs::path("songs") / name);
    }
    // The keys "my sonk" and "mysong" are both one edit from "my song", so the path decides: "a/my
    // sonk.mid" sorts before "mysong.json.txt". The total is 5 of the 6 files, as the hidden one
    // is left out.
    const NearestFiles all = nearest_files(m_root / "songs", "My Song.txt", 10);
    // Equal distances go in name order.
    EXPECT_THAT(all.nearest, ElementsAre(fs::path("my song.txt"), fs::path("a/my sonk.mid"),
                                         fs::path("mysong.json.txt"), fs::path("b/other.txt"),
                                         fs::path("zebra.txt")));
    EXPECT_EQ(all.total, 5U);

    // A wanted name without an extension is used whole. "other" is 5 edits from "zebra" and
    // "mysong" is 6, which gives the second place; the total still counts files beyond the two
    // returned.
    const NearestFiles two = nearest_files(m_root / "songs", "zebra", 2);
    EXPECT_THAT(two.nearest, ElementsAre(fs::path("zebra.txt"), fs::path("b/other.txt")));
    EXPECT_EQ(two.total, 5U);

    EXPECT_EQ(nearest_files(m_root / "missing", "x.txt", 20).total, 0U);
}

TEST(FileUtilsText, StripAccentsKeepsCapitalsAndOtherLetters) {
    EXPECT_EQ(strip_accents("àáâä éèêë íìîï òóôö ùúûü ç ñ"), "aaaa eeee iiii oooo uuuu c n");
    // É and Ç are capitals, and ß and 曲 have no entry in the table, so only the small é changes.
    EXPECT_EQ(strip_accents("Été ÇA ß 曲"), "Éte ÇA ß 曲");
}

TEST(FileUtilsText, EditDistanceCountsCodePoints) {
    struct Case {
        std::string_view s;
        std::string_view t;
        std::size_t distance;
    };
    // "kitten" and "sitting" appear in both orders because the shorter text is made the second one
    // inside. The last two cases would give more than 1 if bytes were counted.
    const Case cases[] = {
        {"", "", 0},
        {"", "abc", 3},
        {"abc", "abc", 0},
        {"kitten", "sitting", 3},
        {"sitting", "kitten", 3},
        {"flaw", "lawn", 2},
        {"é", "e", 1},
        {"曲子", "曲", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.s) + " / " + std::string(c.t));
        EXPECT_EQ(edit_distance(c.s, c.t), c.distance);
    }
}

TEST_F(FileUtilsTest, ReadFileChoosesBytesByExactExtension) {
    // The length is passed because the literal contains a zero byte, at which a plain C string
    // would end.
    const std::string bytes = std::string("MThd\0\xff\n", 7) + "\r\n" + "end";
    const fs::path mid = m_root.write("song.mid", bytes);
    const fs::path upper = m_root.write("song.MID", bytes);
    const fs::path bin = m_root.write("song.bin", bytes);

    const FileLines as_bytes = read_file(mid);
    EXPECT_EQ(as_bytes.kind, ContentKind::BYTES);
    // Nothing is changed: the zero byte, the invalid byte and the "\r\n" all survive, and the cut
    // comes after each "\n".
    EXPECT_THAT(as_bytes.lines, ElementsAre(std::string("MThd\0\xff\n", 7), "\r\n", "end"));

    // Not listed in this case: text, with the undecodable byte dropped.
    const FileLines as_text = read_file(upper);
    EXPECT_EQ(as_text.kind, ContentKind::TEXT);
    // Six of the seven bytes remain, as only \xff is dropped; the zero byte is valid UTF-8 and
    // stays.
    EXPECT_THAT(as_text.lines, ElementsAre(std::string("MThd\0\n", 6), "\n", "end"));

    EXPECT_EQ(read_file(bin).kind, ContentKind::BYTES);
}

TEST_F(FileUtilsTest, ReadFileMakesLineEndsUniform) {
    // Mixes the three line ends: "\r\n", a lone "\r" and "\n", with an empty line that must be
    // kept.
    const fs::path song = m_root.write("song.txt", "A1 B2\r\nC3\rété\n\nend");
    EXPECT_THAT(read_file(song).lines, ElementsAre("A1 B2\n", "C3\n", "été\n", "\n", "end"));
    // An empty file has no lines at all, not one empty line.
    EXPECT_THAT(read_file(m_root.write("empty.txt")).lines, ElementsAre());
}

TEST_F(FileUtilsTest, ReadFileNamesTheMissingFileAbsolutely) {
    // Saved to be put back by hand after the try block, since the current folder belongs to the
    // whole process.
    const fs::path cwd = fs::current_path();
    fs::current_path(m_root.path());
    try {
        (void)read_file("sub/../missing.txt");
        ADD_FAILURE() << "no error";
    } catch (const FileNotFoundError& error) {
        // The expected text is built from the current folder as the system reports it, which may
        // differ from m_root's path when links are involved. "sub" need not exist, because ".." is
        // resolved on the text of the path.
        EXPECT_EQ(std::string(error.what()),
                  "File does not exist: " + (fs::current_path() / "missing.txt").string());
    }
    fs::current_path(cwd);
    // A folder is not a file.
    EXPECT_THROW((void)read_file(m_root.path()), FileNotFoundError);
}

// A stream that never ends: it makes bytes as they are asked for and counts them.
class EndlessSource : public std::streambuf {
public:
    [[nodiscard]] std::size_t made() const { return m_made; }

protected:
    // Called when the buffer is used up. It refills the whole buffer and returns the first
    // character without consuming it; as it never returns end of file, only the reader can stop.
    int_type underflow() override {
        m_buffer.fill('x');
        setg(m_buffer.data(), m_buffer.data(), m_buffer.data() + m_buffer.size());
        // Counts whole refills, so the total can run ahead of what was read by less than one
        // buffer.
        m_made += m_buffer.size();
        return traits_type::to_int_type('x');
    }

private:
    std::array<char, 4096> m_buffer{};
    std::size_t m_made = 0;
};

TEST(ReadBoundedTest, ReadsUpToTheLimitAndRefusesMore) {
    // Looks only at the start of the content, which is all a caller of read_bounded can judge by
    // when the short limit is passed.
    const auto starts_long = [](std::string_view start) { return start.starts_with("LONG"); };
    const ReadLimit short_only{.max_bytes = 10, .max_long_bytes = 0, .allows_long = {}};
    const ReadLimit with_long{.max_bytes = 10, .max_long_bytes = 20, .allows_long = starts_long};
    struct Case {
        std::string_view name;
        std::string content;
        ReadLimit limit;
        std::optional<std::size_t> refused_at;  // absent: read whole
    };
    // The lengths sit on either side of the limits: "LONG" and 16 letters make 20 bytes and pass,
    // 17 make 21 and are refused at 20. In the last case 11 bytes exceed the short limit, and the
    // long limit of 5 cannot extend it, so the error names 10.
    const std::vector<Case> cases{
        {"empty", "", short_only, std::nullopt},
        {"at the limit", std::string(10, 'a'), short_only, std::nullopt},
        {"one byte more", std::string(11, 'a'), short_only, 10},
        {"no limit", std::string(100'000, 'a'), ReadLimit{}, std::nullopt},
        {"long content not allowed", std::string(11, 'a'), with_long, 10},
        {"long content within its limit", "LONG" + std::string(16, 'a'), with_long, std::nullopt},
        {"long content past its limit", "LONG" + std::string(17, 'a'), with_long, 20},
        {"long limit below the short one", "LONG" + std::string(7, 'a'),
         ReadLimit{.max_bytes = 10, .max_long_bytes = 5, .allows_long = starts_long}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream input(c.content);
        if (!c.refused_at) {
            EXPECT_EQ(read_bounded(input, c.limit), c.content);
            // Leaves only the refused cases for the code below, where reading refused_at needs a
            // value.
            continue;
        }
        try {
            (void)read_bounded(input, c.limit);
            ADD_FAILURE() << "read whole";
        } catch (const InputTooLargeError& error) {
            EXPECT_EQ(error.max_bytes(), *c.refused_at);
            EXPECT_EQ(std::string(error.what()), fmt::format("more than {} bytes", *c.refused_at));
        }
    }
}

TEST(ReadBoundedTest, StopsReadingAnEndlessStreamAtTheLimit) {
    const std::size_t limit = 1'000'000;
    // Refusing the long form stops the read at the first limit, allowing it at the second; both
    // must end in an error, as the source has no end.
    for (const bool long_allowed : {false, true}) {
        SCOPED_TRACE(long_allowed);
        EndlessSource source;
        std::istream input(&source);
        const ReadLimit read_limit{
            .max_bytes = limit / 2,
            .max_long_bytes = limit,
            .allows_long = [long_allowed](std::string_view) { return long_allowed; }};
        EXPECT_THROW((void)read_bounded(input, read_limit), InputTooLargeError);
        // Only the bytes up to the limit and the one that tells there are more were asked for,
        // give or take the stream's buffer.
        EXPECT_LE(source.made(), (long_allowed ? limit : limit / 2) + 1 + 4096);
    }
}

TEST_F(FileUtilsTest, ReadFileKeepsToItsLimitWhateverTheForm) {
    // Exactly the 9 bytes of "A1 B2\r\nC3" as stored: the limit counts the "\r" too, although it
    // is gone from the lines.
    const ReadLimit limit{.max_bytes = 9, .max_long_bytes = 0, .allows_long = {}};
    EXPECT_THAT(read_file(m_root.write("song.txt", "A1 B2\r\nC3"), limit).lines,
                ElementsAre("A1 B2\n", "C3"));
    // One name is read as text and the other as bytes, and the 11 bytes of content pass the limit
    // in both forms.
    for (const std::string_view name : {"long.txt", "long.mid"}) {
        SCOPED_TRACE(name);
        const fs::path path = m_root.write(std::string(name), "A1 B2 C3 A1");
        EXPECT_THROW((void)read_file(path, limit), InputTooLargeError);
    }
}

// Points HOME at another folder while it lives, so that the result of display_path does not depend
// on who runs the test.
class ScopedHome {
public:
    explicit ScopedHome(const fs::path& home) {
        if (const char* old = std::getenv("HOME")) {
            // Copied at once, because the pointer from getenv may no longer be valid after setenv.
            m_old = old;
        }
        setenv("HOME", home.c_str(), 1);
    }
    ~ScopedHome() {
        // Empty when HOME was not set at all; it is then removed again and not left as an empty
        // string.
        if (m_old) {
            setenv("HOME", m_old->c_str(), 1);
        } else {
            unsetenv("HOME");
        }
    }
    ScopedHome(const ScopedHome&) = delete;
    ScopedHome& operator=(const ScopedHome&) = delete;

private:
    std::optional<std::string> m_old;
};

class ScopedCurrentFolder {
public:
    // The old folder is stored by the initializer, before the body moves to the new one.
    explicit ScopedCurrentFolder(const fs::path& folder) : m_old(fs::current_path()) {
        fs::current_path(folder);
    }
    ~ScopedCurrentFolder() { fs::current_path(m_old); }
    ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
    ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;

private:
    fs::path m_old;
};

TEST_F(FileUtilsTest, DisplayPathIsWhatTheUserCanTypeWhereTheyStand) {
    // The project folder lies inside the home folder, so a path in it matches both rules and shows
    // that the current folder is tried first.
    const fs::path home = m_root / "home";
    const fs::path project = home / "src" / "project";
    const fs::path elsewhere = m_root / "elsewhere";
    // The current folders of the cases have to exist to be entered. The displayed files are never
    // made, since display_path works on the text of paths.
    fs::create_directories(project / "sheets");
    fs::create_directories(elsewhere);
    fs::create_directories(home / "tavrimusic" / "songs_out");
    struct Case {
        fs::path path;
        fs::path current;
        std::string expected;
    };
    const Case cases[] = {
        // Inside the current folder: relative, wherever the home folder is.
        {project / "sheets" / "a.html", project, "sheets/a.html"},
        {"sheets/a.html", project, "sheets/a.html"},
        {project / "sheets/", project / "sheets", "."},
        // Outside it but inside the home folder: from "~", never climbing with "..".
        {home / "tavrimusic/songs_out/a.html", project, "~/tavrimusic/songs_out/a.html"},
        {"../../tavrimusic/songs_out", project, "~/tavrimusic/songs_out"},
        {home, project, "~"},
        // Elsewhere: absolute.
        {elsewhere / "a.html", project, (elsewhere / "a.html").string()},
        // A name that only begins like the current folder is not inside it.
        {home / "src" / "project2" / "a", project, "~/src/project2/a"},
    };
    // HOME stays the same for all the cases, while the current folder is set anew for each one.
    const ScopedHome scoped_home(home);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string() + " from " + c.current.string());
        // Must precede the call, because relative paths such as "../../tavrimusic/songs_out" are
        // resolved against it: from home/src/project they lead to home/tavrimusic/songs_out.
        const ScopedCurrentFolder current(c.current);
        EXPECT_EQ(display_path(c.path), c.expected);
    }
}

}  // namespace
}  // namespace tavri::support
