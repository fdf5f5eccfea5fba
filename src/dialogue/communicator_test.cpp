/*
 * Exercises a communicator from both ends of the dialogue, with two test puppets as sender and
 * recipient. Stock queries are looked up by name, built with replacements and overrides, and sent;
 * the tests then read the query itself and the memories of both puppets. Receiving and the choice
 * of locale are tested with further puppets built on the spot. The placeholder filler is also run
 * on its own, without any puppet. Table-driven cases set SCOPED_TRACE, so a failure names its row.
 */
#include "dialogue/communicator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "dialogue/errors.h"
#include "dialogue/query_choice.h"
#include "dialogue/query_open.h"
#include "dialogue/reply.h"
#include "dialogue/testing.h"
#include "model/modes.h"

namespace tavri::dialogue {
namespace {

using model::GamepadLayout;
using model::RenderMode;
using testing::DialogueTest;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using testing::TestPuppet;

// googletest builds a new fixture for each test, so no query stored by one test is counted in
// another. The sizes expected below depend on that.
class CommunicatorTest : public DialogueTest {
protected:
    Communicator& maker() { return m_maker.communicator(); }

    TestPuppet m_maker{"music_sheet_maker"};
    TestPuppet m_player{"command_line"};
};

// Four spellings must reach one entry. The unknown name then shows that the error quotes the
// normalised form, "sing_along", and not the text the caller gave.
TEST_F(CommunicatorTest, StockQueryNamesAreNormalised) {
    for (const char* name : {"render_modes", "Render Modes", "render-modes", "RENDER_modes"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(maker().get_stock_query(name).name, "render_modes");
    }
    try {
        static_cast<void>(maker().get_stock_query("Sing Along"));
        // Reached only when the lookup returns; without it a missing exception would go unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const CommunicatorError& error) {
        EXPECT_STREQ(error.what(), "sing_along is not a standard query");
    }
}

TEST_F(CommunicatorTest, EveryStockQueryCanBeSentWhereTheSenderNeedNotSupplyLimits) {
    // Choice queries whose choices the sender must pass as an override; sent without them, they
    // fail during construction.
    const std::set<std::string> needs_limits{"render_modes", "gamepad_layout", "musical_notation",
                                             "possible_keys"};
    // 33 names, of which the 4 in needs_limits fail, so 29 queries are built and stored. Adding a
    // name here changes both sizes checked at the end.
    for (const char* name : {"create_song",
                             "information",
                             "instructions_command_line",
                             "instructions_tavri_music_website",
                             "instructions_music_cog",
                             "render_modes",
                             "aspect_ratio",
                             "instrument_type",
                             "game_platform",
                             "gamepad_layout",
                             "song_bpm",
                             "song_title",
                             "original_artist",
                             "transcript_writer",
                             "notes_file",
                             "file",
                             "notes",
                             "one_input_mode",
                             "musical_notation",
                             "keep_meta",
                             "no_possible_key",
                             "one_possible_key",
                             "possible_keys",
                             "recommended_key",
                             "octave_shift",
                             "one_song_file",
                             "several_song_files",
                             "no_song_file",
                             "few_errors",
                             "many_errors",
                             "empty_song",
                             "tavrijson_url",
                             "discord_ad"}) {
        SCOPED_TRACE(name);
        const StockQuery& stock = maker().get_stock_query(name);
        // In this list create_song alone carries a handler; the others must have none.
        EXPECT_EQ(stock.handler, std::string_view(name) == "create_song"
                                     ? std::optional<std::string>("create_song")
                                     : std::nullopt);
        if (needs_limits.contains(name)) {
            try {
                static_cast<void>(maker().send_stock_query(name, m_player));
                ADD_FAILURE() << "no error";
            } catch (const InvalidQueryError& error) {
                EXPECT_STREQ(error.what(), "QueryChoice called with no choices");
            }
        } else {
            const QueryPtr query = maker().send_stock_query(name, m_player);
            EXPECT_EQ(query->get_class(), stock.query_class);
            EXPECT_TRUE(query->get_is_sent());
        }
    }
    // Nothing is stored or sent for the queries that could not be built.
    EXPECT_EQ(maker().memory().size(), 29U);
    // The player's copy arrives through Query::send, which hands the query to the recipient
    // puppet; the same 29 must be on both sides.
    EXPECT_EQ(m_player.communicator().memory().size(), 29U);
}

// The second query names the first as a prerequisite. Sending does not wait for the prerequisite's
// answer, so both are stored in order although neither has a reply.
TEST_F(CommunicatorTest, SendingStoresOnBothSides) {
    const QueryPtr first = maker().send_stock_query("Keep Meta", m_player);
    const QueryPtr query =
        maker().send_stock_query("possible_keys", m_player, std::nullopt,
                                 {.limits = Value(Value::List{Value("C"), Value("{skip}")}),
                                  .prerequisites = std::vector<QueryPtr>{first}});
    EXPECT_EQ(first->get_name(), "Keep Meta");  // as the caller wrote it
    EXPECT_EQ(query->get_sender().puppet(), &m_maker);
    EXPECT_EQ(query->get_recipient().puppet(), &m_player);
    // The limit "{skip}" comes out untouched: overrides are set after the placeholders are filled,
    // so braces in them are plain text.
    EXPECT_EQ(query->get_result(), "Key? C, {skip}\n");
    EXPECT_EQ(query->get_prerequisites(), std::vector<QueryPtr>{first});
    EXPECT_EQ(maker().memory().queries(), (std::vector<QueryPtr>{first, query}));
    EXPECT_EQ(m_player.communicator().memory().recall("possible_keys"),
              std::vector<QueryPtr>{query});
}

// Each text is filled on its own, and a pass that finds a name without replacement leaves that
// text as it was. In the third row the first pass turns "{skip}" into "keep {song_key}" and the
// second turns that into "keep D". The afterword loses one pair of braces in the first pass,
// "{song_key} it is", and becomes "D it is" in the second.
TEST_F(CommunicatorTest, PlaceholdersAreFilledInTwoPasses) {
    const struct {
        const char* label;
        std::optional<Replacements> replacements;
        const char* foreword;
        const char* question;
        const char* afterword;
    } cases[] = {
        {"no replacements", std::nullopt, "Default {song_key}; {skip}", "Which key? {skip}",
         "{{song_key}} it is"},
        {"skip only: a text naming another placeholder stays whole",
         Replacements{{"skip", "press Enter"}}, "Default {song_key}; {skip}",
         "Which key? press Enter", "{song_key} it is"},
        {"a replacement holding a placeholder",
         Replacements{{"skip", "keep {song_key}"}, {"song_key", "D"}}, "Default D; keep D",
         "Which key? keep D", "D it is"},
        {"an empty map still turns doubled braces", Replacements{}, "Default {song_key}; {skip}",
         "Which key? {skip}", "{song_key} it is"},
    };
    // Without a map no pass runs, so doubled braces stay doubled; an empty map does run them and
    // leaves single braces.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QueryPtr query =
            maker().send_stock_query("recommended_key", m_player, c.replacements);
        EXPECT_EQ(query->get_foreword(), c.foreword);
        EXPECT_EQ(query->get_question(), c.question);
        EXPECT_EQ(query->get_afterword(), c.afterword);
        EXPECT_EQ(query->get_help_text(), "Keys help");
    }
}

// One call makes one pass: "{b}" gives "{a}", which is not filled again. An empty name counts as a
// name without replacement, and one bad brace makes the whole result absent, not just the part
// around it.
TEST(FillPlaceholders, BracesAndNames) {
    const Replacements values{{"a", "1"}, {"b", "{a}"}};
    const struct {
        const char* text;
        std::optional<std::string> expected;
    } cases[] = {
        {"x{a}y{b}", "x1y{a}"},   {"{{a}} }}", "{a} }"}, {"{c}", std::nullopt},
        {"{}", std::nullopt},     {"{a", std::nullopt},  {"a}", std::nullopt},
        {"{a{b}}", std::nullopt}, {"plain", "plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fill_placeholders(c.text, values), c.expected);
    }
}

// The query without recipient shares a call with a valid one, which shows that it is dropped
// without an error and does not keep the other from being stored.
TEST_F(CommunicatorTest, ReceiveKeepsOnlyQueriesForTheOwner) {
    TestPuppet bot("music_cog");
    const QueryPtr for_player =
        Query::create<QueryOpen>({.sender = m_maker, .recipient = m_player, .question = "A"});
    const QueryPtr to_nobody = Query::create<QueryOpen>({.sender = m_maker, .question = "B"});
    const QueryPtr for_bot =
        Query::create<QueryOpen>({.sender = m_maker, .recipient = bot, .question = "C"});
    Communicator& player = m_player.communicator();
    player.receive({for_player, to_nobody});
    EXPECT_EQ(player.memory().queries(), std::vector<QueryPtr>{for_player});
    try {
        player.receive({for_bot});
        ADD_FAILURE() << "no error";
    } catch (const InvalidQueryError& error) {
        // The start of the message holds the query's identifier, so only the part after it is
        // compared.
        EXPECT_THAT(error.what(), HasSubstr("'music_cog'. It must be among 'command_line'"));
    }
}

TEST_F(CommunicatorTest, LocaleFallsBackToTheOwnersThenTheSystems) {
    TestPuppet french("fr_owner", "fr_FR");
    EXPECT_EQ(Communicator(french, "x").get_locale(), "fr_FR");
    EXPECT_EQ(Communicator(french, "en_US").get_locale(), "en_US");
    // Discards the output captured so far, so that the next check sees only what building the last
    // puppet prints.
    static_cast<void>(m_output.take());
    TestPuppet nowhere("nowhere", "?");
    EXPECT_THAT(m_output.take(),
                HasSubstr("tavrimusic: warning: '?' is not a language code: "));
    EXPECT_EQ(nowhere.communicator().debug_form(), "<Communicator, owner=nowhere, 0 queries>");
}

}  // namespace
}  // namespace tavri::dialogue
