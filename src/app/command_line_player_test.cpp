/*
 * Runs the console player against a fake asking side, with preferences and song files in a
 * temporary folder and keyboard lines prepared in advance. A test calls start(), may load a batch
 * song, sends stock queries from the maker, and then checks the replies, the captured output and
 * the number of prompts. The locale tests swap in small language files, so that the yes and no
 * words and the warnings are known exactly. Since a keyboard without lines ends the input, an
 * unexpected prompt shows up as an InputEndedError.
 */
#include "app/command_line_player.h"

#include <fmt/core.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "dialogue/communicator.h"
#include "dialogue/query.h"
#include "dialogue/reply.h"
#include "dialogue/testing.h"
#include "lang/lang.h"
#include "model/modes.h"
#include "support/output.h"
#include "support/testing/temp_dir.h"

namespace tavri::app {
namespace {
namespace fs = std::filesystem;
using dialogue::QueryPtr;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// The asking side of the dialogue, reduced to its communicator.
using FakeMaker = dialogue::testing::TestPuppet;
constexpr std::string_view MAKER_NAME = "music_sheet_maker";

// The keyboard: lines typed in advance, and a count of the prompts shown.
class Keyboard : public support::ConsoleInput {
public:
    // Both arguments are references to fixture members. The player owns this object, so the count
    // has to live outside it for the test to read.
    Keyboard(std::istream& typed, int& prompts) : m_typed(typed), m_prompts(prompts) {}
    [[nodiscard]] std::optional<std::string> read_line(std::string_view prompt) override {
        // Counted before reading, so a prompt that meets the end of input is included.
        ++m_prompts;
        return m_typed.read_line(prompt);
    }

private:
    support::StreamInput m_typed;
    int& m_prompts;
};

// Holds one dialogue at a time. The stream and the counter are declared before the player and so
// are destroyed after it, which its keyboard needs because it refers to both.
class PlayerTest : public ::testing::Test {
protected:
    // A player whose keyboard types `keyboard`; `preferences` is the preferences file's text,
    // or absent for no file.
    CommandLinePlayer& start(std::optional<std::string_view> preferences, std::string keyboard = "",
                             std::optional<std::string> locale = "en_US") {
        // An empty text still writes a file, while an absent one names a path where none exists.
        const fs::path path =
            preferences ? m_root.write("prefs.yaml", *preferences) : m_root / "missing.yaml";
        // str() replaces the text but leaves the state flags alone. Without clear(), a second
        // start() in the same test would find the stream still at its end and read nothing.
        m_keyboard.clear();
        m_keyboard.str(std::move(keyboard));
        m_prompts = 0;
        // A fresh dialogue: no queries remembered from an earlier player.
        m_player.reset();
        m_maker = std::make_unique<FakeMaker>(std::string(MAKER_NAME));
        m_player = std::make_unique<CommandLinePlayer>(
            std::move(locale), path, std::make_unique<Keyboard>(m_keyboard, m_prompts));
        return *m_player;
    }

    // A player as start() makes it, then given `batch` as its batch song file unless it is empty.
    void start_with_batch(std::optional<std::string_view> preferences, std::string keyboard,
                          std::string_view batch) {
        // The player must exist first, and each start() makes a new one without a song.
        start(preferences, std::move(keyboard));
        if (!batch.empty()) {
            // A failed ASSERT leaves this helper only, not the test. That is why it returns void
            // and its callers wrap it in ASSERT_NO_FATAL_FAILURE.
            ASSERT_NE(m_player->load_yaml_song(m_root.write("song.yaml", batch)), nullptr);
        }
    }

    // Leaves the query waiting in the dialogue, for tests that answer several at once or call the
    // player themselves.
    QueryPtr send(std::string_view name) {
        return m_maker->communicator().send_stock_query(name, *m_player);
    }
    // Hands just this query to the player, so others still pending are not touched. The reply is
    // then found on the returned query.
    QueryPtr ask(std::string_view name) {
        QueryPtr query = send(name);
        m_player->execute_queries(query);
        return query;
    }

    support::testing::TempDir m_root{"tavri_player_"};
    std::istringstream m_keyboard;
    int m_prompts = 0;
    std::unique_ptr<FakeMaker> m_maker;
    std::unique_ptr<CommandLinePlayer> m_player;
};

// The query must have been answered, as the reply is used without a check. The reference leads
// into that reply.
const dialogue::Value& result_of(const QueryPtr& query) {
    return query->get_reply()->get_result();
}

TEST_F(PlayerTest, PreferencesAnswerWithoutAPrompt) {
    support::OutputCapture output;
    start("aspect_ratio: 2\n");
    // take() also empties the capture, so the comparison further down sees the question alone.
    EXPECT_EQ(output.take(),
              fmt::format("(Loaded preferences file from {})\n", (m_root / "prefs.yaml").string()));

    const QueryPtr query = ask("aspect_ratio");
    EXPECT_EQ(result_of(query), dialogue::Value(model::EnumValue::of(model::AspectRatio::SQUARE)));
    // One print: a blank line, the question and the answer; the keyboard is not read.
    EXPECT_EQ(output.text(),
              fmt::format("\n{}: 2\n", m_player->communicator().query_to_stdout(*query)));
    EXPECT_EQ(m_prompts, 0);
}

// Booleans in the preferences become the locale's words when the player is built; those in a song
// file keep their text form "True". In the fourth case "True" is refused, then the preferences'
// "no" is accepted, so the result is false.
TEST_F(PlayerTest, BooleansAnswerYesNoQuestionsOnlyFromPreferences) {
    struct Case {
        std::string_view name;
        std::string_view batch;
        std::optional<std::string_view> preferences;
        std::string keyboard;
        bool result;
    };
    const Case cases[] = {
        {"preferences yes", "", "keep_meta: yes\n", "", true},
        {"preferences Off", "", "keep_meta: Off\n", "", false},
        // In a batch file the boolean is not a yes word: the next source answers.
        {"batch yes, keyboard", "keep_meta: yes\n", std::nullopt, "n\n", false},
        {"batch yes, preferences no", "keep_meta: yes\n", "keep_meta: no\n", "", false},
        {"batch quoted yes", "keep_meta: 'yes'\n", "keep_meta: no\n", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        support::OutputCapture output;
        ASSERT_NO_FATAL_FAILURE(start_with_batch(c.preferences, c.keyboard, c.batch));
        EXPECT_EQ(result_of(ask("keep_meta")), dialogue::Value(c.result));
    }
}

TEST_F(PlayerTest, RejectedFileAnswersFallThroughToTheNextSource) {
    struct Case {
        std::string_view name;
        std::string_view batch;
        std::string_view preferences;
        std::string keyboard;
        double bpm;
        int prompts;
    };
    // In the last case the song's 5 and the preferences' 6 are both refused. The keyboard is then
    // asked twice, once for the refused 4 and once for 130, which makes two prompts.
    const Case cases[] = {
        {"batch first", "song_bpm: 150\n", "song_bpm: 90\n", "", 150, 0},
        {"batch too slow", "song_bpm: 5\n", "song_bpm: 90\n", "", 90, 0},
        {"preferences too slow", "", "song_bpm: 5\n", "120\n", 120, 1},
        {"both too slow", "song_bpm: 5\n", "song_bpm: 6\n", "4\n130\n", 130, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        support::OutputCapture output;
        ASSERT_NO_FATAL_FAILURE(start_with_batch(c.preferences, c.keyboard, c.batch));
        const QueryPtr query = ask("song_bpm");
        EXPECT_EQ(result_of(query).as_number(), c.bpm);
        EXPECT_EQ(m_prompts, c.prompts);
    }
}

// The key without value replies with the empty text, and the query turns that into its default
// title. No keyboard lines are given, so the file alone must settle it.
TEST_F(PlayerTest, AKeyWithoutValueGivesTheDefault) {
    support::OutputCapture output;
    start("song_title:\n");
    EXPECT_EQ(result_of(ask("song_title")),
              dialogue::Value(lang::get_string("song_meta/untitled", "en_US")));
}

// The result is valid at once, with "ok" as its reply, and the text is printed without the colon
// and answer that follow a question.
TEST_F(PlayerTest, InformationIsAcknowledgedWithoutInput) {
    support::OutputCapture output;
    start(std::nullopt);
    const QueryPtr query = ask("few_errors");
    EXPECT_EQ(query->get_reply_validity(), true);
    EXPECT_EQ(query->get_reply()->get_answer(), dialogue::Value("ok"));
    EXPECT_EQ(output.text(),
              fmt::format("\n{}\n", m_player->communicator().query_to_stdout(*query)));
    EXPECT_EQ(m_prompts, 0);
}

TEST_F(PlayerTest, HelpRequestShowsTheQuestionAgainWithItsHelp) {
    support::OutputCapture output;
    // The "?" is no tempo, so the loop goes round again and the second line, 100, becomes the
    // answer.
    start(std::nullopt, "?\n100\n");
    const QueryPtr query = ask("song_bpm");
    EXPECT_EQ(result_of(query).as_number(), 100);
    const std::string help = lang::get_string("stock_queries/song_bpm/help_text", "en_US");
    // An empty help text would be found in every string and make the last check below meaningless.
    ASSERT_FALSE(help.empty());
    // Splits the output at the end of the first prompt: the help must be missing before that point
    // and present after it.
    const std::size_t first_prompt = output.text().find(": ");
    EXPECT_THAT(output.text().substr(0, first_prompt), Not(HasSubstr(help)));
    EXPECT_THAT(output.text().substr(first_prompt), HasSubstr(help));
}

TEST_F(PlayerTest, EndOfInputAbandonsTheQuestion) {
    // Reaches the keyboard in two ways: with no answer in the file, and with one that is refused
    // as too slow. No song is loaded, so the message names no file.
    for (const std::string_view preferences : {"", "song_bpm: 5\n"}) {
        SCOPED_TRACE(preferences);
        support::OutputCapture output;
        start(preferences, "");
        try {
            (void)ask("song_bpm");
            // Makes the test fail when ask() returns normally, which the catch block alone would
            // not notice.
            ADD_FAILURE() << "no error";
        } catch (const InputEndedError& error) {
            EXPECT_STREQ(error.what(), "input ended while waiting for an answer to 'song_bpm'");
        }
    }
    // Told in the user's language, after the batch file whose answers ran out.
    EXPECT_EQ(InputEndedError("render_modes", "songs/a.yaml").worded("fr_FR"),
              "songs/a.yaml: l'entrée s'est terminée en attendant une réponse à « render_modes »");
}

TEST_F(PlayerTest, NotesFromAFileAreGivenOncePerSong) {
    support::OutputCapture output;
    // The two empty lines serve the second asking in each of the two rounds. The preferences' "C1"
    // must not turn up: once the song file has answered, both files are closed for that question.
    start("notes: C1\n", "\n\n");
    const fs::path song = m_root.write("song.yaml", "notes: A1 B2\n");
    ASSERT_NE(m_player->load_yaml_song(song), nullptr);
    EXPECT_EQ(result_of(ask("notes")), dialogue::Value("A1 B2"));
    // The maker asks again until an empty answer: that one comes from the keyboard.
    EXPECT_EQ(result_of(ask("notes")), dialogue::Value(""));

    // Loading the same file again starts a new song, which lets the file answer a second time.
    ASSERT_NE(m_player->load_yaml_song(song), nullptr);
    EXPECT_EQ(result_of(ask("notes")), dialogue::Value("A1 B2"));
    EXPECT_EQ(result_of(ask("notes")), dialogue::Value(""));
}

// The two queries have the same name but are separate objects. The name closes the files for the
// second one, while can_answer_again() goes by the object.
TEST_F(PlayerTest, AFileAnswersOnceAndOnlyTypedAnswersCouldChange) {
    support::OutputCapture output;
    start("octave_shift: -3\n", "-2\n");
    const QueryPtr written = ask("octave_shift");
    EXPECT_EQ(result_of(written).as_number(), -3);
    EXPECT_FALSE(m_player->can_answer_again(*written));
    // Asked again in the same song (after a "no" to the sheets): the keyboard answers.
    const QueryPtr typed = ask("octave_shift");
    EXPECT_EQ(result_of(typed).as_number(), -2);
    EXPECT_TRUE(m_player->can_answer_again(*typed));
}

TEST_F(PlayerTest, AnUnreadableBatchFileClearsTheSongAnswers) {
    support::OutputCapture output;
    start(std::nullopt, "130\n");
    // Loaded so that there is an old tempo which could wrongly be kept. After the failed load the
    // answer has to be the typed 130, not 150.
    ASSERT_NE(m_player->load_yaml_song(m_root.write("a.yaml", "song_bpm: 150\n")), nullptr);
    const fs::path missing = m_root / "b.yaml";
    EXPECT_EQ(m_player->load_yaml_song(missing), nullptr);
    EXPECT_THAT(output.take(), HasSubstr(missing.string()));
    EXPECT_EQ(result_of(ask("song_bpm")).as_number(), 130);
}

TEST_F(PlayerTest, PendingQueriesAreAnsweredInOrder) {
    support::OutputCapture output;
    start("song_bpm: 100\noriginal_artist: Me\n");
    const QueryPtr bpm = send("song_bpm");
    const QueryPtr artist = send("original_artist");
    // Without an argument the player collects the unsatisfied queries addressed to it, in contrast
    // to ask(), which passes one.
    m_player->execute_queries();
    EXPECT_EQ(result_of(bpm).as_number(), 100);
    EXPECT_EQ(result_of(artist), dialogue::Value("Me"));
    // Compares positions in the output, so the tempo must have been answered before the artist, as
    // they were sent.
    EXPECT_LT(output.text().find(": 100"), output.text().find(": Me"));
}

TEST_F(PlayerTest, FetchYamlSongsKeepsYamlFilesInAnyCase) {
    start(std::nullopt);
    const fs::path a = m_root.write("batch/a.yaml");
    const fs::path b = m_root.write("batch/b.YAML");
    m_root.write("batch/c.yml");
    EXPECT_THAT(m_player->fetch_yaml_songs(m_root / "batch"),
                ::testing::UnorderedElementsAre(a, b));
    // The fetched list is kept in the player and can be read again without another look at the
    // folder.
    EXPECT_EQ(m_player->get_yaml_songs().size(), 2U);
}

TEST_F(PlayerTest, InvalidPreferencesStopTheStart) {
    support::OutputCapture output;
    // The list is never closed, so parsing throws inside the player's constructor and no player is
    // made.
    EXPECT_THROW(start("song_bpm: [1\n"), support::yaml::YamlError);
}

// Sets or removes an environment variable for the length of a scope. `name` is kept as a pointer
// and must outlive the object, which a string literal does.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : m_name(name) {
        if (const char* old = std::getenv(name)) {
            // Copied into a string, because the memory behind getenv's result may change with the
            // next setenv. A variable that was not set leaves this empty, and the destructor then
            // removes it again.
            m_old = old;
        }
        set(value);
    }
    ~ScopedEnv() { set(m_old); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void set(const std::optional<std::string>& value) {
        if (value) {
            // The 1 allows an existing value to be overwritten.
            setenv(m_name, value->c_str(), 1);
        } else {
            unsetenv(m_name);
        }
    }
    const char* m_name;
    std::optional<std::string> m_old;
};

// Language files of our own, so that the yes and no words differ between locales.
class PlayerLocaleTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        m_root.write("langs/en_US.yaml",
                     "words:\n  yes_word: 'yes'\n  no_word: 'no'\n"
                     "messages:\n  warning: 'tavrimusic: warning: {text}'\n"
                     "  bad_locale: \"'{given}' is not a language code: {locale} is used\"\n");
        m_root.write("langs/fr_FR.yaml", "words:\n  yes_word: 'oui'\n  no_word: 'non'\n");
        // The language root is shared by the whole process, so TearDown() has to reset it before
        // other tests run.
        lang::set_lang_root(m_root / "langs");
    }
    void TearDown() override {
        lang::reset_for_tests();
        PlayerTest::TearDown();
    }
};

TEST_F(PlayerLocaleTest, LocaleComesFromTheCallerThenPreferencesThenSystem) {
    // Fixes the system's locale to French, so a result of fr_FR can be told from the default en_US
    // whatever machine runs the test.
    const ScopedEnv lc_all("LC_ALL", "fr_FR.UTF-8");
    struct Case {
        std::optional<std::string> given;
        std::optional<std::string_view> preferences;
        std::string locale;
        std::string warning;
    };
    // The order of precedence shows in the second case, where the caller's en_US beats the
    // preferences. With "locale: 12" the result is the default en_US and not the system's French,
    // since a number is not passed on to the search for a substitute.
    const Case cases[] = {
        {std::nullopt, "locale: fr-fr\n", "fr_FR", ""},
        {"en_US", "locale: fr_FR\n", "en_US", ""},
        {std::nullopt, std::nullopt, "fr_FR", ""},  // the system's
        {std::nullopt, "locale:\n", "fr_FR", ""},
        {std::nullopt, "locale: 12\n", "en_US",
         "tavrimusic: warning: '12' is not a language code: en_US is used\n"},
        {"x", std::nullopt, "en_US",
         "tavrimusic: warning: 'x' is not a language code: en_US is used\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale + (c.preferences ? std::string(*c.preferences) : "-"));
        support::OutputCapture output;
        EXPECT_EQ(start(c.preferences, "", c.given).get_locale(), c.locale);
        if (c.warning.empty()) {
            // "language code" is part of the bad_locale text written in SetUp(), so its absence
            // shows that no locale was replaced.
            EXPECT_THAT(output.text(), Not(HasSubstr("language code")));
        } else {
            EXPECT_THAT(output.text(), HasSubstr(c.warning));
        }
    }
}

TEST_F(PlayerLocaleTest, PreferenceBooleansTakeTheLocaleWords) {
    support::OutputCapture output;
    // The absent locale argument lets the preferences choose French, and their booleans then have
    // to become French words.
    CommandLinePlayer& player =
        start("locale: fr_FR\nkeep_meta: yes\nmany_errors: no\n", "", std::nullopt);
    // The asking side must use French as well for "oui" and "non" to be understood. The fixture's
    // maker is created without a locale, so a separate one is used here.
    FakeMaker maker(std::string(MAKER_NAME), "fr_FR");
    const QueryPtr keep = maker.communicator().send_stock_query("keep_meta", player);
    const QueryPtr errors = maker.communicator().send_stock_query("many_errors", player);
    EXPECT_EQ(player.get_answer_from_preferences(*keep), "oui");
    EXPECT_EQ(player.get_answer_from_preferences(*errors), "non");
    // Passes both queries as an explicit list. They are answered from the file, as the keyboard
    // has no lines.
    player.execute_queries(std::vector{keep, errors});
    EXPECT_EQ(result_of(keep), dialogue::Value(true));
    EXPECT_EQ(result_of(errors), dialogue::Value(false));
}

}  // namespace
}  // namespace tavri::app
