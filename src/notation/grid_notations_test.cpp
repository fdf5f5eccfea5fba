/*
 * Tests the three notations that name grid keys directly: letter and digit, computer keyboard, and
 * the key names of JSON recordings. Most lookups run through expect_lookups, which checks either
 * the coordinate or the exact error text for a note and a shift. Other tests cover the way back
 * from coordinate to name, the regexes, and the rebuilding of maps after a change of shape. Keys
 * count row by row, so on the harp the index is five times the row plus the column, and on the
 * drum four times the row plus the column.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "notation/tavri_abc15.h"
#include "notation/tavri_json.h"
#include "notation/tavri_keyboard.h"

namespace tavri::notation {
namespace {

// One lookup and its outcome: either `expected` holds the coordinate, or it is empty and `message`
// holds the whole error text.
struct LookupCase {
    std::string_view note;
    int note_shift;
    std::optional<Coord> expected;
    std::string_view message;  // when no coordinate is expected
};

// Runs the cases in order. A failed ASSERT leaves this helper at once, so the later cases of the
// list are then not checked; the trace names the case that failed.
void expect_lookups(const NoteParser& parser, std::initializer_list<LookupCase> cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("note {} shift {}", c.note, c.note_shift));
        // The song key plays no part in these notations.
        const auto result = parser.calculate_coordinate_for_note(c.note, "F#", c.note_shift);
        if (c.expected) {
            ASSERT_TRUE(result.has_value()) << result.error().message();
            EXPECT_EQ(*result, *c.expected);
        } else {
            ASSERT_FALSE(result.has_value());
            // A name that is not on the grid counts as a lookup error here, not as a format error.
            EXPECT_TRUE(result.error().is_lookup());
            EXPECT_EQ(result.error().message(), c.message);
        }
    }
}

// A shift moves along the key index: "A1" is 0, plus 7 is 7, which is row 1, column 2. "C5" is the
// last key, 14, so plus 7 leaves the grid, as does "A1" minus 1. The pause ignores the shift. The
// message for "a1x" says "A1X" because errors quote the upper-case form.
TEST(TavriABC15Test, LooksNotesUpOnTheHarp) {
    expect_lookups(
        TavriABC15(),
        {
            {"A1", 0, Coord{0, 0}, ""},
            {"a1", 0, Coord{0, 0}, ""},
            {"C5", 0, Coord{2, 4}, ""},
            {"A1", 7, Coord{1, 2}, ""},  // one octave up: B3
            {"B1", -1, Coord{0, 4}, ""},
            {".", 7, PAUSE_COORD, ""},
            {".", -7, PAUSE_COORD, ""},
            {"D1", 0, std::nullopt, "Note D1 was not found in the coord_map dictionary."},
            {"a1x", 0, std::nullopt, "Note A1X was not found in the coord_map dictionary."},
            {"C5", 7, std::nullopt, "Note C5 was not in range of the Tavri keyboard."},
            {"A1", -1, std::nullopt, "Note A1 was not in range of the Tavri keyboard."},
        });
}

// With four columns "A4" is index 3, so a shift of 1 wraps to the start of the second row. "B1" is
// 4, and plus 4 gives 8, one past the last key. Row C and column 5 do not exist on the drum.
TEST(TavriABC15Test, LooksNotesUpOnTheDrum) {
    expect_lookups(
        TavriABC15(NoteParserArgs{.shape = DRUM_SHAPE}),
        {
            {"B4", 0, Coord{1, 3}, ""},
            {"A4", 1, Coord{1, 0}, ""},
            {"C1", 0, std::nullopt, "Note C1 was not found in the coord_map dictionary."},
            {"A5", 0, std::nullopt, "Note A5 was not found in the coord_map dictionary."},
            {"B1", 4, std::nullopt, "Note B1 was not in range of the Tavri keyboard."},
        });
}

TEST(TavriABC15Test, NamesKeysAndRebuildsMapsWithTheShape) {
    TavriABC15 grid;
    EXPECT_EQ(grid.get_note_from_coord({1, 2}), "B3");
    EXPECT_EQ(grid.get_note_from_coord(PAUSE_COORD), ".");
    EXPECT_EQ(grid.get_note_from_coord({3, 0}), "X");
    EXPECT_EQ(grid.get_coord_map().size(), 16U);  // 15 keys and the pause
    grid.set_shape(DRUM_SHAPE);
    // (2,4) was "C5" on the harp; after the change of shape it lies outside the grid and gets the
    // "X" mark.
    EXPECT_EQ(grid.get_note_from_coord({2, 4}), "X");
    // Eight keys and the pause.
    EXPECT_EQ(grid.get_coord_map().size(), 9U);
    EXPECT_FALSE(grid.calculate_coordinate_for_note("C5").has_value());
}

TEST(TavriABC15Test, PatternsCutChordsAndSpotLoneNotes) {
    const TavriABC15 grid;
    EXPECT_EQ(grid.get_note_name_regex().find_all("A1b2C3").size(), 3U);
    EXPECT_TRUE(grid.get_single_note_name_regex().match("c5").has_value());
    // The lone-note pattern must refuse a glued chord, and "A6" as well, since columns end at 5.
    EXPECT_FALSE(grid.get_single_note_name_regex().match("A1B2").has_value());
    EXPECT_FALSE(grid.get_single_note_name_regex().match("A6").has_value());
    // The digit is a column and not an octave, so there is no octave pattern to return.
    EXPECT_EQ(grid.get_note_octave_regex(), nullptr);
    EXPECT_EQ(grid.sanitize_note_name("a1"), "A1");
}

// Restores $LANG when it leaves scope.
class ScopedLang {
public:
    // Passing null removes the variable for the length of the scope.
    explicit ScopedLang(const char* value) {
        if (const char* old = std::getenv("LANG")) {
            // Copies the text, because the pointer from getenv may no longer be valid once setenv
            // or unsetenv has run.
            m_old = old;
        }
        if (value == nullptr) {
            ::unsetenv("LANG");
        } else {
            ::setenv("LANG", value, 1);
        }
    }
    // An empty m_old means that the variable was not set before, so it is removed again instead of
    // being set to an empty text.
    ~ScopedLang() {
        if (m_old) {
            ::setenv("LANG", m_old->c_str(), 1);
        } else {
            ::unsetenv("LANG");
        }
    }
    // A copy would restore the variable a second time, possibly after another scope had changed
    // it.
    ScopedLang(const ScopedLang&) = delete;
    ScopedLang& operator=(const ScopedLang&) = delete;

private:
    std::optional<std::string> m_old;
};

// AZERTY has A at the top left, Q below it and W below that, so "A" and "Q" trade places compared
// with the QWERTY test. "M" lies outside the five columns used.
TEST(TavriKeyboardTest, FrenchLocaleUsesAzerty) {
    const TavriKeyboard keyboard(NoteParserArgs{.locale = "fr_FR"});
    EXPECT_EQ(keyboard.get_layout(), KeyboardLayout::AZERTY);
    expect_lookups(keyboard,
                   {
                       {"A", 0, Coord{0, 0}, ""},
                       {"Q", 0, Coord{1, 0}, ""},
                       {"w", 0, Coord{2, 0}, ""},
                       {"M", 0, std::nullopt, "Note M was not found in the coord_map dictionary."},
                   });
}

// "Y" is the sixth letter of the top row and the grid takes five. "Q" plus 7 lands on (1,2), the
// key of "D".
TEST(TavriKeyboardTest, OtherLocalesUseQwerty) {
    const TavriKeyboard keyboard(NoteParserArgs{.locale = "en_US"});
    EXPECT_EQ(keyboard.get_layout(), KeyboardLayout::QWERTY);
    expect_lookups(keyboard,
                   {
                       {"Q", 0, Coord{0, 0}, ""},
                       {"q", 0, Coord{0, 0}, ""},
                       {"A", 0, Coord{1, 0}, ""},
                       {"B", 0, Coord{2, 4}, ""},
                       {"Q", 7, Coord{1, 2}, ""},
                       {"Y", 0, std::nullopt, "Note Y was not found in the coord_map dictionary."},
                   });
    EXPECT_EQ(keyboard.get_note_from_coord({1, 4}), "G");
}

TEST(TavriKeyboardTest, WithoutLocaleTheLayoutFollowsLang) {
    {
        // The country and the encoding suffix differ from plain "fr_FR", yet the French layout is
        // still expected.
        const ScopedLang lang("fr_CA.UTF-8");
        EXPECT_EQ(TavriKeyboard().get_layout(), KeyboardLayout::AZERTY);
        // A given locale wins over the environment.
        EXPECT_EQ(TavriKeyboard(NoteParserArgs{.locale = "vi_VN"}).get_layout(),
                  KeyboardLayout::QWERTY);
    }
    {
        // The variable has to be removed here, or the result would depend on the machine that runs
        // the test.
        const ScopedLang lang(nullptr);
        EXPECT_EQ(TavriKeyboard().get_layout(), KeyboardLayout::QWERTY);
    }
}

TEST(TavriKeyboardTest, PatternsHoldExactlyTheKeysOfTheGrid) {
    TavriKeyboard keyboard(NoteParserArgs{.locale = "en_US"});
    // This reference is used only before set_shape; later checks fetch the regex again because the
    // patterns depend on the shape.
    const auto& name = keyboard.get_note_name_regex();
    EXPECT_TRUE(name.match("b").has_value());
    EXPECT_FALSE(name.match("y").has_value());
    // The search passes over "y", which is no key, and finds the first letter that is one.
    EXPECT_EQ(keyboard.get_note_name("yq"), "q");
    EXPECT_TRUE(keyboard.get_single_note_name_regex().match("Q").has_value());
    EXPECT_FALSE(keyboard.get_single_note_name_regex().match("QW").has_value());
    // The pause, the digit, the dash and "Y" are removed, and the two keys remain.
    EXPECT_EQ(keyboard.get_not_note_name_regex().replace_all("Q.1-Yz", ""), "Qz");
    // On the drum the third keyboard row is no longer a key.
    keyboard.set_shape(DRUM_SHAPE);
    EXPECT_FALSE(keyboard.get_note_name_regex().match("z").has_value());
    EXPECT_FALSE(keyboard.calculate_coordinate_for_note("Z").has_value());
    // The drum takes four letters per row, so "F" is the last key, index 7.
    EXPECT_EQ(keyboard.calculate_coordinate_for_note("F"), (Coord{1, 3}));
}

// The number is the key index: 14 is row 2, column 4, and 7 is row 1, column 2. Case is ignored
// but two digits are required. Errors quote the name with its first character in upper case and
// the rest in lower, and as "01Key05" starts with a digit it appears as "01key05".
TEST(TavriJsonTest, ReadsTwoDigitKeyNames) {
    expect_lookups(
        TavriJson(),
        {
            {"Key14", 0, Coord{2, 4}, ""},
            {"KEY00", 0, Coord{0, 0}, ""},
            {"key07", 0, Coord{1, 2}, ""},
            {"Key00", 7, Coord{1, 2}, ""},
            {".", 0, PAUSE_COORD, ""},
            {"Key5", 0, std::nullopt, "Note Key5 was not found in the coord_map dictionary."},
            {"01Key05", 0, std::nullopt, "Note 01key05 was not found in the coord_map dictionary."},
            {"Key15", 0, std::nullopt, "Note Key15 was not found in the coord_map dictionary."},
            {"Key14", 1, std::nullopt, "Note Key14 was not in range of the Tavri keyboard."},
        });
    expect_lookups(
        TavriJson(NoteParserArgs{.shape = DRUM_SHAPE}),
        {
            {"Key07", 0, Coord{1, 3}, ""},
            {"Key08", 0, std::nullopt, "Note Key08 was not found in the coord_map dictionary."},
        });
}

// Written indices are not padded: (1,0) gives "Key5", although reading asks for "Key05". The
// second argument is put in front, as in "3Key14".
TEST(TavriJsonTest, WritesKeyNamesInBothRecordingFormats) {
    const TavriJson json;
    EXPECT_EQ(json.get_note_from_coord({1, 0}), "Key5");
    EXPECT_EQ(json.get_note_from_coord({2, 4}, 3), "3Key14");
    EXPECT_EQ(json.get_note_from_coord({1, 0}, 1), "1Key5");
    // A coordinate outside the grid still gets its prefix before the "X" mark.
    EXPECT_EQ(json.get_note_from_coord({5, 5}, 1), "1X");
    // A pause is left out altogether, prefix included.
    EXPECT_EQ(json.get_note_from_coord(PAUSE_COORD, 1), "");

    using JsonKey = TavriJson::JsonKey;
    EXPECT_EQ(json.get_new_note_from_coord({2, 4}, 3), (JsonKey{14, "3"}));
    // The number becomes a hexadecimal text, so 10 is written "a".
    EXPECT_EQ(json.get_new_note_from_coord({1, 0}, 10), (JsonKey{5, "a"}));
    EXPECT_EQ(json.get_new_note_from_coord({5, 5}, 1), (JsonKey{0, "0"}));
    EXPECT_EQ(json.get_new_note_from_coord(PAUSE_COORD, 1), std::nullopt);
}

// A single digit gets a zero in front when it starts a word before the key name or ends a word
// after it. Pairs of digits stay as they are, and so does a lone "5" with no key name beside it.
TEST(TavriJsonTest, PadsLoneDigitsAtWordEdges) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"1Key2", "01Key02"}, {"12Key3", "12Key03"},
        {"Key5", "Key05"},    {"01Key05", "01Key05"},
        {"5", "5"},           {"1Key2 3Key4", "01Key02 03Key04"},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(TavriJson::sanitize_digits(text), expected);
    }
}

// The fallback serves text that is no key name at all. "Key05" is one, without digits before it,
// so it gives an empty layer even though the fallback is "7".
TEST(TavriJsonTest, ReadsTheLayerBeforeTheKeyName) {
    const std::tuple<std::string_view, std::string_view, std::string_view> cases[] = {
        {"12Key05", "", "12"}, {"1key05", "", "1"},
        {"Key05", "7", ""},    {"2Key5", "7", "7"},  // a one-digit key index is no key name
        {"x", "", ""},
    };
    for (const auto& [note, fallback, expected] : cases) {
        SCOPED_TRACE(note);
        EXPECT_EQ(TavriJson::get_layer(note, fallback), expected);
    }
}

// A key index is exactly two digits, so "0501" splits into the index 05 and the layer 01 of the
// next note. The bare name is in capture group 1.
TEST(TavriJsonTest, NameOfAGluedChordSkipsTheLayer) {
    const TavriJson json;
    const auto names = json.get_note_name_regex().find_all("01Key0501Key06");
    ASSERT_EQ(names.size(), 2U);
    EXPECT_EQ(names[0].str(1), "Key05");
    EXPECT_EQ(names[1].str(1), "Key06");
}

}  // namespace
}  // namespace tavri::notation
