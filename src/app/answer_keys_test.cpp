/*
 * Checks which stock queries count as questions, which name is suggested for a mistaken key, and
 * the exact warnings printed. The first two tests call the lookup functions directly. The last one
 * runs warn_unknown_keys() three times over one set of answers, changing the kind of file and the
 * locale, and empties the captured output between the runs.
 */
#include "app/answer_keys.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/output.h"

namespace tavri::app {
namespace {
using ::testing::HasSubstr;
using ::testing::Not;

// Tests for names that must be present or absent instead of the whole list, so a new stock query
// does not break it.
TEST(AnswerKeysTest, QuestionNamesAreTheQuestionsThatTakeAnAnswer) {
    const std::vector<std::string>& names = question_names();
    for (const char* name :
         {"instrument_type", "notes_file", "file", "notes", "musical_notation", "possible_keys",
          "recommended_key", "octave_shift", "many_errors", "empty_song", "render_modes",
          "game_platform", "gamepad_layout", "aspect_ratio", "song_bpm", "keep_meta", "song_title",
          "original_artist", "transcript_writer"}) {
        EXPECT_THAT(names, ::testing::Contains(name));
    }
    // Information texts and the dialogue's own opening are answered by no one.
    for (const char* name : {"few_errors", "one_possible_key", "discord_ad", "create_song"}) {
        EXPECT_THAT(names, Not(::testing::Contains(name)));
    }
}

// The cases follow the order of the search: a word of the name, a word of the English question,
// then the edit distance. "render_mode" and "keepmeta" are each one inserted character away from
// their names.
TEST(AnswerKeysTest, NearestQuestionNameOfAMistakenKey) {
    const struct {
        const char* key;
        const char* nearest;
    } cases[] = {
        {"tempo", "song_bpm"},          // a word of the question
        {"artist", "original_artist"},  // a word of the name
        {"Title", "song_title"},        // case does not matter
        {"sng_title", "song_title"},    // a typo
        {"render_mode", "render_modes"}, {"keepmeta", "keep_meta"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(nearest_question_name(c.key), c.nearest);
    }
}

TEST(AnswerKeysTest, UnknownKeysAreWarnedAboutOnceEach) {
    // "tempo" stands here twice, yet one warning is expected for it, as the map has one entry per
    // key. "song_bpm" is a proper name and must not be mentioned.
    const AnswerFile file(support::yaml::load_text(
        "tempo: 120\nsong_bpm: 120\nlocale: fr_FR\ntempo: 130\nsng_title: X\n", "a.yaml"));
    support::OutputCapture output;

    warn_unknown_keys(file, "prefs.yaml", AnswerFileKind::PREFERENCES, "en_US");
    const std::string preferences = output.take();
    warn_unknown_keys(file, "song.yaml", AnswerFileKind::BATCH_SONG, "en_US");
    const std::string batch = output.take();
    warn_unknown_keys(file, "song.yaml", AnswerFileKind::BATCH_SONG, "fr_FR");
    const std::string french = output.take();

    // The full text is compared, which also shows that "locale" passes without a warning in the
    // preferences and that warnings follow the order of the keys.
    EXPECT_EQ(preferences,
              "tavrimusic: warning: prefs.yaml: 'tempo' is not the name of a question and is "
              "ignored. Did you mean 'song_bpm'?\n"
              "tavrimusic: warning: prefs.yaml: 'sng_title' is not the name of a question and is "
              "ignored. Did you mean 'song_title'?\n");
    // A batch song file does not set the language.
    EXPECT_THAT(batch, HasSubstr("song.yaml: 'locale' is not the name of a question"));
    // The locale argument changes the wording of the message but not the suggestion, which is
    // still searched for among English words.
    EXPECT_THAT(french, HasSubstr("song.yaml: « tempo » n'est le nom d'aucune question"));
}

}  // namespace
}  // namespace tavri::app
