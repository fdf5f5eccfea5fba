/*
 * Checks the front-end records against stock queries and against song bundles with fixed renders.
 * In the question tests the maker sends a query to the player, and the record made from it is
 * compared with literal JSON. Several comparisons use the dumped text, in which the order of the
 * keys counts. The song tests run the other way round: the player asks the maker for a song, and
 * the reply carries the bundle.
 */
#include "maker/front_end_records.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "dialogue/errors.h"
#include "dialogue/testing.h"
#include "maker/song_bundle_payload.h"
#include "model/modes.h"

namespace tavri::maker {
namespace {

using dialogue::Communicator;
using dialogue::CommunicatorError;
using dialogue::QueryPtr;
using dialogue::Replacements;
using dialogue::Reply;
using dialogue::Value;
using dialogue::testing::DialogueTest;
using dialogue::testing::TestPuppet;
using model::EnumValue;
using model::GamepadLayout;
using model::RenderMode;
using nlohmann::ordered_json;
using render::ByteBuffer;
using render::TextBuffer;

// The maker asks and the player answers. Both puppets are made anew for each test, so no query is
// left over from another.
class FrontEndRecordsTest : public DialogueTest {
protected:
    Communicator& maker() { return m_maker.communicator(); }

    TestPuppet m_maker{"music_sheet_maker"};
    TestPuppet m_player{"command_line"};
};

// Wraps each layout as an enum value, the form that a choice needs to be described in a locale.
Value layouts(std::initializer_list<GamepadLayout> members) {
    Value::List items;
    for (const GamepadLayout layout : members) {
        items.emplace_back(EnumValue::of(layout));
    }
    return Value(std::move(items));
}

TEST_F(FrontEndRecordsTest, ConsoleAndChatBotForms) {
    const QueryPtr yes_no = maker().send_stock_query("keep_meta", m_player);
    // The console form adds the "(yes/no)" hint to the question. The chat-bot gets the bare
    // question and finds the hinted form under "result".
    EXPECT_EQ(maker().query_to_stdout(*yes_no), "Metadata found.\nKeep it? (yes/no)");
    EXPECT_EQ(query_to_discord(*yes_no).dump(), ordered_json::parse(R"json({
                  "question": "Metadata found.\nKeep it?",
                  "yesnos": [{"number": 0, "text": "yes"}, {"number": 1, "text": "no"},
                             {"number": 2, "text": "y"}, {"number": 3, "text": "n"}],
                  "result": "Metadata found.\nKeep it? (yes/no)"})json")
                                                    .dump());

    // The reply "?" asks for help, so the same query now puts its help text above the foreword.
    static_cast<void>(yes_no->reply_to(Value("?")));
    EXPECT_EQ(query_to_discord(*yes_no)["question"], "Keep help\nMetadata found.\nKeep it?");

    const QueryPtr shape = maker().send_stock_query("aspect_ratio", m_player);
    const ordered_json record = query_to_discord(*shape);
    EXPECT_EQ(record["question"], "\nShape?");  // the empty foreword is joined too
    ASSERT_EQ(record["options"].size(), 5U);
    EXPECT_EQ(record["options"][3], ordered_json({{"number", 3}, {"text", "Paper"}}));
    EXPECT_FALSE(record.contains("yesnos"));

    // Limits alone do not make options: two keys are given, yet the record leaves the list out.
    const QueryPtr keys =
        maker().send_stock_query("possible_keys", m_player, std::nullopt,
                                 {.limits = Value(Value::List{Value("C"), Value("G")})});
    EXPECT_FALSE(query_to_discord(*keys).contains("options"));
}

TEST_F(FrontEndRecordsTest, WebsiteQuestionRecords) {
    // The queries cover different cases: a boolean with short forms, two that accept a file,
    // several choices at once, choices with images, and a free text that has been answered.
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
    // The blanks around the key are gone in the record, which shows "D".
    static_cast<void>(keys->reply_to(Value(" D ")));

    const ordered_json records =
        queries_to_website_questions({yes_no, notes_file, file, modes, layout, keys}, "en_US");
    ASSERT_EQ(records.size(), 6U);

    EXPECT_EQ(
        records[0]["choices"],
        ordered_json::parse(R"([{"number": 0, "text": "yes"}, {"number": 1, "text": "no"}])"));
    EXPECT_EQ(records[1]["question"]["accepts_file"], true);
    // A long answer without reply or default text: the length is still told, and both texts are
    // empty.
    EXPECT_EQ(records[1]["answer"],
              ordered_json({{"answer_length", "long"}, {"long_text", ""}, {"short_text", ""}}));
    EXPECT_EQ(records[2]["question"]["accepts_file"], true);
    EXPECT_EQ(records[3]["question"]["question"], "Formats? leave it empty");
    EXPECT_EQ(records[3]["question"]["multiple_choices"], true);
    EXPECT_EQ(records[3]["question"]["accepts_file"], false);
    // Nothing was answered, so the text of the stock default is shown.
    EXPECT_EQ(records[3]["answer"]["short_text"], "all");
    EXPECT_EQ(records[3]["choices"][1], ordered_json({{"number", 1}, {"text", "Sound"}}));
    // The text is the layout's description in the locale, while the image path is built from its
    // nickname.
    EXPECT_EQ(records[4]["choices"][1],
              ordered_json({{"number", 1}, {"text", "P two"}, {"image", "gamepads/PS2"}}));
    EXPECT_EQ(records[4]["answer"]["short_text"], "P one");

    const ordered_json& key = records[5];
    // A placeholder without a replacement stays as written. The replacement for {skip} shows in
    // the question, which ends in "-", while the foreword is expected to keep {skip}.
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
std::shared_ptr<SongBundlePayload> bundle_of(std::string_view title, std::string_view artist,
                                             const std::vector<SongBundle::Render>& renders) {
    // The metadata is set in the order in which the result record is expected to list it.
    SongBundle bundle;
    bundle.set_meta_value("title", std::string(title));
    bundle.set_meta_value("artist", std::string(artist));
    bundle.set_meta_value("transcript", "me");
    bundle.set_meta_value("song_key", "C");
    for (const auto& [mode, buffers] : renders) {
        bundle.add_render(mode, buffers);
    }
    return std::make_shared<SongBundlePayload>(std::move(bundle));
}

class WebsiteResultTest : public FrontEndRecordsTest {
protected:
    // Here the player asks and the maker replies. The reply is returned by shared pointer, which
    // keeps it alive while the test reads the record made from it.
    std::shared_ptr<Reply> reply_with(Value result) {
        const QueryPtr create = m_player.communicator().send_stock_query("create_song", m_maker);
        return create->reply_to(std::move(result));
    }

    // 0x89 cannot start a UTF-8 character and the last byte is zero, so treating these bytes as
    // text would show in the comparison.
    const std::vector<std::uint8_t> m_png_bytes{0x89, 'P', 'N', 'G', 0};
};

TEST_F(WebsiteResultTest, FilesAndSavesPerBuffer) {
    // Empty title and artist lead to the file name "Nameless". The modes have one, zero and two
    // buffers, so three files are expected: 1 + 0 + 2.
    const auto bundle =
        bundle_of("", "",
                  {{RenderMode::HTML, {TextBuffer{"<html/>"}}},
                   {RenderMode::MIDI, {}},
                   {RenderMode::PNG, {ByteBuffer{m_png_bytes}, ByteBuffer{{'2'}}}}});
    const auto reply = reply_with(Value(Value::PayloadPtr(bundle)));
    ASSERT_EQ(reply->get_validity(), true);
    const ordered_json record = reply_to_website_result(*reply, "en_US");

    EXPECT_EQ(record["song_meta"].dump(),
              R"({"title":"","artist":"","transcript":"me","song_key":"C"})");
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
    // Asserted first, as get_binary throws on a value of another type.
    ASSERT_TRUE(saves[1]["buffer"].is_binary());
    EXPECT_EQ(saves[1]["buffer"].get_binary(), (std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', 0}));
}

TEST_F(WebsiteResultTest, NamedBundleAndWrongResults) {
    // Artist and title are joined as "Queen__Song"; the number and the two-part extension follow.
    const auto bundle = bundle_of("Song", "Queen", {{RenderMode::TAVRIJSON, {TextBuffer{"{}"}}}});
    const ordered_json record =
        reply_to_website_result(*reply_with(Value(Value::PayloadPtr(bundle))), "en_US");
    EXPECT_EQ(record["saves"][0]["name"], "Queen__Song_0.json.txt");

    // Caught by hand, because the message is compared as well as the type: the text value is
    // reported by its kind.
    try {
        static_cast<void>(reply_to_website_result(*reply_with(Value("text")), "en_US"));
        ADD_FAILURE() << "no error";
    } catch (const CommunicatorError& error) {
        EXPECT_STREQ(error.what(), "Unexpected type for song_bundle:text");
    }
}

}  // namespace
}  // namespace tavri::maker
