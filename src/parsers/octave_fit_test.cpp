#include "parsers/octave_fit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavri::parsers {
namespace {

using model::InputMode;
using model::InstrumentType;

struct FitCase {
    std::string name;
    InputMode mode;
    InstrumentType instrument;
    std::vector<std::string> lines;
    std::string key;
    int num_notes;
    int kept_at_zero;
    int best_shift;
    int kept_at_best;
};

TEST(OctaveFit, CountsTheNotesEachShiftKeepsAndRecommendsTheLeastMovedBest) {
    const std::vector<FitCase> cases{
        // Around middle C: -2 and -3 both keep every note, -3 plays them as written.
        {"middle C octave",
         InputMode::ENGLISH,
         InstrumentType::HARP,
         {"C4 D4 E4 F4 G4 A4 B4 C5"},
         "C",
         8,
         0,
         -3,
         8},
        {"two octaves need -3",
         InputMode::ENGLISH,
         InstrumentType::HARP,
         {"C4 E4 G4 C5", "E5 G5 C6"},
         "C",
         7,
         0,
         -3,
         7},
        // Written in the parsing octaves: nothing to move.
        {"low octave", InputMode::ENGLISH, InstrumentType::HARP, {"C1 D1 E1"}, "C", 3, 3, 0, 3},
        // Above the instrument's highest octave: the least moved shift that keeps all.
        {"high octaves", InputMode::ENGLISH, InstrumentType::HARP, {"C6 C7"}, "C", 2, 0, -4, 2},
        // A note outside the key is counted but kept by no shift; chords count each note,
        // pauses, lyrics and unreadable pieces do not count.
        {"chords, pause, lyric, sharp",
         InputMode::ENGLISH,
         InstrumentType::HARP,
         {"C4E4 . C#4 xyz", "#la la"},
         "C",
         3,
         0,
         -3,
         2},
        // The drum spans one octave and a key.
        {"drum",
         InputMode::ENGLISH,
         InstrumentType::DRUM,
         {"C4 D4 E4 F4 G4 A4 B4 C5 D5"},
         "C",
         9,
         0,
         -3,
         8},
        {"do re mi in G",
         InputMode::DOREMI,
         InstrumentType::HARP,
         {"sol4 la4 si4 do5"},
         "sol",
         4,
         0,
         -3,
         4},
        {"nothing readable", InputMode::ENGLISH, InstrumentType::HARP, {"xyz"}, "C", 0, 0, -3, 0},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        SongParser parser(c.mode, "en_US");
        parser.set_instrument_type(c.instrument);

        const OctaveFit fit = fit_octave_shift(parser, c.lines, c.key);

        EXPECT_EQ(fit.get_num_notes(), c.num_notes);
        EXPECT_EQ(fit.get_kept(0), c.kept_at_zero);
        EXPECT_EQ(fit.get_best_shift(), c.best_shift);
        EXPECT_EQ(fit.get_kept(c.best_shift), c.kept_at_best);
        EXPECT_EQ(fit.get_kept(MAX_OCTAVE_SHIFT + 1), 0);
    }
}

TEST(OctaveFit, AgreesWithTheParseUnderEveryShift) {
    // One note per icon: the notes a shift keeps are the icons the parse does not break.
    const std::vector<std::string> lines{"C4 D4 E4 F4 G4", "A4 B4 C5 D5 E2 C7"};
    SongParser parser(InputMode::ENGLISH, "en_US");
    const OctaveFit fit = fit_octave_shift(parser, lines, "C");
    ASSERT_EQ(fit.get_num_notes(), 11);
    for (int shift = MIN_OCTAVE_SHIFT; shift <= MAX_OCTAVE_SHIFT; ++shift) {
        SCOPED_TRACE(shift);
        const model::Song song = parser.parse_song(lines, "C", shift);
        EXPECT_EQ(fit.get_kept(shift),
                  static_cast<int>(song.get_num_instruments() - song.get_num_broken()));
    }
}

}  // namespace
}  // namespace tavri::parsers
