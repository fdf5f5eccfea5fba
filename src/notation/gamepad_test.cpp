/*
 * Tests the gamepad parsers and the factory that builds parsers from modes and layouts. The first
 * group constructs Playstation and Switch directly and checks names by coordinate, the reverse
 * map, default layouts, lookup errors and the button regex. The second group goes through
 * make_note_parser and compares the dynamic type, or the notation kind, of what comes back. The
 * expected names are read off the button tables, so a change to a table has to be followed here.
 */
#include "notation/gamepad.h"

#include <gtest/gtest.h>

#include "notation/factory.h"
#include "notation/pitch_notation.h"
#include "notation/tavri_abc15.h"
#include "notation/tavri_json.h"
#include "notation/tavri_keyboard.h"

namespace tavri::notation {
namespace {

TEST(GamepadTest, PlaystationNamesKeysByButton) {
    const Playstation harp(NoteParserArgs{.layout = "PS1"});
    EXPECT_EQ(harp.get_note_from_coord({0, 0}), "LD");
    // This "X" is the button in the last column of the second row; the "X" expected for (3,0)
    // below is the mark for a coordinate outside the grid.
    EXPECT_EQ(harp.get_note_from_coord({1, 4}), "X");
    EXPECT_EQ(harp.get_note_from_coord({2, 4}), "R");
    EXPECT_EQ(harp.get_note_from_coord(PAUSE_COORD), ".");
    EXPECT_EQ(harp.get_note_from_coord({3, 0}), "X");
    const Playstation ps4(NoteParserArgs{.layout = "PS4"});
    EXPECT_EQ(ps4.get_note_from_coord({1, 3}), "RR");
    // The same nickname with the drum shape selects another table, whose last key is "R2".
    const Playstation drum(NoteParserArgs{.shape = DRUM_SHAPE, .layout = "PS1"});
    EXPECT_EQ(drum.get_note_from_coord({1, 3}), "R2");
}

TEST(GamepadTest, LaterKeyWinsWhereAButtonStandsTwice) {
    const Switch sw3(NoteParserArgs{.layout = "SW3"});
    EXPECT_EQ(sw3.get_note_from_coord({0, 1}), "DL");
    EXPECT_EQ(sw3.get_note_from_coord({1, 0}), "DL");
    // Both keys write "DL", but reading it back gives one coordinate, that of the later row.
    EXPECT_EQ(sw3.get_coord_map().at("DL"), (Coord{1, 0}));
    // "DR" is a button of SW1 and SW2 but not of SW3: the map holds the chosen layout, whereas the
    // regexes cover the platform's whole set.
    EXPECT_FALSE(sw3.get_coord_map().contains("DR"));
    const auto map = Gamepad::inv_map({{Coord{0, 0}, "A"}, {Coord{0, 1}, "B"}, {Coord{1, 1}, "A"}});
    EXPECT_EQ(map.at("A"), (Coord{1, 1}));
    EXPECT_EQ(map.at("B"), (Coord{0, 1}));
}

TEST(GamepadTest, WithoutLayoutTheFirstOfTheShapeIsUsed) {
    const Switch harp;
    EXPECT_EQ(harp.get_layout(), "SW1");
    EXPECT_EQ(harp.get_note_from_coord({0, 0}), "ZL");
    const Switch drum(NoteParserArgs{.shape = DRUM_SHAPE});
    EXPECT_EQ(drum.get_note_from_coord({0, 1}), "X");
    // The default depends on the shape: (0,0) is "U" in the drum table of PS1 but "LD" in its harp
    // table.
    EXPECT_EQ(Playstation(NoteParserArgs{.shape = DRUM_SHAPE}).get_note_from_coord({0, 0}), "U");
}

TEST(GamepadTest, UnknownLayoutOrShapeIsALookupError) {
    EXPECT_THROW(Playstation(NoteParserArgs{.layout = "PS9"}), NoteLookupError);
    // A nickname of the other platform is as unknown as an invented one.
    EXPECT_THROW(Playstation(NoteParserArgs{.layout = "SW1"}), NoteLookupError);
    // "PS2" exists, but for the harp alone.
    EXPECT_THROW(Playstation(NoteParserArgs{.shape = DRUM_SHAPE, .layout = "PS2"}),
                 NoteLookupError);
    EXPECT_THROW(Switch(NoteParserArgs{.shape = Shape{4, 4}}), NoteLookupError);
    Switch sw2(NoteParserArgs{.layout = "SW2"});
    EXPECT_THROW(sw2.set_shape(DRUM_SHAPE), NoteLookupError);
    // The failed change must leave the old shape in place.
    EXPECT_EQ(sw2.get_shape(), HARP_SHAPE);
}

TEST(GamepadTest, PatternsReadLongerButtonsFirst) {
    const Playstation ps;
    // "L2LDX" has to split into "L2", "LD" and "X"; with "L" tried first, the "2" would be left
    // over.
    const auto names = ps.get_note_name_regex().find_all("L2LDX");
    ASSERT_EQ(names.size(), 3U);
    EXPECT_EQ(names[0].str(), "L2");
    EXPECT_EQ(names[1].str(), "LD");
    EXPECT_EQ(ps.sanitize_note_name("ld"), "Ld");
}

// Compares the exact dynamic type, so an object of a derived class does not pass for its base. The
// null check comes first because typeid on a dereferenced null pointer throws.
template <class T>
bool is_a(const std::unique_ptr<NoteParser>& parser) {
    return parser != nullptr && typeid(*parser) == typeid(T);
}

// The pitch notations share one class, so the type alone cannot tell them apart and the kind is
// compared as well.
bool is_pitch_notation(const std::unique_ptr<NoteParser>& parser, PitchNotationKind kind) {
    const auto* pitch = dynamic_cast<const PitchNotation*>(parser.get());
    return pitch != nullptr && pitch->kind() == kind;
}

TEST(NoteParserFactoryTest, EveryModeBuildsItsNotation) {
    using model::InputMode;
    using model::RenderMode;
    EXPECT_TRUE(is_a<TavriKeyboard>(make_note_parser(InputMode::TAVRIKEYBOARD)));
    EXPECT_TRUE(is_a<TavriABC15>(make_note_parser(InputMode::TAVRI)));
    EXPECT_TRUE(is_a<TavriABC15>(make_note_parser(InputMode::TAVRIHTML)));
    EXPECT_TRUE(is_a<TavriJson>(make_note_parser(InputMode::TAVRIJSON)));
    EXPECT_TRUE(
        is_pitch_notation(make_note_parser(InputMode::ENGLISH), PitchNotationKind::ENGLISH));
    EXPECT_TRUE(is_pitch_notation(make_note_parser(InputMode::DOREMI), PitchNotationKind::DOREMI));
    EXPECT_TRUE(is_pitch_notation(make_note_parser(InputMode::JIANPU), PitchNotationKind::JIANPU));
    EXPECT_TRUE(is_pitch_notation(make_note_parser(InputMode::ENGLISHCHORDS),
                                  PitchNotationKind::ENGLISH_CHORDS));
    EXPECT_TRUE(
        is_pitch_notation(make_note_parser(InputMode::DOREMIJP), PitchNotationKind::DOREMI_JP));
    // MIDI input has no notation of its own here and is given the English parser.
    EXPECT_TRUE(is_pitch_notation(make_note_parser(InputMode::MIDI), PitchNotationKind::ENGLISH));
    EXPECT_TRUE(is_a<TavriABC15>(make_note_parser(RenderMode::PNG)));
    EXPECT_TRUE(is_a<TavriJson>(make_note_parser(RenderMode::TAVRIJSON)));
    EXPECT_TRUE(
        is_pitch_notation(make_note_parser(RenderMode::DOREMIASCII), PitchNotationKind::DOREMI));
    // Shape and locale must reach a parser built from a mode, not just one built directly.
    const auto drum =
        make_note_parser(InputMode::TAVRI, NoteParserArgs{.locale = "fr_FR", .shape = DRUM_SHAPE});
    EXPECT_EQ(drum->get_shape(), DRUM_SHAPE);
    EXPECT_EQ(drum->get_locale(), "fr_FR");
}

TEST(NoteParserFactoryTest, GamepadLayoutsPassTheirNicknameAndShape) {
    using model::GamepadLayout;
    const auto ps2 = make_note_parser(GamepadLayout::PS2);
    ASSERT_TRUE(is_a<Playstation>(ps2));
    EXPECT_EQ(ps2->get_note_from_coord({0, 1}), "R2");
    // A layout given in the arguments beats the nickname of the enumerator: (0,1) is "LU" in PS1
    // and "R2" in PS2.
    const auto given = make_note_parser(GamepadLayout::PS2, NoteParserArgs{.layout = "PS1"});
    EXPECT_EQ(given->get_note_from_coord({0, 1}), "LU");
    const auto drum = make_note_parser(GamepadLayout::SW1_DRUM);
    ASSERT_TRUE(is_a<Switch>(drum));
    EXPECT_EQ(drum->get_shape(), DRUM_SHAPE);
    // The harp table of SW1 has "X" at (1,2), so "ZL" proves that the drum table was chosen.
    EXPECT_EQ(drum->get_note_from_coord({1, 2}), "ZL");
}

}  // namespace
}  // namespace tavri::notation
