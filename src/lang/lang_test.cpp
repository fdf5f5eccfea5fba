/*
 * Exercises locale normalisation, substitution, guessing from the environment and text lookup,
 * including the warnings they print. The language code keeps its loaded trees, learned substitutes
 * and warning count in process-wide state, so the fixtures reset it around each of their tests.
 * One fixture reads fixed language files and the other an own temporary folder, for files that are
 * missing, changed or invalid. Printed warnings are captured, and taking them empties the capture,
 * so a later check sees only what came after.
 */
#include "lang/lang.h"

#include <fmt/core.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "support/output.h"
#include "support/testing/temp_dir.h"
#include "support/yaml.h"

namespace tavri::lang {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

const fs::path FIXTURE_LANGS = fs::path(TAVRI_SOURCE_DIR) / "tests" / "data" / "langs";

// The search resumes one character after a match, so overlapping matches count too: "aa" is found
// twice in "aaa".
std::size_t count_of(const std::string& text, std::string_view what) {
    std::size_t count = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++count;
    }
    return count;
}

// Fixture languages: en_US and fr_FR only, so vi_VN and zh_HANS have no file.
class Lang : public ::testing::Test {
protected:
    // This replaces the whole state, not just the folder, so a test starts with no trees loaded
    // and a warning count of 0.
    void SetUp() override { set_lang_root(FIXTURE_LANGS); }
    void TearDown() override { reset_for_tests(); }
    support::OutputCapture m_output;
};

// Traces of the less plain codes: " zh-Hans " is trimmed and split at "-", and its second half is
// upper-cased to give zh_HANS. In "vi__|VN" the whole run "__|" counts as one separator. "e.UTF-8"
// loses its encoding first, which leaves one character, too short for a code.
TEST_F(Lang, CheckLocaleNormalisesAndSubstitutes) {
    const struct {
        std::string_view given;
        std::optional<std::string> expected;
        std::string_view warning;  // empty: nothing printed
    } cases[] = {
        {"fr_FR.UTF-8", "fr_FR", ""},
        {"fr-fr", "fr_FR", ""},
        {" zh-Hans ", "zh_HANS", ""},
        {"vi__|VN", "vi_VN", ""},
        // A known language in another country's form is that language, without a word.
        {"EN", "en_US", ""},
        {"zh_CN", "zh_HANS", ""},
        {"zh_TW.UTF-8", "zh_HANS", ""},
        {"vi", "vi_VN", ""},
        {"vn", "vi_VN", ""},
        {"fr_CA", "fr_FR", ""},
        {"en_GB", "en_US", ""},
        // An unknown language falls back to English, and says so.
        {"de_DE", "en_US",
         "tavrimusic: warning: locale 'de_DE' not found. Will replace with 'en_US'\n"},
        {"f", std::nullopt, ""},
        {"", std::nullopt, ""},
        {"e.UTF-8", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        // Forgets the radixes learned from earlier rows, so that a row does not depend on its
        // place in the table.
        set_lang_root(FIXTURE_LANGS);
        EXPECT_EQ(check_locale(c.given), c.expected);
        EXPECT_EQ(m_output.take(), c.warning);
    }
}

TEST_F(Lang, CheckLocaleIsSilentOnceTheSubstituteIsLoaded) {
    load("en_US");
    // The fixtures have no zh_HANS file, so this keeps the English tree under zh_HANS and prints a
    // warning, which has to be dropped before the silence is checked.
    load("zh_HANS");
    (void)m_output.take();
    EXPECT_EQ(check_locale("EN"), "en_US");
    // An unknown language would normally warn; it is silent here only because en_US, its
    // substitute, is already loaded.
    EXPECT_EQ(check_locale("de_DE"), "en_US");
    EXPECT_EQ(check_locale("zh_CN"), "zh_HANS");
    EXPECT_THAT(m_output.take(), IsEmpty());
}

TEST_F(Lang, ValueThatIsNotTextIsTooShort) {
    EXPECT_EQ(check_locale_not_text("12"), std::nullopt);
    EXPECT_EQ(m_output.take(), "tavrimusic: warning: locale code '12' too short\n");
}

TEST_F(Lang, FindSubstituteByRadix) {
    // The empty radix is a prefix of every locale, so the first one, en_US, matches. "de", "[fv]"
    // and "(" are prefixes of none and end at the default, which is not remembered for them.
    const struct {
        std::string_view given;
        std::string_view expected;
    } cases[] = {
        {"fr_CA", "fr_FR"},
        {"fr", "fr_FR"},
        {"vn", "vi_VN"},
        {"vi", "vi_VN"},
        {"z", "zh_HANS"},
        {"zh_TW", "zh_HANS"},
        {"", "en_US"},
        {"de_DE", "en_US"},
        // The radix is plain text, never a pattern.
        {"[fv]", "en_US"},
        {"(", "en_US"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(find_substitute(c.given), c.expected);
        EXPECT_EQ(find_substitute(c.given), c.expected);  // the same once remembered
    }
}

// Sets the locale variables for one test and puts the old values back.
class LocaleEnvironment {
public:
    // Has to name every variable that guess_locale reads: one left out would let the machine's own
    // setting into the tests. The order matters only there, not here.
    static constexpr const char* NAMES[] = {"LC_ALL", "LC_CTYPE", "LANG", "LANGUAGE"};
    LocaleEnvironment() {
        for (const char* name : NAMES) {
            if (const char* value = std::getenv(name)) {
                // Copied into a string, since the pointer from getenv may not outlive a later
                // setenv. An unset variable gets no entry, which is how the destructor knows to
                // unset it again.
                m_saved[name] = value;
            }
        }
    }
    ~LocaleEnvironment() {
        for (const char* name : NAMES) {
            const auto saved = m_saved.find(name);
            if (saved != m_saved.end()) {
                setenv(name, saved->second.c_str(), 1);
            } else {
                unsetenv(name);
            }
        }
    }
    // Variables not in the map are unset, so neither the machine's settings nor the previous case
    // shows through. The method is const because it changes the process environment and not the
    // saved values.
    void set(const std::map<std::string, std::string>& values) const {
        for (const char* name : NAMES) {
            const auto value = values.find(name);
            if (value != values.end()) {
                setenv(name, value->second.c_str(), 1);
            } else {
                unsetenv(name);
            }
        }
    }

private:
    std::map<std::string, std::string> m_saved;
};

TEST_F(Lang, FilledStringReplacesNamedPlaceholdersOnly) {
    struct Case {
        std::string_view key;
        NamedValues values;
        std::string expected;
    };
    // In the last row no positional values are passed, so "{0}" is filled by name like any other
    // placeholder. That also hits the middle of "{{0}}", which becomes "{zero}", while "{1}", "{}"
    // and "{2}" stay.
    const Case cases[] = {
        {"open_file", {{"file_path", "a.txt"}}, "Opened a.txt"},
        // A value is not searched for placeholders again.
        {"open_file", {{"file_path", "{file_path}"}}, "Opened {file_path}"},
        {"open_file", {}, "Opened {file_path}"},
        {"positional",
         {{"named", "n"}, {"0", "zero"}},
         "zero then {1}; {} and {}; {zero} {2} n kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(get_filled_string(c.key, "en_US", c.values), c.expected);
    }
}

TEST(GuessLocale, ReadsTheEnvironment) {
    // Its destructor puts the environment back on leaving the test, also when a check fails.
    const LocaleEnvironment environment;
    // The first variable that is set and not empty wins, so an empty LC_ALL gives way to LC_CTYPE.
    // "C.UTF-8" is recognised as "C" only after the encoding is cut off. Unsupported codes such as
    // pt_BR come back as they are.
    const struct {
        std::map<std::string, std::string> variables;
        std::string_view expected;
    } cases[] = {
        {{}, "en_US"},
        {{{"LANG", "de_DE.UTF-8"}}, "de_DE"},
        {{{"LC_ALL", "fr_FR.UTF-8"}, {"LANG", "de_DE.UTF-8"}}, "fr_FR"},
        {{{"LC_ALL", ""}, {"LC_CTYPE", "pt_BR"}, {"LANG", "de_DE"}}, "pt_BR"},
        {{{"LANGUAGE", "vi_VN:en_US"}}, "vi_VN"},
        {{{"LANG", "de_DE@euro"}}, "de_DE"},
        {{{"LANG", "C.UTF-8"}}, "en_US"},
        {{{"LANG", "POSIX"}}, "en_US"},
        {{{"LANG", "x"}}, "en_US"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.variables));
        environment.set(c.variables);
        EXPECT_EQ(guess_locale(), c.expected);
    }
}

// The warning depends on en_US not being loaded yet. The first lookup loads it, so the second has
// nothing to report.
TEST_F(Lang, LookupWithoutLocaleReadsTheDefaultFileAndWarnsOnce) {
    EXPECT_EQ(get_string("song_meta/title"), "Title");
    EXPECT_EQ(
        m_output.take(),
        "tavrimusic: warning: missing locale '' for key 'song_meta/title'. Replacing with en_US\n");
    EXPECT_EQ(get_string("song_meta/title"), "Title");
    EXPECT_THAT(m_output.take(), IsEmpty());
}

// The substitute for "fr" is found before its file is loaded, hence the warning, although the
// French text is then returned.
TEST_F(Lang, UnsupportedLocaleGoesToItsSubstitute) {
    EXPECT_EQ(get_string("song_meta/title", "fr"), "Titre");
    EXPECT_EQ(m_output.take(),
              "tavrimusic: warning: missing locale 'fr' for key 'song_meta/title'. Replacing with "
              "fr_FR\n");
    EXPECT_EQ(get_string("song_meta/title", "fr_FR"), "Titre");
    EXPECT_THAT(m_output.take(), IsEmpty());
}

TEST_F(Lang, LookupRules) {
    (void)get_string("song_meta/title", "en_US");
    const struct {
        std::string_view key;
        std::optional<std::string> expected;
    } cases[] = {
        {"stock_queries/notes/question", "Type the notes"},
        {"stock_queries/notes", std::nullopt},      // a group
        {"open_file/extra", "Opened {file_path}"},  // a leaf ends the walk
        {"song_meta/untitled", ""},                 // empty leaf
        {"words/yes_word", "yes"},
        {"words/no_word", "False"},  // unquoted no is a boolean in the file
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(find_string(c.key, "en_US"), c.expected);
        // get_string cannot tell a group from an empty text: both give "", where find_string gives
        // absent for the group.
        EXPECT_EQ(get_string(c.key, "en_US"), c.expected.value_or(""));
    }
    EXPECT_THAT(m_output.take(), IsEmpty());
}

TEST_F(Lang, PositionalReplacements) {
    // Explicit indices do not advance the counter behind "{}", so the two "{}" start at "a" again.
    // "{2}" has no value among two and stays as written.
    EXPECT_EQ(get_string("positional", "en_US", {"a", "b"}),
              "a then b; a and b; {{0}} {2} {named} kept");
    // Without replacements the text is not scanned at all.
    EXPECT_EQ(get_string("positional", "en_US"), "{0} then {1}; {} and {}; {{0}} {2} {named} kept");
    EXPECT_EQ(get_string("open_file", "en_US", {"x"}), "Opened {file_path}");
}

TEST_F(Lang, MissingKeysWarnTenTimesPerProcess) {
    EXPECT_EQ(get_string("song_meta/nothing", "en_US"), "");
    EXPECT_THAT(
        m_output.take(),
        HasSubstr("tavrimusic: warning: could not find lang key 'nothing' for locale 'en_US'\n"));
    // A missing part gives the empty text, not absent. The miss in fr_FR adds to the same count as
    // the one in en_US.
    EXPECT_EQ(find_string("nowhere/title", "fr_FR"), "");
    EXPECT_THAT(
        m_output.take(),
        HasSubstr("tavrimusic: warning: could not find lang key 'nowhere' for locale 'fr_FR'\n"));
    // Two misses have been reported above, so of these ten only missing_3 to missing_10 still
    // warn: 8 lines, up to the limit of 10.
    for (int miss = 3; miss <= 12; ++miss) {
        EXPECT_EQ(get_string(fmt::format("missing_{}", miss), "en_US"), "");
    }
    const std::string output = m_output.take();
    EXPECT_EQ(count_of(output, "could not find lang key"), 8U);
    EXPECT_THAT(output, HasSubstr("missing_10'"));
    EXPECT_THAT(output, ::testing::Not(HasSubstr("missing_11'")));
}

TEST_F(Lang, MissingFileFallsBackToTheDefaultFile) {
    // vi_VN is a supported locale, so the lookup itself does not warn; the message comes from
    // load, which finds no file.
    EXPECT_EQ(get_string("song_meta/title", "vi_VN"), "Title");
    EXPECT_EQ(m_output.take(),
              "tavrimusic: warning: missing .yaml file for locale 'vi_VN'. Replacing with en_US\n");
    // Kept under vi_VN: the default locale itself is not loaded by this.
    EXPECT_EQ(check_locale("de_DE"), "en_US");
    EXPECT_THAT(m_output.take(), HasSubstr("not found"));
}

// Starts with an empty language folder for each test, which then writes the files it needs before
// its first lookup.
class LangFolder : public ::testing::Test {
protected:
    void SetUp() override { set_lang_root(m_dir.path()); }
    void TearDown() override { reset_for_tests(); }
    void write(std::string_view name, std::string_view text) const { m_dir.write(name, text); }
    support::testing::TempDir m_dir{"tavri_lang_test_"};
    support::OutputCapture m_output;
};

TEST_F(LangFolder, MissingDefaultFileStopsWithItsName) {
    // Caught by hand to look at the message: it must name the default file, not the fr_FR one that
    // was asked for.
    try {
        (void)get_string("song_meta/title", "fr_FR");
        ADD_FAILURE() << "no error";
    } catch (const LangError& error) {
        EXPECT_THAT(error.what(), HasSubstr((m_dir / "en_US.yaml").string()));
    }
}

TEST_F(LangFolder, FileIsReadOnce) {
    write("en_US.yaml", "a: first\n");
    EXPECT_EQ(get_string("a", "en_US"), "first");
    // The tree from the first lookup is kept in memory, so the changed file goes unnoticed until
    // the state is reset.
    write("en_US.yaml", "a: second\n");
    EXPECT_EQ(get_string("a", "en_US"), "first");
}

TEST_F(LangFolder, InvalidFileIsAnError) {
    // The bracket opens a YAML list that is never closed, so parsing fails.
    write("en_US.yaml", "a: [first\n");
    EXPECT_THROW((void)get_string("a", "en_US"), support::yaml::YamlError);
}

}  // namespace
}  // namespace tavri::lang
