/*
 * Checks how a written note becomes a grid key, mostly through the English pitch notation, and how
 * note names translate between notations. The expected coordinates follow one path: the name gives
 * a chromatic position, its distance above the tonic gives a major-scale degree, and 7 keys per
 * octave plus the degree and the shift give a key index that is split by the column count into row
 * and column. Two case tables drive the placement and translation tests, while the others take
 * single steps: reading a pitch, placing it in a key, the conversion helpers, and the error kinds.
 * Tests build the parsers they use locally, so no state passes between them and they can run in
 * any order.
 */
#include "notation/note_parser.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "notation/pitch_notation.h"
#include "notation/tavri_abc15.h"
#include "notation/testing/coordinate_checks.h"

namespace tavri::notation {
namespace {

// One row of the placement table. Either `expected` holds a coordinate and `message` is empty, or
// `expected` is absent and `message` holds the full error text.
struct PlacementCase {
    std::string_view key;
    std::string_view note;
    int note_shift;
    Shape shape;
    std::optional<Coord> expected;
    std::string_view message;  // when no coordinate is expected
};

// Pitch placement in English names, starting octave 1: the octave shift is 7 keys per octave.
TEST(NoteParserTest, PlacesNotesOfTheWorkedTable) {
    // With starting octave 1, B2 in C is 7 + 6 = 13, which on five columns is (2, 3). In D, C#2
    // lies one semitone under the tonic, so it wraps to 11 semitones, degree 6, and loses an
    // octave: 0 * 7 + 6 = 6, or (1, 1). C#0 in D ends two octaves below the start, so -14 + 6 + 14
    // gives the same key. A failed scale lookup quotes the name without its octave (C♯ for C♯4),
    // whereas the key and range errors quote the whole note.
    const PlacementCase cases[] = {
        {"C", "C1", 0, HARP_SHAPE, Coord{0, 0}, ""},
        {"C", "B2", 0, HARP_SHAPE, Coord{2, 3}, ""},
        {"C", "C3", 0, HARP_SHAPE, Coord{2, 4}, ""},
        {"C", "D3", 0, HARP_SHAPE, std::nullopt,
         "Note D3 is not in range of the two octaves of the Tavri piano: (3, 0)"},
        {"C", "C#1", 0, HARP_SHAPE, std::nullopt, "Note C#1 is not in the song key."},
        {"D", "C#2", 0, HARP_SHAPE, Coord{1, 1}, ""},
        {"G", "D2", 0, HARP_SHAPE, Coord{0, 4}, ""},
        {"C", "C4", -21, HARP_SHAPE, Coord{0, 0}, ""},
        {"C", "C1", 0, DRUM_SHAPE, Coord{0, 0}, ""},
        {"C", "C2", 0, DRUM_SHAPE, Coord{1, 3}, ""},
        {"C", "D2", 0, DRUM_SHAPE, std::nullopt,
         "Note D2 is not in range of the two octaves of the Tavri piano: (2, 0)"},
        // Ten semitones above the tonic have no degree.
        {"D", "C1", 0, HARP_SHAPE, std::nullopt, "Note C1 is not in the song key."},
        // The octave drops below zero when the note wraps under the tonic; the shift brings it
        // back.
        {"D", "C#0", 14, HARP_SHAPE, Coord{1, 1}, ""},
        // Below the first key: a negative index is off the grid, not wrapped around.
        {"C", "B0", 0, HARP_SHAPE, std::nullopt,
         "Note B0 is not in range of the two octaves of the Tavri piano: (-1, 4)"},
        // A key that is no name of the notation counts as C.
        {"H", "D1", 0, HARP_SHAPE, Coord{0, 1}, ""},
        {"", "E1", 0, HARP_SHAPE, Coord{0, 2}, ""},
        // Only the start of a note is read.
        {"C", "C4xyz", -21, HARP_SHAPE, Coord{0, 0}, ""},
        {"C", "db2", 0, HARP_SHAPE, std::nullopt, "Note db2 is not in the song key."},
        {"Db", "db2", 0, HARP_SHAPE, Coord{1, 2}, ""},
        // A name without octave is in the starting octave.
        {"C", "G", 0, HARP_SHAPE, Coord{0, 4}, ""},
        {"C", "Cx", 0, HARP_SHAPE, std::nullopt, "Note Cx was not found in the chromatic scale."},
        {"C", "C♯4", 0, HARP_SHAPE, std::nullopt, "Note C♯ was not found in the chromatic scale."},
        {"C", "E#", 0, HARP_SHAPE, std::nullopt, "Note E# was not found in the chromatic scale."},
        {"C", "H2", 0, HARP_SHAPE, std::nullopt, "Note H2 was not formatted correctly."},
        {"C", "", 0, HARP_SHAPE, std::nullopt, "Note  was not formatted correctly."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("key {} note {} shift {}", c.key, c.note, c.note_shift));
        // The expected coordinates hold only for starting octave 1, which comes from the default
        // argument here; a different default would move every row that expects a key.
        const PitchNotation english(PitchNotationKind::ENGLISH, NoteParserArgs{.shape = c.shape});
        const auto result = english.calculate_coordinate_for_note(c.note, c.key, c.note_shift);
        // A fatal failure inside the helper ends the whole test here, so the rows after it are not
        // tried; the trace above tells which row it was.
        ASSERT_NO_FATAL_FAILURE(testing::expect_coordinate(result, c.expected, c.message));
    }
}

// Only a note whose start cannot be read as a name is a format error. Cx is read as a name but is
// missing from the scale, C#1 is outside the key, and D3 has index 15, one past the harp's last
// key; all three are lookup errors.
TEST(NoteParserTest, TellsLookupErrorsFromFormatErrors) {
    const PitchNotation english(PitchNotationKind::ENGLISH);
    EXPECT_TRUE(english.calculate_coordinate_for_note("H2").error().is_format());
    EXPECT_TRUE(english.calculate_coordinate_for_note("Cx").error().is_lookup());
    EXPECT_TRUE(english.calculate_coordinate_for_note("C#1").error().is_lookup());
    EXPECT_TRUE(english.calculate_coordinate_for_note("D3").error().is_lookup());
}

// An `std::expected` equals a plain value only when it holds one, so these comparisons also fail
// on an error result.
TEST(NoteParserTest, AbsentKeyCountsAsC) {
    const PitchNotation english(PitchNotationKind::ENGLISH);
    EXPECT_EQ(english.calculate_coordinate_for_note("E1", std::nullopt), (Coord{0, 2}));
    EXPECT_EQ(english.key_position(std::nullopt), 0);
    EXPECT_EQ(english.key_position("bb"), 10);
}

TEST(NoteParserTest, KeyFindingPlacesBareNamesAboveTheTonic) {
    const PitchNotation english(PitchNotationKind::ENGLISH);
    // In G, a bare C lies a fourth above the tonic instead of a fifth below it.
    EXPECT_EQ(english.calculate_coordinate_for_note("C", "G", 0, KeyFinding::ON), (Coord{0, 3}));
    // Placed in octave 1, C is 7 semitones under G and wraps to 5 semitones, degree 3, one octave
    // lower: -7 + 3 = -4, off the grid. Key finding puts the bare name in octave 2 instead, which
    // gives index 3.
    EXPECT_FALSE(english.calculate_coordinate_for_note("C", "G", 0, KeyFinding::OFF).has_value());
    // A written octave is kept as written.
    EXPECT_FALSE(english.calculate_coordinate_for_note("C1", "G", 0, KeyFinding::ON).has_value());
    const auto parsed = english.parse_note("C", "G", KeyFinding::ON);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->octave, 2);
}

TEST(NoteParserTest, ReadsPitchOnceAndPlacesItInAnyKey) {
    const PitchNotation english(PitchNotationKind::ENGLISH);
    const auto pitch = english.read_pitch("F#");
    ASSERT_TRUE(pitch.has_value());
    EXPECT_EQ(pitch->position, 6);
    EXPECT_FALSE(pitch->octave.has_value());
    // The keys cover both outcomes: F# is 6 semitones above C, which is no degree of the major
    // scale, but 4 above D, which is the third. Placing a pitch read beforehand must succeed in
    // exactly the keys where the full calculation does.
    for (const std::string_view key : {"C", "C#", "D", "E", "G", "A", "B"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(english.place_pitch(*pitch, "F#", english.key_position(key), 0, KeyFinding::ON)
                      .has_value(),
                  english.calculate_coordinate_for_note("F#", key, 0, KeyFinding::ON).has_value());
    }
}

// Hb fails on its form, while Cb has a valid form but is not listed in the scale. Position 1 has
// two spellings, C# and Db, and the reverse conversion returns the one listed first.
TEST(NoteParserTest, ConversionHelpersReportTheirOwnMessages) {
    const PitchNotation english(PitchNotationKind::ENGLISH);
    EXPECT_EQ(english.convert_note_name_into_chromatic_position("bb"), 10);
    EXPECT_EQ(english.convert_note_name_into_chromatic_position("Hb").error().message(),
              "ParsingError: Note Hb was not formatted correctly.");
    EXPECT_EQ(english.convert_note_name_into_chromatic_position("Cb").error().message(),
              "ParsingError: Note Cb was not found in the chromatic scale.");
    EXPECT_EQ(english.convert_chromatic_position_into_note_name(1), "C#");
    EXPECT_EQ(english.convert_chromatic_position_into_note_name(12).error().message(),
              "ParsingError: Chromatic position 12 was not found in the inverse chromatic scale.");
    EXPECT_EQ(NoteParser::convert_semitone_interval_to_major_scale_interval(11), 6);
    EXPECT_EQ(NoteParser::convert_semitone_interval_to_major_scale_interval(3).error().message(),
              "ParsingError: Interval 3 is not in the major scale.");
}

// Plain C++ division truncates toward zero and would turn -1 into row 0, column -1. Flooring gives
// (-1, 4), so a note below the first key shows up as a negative row while the column stays within
// 0 to base - 1.
TEST(NoteParserTest, SplitsNumbersIntoFloorRowAndNonNegativeColumn) {
    EXPECT_EQ(NoteParser::convert_base_10_to_coordinate_of_another_base(13, 5), (Coord{2, 3}));
    EXPECT_EQ(NoteParser::convert_base_10_to_coordinate_of_another_base(-1, 5), (Coord{-1, 4}));
    EXPECT_EQ(NoteParser::convert_base_10_to_coordinate_of_another_base(-5, 5), (Coord{-1, 0}));
}

TEST(NoteParserTest, ReadsNameAndOctaveAnywhereInTheNote) {
    const PitchNotation english(PitchNotationKind::ENGLISH);
    EXPECT_EQ(english.get_note_name("xC#4"), "C#");
    EXPECT_EQ(english.get_note_name("123"), std::nullopt);
    EXPECT_EQ(english.get_note_octave("C#4"), 4);
    EXPECT_EQ(english.get_note_octave("C#"), std::nullopt);
    EXPECT_TRUE(english.is_valid_note_name_with_octave("C4xyz"));
    EXPECT_FALSE(english.is_valid_note_name_with_octave("xC4"));
}

// C2 has index 7, which is (1, 3) on four columns but would be (1, 2) on the harp's five, so the
// coordinate shows that a changed shape applies to later calculations.
TEST(NoteParserTest, EmptyOrAbsentShapeIsTheHarp) {
    PitchNotation english(PitchNotationKind::ENGLISH, NoteParserArgs{.shape = Shape{0, 0}});
    EXPECT_EQ(english.get_shape(), HARP_SHAPE);
    english.set_shape(DRUM_SHAPE);
    EXPECT_EQ(english.get_num_columns(), 4);
    EXPECT_EQ(english.calculate_coordinate_for_note("C2"), (Coord{1, 3}));
    english.set_shape(std::nullopt);
    EXPECT_EQ(english.get_shape(), HARP_SHAPE);
}

struct TranslationCase {
    // Not owned: it points to a parser local to the test, which must outlive the table.
    const NoteParser* parser;
    std::string_view text;
    bool reverse;
    // Absent means the name has no counterpart, which differs from getting the text back
    // unchanged.
    std::optional<std::string> expected;
};

// Translation between pitch notations goes through the chromatic position, so the spelling and the
// octave are not kept: Bb is position 10 and comes back as 6#, 5b is position 6 and becomes F#,
// and sol4 becomes plain G.
TEST(NoteParserTest, TranslatesNoteNamesToAndFromEnglish) {
    const PitchNotation english(PitchNotationKind::ENGLISH);
    const PitchNotation doremi(PitchNotationKind::DOREMI);
    const PitchNotation jianpu(PitchNotationKind::JIANPU);
    const TavriABC15 grid;
    const TranslationCase cases[] = {
        {&english, "Db", false, "Db"},  // same notation: unchanged
        {&doremi, "C", true, "do"},
        {&doremi, "Db", true, "do#"},  // first name listed at that position
        {&doremi, "sol4", false, "G"},
        {&doremi, "Ti", false, "B"},
        {&jianpu, "Bb", true, "6#"},
        {&jianpu, "5b", false, "F#"},
        {&doremi, "hello", true, "hello"},  // no English name at the start: unchanged
        {&grid, "C", true, std::nullopt},   // no table, and "C" is no grid name
        {&grid, "B2", false, "B"},  // read as English "B": a name, though no pitch of the grid
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("{} reverse {}", c.text, c.reverse));
        EXPECT_EQ(c.parser->english_note_name(c.text, c.reverse), c.expected);
    }
}

}  // namespace
}  // namespace tavri::notation
