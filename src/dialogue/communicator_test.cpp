#include "dialogue/communicator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "dialogue/errors.h"
#include "dialogue/query_choice.h"
#include "dialogue/query_open.h"
#include "dialogue/reply.h"
#include "dialogue/song_bundle_view.h"
#include "dialogue/testing.h"
#include "model/modes.h"

namespace tavri::dialogue {
namespace {

using model::GamepadLayout;
using model::RenderMode;
using nlohmann::ordered_json;
using testing::DialogueTest;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using testing::TestPuppet;

class CommunicatorTest : public DialogueTest {
protected:
    Communicator& maker() { return m_maker.communicator(); }

    TestPuppet m_maker{"music_sheet_maker"};
    TestPuppet m_player{"command_line"};
};

Value layouts(std::initializer_list<GamepadLayout> members) {
    Value::List items;
    for (const GamepadLayout layout : members) {
        items.emplace_back(EnumValue::of(layout));
    }
    return Value(std::move(items));
}

TEST_F(CommunicatorTest, StockQueryNamesAreNormalised) {
    for (const char* name : {"render_modes", "Render Modes", "render-modes", "RENDER_modes"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(maker().get_stock_query(name).name, "render_modes");
    }
    try {
        static_cast<void>(maker().get_stock_query("Sing Along"));
        ADD_FAILURE() << "no error";
    } catch (const CommunicatorError& error) {
        EXPECT_STREQ(error.what(), "sing_along is not a standard query");
    }
}

TEST_F(CommunicatorTest, EveryStockQueryCanBeSentWhereTheSenderNeedNotSupplyLimits) {
    const std::set<std::string> needs_limits{"render_modes", "gamepad_layout", "musical_notation",
                                             "possible_keys"};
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
    EXPECT_EQ(m_player.communicator().memory().size(), 29U);
}

TEST_F(CommunicatorTest, SendingStoresOnBothSides) {
    const QueryPtr first = maker().send_stock_query("Keep Meta", m_player);
    const QueryPtr query =
        maker().send_stock_query("possible_keys", m_player, std::nullopt,
                                 {.limits = Value(Value::List{Value("C"), Value("{skip}")}),
                                  .prerequisites = std::vector<QueryPtr>{first}});
    EXPECT_EQ(first->get_name(), "Keep Meta");  // as the caller wrote it
    EXPECT_EQ(query->get_sender().puppet(), &m_maker);
    EXPECT_EQ(query->get_recipient().puppet(), &m_player);
    EXPECT_EQ(query->get_result(), "Key? C, {skip}\n");
    EXPECT_EQ(query->get_prerequisites(), std::vector<QueryPtr>{first});
    EXPECT_EQ(maker().memory().queries(), (std::vector<QueryPtr>{first, query}));
    EXPECT_EQ(m_player.communicator().memory().recall("possible_keys"),
              std::vector<QueryPtr>{query});
}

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
        EXPECT_THAT(error.what(), HasSubstr("'music_cog'. It must be among 'command_line'"));
    }
}

TEST_F(CommunicatorTest, LocaleFallsBackToTheOwnersThenTheSystems) {
    TestPuppet french("fr_owner", "fr_FR");
    EXPECT_EQ(Communicator(french, "x").get_locale(), "fr_FR");
    EXPECT_EQ(Communicator(french, "en_US").get_locale(), "en_US");
    static_cast<void>(m_output.take());
    TestPuppet nowhere("nowhere", "?");
    EXPECT_THAT(m_output.take(),
                HasSubstr("\n**WARNING: bad locale type ? passed to Communicator. Reverting to "));
    EXPECT_EQ(nowhere.communicator().debug_form(), "<Communicator, owner=nowhere, 0 queries>");
}

TEST_F(CommunicatorTest, ConsoleAndChatBotForms) {
    const QueryPtr yes_no = maker().send_stock_query("keep_meta", m_player);
    EXPECT_EQ(maker().query_to_stdout(*yes_no), "Metadata found.\nKeep it? (yes/no)");
    EXPECT_EQ(maker().query_to_discord(*yes_no).dump(), ordered_json::parse(R"json({
                  "question": "Metadata found.\nKeep it?",
                  "yesnos": [{"number": 0, "text": "yes"}, {"number": 1, "text": "no"},
                             {"number": 2, "text": "y"}, {"number": 3, "text": "n"}],
                  "result": "Metadata found.\nKeep it? (yes/no)"})json")
                                                            .dump());

    static_cast<void>(yes_no->reply_to(Value("?")));
    EXPECT_EQ(maker().query_to_discord(*yes_no)["question"],
              "Keep help\nMetadata found.\nKeep it?");

    const QueryPtr shape = maker().send_stock_query("aspect_ratio", m_player);
    const ordered_json record = maker().query_to_discord(*shape);
    EXPECT_EQ(record["question"], "\nShape?");  // the empty foreword is joined too
    ASSERT_EQ(record["options"].size(), 5U);
    EXPECT_EQ(record["options"][3], ordered_json({{"number", 3}, {"text", "Paper"}}));
    EXPECT_FALSE(record.contains("yesnos"));

    const QueryPtr keys =
        maker().send_stock_query("possible_keys", m_player, std::nullopt,
                                 {.limits = Value(Value::List{Value("C"), Value("G")})});
    EXPECT_FALSE(maker().query_to_discord(*keys).contains("options"));
}

TEST_F(CommunicatorTest, WebsiteQuestionRecords) {
    const QueryPtr yes_no = maker().send_stock_query("keep_meta", m_player);
    const QueryPtr notes_file = maker().send_stock_query("notes_file", m_player);
    const QueryPtr file = maker().send_stock_query("file", m_player);
    const QueryPtr modes = maker().send_stock_query(
        "render_modes", m_player, Replacements{{"all_modes", "leave it empty"}},
        {.limits = Value(Value::List{Value(EnumValue::of(RenderMode::PNG)),
                                     Value(EnumValue::of(RenderMode::MIDI))})});
    const QueryPtr layout =
        maker().send_stock_query("gamepad_layout", m_player, std::nullopt,
                                 {.limits = layouts({GamepadLayout::PS1, GamepadLayout::PS2}),
                                  .default_answer = Value(EnumValue::of(GamepadLayout::PS1))});
    const QueryPtr keys =
        maker().send_stock_query("recommended_key", m_player, Replacements{{"skip", "-"}});
    static_cast<void>(keys->reply_to(Value(" D ")));

    const ordered_json records =
        maker().queries_to_website_questions({yes_no, notes_file, file, modes, layout, keys});
    ASSERT_EQ(records.size(), 6U);

    EXPECT_EQ(
        records[0]["choices"],
        ordered_json::parse(R"([{"number": 0, "text": "yes"}, {"number": 1, "text": "no"}])"));
    EXPECT_EQ(records[1]["question"]["accepts_file"], true);
    EXPECT_EQ(records[1]["answer"],
              ordered_json({{"answer_length", "long"}, {"long_text", ""}, {"short_text", ""}}));
    EXPECT_EQ(records[2]["question"]["accepts_file"], true);
    EXPECT_EQ(records[3]["question"]["question"], "Formats? leave it empty");
    EXPECT_EQ(records[3]["question"]["multiple_choices"], true);
    EXPECT_EQ(records[3]["question"]["accepts_file"], false);
    EXPECT_EQ(records[3]["answer"]["short_text"], "all");
    EXPECT_EQ(records[3]["choices"][1], ordered_json({{"number", 1}, {"text", "Sound"}}));
    EXPECT_EQ(records[4]["choices"][1],
              ordered_json({{"number", 1}, {"text", "P two"}, {"image", "gamepads/PS2"}}));
    EXPECT_EQ(records[4]["answer"]["short_text"], "P one");

    const ordered_json& key = records[5];
    EXPECT_EQ(key["question"].dump(), ordered_json({{"foreword", "Default {song_key}; {skip}"},
                                                    {"question", "Which key? -"},
                                                    {"afterword", "{song_key} it is"},
                                                    {"help_text", "Keys help"},
                                                    {"input_tip", "a key"},
                                                    {"identifier", keys->get_identifier()},
                                                    {"accepts_file", false},
                                                    {"expect_answer", true},
                                                    {"multiple_choices", false}})
                                          .dump());
    EXPECT_EQ(key["choices"], ordered_json::array());
    EXPECT_EQ(
        key["answer"].dump(),
        ordered_json({{"answer_length", "short"}, {"long_text", ""}, {"short_text", "D"}}).dump());
}

// A bundle of fixed renders, as the sheet maker would hand over.
class FakeBundle : public SongBundleView {
public:
    FakeBundle(std::string stem, std::vector<RenderView> renders)
        : m_stem(std::move(stem)), m_renders(std::move(renders)) {}
    [[nodiscard]] std::vector<std::pair<std::string, std::string>> get_meta_entries()
        const override {
        return {{"title", "Song"}, {"artist", ""}, {"transcript", "me"}, {"song_key", "C"}};
    }
    [[nodiscard]] std::vector<RenderView> get_render_views() const override { return m_renders; }
    [[nodiscard]] std::string get_sanitized_song_filename() const override { return m_stem; }
    [[nodiscard]] std::string text_form() const override { return "<bundle>"; }

private:
    std::string m_stem;
    std::vector<RenderView> m_renders;
};

class WebsiteResultTest : public CommunicatorTest {
protected:
    std::shared_ptr<Reply> reply_with(Value result) {
        const QueryPtr create = m_player.communicator().send_stock_query("create_song", m_maker);
        return create->reply_to(std::move(result));
    }

    const std::string m_png_bytes{"\x89PNG\0", 5};
};

TEST_F(WebsiteResultTest, FilesAndSavesPerBuffer) {
    const auto bundle = std::make_shared<FakeBundle>(
        "", std::vector<RenderView>{
                {RenderMode::HTML, {{support::ContentKind::TEXT, "<html/>"}}},
                {RenderMode::MIDI, {}},
                {RenderMode::PNG,
                 {{support::ContentKind::BYTES, m_png_bytes}, {support::ContentKind::BYTES, "2"}}},
            });
    const auto reply = reply_with(Value(Value::PayloadPtr(bundle)));
    ASSERT_EQ(reply->get_validity(), true);
    const ordered_json record = maker().reply_to_website_result(*reply);

    EXPECT_EQ(record["song_meta"].dump(),
              R"({"title":"Song","artist":"","transcript":"me","song_key":"C"})");
    EXPECT_EQ(record["song_files"].dump(), ordered_json::parse(R"([
                  {"file_type": "text/html", "base_name": "Nameless_", "number": 0, "ext": ".html"},
                  {"file_type": "image/png", "base_name": "Nameless_", "number": 0, "ext": ".png"},
                  {"file_type": "image/png", "base_name": "Nameless_", "number": 1, "ext": ".png"}])")
                                               .dump());
    const ordered_json& saves = record["saves"];
    ASSERT_EQ(saves.size(), 3U);
    EXPECT_EQ(saves[0], ordered_json({{"name", "Nameless_0.html"}, {"buffer", "<html/>"}}));
    EXPECT_EQ(saves[1]["name"], "Nameless_0.png");
    EXPECT_EQ(saves[2]["name"], "Nameless_1.png");
    ASSERT_TRUE(saves[1]["buffer"].is_binary());
    EXPECT_EQ(saves[1]["buffer"].get_binary(), (std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', 0}));
}

TEST_F(WebsiteResultTest, NamedBundleAndWrongResults) {
    const auto bundle = std::make_shared<FakeBundle>(
        "Queen__Song",
        std::vector<RenderView>{{RenderMode::TAVRIJSON, {{support::ContentKind::TEXT, "{}"}}}});
    const ordered_json record =
        maker().reply_to_website_result(*reply_with(Value(Value::PayloadPtr(bundle))));
    EXPECT_EQ(record["saves"][0]["name"], "Queen__Song_0.json.txt");

    try {
        static_cast<void>(maker().reply_to_website_result(*reply_with(Value("text"))));
        ADD_FAILURE() << "no error";
    } catch (const CommunicatorError& error) {
        EXPECT_STREQ(error.what(), "Unexpected type for song_bundle:text");
    }
}

}  // namespace
}  // namespace tavri::dialogue
