/*
 * Tests the command line in two steps, as the program uses it. The ParseArgs tests feed argument
 * lists to parse_args and compare the result as one line of text made by given_options, or look
 * for phrases in the help. The VerifyPath tests work on real files in a temporary folder, with a
 * folder, a file and a link, and check what verify_path, get_configuration and
 * verify_writable_folder return or refuse. Calls that must end the program go through exit_of,
 * which hands back the ConfigExit so that its status and text can be compared.
 */
#include "app/config.h"

#include <fmt/core.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/testing/temp_dir.h"

namespace tavri::app {
namespace {

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// The status and output of a call that must end the program.
template <class Call>
ConfigExit exit_of(Call call) {
    try {
        call();
    } catch (const ConfigExit& exit) {
        return exit;
    }
    ADD_FAILURE() << "the program went on";
    // ADD_FAILURE records the failure without leaving the function, so something must be returned.
    // Status -1 differs from the 2 the tests expect.
    return ConfigExit(-1, "");
}

// The options that were given, one "name=value" each ("" for a bare path option).
std::string given_options(const ParsedOptions& options) {
    // The order of the text is fixed here and does not follow the command line: -b given last
    // still comes after batch_dir. Each entry ends in a space, which the expected strings must
    // include.
    std::string text;
    const auto add = [&](std::string_view name, const std::optional<std::string>& value) {
        if (value) {
            text += fmt::format("{}='{}' ", name, *value);
        }
    };
    add("pref_file", options.pref_file);
    add("in_dir", options.in_dir);
    add("out_dir", options.out_dir);
    add("batch_dir", options.batch_dir);
    if (options.batch_mode) {
        text += "batch_mode ";
    }
    if (options.tavrijson_url) {
        // get_if gives null when the variant holds the bool, which is the bare -u.
        const auto* key = std::get_if<std::string>(&*options.tavrijson_url);
        text += key != nullptr ? fmt::format("tavrijson_url='{}' ", *key) : "tavrijson_url=true ";
    }
    return text;
}

// Covers the three states of an option with an optional value: absent, bare and given. In
// "--batch_dir --out_dir out -b" the word after --batch_dir is itself an option, so batch_dir
// stays '' and is not given "--out_dir". The last case shows that a repeated option keeps its last
// value.
TEST(ParseArgs, OptionsAndOptionalValues) {
    const struct {
        std::vector<std::string> args;
        std::string_view expected;
    } cases[] = {
        {{}, ""},
        {{"-b"}, "batch_mode "},
        {{"--batch_mode"}, "batch_mode "},
        {{"-u"}, "tavrijson_url=true "},
        {{"-u", "KEY"}, "tavrijson_url='KEY' "},
        {{"--tavrijson_url=KEY"}, "tavrijson_url='KEY' "},
        {{"--in_dir"}, "in_dir='' "},
        {{"--in_dir", "songs"}, "in_dir='songs' "},
        {{"-p"}, "pref_file='' "},
        {{"-p", "prefs.yaml", "--out_dir"}, "pref_file='prefs.yaml' out_dir='' "},
        {{"--batch_dir", "--out_dir", "out", "-b"}, "out_dir='out' batch_dir='' batch_mode "},
        {{"--in_dir", "first", "--in_dir", "last"}, "in_dir='last' "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        // std::get throws if parse_args returned a HelpRequest, so a wrong alternative fails the
        // test as well.
        EXPECT_EQ(given_options(std::get<ParsedOptions>(parse_args(c.args))), c.expected);
    }
}

// The first two cases give -b and -u in both orders and in short and long form, as the exclusion
// must hold either way. The other two are unknown options, one long and one short.
TEST(ParseArgs, UsageErrorsExitWithStatus2) {
    const std::vector<std::string> cases[] = {
        {"-b", "-u"},
        {"-u", "KEY", "--batch_mode"},
        {"--bogus"},
        {"-x"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(testing::PrintToString(args));
        const ConfigExit exit = exit_of([&] { (void)parse_args(args); });
        EXPECT_EQ(exit.status(), 2);
        EXPECT_THAT(exit.output(), StartsWith("usage: tavrimusic"));
        EXPECT_THAT(exit.output(), HasSubstr("error: "));
    }
}

TEST(ParseArgs, HelpIsAskedForAndNotRun) {
    // The song after --help must not turn the call into a run: the help alternative is expected
    // alone.
    const CommandLine command_line = parse_args(std::vector<std::string>{"--help", "song.txt"});
    // An ASSERT, because the std::get below would throw on the other alternative.
    ASSERT_TRUE(std::holds_alternative<HelpRequest>(command_line));
    const std::string& help = std::get<HelpRequest>(command_line).text;
    EXPECT_EQ(help, help_text());
    for (const std::string_view text : {
             "enable batch processing of preference .yaml files in the batch_dir",
             "set the batch song preference processing directory, defaults to batch_songs",
             "set the default song preference file, defaults to `tavrimusic_preferences.yaml`",
             "set the input directory for song processing, defaults to `test_songs`",
             "set the output directory for song processing, defaults to `songs_out`",
         }) {
        EXPECT_THAT(help, HasSubstr(std::string(text)));
    }
    // The line feed in the expected text checks that nothing follows the service name on its line
    // of the help.
    EXPECT_THAT(help, HasSubstr(fmt::format("JSON format using the API key of {}\n",
                                            SONG_SHARING_SERVICE)));
}

// The phrases come from HELP_FOOTER, which has its line breaks written in. Each one stands whole
// within a line there, so rewrapping the footer can break this test without a word being changed.
TEST(ParseArgs, HelpSaysWhereTheFilesAreAndHowTheLanguageIsChosen) {
    const std::string help = help_text();
    for (const char* text : {"~/tavrimusic/test_songs", "~/tavrimusic/songs_out",
                             "~/tavrimusic/batch_songs", "~/tavrimusic/tavrimusic_preferences.yaml",
                             "(locale: fr_FR)", "LC_ALL", "LANG=fr_FR.UTF-8", "zh_HANS"}) {
        EXPECT_THAT(help, HasSubstr(text));
    }
}

// Ties the README to the help text of -u: changing the wording in make_parser or the service name
// means changing the README too. The phrase must stand there without a line break. A README that
// cannot be opened reads as empty text and fails the search.
TEST(ParseArgs, ReadmeDescribesTheUploadOptionInTheHelpsWords) {
    std::ifstream readme(fs::path(TAVRI_SOURCE_DIR) / "README.md");
    const std::string text{std::istreambuf_iterator<char>(readme),
                           std::istreambuf_iterator<char>()};
    EXPECT_THAT(text,
                HasSubstr(fmt::format("enable conversion of the song to a recording stored in "
                                      "JSON format using the API key of {}",
                                      SONG_SHARING_SERVICE)));
}

class VerifyPath : public ::testing::Test {
protected:
    // Runs before every test of the fixture, so each starts with an empty songs folder,
    // prefs.yaml, and link pointing to songs.
    void SetUp() override {
        fs::create_directories(m_dir / "songs");
        m_temp.write("prefs.yaml", "locale: fr\n");
        fs::create_directory_symlink(m_dir / "songs", m_dir / "link");
    }
    [[nodiscard]] std::string path(std::string_view name) const { return (m_dir / name).string(); }
    // Declared before m_dir because members are initialized in declaration order and m_dir is
    // computed from its path.
    support::testing::TempDir m_temp{"tavri_config_test_"};
    // The folder without links on its way, as verified paths come out.
    fs::path m_dir = fs::weakly_canonical(m_temp.path());
};

// Each case shows one step of the resolution: an absent path stays absent, a trailing slash goes,
// ".." is folded, a link gives its target, and "" gives the current folder. The root counts as a
// mount because it is its own parent.
TEST_F(VerifyPath, GoodPathsResolveToAbsolutePaths) {
    const struct {
        std::optional<std::string> given;
        PathKind kind;
        std::optional<std::string> expected;
    } cases[] = {
        {std::nullopt, PathKind::FILE, std::nullopt},
        {path("songs"), PathKind::DIR, path("songs")},
        {path("songs/"), PathKind::DIR, path("songs")},
        {path("songs/../prefs.yaml"), PathKind::FILE, path("prefs.yaml")},
        {path("link"), PathKind::DIR, path("songs")},
        {"", PathKind::DIR, fs::current_path().string()},
        {"/dev/null", PathKind::CHAR, "/dev/null"},
        {"/", PathKind::MOUNT, "/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given.value_or("<absent>"));
        EXPECT_EQ(verify_path(c.given, c.kind), c.expected);
    }
}

// The messages must name the resolved path, not the text given: songs/../missing/ is reported as
// missing, without the detour or the slash. /dev/null exists but is a character device, so it
// fails as BLOCK. The expected texts are English, so message_locale has to settle on English where
// the tests run.
TEST_F(VerifyPath, BadPathsExitWithStatus2AndAMessage) {
    const struct {
        std::string given;
        PathKind kind;
        std::string message;
    } cases[] = {
        {path("missing"), PathKind::DIR,
         fmt::format("tavrimusic: error: {} does not exist or cannot be reached\n",
                     path("missing"))},
        {path("songs/../missing/"), PathKind::DIR,
         fmt::format("tavrimusic: error: {} does not exist or cannot be reached\n",
                     path("missing"))},
        {path("prefs.yaml"), PathKind::DIR,
         fmt::format("tavrimusic: error: {} is not a folder\n", path("prefs.yaml"))},
        {path("songs"), PathKind::FILE,
         fmt::format("tavrimusic: error: {} is not a file\n", path("songs"))},
        {path("songs"), PathKind::MOUNT,
         fmt::format("tavrimusic: error: {} is not of the kind mount\n", path("songs"))},
        {"/dev/null", PathKind::BLOCK, "tavrimusic: error: /dev/null is not of the kind block\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        const ConfigExit exit = exit_of([&] { (void)verify_path(c.given, c.kind); });
        EXPECT_EQ(exit.status(), 2);
        EXPECT_EQ(exit.output(), c.message);
    }
}

TEST_F(VerifyPath, RelativePathsStartAtTheCurrentFolder) {
    const fs::path before = fs::current_path();
    // The current folder belongs to the whole process, so it is changed just for the one call and
    // put back before the comparison. The result is absolute and still holds afterwards.
    fs::current_path(m_dir);
    const auto verified = verify_path("songs", PathKind::DIR);
    fs::current_path(before);
    EXPECT_EQ(verified, path("songs"));
}

TEST_F(VerifyPath, ConfigurationVerifiesEveryPathAndCopiesTheRest) {
    ParsedOptions options{.pref_file = path("prefs.yaml"),
                          .in_dir = path("songs"),
                          .out_dir = path("link"),
                          .batch_mode = true,
                          .batch_dir = std::nullopt,
                          .tavrijson_url = TavrijsonUrl{"KEY"},
                          .one_shot = {}};
    const Configuration configuration = get_configuration(options);
    EXPECT_EQ(configuration.pref_file, path("prefs.yaml"));
    EXPECT_EQ(configuration.song_dir_in, path("songs"));
    // The output folder was given as link, so getting songs back shows that the value went through
    // verify_path and was not merely copied.
    EXPECT_EQ(configuration.song_dir_out, path("songs"));
    EXPECT_TRUE(configuration.batch_mode);
    EXPECT_EQ(configuration.batch_dir, std::nullopt);
    EXPECT_EQ(configuration.tavrijson_url, TavrijsonUrl{"KEY"});

    // -p without a value names the current folder, which is no file.
    options.pref_file = "";
    // The other paths are still good, so the exit can only come from pref_file.
    const ConfigExit exit = exit_of([&] { (void)get_configuration(options); });
    EXPECT_EQ(exit.status(), 2);
    EXPECT_THAT(exit.output(), EndsWith(" . is not a file\n"));
}

TEST_F(VerifyPath, OutputFolderMustTakeFiles) {
    // A missing folder is made later: its nearest existing parent must take files.
    EXPECT_NO_THROW(verify_writable_folder(m_dir / "new" / "out"));
    EXPECT_TRUE(fs::is_empty(m_dir / "songs"));
    EXPECT_NO_THROW(verify_writable_folder(m_dir / "songs"));
    EXPECT_TRUE(fs::is_empty(m_dir / "songs"));  // the probe file is removed

    // A file in the way fails for every user, the superuser included.
    const ConfigExit exit = exit_of([&] { verify_writable_folder(m_dir / "prefs.yaml" / "out"); });
    EXPECT_EQ(exit.status(), 2);
    // The climb from prefs.yaml/out stops at prefs.yaml, which exists but is a file. The message
    // still names the folder that was asked for, not the ancestor that failed.
    EXPECT_EQ(exit.output(),
              fmt::format("tavrimusic: error: the output folder {} cannot be written: "
                          "Not a directory\n",
                          path("prefs.yaml/out")));
    // The superuser can write despite the permission bits, so no refusal could be expected then.
    if (geteuid() != 0) {
        fs::create_directory(m_dir / "locked");
        // Read and execute without write: the folder can still be looked up and is the one tested,
        // and making the probe file in it is what fails.
        fs::permissions(m_dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
        const ConfigExit locked = exit_of([&] { verify_writable_folder(m_dir / "locked"); });
        fs::permissions(m_dir / "locked", fs::perms::owner_all);
        EXPECT_THAT(locked.output(), EndsWith("locked cannot be written: Permission denied\n"));
    }
}

TEST_F(VerifyPath, UnreachablePathIsNotValid) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "permissions do not stop the superuser";
    }
    // The inner folder really exists. With no rights on locked, looking it up fails with a
    // permission error instead of "not found", and verify_path must report both alike.
    fs::create_directories(m_dir / "locked" / "inner");
    fs::permissions(m_dir / "locked", fs::perms::none);
    const ConfigExit exit =
        exit_of([&] { (void)verify_path(path("locked/inner"), PathKind::DIR); });
    // Rights are given back before the checks, as without them even the owner could not list
    // locked or delete what is in it.
    fs::permissions(m_dir / "locked", fs::perms::owner_all);
    EXPECT_EQ(exit.status(), 2);
    EXPECT_THAT(exit.output(), AllOf(StartsWith("tavrimusic: error: "),
                                     EndsWith(" does not exist or cannot be reached\n")));
}

}  // namespace
}  // namespace tavri::app
