/*
 * Checks how the pitch notations place notes on the grid, clean names, read octaves, match
 * patterns, name keys and decode chords. Parsers built without arguments start at octave 1, whose
 * digit is left out of written names; other tests pass start_octave to check that octaves shift
 * with it. Each test builds its own parsers, so the tests do not depend on their order.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "model/constants.h"
#include "notation/pitch_notation.h"
#include "notation/testing/coordinate_checks.h"

namespace tavri::notation {
namespace {

struct PitchCase {
    // Not owned: the parser must outlive the table that points to it.
    const NoteParser* parser;
    std::string_view key;
    std::string_view note;
    // Counted in grid keys, seven to an octave: "db4" lies three octaves above octave 1, so -21
    // brings it to the first key.
    int note_shift;
    std::optional<Coord> expected;
    std::string_view message;  // when no coordinate is expected
};

TEST(PitchNotationsTest, PlaceNotesOfEveryNotation) {
    const PitchNotation english(PitchNotationKind::ENGLISH);
    const PitchNotation doremi(PitchNotationKind::DOREMI);
    const PitchNotation doremi_jp(PitchNotationKind::DOREMI_JP);
    const PitchNotation jianpu(PitchNotationKind::JIANPU);
    const PitchNotation chords(PitchNotationKind::ENGLISH_CHORDS);
    // The failing cases stop at different stages. "C1" and "8" do not fit the pattern; "Cb", "ta",
    // "フ" and "ド♯" fit it but are missing from the scale; "4#" is 6 semitones above the tonic,
    // where the major scale has no degree. "5--" lands at 4 - 14 = -10, before the first key,
    // unless a shift of 14 moves it to 4.
    const PitchCase cases[] = {
        {&english, "Db", "db4", -21, Coord{0, 0}, ""},
        {&english, "C", "Cb", 0, std::nullopt, "Note Cb was not found in the chromatic scale."},
        {&doremi, "do", "Sol4", -21, Coord{0, 4}, ""},
        {&doremi, "do", "sol4", -21, Coord{0, 4}, ""},
        {&doremi, "do", "so2", 0, Coord{2, 1}, ""},
        {&doremi, "do", "ti", 0, Coord{1, 1}, ""},
        {&doremi, "RE", "do#2", 0, Coord{1, 1}, ""},
        {&doremi, "do", "ta", 0, std::nullopt, "Note ta was not found in the chromatic scale."},
        {&doremi, "do", "C1", 0, std::nullopt, "Note C1 was not formatted correctly."},
        {&doremi_jp, "ド", "ソ", 0, Coord{0, 4}, ""},
        {&doremi_jp, "ド", "ド2", 0, Coord{1, 2}, ""},
        {&doremi_jp, "レ", "ファ#", 0, Coord{0, 2}, ""},
        {&doremi_jp, "ド", "フ", 0, std::nullopt, "Note フ was not found in the chromatic scale."},
        {&doremi_jp, "ド", "ド♯", 0, std::nullopt,
         "Note ド♯ was not found in the chromatic scale."},
        {&jianpu, "1", "3", 0, Coord{0, 2}, ""},
        {&jianpu, "1", "1+", 0, Coord{1, 2}, ""},
        {&jianpu, "1", "1++", 0, Coord{2, 4}, ""},
        {&jianpu, "2", "1#+", 0, Coord{1, 1}, ""},
        {&jianpu, "1", "5--", 14, Coord{0, 4}, ""},
        {&jianpu, "1", "5--", 0, std::nullopt,
         "Note 5-- is not in range of the two octaves of the Tavri piano: (-2, 0)"},
        {&jianpu, "1", "4#", 0, std::nullopt, "Note 4# is not in the song key."},
        {&jianpu, "1", "8", 0, std::nullopt, "Note 8 was not formatted correctly."},
        {&chords, "C", "A", 0, Coord{1, 0}, ""},
        {&chords, "C", "e2", 0, Coord{1, 4}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("key {} note {} shift {}", c.key, c.note, c.note_shift));
        const auto result = c.parser->calculate_coordinate_for_note(c.note, c.key, c.note_shift);
        // A fatal failure in the helper returns only from the helper; this macro also ends the
        // loop, with the trace naming the case.
        ASSERT_NO_FATAL_FAILURE(testing::expect_coordinate(result, c.expected, c.message));
    }
}

TEST(PitchNotationsTest, NameRulesAndScales) {
    const PitchNotation english(PitchNotationKind::ENGLISH);
    const PitchNotation doremi(PitchNotationKind::DOREMI);
    const PitchNotation doremi_jp(PitchNotationKind::DOREMI_JP);
    const PitchNotation jianpu(PitchNotationKind::JIANPU);
    EXPECT_EQ(english.sanitize_note_name("db"), "Db");
    EXPECT_EQ(english.sanitize_note_name("DB"), "Db");
    EXPECT_EQ(doremi.sanitize_note_name("SOL#"), "sol#");
    EXPECT_EQ(jianpu.sanitize_note_name("7b"), "7b");
    EXPECT_EQ(doremi.get_chromatic_scale().position("so"), 7);
    EXPECT_EQ(doremi.get_chromatic_scale().position("sol"), 7);
    EXPECT_EQ(doremi.get_chromatic_scale().position("ti"), 11);
    // "la#", "sib" and "tib" share position 10, and the inverse scale must settle on the sharp.
    EXPECT_EQ(doremi.get_inverse_chromatic_scale().at(10), "la#");
    EXPECT_EQ(doremi_jp.get_chromatic_scale().position("ファ#"), 6);
    EXPECT_EQ(english.get_inverse_chromatic_scale().at(3), "D#");
    EXPECT_EQ(jianpu.get_inverse_chromatic_scale().at(6), "4#");
    const auto parsed = english.parse_note("db4", "C");
    ASSERT_TRUE(parsed.has_value());
    // parse_note keeps the name as typed, unlike sanitize_note_name.
    EXPECT_EQ(parsed->name, "db");
    EXPECT_EQ(parsed->octave, 4);
}

TEST(PitchNotationsTest, JianpuOctaveCountsTheFirstRunOfSigns) {
    const PitchNotation jianpu(PitchNotationKind::JIANPU, NoteParserArgs{.start_octave = 4});
    EXPECT_EQ(jianpu.get_note_octave("5--"), 2);
    EXPECT_EQ(jianpu.get_note_octave("1#+"), 5);
    EXPECT_EQ(jianpu.get_note_octave("3"), 4);
    // The "-" after the "+" run is ignored, so this is 4 + 1.
    EXPECT_EQ(jianpu.get_note_octave("1+-"), 5);
    const auto parsed = jianpu.parse_note("1#+", "1");
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->name, "1#");
    EXPECT_EQ(parsed->octave, 5);
}

TEST(PitchNotationsTest, PatternsAcceptOtherAccidentalsAndLoneNotes) {
    const PitchNotation english(PitchNotationKind::ENGLISH);
    const PitchNotation doremi(PitchNotationKind::DOREMI);
    EXPECT_TRUE(english.is_valid_note_name_with_octave("C♭4"));
    EXPECT_TRUE(english.get_single_note_name_regex().match("C4").has_value());
    // "m" is a word character, so no word boundary follows "C".
    EXPECT_FALSE(english.get_single_note_name_regex().match("Cm").has_value());
    EXPECT_FALSE(english.get_single_note_name_regex().match("H").has_value());
    EXPECT_TRUE(doremi.get_single_note_name_regex().match("sol3").has_value());
    // What remains is "e" from "Hello", "C", and "d" from "world"; the octave digit is removed
    // too.
    EXPECT_EQ(english.get_not_note_name_regex().replace_all("Hello C4, world", ""), "eCd");
}

// Gives one string per row of a grid of three rows by five columns. A smaller shape would show "X"
// for the keys it lacks.
std::vector<std::string> harp_names(const PitchNotation& parser) {
    std::vector<std::string> names;
    for (int row = 0; row < 3; ++row) {
        std::string line;
        for (int column = 0; column < 5; ++column) {
            line += (column == 0 ? "" : " ") + parser.get_note_from_coord({row, column});
        }
        names.push_back(line);
    }
    return names;
}

TEST(PitchNotationsTest, NameKeysForWriting) {
    const NoteParserArgs rendering{.start_octave = model::constants::RENDERING_START_OCTAVE};
    using Names = std::vector<std::string>;
    EXPECT_EQ(harp_names(PitchNotation(PitchNotationKind::ENGLISH, rendering)),
              (Names{"C4 D4 E4 F4 G4", "A4 B4 C5 D5 E5", "F5 G5 A5 B5 C6"}));
    EXPECT_EQ(harp_names(PitchNotation(PitchNotationKind::DOREMI, rendering)),
              (Names{"do4 re4 mi4 fa4 sol4", "la4 si4 do5 re5 mi5", "fa5 sol5 la5 si5 do6"}));
    // Jianpu ignores the rendering octave when writing: signs count from the first key, so it
    // begins at a plain "1".
    EXPECT_EQ(harp_names(PitchNotation(PitchNotationKind::JIANPU, rendering)),
              (Names{"1 2 3 4 5", "6 7 1+ 2+ 3+", "4+ 5+ 6+ 7+ 1++"}));
    EXPECT_EQ(harp_names(PitchNotation(PitchNotationKind::DOREMI_JP)),
              (Names{"ド レ ミ ファ ソ", "ラ シ ド2 レ2 ミ2", "ファ2 ソ2 ラ2 シ2 ド3"}));
    const PitchNotation parsing(PitchNotationKind::ENGLISH);
    EXPECT_EQ(parsing.get_note_from_coord({1, 1}), "B");
    EXPECT_EQ(parsing.get_note_from_coord({1, 2}), "C2");
    EXPECT_EQ(parsing.get_note_from_coord(PAUSE_COORD), ".");
    EXPECT_EQ(parsing.get_note_from_coord({3, 0}), "X");
    // The eighth key, index 7, is at {1, 3} because this shape has four columns; it has no third
    // row.
    PitchNotation drum(PitchNotationKind::ENGLISH, NoteParserArgs{.shape = DRUM_SHAPE});
    EXPECT_EQ(drum.get_note_from_coord({1, 3}), "C2");
    EXPECT_EQ(drum.get_note_from_coord({2, 0}), "X");
}

TEST(EnglishChordsTest, DecodesChordNamesIntoGluedNotes) {
    const PitchNotation chords(PitchNotationKind::ENGLISH_CHORDS);
    // Case is settled before the lookup, so "am" and "AM" are one chord. "E" and "Xyz" are not in
    // the table, and "C4E4" shows that unknown text is still capitalised, with its later letters
    // lowered.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"am", "AC2E2"}, {"AM", "AC2E2"},         {"Csus4", "CFG"},
        {"C", "CEG"},    {"G13", "GBD2F2A2C3E3"}, {"a+", "AC2F2"},
        {"E", "E"},      {"Xyz", "Xyz"},          {"C4E4", "C4e4"},
    };
    for (const auto& [chord, notes] : cases) {
        SCOPED_TRACE(chord);
        EXPECT_EQ(chords.decode_chord(chord), notes);
    }
    EXPECT_TRUE(chords.get_has_chords());
    EXPECT_TRUE(chords.is_chord_name("Am"));
    // Matching is exact here, although decode_chord accepts the same text.
    EXPECT_FALSE(chords.is_chord_name("am"));
    EXPECT_FALSE(chords.is_chord_name("E"));
    EXPECT_FALSE(PitchNotation(PitchNotationKind::ENGLISH).get_has_chords());
    EXPECT_EQ(chords.get_chords().front().first, "C");
    EXPECT_EQ(chords.get_chords().back(),
              (std::pair<std::string, std::string>{"A7sus", "AD2E2G2"}));
}

TEST(EnglishChordsTest, OctaveTextsFollowTheStartingOctave) {
    const PitchNotation chords(PitchNotationKind::ENGLISH_CHORDS,
                               NoteParserArgs{.start_octave = 3});
    // The table has "A C2 E2": the bare letter takes octave 3 and a 2 means one octave above.
    EXPECT_EQ(chords.decode_chord("Am"), "A3C4E4");
    // A 3 in the table means two octaves above the start, hence the closing "C5E5".
    EXPECT_EQ(chords.decode_chord("G13"), "G3B3D4F4A4C5E5");
    EXPECT_EQ(chords.decode_chord("cMAJ7"), "C3E3G3B3");
}

}  // namespace
}  // namespace tavri::notation
