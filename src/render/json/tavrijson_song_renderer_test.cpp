/*
 * Renders small songs and compares the resulting JSON recording with expected values. Most tests
 * build a song from fixture lines, pass it through render_song, which parses the text and takes
 * the song object out of its one-element array, and then check single fields. One test compares
 * the raw text instead, so it also pins field order, spacing and escapes. Expected times follow
 * from the beat length, 60000 ms divided by the tempo, and expected key numbers from the key's row
 * and column.
 */
#include "render/json/tavrijson_song_renderer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "render/testing/song_fixtures.h"

namespace tavri::render::json {
namespace {

using render::testing::a1_b2c3;
using render::testing::broken;
using render::testing::icon;
using render::testing::layer_mark;
using render::testing::line_of;
using support::json::Value;

// The default of 220 makes a beat 60000 / 220 = 272.73 ms. The expected times are multiples of
// that exact value, cut afterwards: two beats give 545, where adding up cut beats would give 544.
std::string render_text(const model::Song& song, std::optional<double> bpm = 220) {
    auto buffers = TavrijsonSongRenderer("en_US", bpm).write_buffers(song);
    EXPECT_TRUE(buffers.has_value());
    EXPECT_EQ(buffers->size(), 1U);
    return std::get<TextBuffer>(buffers->front()).text;
}

// The song object, read back.
Value render_song(const model::Song& song, std::optional<double> bpm = 220) {
    const Value document = Value::parse(render_text(song, bpm));
    EXPECT_TRUE(document.is_array());
    EXPECT_EQ(document.size(), 1U);
    return document.at(0);
}

// Each pair becomes an object with the members "time" and "key", the shape of a songNotes entry,
// so a whole list can be compared in one expectation.
Value notes(std::initializer_list<std::pair<int, const char*>> timed_keys) {
    Value list = Value::array();
    for (const auto& [time, key] : timed_keys) {
        list.push_back({{"time", time}, {"key", key}});
    }
    return list;
}

TEST(TavrijsonSongRenderer, WholeTextOfAOneLineSong) {
    model::Song song("en_US");
    song.set_meta(
        {.title = "Caf\xc3\xa9 \xe6\x9b\xb2", .artist = "Art", .transcript = "Tr", .song_key = {}});
    song.add_line(a1_b2c3());
    EXPECT_EQ(
        render_text(song),
        R"([{"name": "Caf\u00e9 \u66f2", "author": "Art", "arrangedBy": "", "transcribedBy": "Tr", )"
        R"("permission": "", "type": "composed", "pitch": "C", "bpm": 220, )"
        R"("data": {"isComposed": true, "isComposedVersion": true, "appName": "Quillane"}, )"
        R"("version": 2, "pitchLevel": 0, "bitsPerPage": 16, "isEncrypted": false, )"
        R"("instruments": [{"name": "", "volume": 100, "pitch": "", "visible": true}], )"
        R"("columns": [[0, [[0, "1"]]], [0, [[6, "1"], [12, "1"]]]], )"
        R"("songNotes": [{"time": 272, "key": "1Key0"}, {"time": 545, "key": "1Key6"}, )"
        R"({"time": 545, "key": "1Key12"}]}])");
}

TEST(TavrijsonSongRenderer, TimedKeysAndColumnsOfOneLayer) {
    struct Case {
        const char* name;
        model::Line line;
        Value song_notes;
        Value columns;
    };
    // Each case holds one line and both forms of it, since the two forms treat frames differently:
    // a quick run spreads over several times but stays within one column.
    std::vector<Case> cases;
    // A1-B1: the second frame one step (50 ms / 5) later.
    cases.push_back({"quick run", line_of(icon({{{0, 0}, 1}, {{1, 0}, 2}})),
                     notes({{272, "1Key0"}, {282, "1Key5"}}),
                     Value::parse(R"([[0, [[0, "1"], [5, "1"]]]])")});
    // Six keys: the step shrinks to 50 / 6 ms.
    cases.push_back(
        {"long run",
         line_of(
             icon({{{0, 0}, 1}, {{0, 1}, 2}, {{0, 2}, 3}, {{0, 3}, 4}, {{0, 4}, 5}, {{1, 0}, 6}})),
         notes({{272, "1Key0"},
                {281, "1Key1"},
                {289, "1Key2"},
                {297, "1Key3"},
                {306, "1Key4"},
                {314, "1Key5"}}),
         Value::parse(R"([[0, [[0, "1"], [1, "1"], [2, "1"], [3, "1"], [4, "1"], [5, "1"]]]])")});
    // A1*3 then B1: every repetition gets a column, as it gets a beat in the timed keys.
    cases.push_back(
        {"repeat", line_of(icon({{{0, 0}}}, 3), icon({{{1, 0}}})),
         notes({{272, "1Key0"}, {545, "1Key0"}, {818, "1Key0"}, {1090, "1Key5"}}),
         Value::parse(R"([[0, [[0, "1"]]], [0, [[0, "1"]]], [0, [[0, "1"]]], [0, [[5, "1"]]]])")});
    // A silent icon adds no timed key but still takes a beat and an empty column, so the key after
    // it falls at 545, not 272.
    cases.push_back({"silent", line_of(icon({}), icon({{{0, 0}}})), notes({{545, "1Key0"}}),
                     Value::parse(R"([[0, []], [0, [[0, "1"]]]])")});
    // A broken icon gives a single "ERROR" entry without a layer number, even though this one has
    // a highlighted key, and its column stays empty. It takes a full beat as well.
    cases.push_back({"broken", line_of(broken({{{0, 0}}}), icon({{{0, 1}}})),
                     notes({{272, "ERROR"}, {545, "1Key1"}}),
                     Value::parse(R"([[0, []], [0, [[1, "1"]]]])")});
    // Drum keys are numbered on the drum's own grid: row 1 starts at 4, so reading the
    // recording back as a drum song gives the same keys.
    cases.push_back({"drum", line_of(icon<model::Drum>({{{1, 0}}, {{1, 3}}})),
                     notes({{272, "1Key4"}, {272, "1Key7"}}),
                     Value::parse(R"([[0, [[4, "1"], [7, "1"]]]])")});
    // The loop variable is not const because the line is moved out of the case into the song; only
    // the expected values may be used after that.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        model::Song song("en_US");
        song.add_line(std::move(c.line));
        const Value object = render_song(song);
        EXPECT_EQ(object["songNotes"], c.song_notes);
        EXPECT_EQ(object["columns"], c.columns);
    }
}

// Layer 2 starts again at the first beat. Its rest takes beats 2 and 3, so its last key falls on
// beat 4, at 4 * 272.73 = 1090 ms, after layer 1 has ended. There are four columns because the
// longer layer has four icons once repetitions are counted; the lyric and the rule add none.
TEST(TavrijsonSongRenderer, LayersPlayTogetherInTimeAndInColumns) {
    model::Song song("en_US");
    song.add_line(line_of(icon({{{0, 0}}}), icon({{{0, 1}}}), icon({{{0, 2}}})));
    song.add_line(line_of(render::testing::lyric("la la")));
    song.add_line(line_of(layer_mark("Flute")));
    song.add_line(line_of(render::testing::rule()));
    // A rest held twice, then a key: the layer's notes fall between the first layer's.
    song.add_line(line_of(icon({{{2, 4}}}), icon({}, 2), icon({{{2, 3}}})));
    const Value object = render_song(song);
    EXPECT_EQ(object["instruments"].size(), 2U);
    EXPECT_EQ(object["instruments"][0]["name"], "");
    EXPECT_EQ(object["instruments"][1]["name"], "Flute");
    // Keys of one time come layer by layer.
    EXPECT_EQ(
        object["songNotes"],
        notes({{272, "1Key0"}, {272, "2Key14"}, {545, "1Key1"}, {818, "1Key2"}, {1090, "2Key13"}}));
    EXPECT_EQ(object["columns"], Value::parse(R"([[0, [[0, "1"], [14, "2"]]], [0, [[1, "1"]]], )"
                                              R"([0, [[2, "1"]]], [0, [[13, "2"]]]])"));
}

// The mark must not leave an empty unnamed layer in front: there is one instrument, and its key
// still has the prefix 1.
TEST(TavrijsonSongRenderer, LayerMarkBeforeAnyIconNamesTheFirstLayer) {
    model::Song song("en_US");
    song.add_line(line_of(layer_mark("Piano")));
    song.add_line(line_of(icon({{{0, 0}}})));
    const Value object = render_song(song);
    ASSERT_EQ(object["instruments"].size(), 1U);
    EXPECT_EQ(object["instruments"][0]["name"], "Piano");
    EXPECT_EQ(object["songNotes"], notes({{272, "1Key0"}}));
}

// The first mark comes before any icon and so renames layer 1, which makes ten layers, not eleven.
// All ten keys share column 0, and the tenth has the tag "a" there, while its timed key keeps the
// decimal prefix 10.
TEST(TavrijsonSongRenderer, LayerTagsAreHexadecimal) {
    model::Song song("en_US");
    for (int layer = 1; layer <= 10; ++layer) {
        song.add_line(line_of(layer_mark("")));
        song.add_line(line_of(icon({{{0, 0}}})));
    }
    const Value object = render_song(song);
    EXPECT_EQ(object["columns"][0][1][9], Value::parse(R"([0, "a"])"));
    EXPECT_EQ(object["songNotes"][9]["key"], "10Key0");
}

// The field is cut to a whole number but the times use the exact tempo: 200.7 is written as 200,
// and the first key falls at 60000 / 200.7 = 298 ms, not at 300. The comparison with 0 is false
// for NaN too, so the expected time then uses 220.
TEST(TavrijsonSongRenderer, TempoField) {
    const std::vector<std::pair<std::optional<double>, int>> cases{
        {200.7, 200}, {std::nullopt, 220}, {0, 220}, {-5, 220}, {NAN, 220}};
    for (const auto& [bpm, field] : cases) {
        SCOPED_TRACE(bpm ? std::to_string(*bpm) : "none");
        model::Song song("en_US");
        song.add_line(line_of(icon({{{0, 0}}})));
        const Value object = render_song(song, bpm);
        EXPECT_EQ(object["bpm"], field);
        EXPECT_EQ(object["songNotes"][0]["time"],
                  static_cast<int>(60000.0 / (bpm && *bpm > 0 ? *bpm : 220)));
    }
}

// Layer 1 exists even without lines, so instruments has one entry while both note lists are empty
// arrays, not missing members.
TEST(TavrijsonSongRenderer, EmptySongHasOneUnnamedLayerAndNoNotes) {
    const Value object = render_song(model::Song("en_US"));
    EXPECT_EQ(object["instruments"].size(), 1U);
    EXPECT_EQ(object["columns"], Value::array());
    EXPECT_EQ(object["songNotes"], Value::array());
}

}  // namespace
}  // namespace tavri::render::json
