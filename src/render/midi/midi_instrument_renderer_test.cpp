/*
 * Checks the messages of single icons as dumped text lines, each giving the delta, on or off, the
 * pitch and the velocity. Most tests go through render_icon; the last one calls the note renderer
 * directly.
 */
#include "render/midi/midi_instrument_renderer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "render/testing/midi_dump.h"
#include "render/testing/song_fixtures.h"

namespace tavri::render::midi {
namespace {

using render::testing::broken;
using render::testing::dump;
using render::testing::icon;
using render::testing::Key;
using ::testing::ElementsAre;
using Lines = std::vector<std::string>;

// With 1000 ticks to a chord the offsets are round: 100 before the first note, 100 between frames,
// 1000 for a chord and 500 for a run's note.
Lines render_icon(const model::LineElement& element, std::string key = "C") {
    const MidiInstrumentRenderer renderer("en_US", 1000, std::move(key));
    return dump(renderer.render(element));
}

TEST(MidiInstrumentRenderer, ChordNotesSoundTogetherAfterAShortDelay) {
    const auto chord = icon({{{1, 1}}, {{2, 2}}});
    EXPECT_THAT(render_icon(*chord),
                ElementsAre("+100 on 71 v64", "+0 on 81 v64", "+1000 off 71 v64", "+0 off 81 v64"));
}

// Starts fall at 100, 200, 300 and 300, ends at 600, 700, 800 and 800, which gives the deltas
// below. In frame 3, pitch 62 comes before 84 although the icon lists them the other way round:
// the order is that of the grid.
TEST(MidiInstrumentRenderer, QuickRunFramesStartOneTenthApartAndLastHalfAChord) {
    // A1-B1 in frames 1 and 2; a third frame with two keys shows the order within a frame.
    const auto run = icon({{{0, 0}, 1}, {{1, 0}, 2}, {{2, 4}, 3}, {{0, 1}, 3}});
    EXPECT_THAT(render_icon(*run), ElementsAre("+100 on 60 v64", "+100 on 69 v64", "+100 on 62 v64",
                                               "+0 on 84 v64", "+300 off 60 v64", "+100 off 69 v64",
                                               "+100 off 62 v64", "+0 off 84 v64"));
}

// The start falls at 96.85 and the end 968.5 later; each delta is cut by itself, to 96 and 968.
TEST(MidiInstrumentRenderer, DeltasAreCutToWholeTicks) {
    const MidiInstrumentRenderer renderer("en_US", 968.5);
    const auto chord = icon({{{0, 0}}});
    EXPECT_THAT(dump(renderer.render(*chord)), ElementsAre("+96 on 60 v64", "+968 off 60 v64"));
}

// The last icon shows that a broken icon with a highlighted key plays that key, not the marker.
TEST(MidiInstrumentRenderer, MarkerNotesForDeadAndSilentIcons) {
    const auto dead = broken();
    const auto silent = icon({});
    const auto broken_with_keys = broken({{{0, 0}}});
    EXPECT_THAT(render_icon(*dead), ElementsAre("+100 on 120 v127", "+1000 off 120 v127"));
    EXPECT_THAT(render_icon(*silent), ElementsAre("+100 on 115 v0", "+1000 off 115 v0"));
    EXPECT_THAT(render_icon(*broken_with_keys), ElementsAre("+100 on 60 v64", "+1000 off 60 v64"));
}

// The pitch is the tonic plus the scale step: in Bb, harp key 1 * 5 + 2 = 7 is an octave up, so 70
// + 12.
TEST(MidiInstrumentRenderer, PitchesFollowTheKeyAndTheInstrumentGrid) {
    struct Case {
        std::string key;
        Key note;
        bool drum;
        int pitch;
    };
    const std::vector<Case> cases{
        {"C", {{0, 0}}, false, 60}, {"C", {{2, 4}}, false, 84},  {"D", {{0, 0}}, false, 62},
        {"D", {{2, 4}}, false, 86}, {"G#", {{0, 0}}, false, 68}, {"Bb", {{1, 2}}, false, 70 + 12},
        {"H", {{0, 1}}, false, 62},  // a key without pitch: from middle C
        {"C", {{1, 0}}, true, 67},   // drum row 1 starts at index 4
        {"C", {{1, 3}}, true, 72},   // drum index 7: the octave
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key + " " + model::to_string(c.note.coord) + (c.drum ? " drum" : " harp"));
        const auto element = c.drum ? icon<model::Drum>({c.note}) : icon({c.note});
        const Lines lines = render_icon(*element, c.key);
        ASSERT_EQ(lines.size(), 2U);
        EXPECT_EQ(lines[0], fmt::format("+100 on {} v64", c.pitch));
    }
}

TEST(MidiInstrumentRenderer, LyricsRulesAndLayerMarksGiveNothing) {
    for (const auto& element : {render::testing::lyric("la"), render::testing::rule(),
                                render::testing::layer_mark("x")}) {
        EXPECT_TRUE(render_icon(*element).empty()) << element->get_type();
    }
}

// The first key was set but not highlighted, the second never set; neither may give a message.
TEST(MidiNoteRenderer, NoMessageForAKeyThatIsNotHighlighted) {
    model::Harp harp;
    harp.set_note({0, 0}, 1, false);
    const MidiNoteRenderer renderer("C");
    EXPECT_FALSE(renderer.render(harp.get_note_from_coord({0, 0}), NoteEvent::NOTE_ON).has_value());
    EXPECT_FALSE(renderer.render(harp.get_note_from_coord({1, 1}), NoteEvent::NOTE_ON).has_value());
}

}  // namespace
}  // namespace tavri::render::midi
