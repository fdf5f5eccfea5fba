#include "parsers/music_theory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "parsers/song_parser.h"

namespace tavri::parsers {
namespace {

using model::InputMode;
using Modes = std::vector<InputMode>;
using Keys = std::vector<std::string>;

struct DetectionCase {
    std::string_view song;
    Modes expected;
};

TEST(MusicTheoryTest, DetectsTheNotationOfTypedSongs) {
    const MusicTheory theory = notation_detection("en_US");
    const DetectionCase cases[] = {
        // Valid English too, but without D to G the English score is halved.
        {"A1 B2 C3 A1B2 C5 B4 A3 C1 B5 A2 C2", {InputMode::TAVRI}},
        // Valid keyboard keys too, but without a key that is no note name the keyboard score is
        // halved.
        {"C D E F G A B C", {InputMode::ENGLISH}},
        {"QWE RTA SDF ZX", {InputMode::TAVRIKEYBOARD}},
        {"do re mi fa sol la ti do", {InputMode::DOREMI}},
        {"ド レ ミ ファ ソ", {InputMode::DOREMIJP}},
        {"1 2 3 5 6", {InputMode::JIANPU}},
        {"Am F C G", {InputMode::ENGLISHCHORDS}},
        // Lyrics and blank lines do not count.
        {"#Do re mi\n\nA1 B2 C3 A1B2 C5 B4 A3 C1 B5 A2 C2", {InputMode::TAVRI}},
        {"", {}},
        {"??? !!!", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.song);
        EXPECT_EQ(theory.detect_input_mode(c.song), c.expected);
    }
}

TEST(MusicTheoryTest, ShortGridSongsReadAsEnglishToo) {
    // Ten notes or fewer: the English score is not halved and both fit perfectly.
    EXPECT_EQ(notation_detection("en_US").detect_input_mode("A1 B2 C3"),
              (Modes{InputMode::TAVRI, InputMode::ENGLISH}));
}

// Besides the likely notations, detection names the others that read most of the song: a plain
// title line ("Dee" reads as D, E, E) makes English the likely reading of a grid song, whose
// notes the grid notation still reads.
TEST(MusicTheoryTest, GuessAlsoNamesTheOtherNotationsThatReadTheSong) {
    struct Case {
        std::string_view song;
        Modes likely;
        Modes also_readable;
    };
    const Case cases[] = {
        {"Dee\nA1 B2 C3 A1B2 C5 B4 A3 C1 B5 A2 C2", {InputMode::ENGLISH}, {InputMode::TAVRI}},
        {"A1 B2 C3", {InputMode::TAVRI, InputMode::ENGLISH}, {}},
        {"C4 D4 E4 F4 G4", {InputMode::ENGLISH}, {}},
        {"??? !!!", {}, {}},
    };
    const MusicTheory theory = notation_detection("en_US");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.song);
        const NotationGuess guess = theory.guess_input_mode(SongInput(split_song_text(c.song)));
        EXPECT_EQ(guess.likely, c.likely);
        EXPECT_EQ(guess.also_readable, c.also_readable);
    }
}

TEST(MusicTheoryTest, ForeignFormsAreRecognisedFirst) {
    const std::string midi("MThd\x00\x00\x00\x06", 8);
    EXPECT_EQ(notation_detection("en_US").detect_input_mode(SongInput::from_bytes(midi)),
              (Modes{InputMode::MIDI}));
    EXPECT_NE(notation_detection("en_US").detect_input_mode(SongInput({midi})),
              (Modes{InputMode::MIDI}));

    ForeignSongReaders readers;
    readers.is_json = [](const std::vector<std::string>& lines) {
        return lines.front().starts_with("[");
    };
    readers.is_html = [](const std::vector<std::string>& lines) {
        return lines.front().starts_with("<");
    };
    const MusicTheory theory(SongSplitter{}, {.locale = "en_US"}, nullptr, readers);
    EXPECT_EQ(theory.detect_input_mode("[{\"songNotes\": []}]"), (Modes{InputMode::TAVRIJSON}));
    EXPECT_EQ(theory.detect_input_mode("<!DOCTYPE html>\n<html>"), (Modes{InputMode::TAVRIHTML}));
}

struct KeyCase {
    InputMode mode;
    std::string_view song;
    std::optional<Keys> expected;
};

TEST(MusicTheoryTest, FindsTheKeysWhoseMajorScaleHoldsTheNotes) {
    const KeyCase cases[] = {
        {InputMode::ENGLISH, "C D E F G A B", Keys{"C"}},
        {InputMode::ENGLISH, "C D E G A", Keys{"C", "F", "G"}},
        {InputMode::ENGLISH, "C4 D4 E4 G4 A4 B4\nC5", Keys{"C", "G"}},
        // Octaves and other words are dropped; lyric lines are skipped.
        {InputMode::ENGLISH, "#F# Bb Eb\nD2 F#2 A2 (A)", Keys{"D", "G", "A"}},
        // E# and B# are no names of the scale: no key scores above 5 / 7.
        {InputMode::ENGLISH, "F# C# G# D# A# E# B#", Keys{"C#", "F#", "B"}},
        {InputMode::DOREMI, "do re mi fa sol la si", Keys{"do"}},
        {InputMode::JIANPU, "1 2 3 4 5+ 6- 7", Keys{"1"}},
        {InputMode::TAVRI, "A1 B2 C3", std::nullopt},
        {InputMode::TAVRIKEYBOARD, "Q W E", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.song);
        SongParser parser(c.mode, "en_US");
        EXPECT_EQ(parser.music_theory().find_key(c.song), c.expected);
    }
}

TEST(MusicTheoryTest, SongWithoutNotesFitsEveryKeyEqually) {
    SongParser parser(InputMode::ENGLISH, "en_US");
    const auto keys = parser.music_theory().find_key("#only lyrics here");
    ASSERT_TRUE(keys.has_value());
    EXPECT_EQ(keys->size(), 12U);
    EXPECT_EQ(keys->front(), "C");
}

TEST(MusicTheoryTest, MidiFilesAskTheirReaderForTheKey) {
    SongParser parser(InputMode::MIDI, "en_US");
    const SongInput midi = SongInput::from_bytes("MThd...");
    EXPECT_EQ(parser.music_theory().find_key(midi), std::nullopt);

    ForeignSongReaders signature;
    signature.midi_key_signature = [](std::string_view) {
        return std::optional<std::string>("Eb");
    };
    EXPECT_EQ(parser.music_theory(signature).find_key(midi), (Keys{"Eb"}));

    ForeignSongReaders notes;
    notes.midi_key_signature = [](std::string_view) { return std::nullopt; };
    notes.midi_notes = [](std::string_view) {
        return std::vector<std::string>{"C4 D4 E4 F#4 G4 A4 B4"};
    };
    // Text that begins like a MIDI file is taken as one here.
    EXPECT_EQ(parser.music_theory(notes).find_key("MThd..."), (Keys{"G"}));
}

struct SelectionCase {
    std::vector<double> scores;
    std::optional<std::vector<char>> expected;
};

TEST(MusicTheoryTest, SelectsTheMostLikelyItems) {
    const std::vector<char> items{'a', 'b', 'c'};
    const SelectionCase cases[] = {
        {{}, std::nullopt},
        {{0.2}, std::vector<char>{'a'}},
        {{0.5, 1, 0.2}, std::vector<char>{'b'}},
        {{1, 1, 0.5}, std::vector<char>{'a', 'b'}},
        {{1, 0.5, 1}, std::vector<char>{'a', 'c'}},
        {{0.95, 0.9, 0.5}, std::vector<char>{'a', 'b'}},
        {{0.7, 0.8, 0.1}, std::vector<char>{'b', 'a'}},
        {{0.6, 0.5}, std::vector<char>{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.scores));
        const std::vector<char> some(items.begin(),
                                     items.begin() + static_cast<long>(c.scores.size()));
        EXPECT_EQ(most_likely(c.scores, some, 0.9), c.expected);
    }
}

struct TempoCase {
    std::vector<double> times;
    std::vector<double> expected;
};

TEST(MusicTheoryTest, FindsTypicalGapsBetweenNotes) {
    const TempoCase cases[] = {
        {{0, 500, 1000, 1500}, {501}},
        {{}, {}},
        {{5}, {}},
        {{0, 1, 2}, {}},  // peaks of 2 or less are dropped
        {{0, 100, 200, 300, 400, 500, 800, 1100}, {101, 301}},
        {{0, 500, 100, 600}, {501}},  // a gap below -1 is left out
        // One huge gap costs no memory and is a peak of its own.
        {{0, 500, 1000, 1e12}, {501, 1e12 - 999}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.times));
        EXPECT_EQ(MusicTheory::analyze_tempo(c.times, 50), c.expected);
    }
}

TEST(MusicTheoryTest, PeaksAreBarycentresOfTheirWindow) {
    std::vector<double> x(13);
    for (std::size_t i = 0; i < x.size(); ++i) {
        x[i] = static_cast<double>(i);
    }
    // The first window (slots 0 to 6) takes in the start of the neighbouring hill, and is then
    // emptied; the rest of the hill centres on 7.5.
    const std::vector<double> y{0, 0, 0, 5, 0, 0, 4, 4, 4, 0, 0, 0, 0};
    EXPECT_THAT(MusicTheory::find_peaks(x, y, 0.1),
                ::testing::ElementsAre(::testing::DoubleNear(39.0 / 9.0, 1e-12), 7.5));
    // A threshold above the second hill keeps the first peak only.
    EXPECT_EQ(MusicTheory::find_peaks(x, y, 0.9).size(), 1U);
    // Too few slots for the window: its half-width shrinks.
    EXPECT_THAT(MusicTheory::find_peaks({10, 20, 30}, {0, 2, 2}, 0.1), ::testing::ElementsAre(25));
    // The centre 2.5 rounds to 2, halves to even: the search stops with the window 0 to 4, which
    // leaves the hill at 6 standing (rounding half up would recentre on 3 and swallow it).
    EXPECT_THAT(MusicTheory::find_peaks({0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
                                        {0, 4, 4, 4, 4, 0, 3, 0, 0, 0}, 0.1),
                ::testing::ElementsAre(2.5, 6));
}

}  // namespace
}  // namespace tavri::parsers
