#include "render/note_renderer.h"

#include <gtest/gtest.h>

#include "model/instruments.h"

namespace tavri::render {
namespace {

using model::Coord;

// The aspects of every key of an instrument whose keys are all highlighted, row by row.
std::vector<std::string> aspects_of_full(model::Harp& instrument) {
    // Highlights the caller's instrument in frame 0 and leaves it so. Without this each key would
    // be OFF.
    std::vector<std::string> aspects;
    for (int row = 0; row < instrument.get_num_rows(); ++row) {
        for (int column = 0; column < instrument.get_num_columns(); ++column) {
            instrument.set_note({row, column}, 0);
        }
    }
    for (int row = 0; row < instrument.get_num_rows(); ++row) {
        for (int column = 0; column < instrument.get_num_columns(); ++column) {
            aspects.push_back(
                NoteRenderer::get_aspect(instrument.get_note_from_coord({row, column})));
        }
    }
    return aspects;
}

// The harp has 3 rows of 5 and the drum 2 rows of 4, so roots fall on harp keys 0, 7 and 14 and
// drum keys 0 and 7. The root rule wins over the column: key 7 of the harp is in column 2 and
// would otherwise be a circle.
TEST(NoteRendererTest, AspectsOfHarpAndDrum) {
    model::Harp harp;
    EXPECT_EQ(aspects_of_full(harp),
              (std::vector<std::string>{"root", "diamond", "circle", "diamond", "circle",  //
                                        "circle", "diamond", "root", "diamond", "circle",  //
                                        "circle", "diamond", "circle", "diamond", "root"}));
    model::Drum drum;
    EXPECT_EQ(aspects_of_full(drum),
              (std::vector<std::string>{"root", "diamond", "circle", "diamond",  //
                                        "circle", "diamond", "circle", "root"}));
}

// Both keys would be roots if highlighted, being keys 0 and 7, so OFF shows that the highlight is
// tested first. One was set with its highlight off, the other never set.
TEST(NoteRendererTest, KeyNotHighlightedIsOff) {
    model::Harp harp;
    harp.set_note({0, 0}, 1, false);
    EXPECT_EQ(NoteRenderer::get_aspect(harp.get_note_from_coord({0, 0})), "OFF");
    EXPECT_EQ(NoteRenderer::get_aspect(harp.get_note_from_coord({1, 2})), "OFF");
}

TEST(NoteRendererTest, HighlightClasses) {
    struct Case {
        std::string name;
        Coord coord;
        std::vector<int> frames;
        std::vector<std::string> classes;
    };
    // Rows count from 0 in the coordinates and from 1 in the class. Frame 2 alone still gives
    // "q2", since only frame 0 alone marks a chord, and frames set as 2, 1 come back ascending.
    const std::vector<Case> cases{
        {"chord, first row", {0, 3}, {0}, {"r1"}},
        {"chord, second row", {1, 0}, {0}, {"r2"}},
        {"chord, third row", {2, 4}, {0}, {"r3"}},
        {"quaver frame 2 alone", {0, 0}, {2}, {"q2"}},
        {"quaver frames 1 and 2", {1, 1}, {2, 1}, {"q1", "q2"}},
        {"frames 0 and 1", {2, 2}, {0, 1}, {"q0", "q1"}},
        {"not highlighted", {0, 1}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model::Harp harp;
        for (int frame : c.frames) {
            harp.set_note(c.coord, frame);
        }
        EXPECT_EQ(get_highlight_classes(harp.get_note_from_coord(c.coord)), c.classes);
    }
}

TEST(NoteRendererTest, StateOrder) {
    struct Case {
        std::string name;
        bool broken;
        bool silent;
        Coord coord;
        bool gamepad;
        NoteState state;
    };
    // The harp holds one highlighted key, (0, 0), whatever its flags say.
    const std::vector<Case> cases{
        {"broken, middle key", true, true, {1, 2}, false, NoteState::BROKEN_SYMBOL},
        {"broken, highlighted key", true, false, {0, 0}, false, NoteState::NO_NOTE},
        {"silent, middle key", false, true, {1, 2}, false, NoteState::SILENT_SYMBOL},
        {"silent, other key", false, true, {0, 0}, true, NoteState::NO_NOTE},
        {"key not highlighted", false, false, {1, 2}, false, NoteState::UNHIGHLIGHTED},
        {"touch grid", false, false, {0, 0}, false, NoteState::HIGHLIGHTED},
        {"gamepad", false, false, {0, 0}, true, NoteState::GAMEPAD_BUTTON},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model::Harp harp;
        harp.set_note({0, 0}, 0);
        harp.set_is_broken(c.broken);
        harp.set_is_silent(c.silent);
        // The rule asks only whether a layout is present, so one layout stands for them all.
        const auto gamepad = c.gamepad ? std::optional(model::GamepadLayout::PS1) : std::nullopt;
        EXPECT_EQ(get_note_state(harp.get_note_from_coord(c.coord), gamepad), c.state);
    }
}

// The drum's middle key is (1, 2), the same coordinate as on the harp although the drum has fewer
// rows and columns.
TEST(NoteRendererTest, DrumMiddleKeyCarriesTheSymbol) {
    model::Drum drum;
    drum.set_is_broken();
    EXPECT_EQ(get_note_state(drum.get_note_from_coord({1, 2}), std::nullopt),
              NoteState::BROKEN_SYMBOL);
    EXPECT_EQ(get_note_state(drum.get_note_from_coord({1, 1}), std::nullopt), NoteState::NO_NOTE);
}

}  // namespace
}  // namespace tavri::render
