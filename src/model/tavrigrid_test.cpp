/*
 * Checks the views a grid derives from its notes: what an empty grid answers, how repeated keys
 * and pauses are counted, the order in which each view lists its items, and how the answers follow
 * a replaced state. Each test fills its own grid through set_note and then queries it, often
 * through several methods, so that the views are also checked against each other.
 */
#include "model/tavrigrid.h"

#include <gtest/gtest.h>

namespace tavri::model {
namespace {

using Frames = std::vector<int>;
using Coords = std::vector<Coord>;

TEST(TavrigridTest, EmptyGridHasNothingHighlighted) {
    const Tavrigrid grid;
    EXPECT_EQ(grid.get_shape(), (Shape{3, 5}));
    EXPECT_TRUE(grid.get_highlighted_frames().empty());
    EXPECT_EQ(grid.get_num_frames(), 0);
    EXPECT_EQ(grid.get_num_highlighted(), 0);
    EXPECT_EQ(grid.get_max_num_by_frame(), 0);
    // Even frame 0 is absent, not 0, until a key is highlighted in it.
    EXPECT_EQ(grid.get_num_highlighted(0), std::nullopt);
}

TEST(TavrigridTest, KeyInTwoFramesCountsTwice) {
    Tavrigrid grid;
    grid.set_note({0, 0}, 2);
    grid.set_note({0, 0}, 1);
    // Set in frame 2 before frame 1, yet listed ascending.
    EXPECT_EQ(grid.get_highlighted_frames(Coord{0, 0}), (Frames{1, 2}));
    EXPECT_EQ(grid.get_num_frames(), 2);
    EXPECT_EQ(grid.get_num_highlighted(), 2);
    // The total is 2, but each frame holds one key, so the largest frame count is 1.
    EXPECT_EQ(grid.get_max_num_by_frame(), 1);
    EXPECT_EQ(grid.get_num_highlighted(1), 1);
}

TEST(TavrigridTest, PauseInRunDoesNotCountAsFrame) {
    Tavrigrid grid;
    grid.set_note({1, 1}, 1);
    // The state false makes this a pause: it adds an entry, but no frame and no highlighted key.
    grid.set_note(PAUSE_COORD, 2, false);
    EXPECT_EQ(grid.get_num_frames(), 1);
    EXPECT_EQ(grid.get_highlighted_frames(), (Frames{1}));
    EXPECT_TRUE(grid.get_highlighted_frames(PAUSE_COORD).empty());
    EXPECT_EQ(grid.get_num_highlighted(2), std::nullopt);
    // The pause is still recorded in the sparse grid.
    EXPECT_EQ(grid.get_grid().size(), 2U);
}

TEST(TavrigridTest, GridAndInverseKeepInsertionOrder) {
    Tavrigrid grid;
    grid.set_note({2, 4}, 3);
    grid.set_note({0, 1}, 1);
    grid.set_note({0, 0}, 3);
    grid.set_note({2, 4}, 1);
    ASSERT_EQ(grid.get_grid().size(), 3U);
    EXPECT_EQ(grid.get_grid()[0].first, (Coord{2, 4}));
    // The frame states keep the order they were set in, 3 before 1; they are not sorted.
    EXPECT_EQ(grid.get_grid()[0].second, (Tavrigrid::FrameStates{{3, true}, {1, true}}));

    const auto& inverse = grid.get_inverse_grid();
    ASSERT_EQ(inverse.size(), 2U);
    EXPECT_EQ(inverse[0], (std::pair{3, Coords{{2, 4}, {0, 0}}}));
    // Frame 1 lists (2, 4) first although (0, 1) was set in it earlier: the inverse walks the
    // grid, where (2, 4) is the first coordinate.
    EXPECT_EQ(inverse[1], (std::pair{1, Coords{{2, 4}, {0, 1}}}));
    // Sorted by row then column when asked per frame; frames ascending.
    EXPECT_EQ(grid.get_highlighted_coords(3), (Coords{{0, 0}, {2, 4}}));
    EXPECT_EQ(grid.get_highlighted_frames(), (Frames{1, 3}));
    EXPECT_TRUE(grid.get_highlighted_coords(7).empty());
}

TEST(TavrigridTest, SetNoteReplacesStateAndRefreshesCaches) {
    Tavrigrid grid;
    grid.set_note({0, 0}, 0);
    grid.set_note({0, 1}, 0);
    EXPECT_EQ(grid.get_num_highlighted(0), 2);
    EXPECT_EQ(grid.get_max_num_by_frame(), 2);

    // Queried before and after this change, so an answer left over from the first state would
    // show. The count of frame 0 drops from 2 to 1.
    grid.set_note({0, 1}, 0, false);
    EXPECT_EQ(grid.get_num_highlighted(0), 1);
    EXPECT_EQ(grid.get_highlighted_coords(0), (Coords{{0, 0}}));
    // The key keeps its place at index 1 with the state false: switching a note off does not
    // remove its entry.
    EXPECT_EQ(grid.get_grid()[1].second, (Tavrigrid::FrameStates{{0, false}}));
}

}  // namespace
}  // namespace tavri::model
