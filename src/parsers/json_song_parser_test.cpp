#include "parsers/json_song_parser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/sheet_layout.h"
#include "parsers/music_theory.h"
#include "parsers/song_parser.h"
#include "support/output.h"

namespace tavri::parsers {
namespace {

using Lines = std::vector<std::string>;
using model::InputMode;

JsonValue json(std::string_view text) {
    return JsonValue::parse(text);
}

TEST(JsonSongParserTest, DetectsRecordings) {
    const struct {
        Lines lines;
        bool expected;
    } cases[] = {
        {{"[]"}, false},
        {{"[5]"}, false},
        {{R"([{"name": "x", "songNotes": []}])"}, true},
        {{R"({"name": "x"})"}, true},
        // Escaped braces are repaired.
        {{R"([\{"name": "x"}])"}, true},
        {{"  [", R"(  {"name": "x"})", "", "]  "}, true},
        {{"A1 B1 C1"}, false},
        {{"[A1 B1]"}, false},
        {{"x [{\"name\": \"x\"}]"}, false},
        {{std::string(100000, '[') + std::string(100000, ']')}, false},
        {{}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines.empty() ? "" : c.lines.front().substr(0, 40));
        EXPECT_EQ(JsonSongParser::detect_json(c.lines), c.expected);
    }
}

TEST(JsonSongParserTest, EncryptedRecordingsAreRecordingsThatCannotBeRead) {
    const std::string encrypted = R"([{"name": "x", "isEncrypted": true}])";
    support::OutputCapture capture;
    EXPECT_TRUE(JsonSongParser::detect_json({encrypted}));
    EXPECT_TRUE(JsonSongParser::detect_json({R"([{"name": "x", "isEncrypted": false}])"}));
    EXPECT_EQ(capture.take(), "");

    // Detection names the form, so that reading it can say why it fails.
    const MusicTheory detection = notation_detection("fr_FR");
    EXPECT_EQ(detection.detect_input_mode(encrypted), std::vector{InputMode::TAVRIJSON});
    SongParser parser(InputMode::TAVRIJSON, "fr_FR");
    try {
        static_cast<void>(parser.parse_song(SongInput({encrypted}), "C"));
        ADD_FAILURE() << "an encrypted recording was read";
    } catch (const SongParserError& error) {
        EXPECT_STREQ(error.what(), "cet enregistrement JSON est chiffré et ne peut pas être lu");
    }
    EXPECT_EQ(detection.detect_input_mode(R"([{"name": "x", "songNotes": []}])"),
              std::vector{InputMode::TAVRIJSON});
}

TEST(JsonSongParserTest, Metadata) {
    const struct {
        const char* text;
        ParsedMetadata expected;
    } cases[] = {
        {R"([{"name": "Song", "author": "Me", "arrangedBy": "", "transcribedBy": "You", "pitch": "D",
             "pitchLevel": 0}])",
         {true, {{"title", "Song"}, {"artist", "Me"}, {"transcript", "You"}, {"song_key", "D"}}}},
        {R"({"name": "", "arrangedBy": "A", "transcribedBy": "B", "pitch": "D", "pitchLevel": "Eb"})",
         {true, {{"title", ""}, {"artist", ""}, {"transcript", "A, B"}, {"song_key", "Eb"}}}},
        // Only a name marks the metadata as given.
        {R"([{"author": "Me", "pitchLevel": ""}])",
         {false, {{"title", ""}, {"artist", "Me"}, {"transcript", ""}, {"song_key", ""}}}},
        // Values of other types.
        {R"([{"name": 5, "author": [1], "transcribedBy": null}])",
         {true, {{"title", "5"}, {"artist", ""}, {"transcript", ""}, {"song_key", ""}}}},
        {"A1 B1", {false, {}}},
    };
    const JsonSongParser parser;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const ParsedMetadata metadata = parser.parse_metadata({c.text});
        EXPECT_EQ(metadata.changed, c.expected.changed);
        EXPECT_EQ(metadata.values, c.expected.values);
    }
}

TEST(JsonSongParserTest, KeysBecomeChordsAndRestsByTheirTimes) {
    const JsonSongParser parser;
    EXPECT_EQ(
        JsonSongParser::extract_note_interval({{100, "1Key0"}, {100, "1Key1"}, {400, "1Key2"}}),
        301);
    // Chord notes never set the interval.
    EXPECT_EQ(JsonSongParser::extract_note_interval({{0, "1Key0"}, {10, "1Key1"}, {20, "1Key2"}}),
              100);

    const std::vector<TimedKey> keys{{100, "1Key0"},  {100, "1Key1"},  {400, "1Key2"},
                                     {1002, "1Key3"}, {1906, "1Key4"}, {1955, "1Key14"}};
    EXPECT_EQ(parser.parse_json_midi(keys, 301),
              "01Key0001Key01 01Key02 . 01Key03 .*2 01Key0401Key14");
    EXPECT_EQ(parser.parse_json_midi({}, 301), "");
    // A hostile gap gives a bounded rest.
    EXPECT_EQ(parser.parse_json_midi({{0, "1Key0"}, {1e300, "1Key1"}}, 100),
              "01Key00 .*1000 01Key01");
}

TEST(JsonSongParserTest, ColumnRecordings) {
    const std::vector<std::string> no_names;
    // 220 bpm: a beat of 272 ms; an empty column keeps its place.
    EXPECT_EQ(JsonSongParser::parse_columns(
                  json(R"([[0, [[0, "1"]]], [0, []], [0, [[6, "1"], [12, "1"]]]])"), 220, no_names),
              (JsonLayers{{"1", {{100, "1Key0"}, {644, "1Key6"}, {644, "1Key12"}}}}));
    // Layers in number order, hexadecimal tags; a column of tempo 1 lasts half a beat.
    EXPECT_EQ(
        JsonSongParser::parse_columns(json(R"([[1, [[4, "a"]]], [0, [[2, "1"]]]])"), 220, no_names),
        (JsonLayers{{"1", {{236, "1Key2"}}}, {"10", {{100, "10Key4"}}}}));
    // Bit-string tags, recognised by the last column that has notes.
    EXPECT_EQ(
        JsonSongParser::parse_columns(
            json(R"([[0, [[0, "1000"]]], [1, [[5, "0011"]]], [0, [[3, "100"]]]])"), 220, no_names),
        (JsonLayers{{"1", {{100, "1Key0"}, {508, "1Key3"}}}, {"2", {{372, "2Key5"}}}}));
    // Instruments of the same name that follow each other share a layer.
    EXPECT_EQ(JsonSongParser::parse_columns(json(R"([[0, [[0, "1"], [1, "2"], [2, "3"]]]])"), 220,
                                            {"Piano", "Piano", "Flute"}),
              (JsonLayers{{"1", {{100, "1Key0"}, {100, "1Key1"}}}, {"3", {{100, "3Key2"}}}}));
}

TEST(JsonSongParserTest, RecordedAndTimedKeyRecordings) {
    EXPECT_EQ(JsonSongParser::parse_recorded(json(R"([[5, 100, "1000"], [6, 200.5, "0000"]])")),
              (JsonLayers{{"1", {{100, "1Key5"}, {200.5, "1Key6"}}}}));
    EXPECT_EQ(JsonSongParser::parse_recorded(json(R"([[5, 100, "a"]])")),
              (JsonLayers{{"10", {{100, "10Key5"}}}}));
    EXPECT_EQ(JsonSongParser::parse_recorded(json("[]")), JsonLayers{});

    EXPECT_EQ(JsonSongParser::sort_by_layer(
                  json(R"([{"time": 0, "key": "1Key0"}, {"time": 10, "key": "2Key5"},
        {"time": 20, "key": "Key3"}, {"time": 30, "key": "12Key14"}, {"time": 40, "key": "ERROR"}])")),
              (JsonLayers{{"1", {{0, "1Key0"}, {20, "Key3"}, {40, "ERROR"}}},
                          {"2", {{10, "2Key5"}}},
                          {"12", {{30, "12Key14"}}}}));
}

TEST(JsonSongParserTest, LayersBecomeMarkAndIconLines) {
    const JsonSongParser parser;
    EXPECT_EQ(parser.parse_layers(
                  R"([{"instruments": [{"name": "Piano"}, {"name": "Piano"}, {"name": "Flute"}],
        "columns": [[0, [[0, "1"], [1, "2"], [2, "3"]]], [0, [[7, "3"]]]]}])"),
              (Lines{"== ##Piano", "01Key0001Key01", "== ##Flute", "03Key02 03Key07"}));
    // Layers are named after their own instrument; unnamed ones by their number.
    EXPECT_EQ(
        parser.parse_layers(R"([{"instruments": [{"name": ""}, {"name": "Flute"}, 7],
        "columns": [[0, [[0, "1"], [1, "2"], [2, "3"]]]]}])"),
        (Lines{"== ##Layer 1", "01Key00", "== ##Flute", "02Key01", "== ##Layer 3", "03Key02"}));
    // Columns are preferred; a tempo of zero keeps the default beat.
    EXPECT_EQ(parser.parse_layers(R"({"bpm": 0, "songNotes": [{"time": 0, "key": "1Key1"}],
        "columns": [[0, [[0, "1"]]], [0, [[1, "1"]]], [0, []], [0, [[2, "1"]]]]})"),
              (Lines{"== ##Layer 1", "01Key00 01Key01 . 01Key02"}));
    EXPECT_EQ(parser.parse_layers(R"([{"name": "x", "songNotes": []}])"), Lines{});
    // A text that is no recording stays as it is.
    EXPECT_EQ(parser.parse_layers("A1 B1"), Lines{"A1 B1"});
    EXPECT_EQ(parser.parse_layers("[5]"), Lines{"[5]"});
}

TEST(JsonSongParserTest, UnreadableRecordingsFailWithAMessage) {
    const std::string invalid = "messages/json_unknown_form";
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {R"([{"tracks": []}])", "messages/json_from_midi"},
        {R"([{"name": "x"}])", invalid},
        {R"([{"columns": "x"}])", invalid},
        {R"([{"columns": [[7, []]]}])", invalid},
        {R"([{"columns": [[0]]}])", invalid},
        {R"([{"columns": [[0, [[1, 5]]]]}])", invalid},
        {R"([{"columns": [[0, [[1, "zz"]]]]}])", invalid},
        {R"([{"columns": [[0, [[1, "63"]]]]}])", invalid},
        {R"([{"columns": [[0, [[-1, "1"]]]]}])", invalid},
        {R"([{"columns": [[0, [[1.5, "1"]]]]}])", invalid},
        {R"([{"notes": [[1]]}])", invalid},
        {R"([{"notes": [[1, 100, "1000"], [2, "late"]]}])", invalid},
        {R"([{"songNotes": {}}])", invalid},
        {R"([{"songNotes": [{"time": "a", "key": "1Key0"}]}])", invalid},
        {R"([{"songNotes": [{"time": 1}]}])", invalid},
        {R"([{"songNotes": [5]}])", invalid},
        {std::string(100000, '[') + std::string(100000, ']'), "messages/json_too_deep"},
        {"[" + std::string(JsonSongParser::MAX_TEXT_SIZE, ' ') + "]", "messages/json_too_large"},
    };
    const JsonSongParser parser;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        try {
            (void)parser.parse_layers(c.text);
            ADD_FAILURE() << "no error";
        } catch (const UnreadableSongError& error) {
            EXPECT_EQ(error.reason_key(), c.message);
        }
    }
}

TEST(JsonSongParserTest, SongParserReadsRecordings) {
    const Lines lines{
        "[{\"name\": \"x\", \"author\": \"Me\", \"instruments\": [{\"name\": \"Piano\"}],",
        "  \"songNotes\": [{\"time\": 100, \"key\": \"1Key0\"}, {\"time\": 100, \"key\": "
        "\"1Key6\"},",
        "                 {\"time\": 400, \"key\": \"1Key12\"}, {\"time\": 700, \"key\": "
        "\"ERROR\"}]}]",
    };
    SongParser parser(InputMode::TAVRIJSON, "en_US");
    const model::Song song = parser.parse_song(lines, "C");
    EXPECT_TRUE(song.get_meta_changed());
    EXPECT_EQ(song.get_title(), "x");
    ASSERT_EQ(song.get_num_lines(), 2U);
    const auto* layer = dynamic_cast<const model::Layer*>(song.get_line(0).front().get());
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->get_text(), "Piano");
    const auto* chord = dynamic_cast<const model::Harp*>(song.get_line(1).front().get());
    ASSERT_NE(chord, nullptr);
    EXPECT_EQ(chord->get_highlighted_coords(0), (std::vector<model::Coord>{{0, 0}, {1, 1}}));
    EXPECT_EQ(song.get_line(1).size(), 3U);
    EXPECT_EQ(song.get_num_broken(), 1U);
}

}  // namespace
}  // namespace tavri::parsers
