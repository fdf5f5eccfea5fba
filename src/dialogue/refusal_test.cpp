#include "dialogue/refusal.h"

#include <gtest/gtest.h>

#include "dialogue/communicator.h"
#include "dialogue/testing.h"
#include "model/modes.h"
#include "support/output.h"

namespace tavri::dialogue {
namespace {

using testing::TestPuppet;

Value every(model::ModeKind kind) {
    Value::List items;
    for (const model::EnumValue& item : model::members_of(kind)) {
        items.emplace_back(item);
    }
    return Value(std::move(items));
}

// Stock questions as the sheet maker sends them, in the program's own language files.
class RefusalTest : public ::testing::Test {
protected:
    QueryPtr ask(std::string_view name, const QueryOverrides& overrides = {}) {
        return m_maker.communicator().send_stock_query(name, m_player, std::nullopt, overrides);
    }

    support::OutputCapture m_output;
    TestPuppet m_player{"command_line"};
    TestPuppet m_maker{"music_sheet_maker"};
};

TEST_F(RefusalTest, SaysWhyAndWhatTheQuestionTakes) {
    const QueryOverrides formats{.limits = every(model::ModeKind::RENDER_MODE)};
    const QueryOverrides keys{.limits = Value(Value::List{Value("C"), Value("G"), Value("F")})};
    const struct {
        std::string_view query;
        QueryOverrides overrides;
        const char* given;
        const char* reason;
    } cases[] = {
        {"instrument_type",
         {},
         "guitar",
         "'guitar' is not an instrument: harp or drum, or a number from 0 to 1"},
        {"aspect_ratio",
         {},
         "16:9",
         "'16:9' is not a page shape: widescreen, oldtv, square, a4 or vertpanel, or a number "
         "from 0 to 4"},
        {"render_modes", formats, "png xbox",
         "'xbox' is not an output format: html, svg, png, midi, json, grid, english, jianpu, "
         "doremi or pdf, or numbers from 0 to 9; give one or more, separated by spaces"},
        {"possible_keys", keys, "", "An answer is needed: C, G or F, or a number from 0 to 2"},
        {"octave_shift", {}, "-9", "-9 is out of range: give a whole number from -6 to 6"},
        {"octave_shift",
         {},
         "minus 3",
         "'minus 3' is not a number: give a whole number from -6 to 6"},
        {"song_bpm",
         {},
         "99.5",
         "'99.5' is not a whole number: give a whole number from 12 to 1200"},
        {"keep_meta", {}, "maybe", "'maybe' is not an answer to this question: answer yes or no"},
        {"original_artist", {}, " ", "An answer is needed"},
        {"file",
         {.limits = Value("/")},
         "englsh.txt",
         "No song file is named 'englsh.txt': give the name of a file in /"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        const QueryPtr query = ask(c.query, c.overrides);
        static_cast<void>(query->reply_to(Value(c.given)));
        EXPECT_EQ(refusal_reason(*query, "en_US"), c.reason);
    }
}

TEST_F(RefusalTest, NothingToSayForValidAnswersAndHelp) {
    for (const char* given : {"drum", "1", "?"}) {
        SCOPED_TRACE(given);
        const QueryPtr query = ask("instrument_type");
        static_cast<void>(query->reply_to(Value(given)));
        EXPECT_EQ(refusal_reason(*query, "en_US"), std::nullopt);
    }
    EXPECT_EQ(refusal_reason(*ask("instrument_type"), "en_US"), std::nullopt);
}

TEST_F(RefusalTest, SpeaksTheUsersLanguage) {
    const QueryPtr query = ask("octave_shift");
    static_cast<void>(query->reply_to(Value("9")));
    EXPECT_EQ(refusal_reason(*query, "fr_FR"),
              "9 est hors limites : donnez un nombre entier de -6 à 6");
}

TEST_F(RefusalTest, ALongMenuIsNotShownAgain) {
    const QueryPtr formats = ask("render_modes", {.limits = every(model::ModeKind::RENDER_MODE)});
    EXPECT_EQ(question_again(*formats), formats->get_question());
    const QueryPtr instrument = ask("instrument_type");
    EXPECT_EQ(question_again(*instrument), instrument->get_result());
    const QueryPtr octave = ask("octave_shift");
    EXPECT_EQ(question_again(*octave), octave->get_result());
}

}  // namespace
}  // namespace tavri::dialogue
