#include "maker/song_conversion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/constants.h"
#include "model/testing/run_context.h"

namespace tavri::maker {
namespace {

using model::InputMode;

struct Chosen {
    KeyChoice choice;
    std::vector<std::string> proposed;
    int notes = 0;
    int kept = 0;
};

SongChoices with_key(std::string key) {
    SongChoices settings;
    settings.song_key = std::move(key);
    return settings;
}

SongChoices with_shift(int shift) {
    SongChoices settings;
    settings.octave_shift = shift;
    return settings;
}

Chosen choose(InputMode mode, const std::string& notes, const SongChoices& settings = {}) {
    const model::RunContext context = model::testing::shipped_run_context();
    SongPipeline pipeline(context, "en_US", "unused", [](std::string_view) {});
    pipeline.start_song(parsers::Warnings::SILENT);
    static_cast<void>(pipeline.choose_notation(mode));
    const SongInput lines({notes});
    Chosen chosen;
    chosen.choice = choose_key_and_octave(pipeline, lines, mode, settings);
    chosen.proposed = pipeline.possible_keys(lines).value_or(std::vector<std::string>{});
    if (model::get_is_chromatic(mode)) {
        const parsers::OctaveFit fit = pipeline.fit_octaves(lines, chosen.choice.song_key);
        chosen.notes = fit.get_num_notes();
        chosen.kept = fit.get_kept(chosen.choice.octave_shift);
    }
    return chosen;
}

// G3 to G5 in notes that C, F and G major all hold: only G's two octaves hold every note.
const std::string G_RANGE_TUNE = "G3 A3 C4 D4 E4 G4 A4 C5 D5 E5 G5";

TEST(ChooseKeyAndOctave, TheProposedKeyThatLosesFewestNotesWins) {
    const Chosen chosen = choose(InputMode::ENGLISH, G_RANGE_TUNE);
    ASSERT_GT(chosen.proposed.size(), 1U);
    EXPECT_NE(chosen.proposed.front(), "G");
    EXPECT_EQ(chosen.choice.song_key, "G");
    EXPECT_EQ(chosen.kept, chosen.notes);
}

TEST(ChooseKeyAndOctave, KeysThatKeepAsManyNotesGoToTheFirstProposed) {
    const Chosen chosen = choose(InputMode::ENGLISH, "C4 D4 E4");
    ASSERT_GT(chosen.proposed.size(), 1U);
    EXPECT_EQ(chosen.choice.song_key, chosen.proposed.front());
    EXPECT_EQ(chosen.kept, 3);
}

// C holds all notes but the F#, and spans them only with three folds; G holds all but the
// two F naturals, and its two octaves G3 to G5 hold every other note.
TEST(ChooseKeyAndOctave, FoldingChoosesTheKeyThatLosesFewestThenFoldsFewest) {
    const std::string tune = "G3 A3 B3 C4 D4 E4 F4 F4 F#4 G4 A4 B4 C5 D5 E5 G5";
    SongChoices folding;
    folding.fit = notation::RangeFit::FOLD;
    const struct {
        const char* name;
        SongChoices settings;
        std::string key;
    } cases[] = {
        {"strict: fewest lost, out of the key or off the harp", {}, "G"},
        {"folding: fewest out of the key", folding, "C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Chosen chosen = choose(InputMode::ENGLISH, tune, c.settings);
        EXPECT_EQ(chosen.proposed, (std::vector<std::string>{"C", "G"}));
        EXPECT_EQ(chosen.choice.song_key, c.key);
    }
    // The shift is the one that folds the fewest: C4 to C6, three notes folded up.
    const model::RunContext context = model::testing::shipped_run_context();
    SongPipeline pipeline(context, "en_US", "unused", [](std::string_view) {});
    pipeline.start_song(parsers::Warnings::SILENT);
    static_cast<void>(pipeline.choose_notation(InputMode::ENGLISH));
    const SongInput notes({tune});
    const parsers::OctaveFit fit = pipeline.fit_octaves(notes, "C");
    const KeyChoice choice = choose_key_and_octave(pipeline, notes, InputMode::ENGLISH, folding);
    EXPECT_EQ(fit.get_lost(choice.octave_shift, notation::RangeFit::FOLD), 1);
    EXPECT_EQ(fit.get_folded(choice.octave_shift, notation::RangeFit::FOLD), 3);
    EXPECT_EQ(fit.get_lost(choice.octave_shift, notation::RangeFit::STRICT), 4);
}

TEST(ChooseKeyAndOctave, GivenValuesAreKept) {
    const Chosen key_given = choose(InputMode::ENGLISH, G_RANGE_TUNE, with_key("C"));
    EXPECT_EQ(key_given.choice.song_key, "C");
    EXPECT_EQ(key_given.kept, key_given.notes - 2);  // the best C can do: G3 and A3 lost

    // Under a given shift the key is chosen for that shift.
    const Chosen shift_given = choose(InputMode::ENGLISH, "C1 D1 E1", with_shift(1));
    EXPECT_EQ(shift_given.choice.octave_shift, 1);
}

TEST(ChooseKeyAndOctave, NotationsWithoutPitchesTakeTheDefaultKeyUnshifted) {
    const Chosen chosen = choose(InputMode::TAVRI, "A1 B2 C3", with_shift(2));
    EXPECT_EQ(chosen.choice.song_key, model::constants::DEFAULT_KEY);
    EXPECT_EQ(chosen.choice.octave_shift, 0);
}

// Notations are ranked by the icons they read whole once their key and octave are chosen;
// equal ones stay in the order of likelihood, and a notation found alone is not tried.
TEST(RankNotations, TheNotationThatKeepsTheMostNotesComesFirst) {
    struct Fit {
        InputMode mode;
        std::size_t kept;
    };
    struct Case {
        std::string name;
        model::InstrumentType instrument;
        std::vector<std::string> notes;
        std::vector<Fit> expected;
    };
    const std::vector<Case> cases{
        // A plain title line makes English the likelier reading of these grid songs.
        {"harp grid song",
         model::InstrumentType::HARP,
         {"Dee", "A1 B2 C3 A1B2 C5 B4 A3 C1 B5 A2 C2"},
         {{InputMode::TAVRI, 11}, {InputMode::ENGLISH, 8}}},
        {"drum grid song",
         model::InstrumentType::DRUM,
         {"Drum beat", "A1 A2 A3 A4 B1 B2 B3 B4", "A1B1 A2B2 A3B3 A4B4 . A1-A2-A3-A4"},
         {{InputMode::TAVRI, 14}, {InputMode::ENGLISH, 5}}},
        {"tie",
         model::InstrumentType::HARP,
         {"A1 B2 C3"},
         {{InputMode::TAVRI, 3}, {InputMode::ENGLISH, 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const model::RunContext context = model::testing::shipped_run_context();
        SongPipeline pipeline(context, "en_US", "unused", [](std::string_view) {});
        pipeline.start_song(parsers::Warnings::SILENT);
        pipeline.set_instrument_type(c.instrument);
        const std::vector<NotationFit> fits =
            rank_notations(pipeline, c.notes, pipeline.notation_guess(c.notes), {});
        ASSERT_EQ(fits.size(), c.expected.size());
        for (std::size_t i = 0; i < fits.size(); ++i) {
            EXPECT_EQ(fits[i].input_mode, c.expected[i].mode) << i;
            EXPECT_EQ(fits[i].kept, c.expected[i].kept) << i;
            EXPECT_TRUE(fits[i].choice.has_value()) << i;
        }
        // The trials leave the pipeline as it was: no notation chosen.
        EXPECT_EQ(pipeline.get_song_parser(), nullptr);
    }

    const model::RunContext context = model::testing::shipped_run_context();

    SongPipeline pipeline(context, "en_US", "unused", [](std::string_view) {});
    const SongInput english({"C4 D4 E4 F4 G4"});
    const std::vector<NotationFit> alone =
        rank_notations(pipeline, english, pipeline.notation_guess(english), {});
    ASSERT_EQ(alone.size(), 1U);
    EXPECT_EQ(alone.front().input_mode, InputMode::ENGLISH);
    EXPECT_FALSE(alone.front().choice.has_value());
}

}  // namespace
}  // namespace tavri::maker
