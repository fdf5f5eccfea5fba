#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "model/coord.h"
#include "model/modes.h"

// The pressed keys of one icon, frame by frame. Frame 0 is a single chord; frames 1 to n are
// the chords of a quick run, in the order written.
namespace tavri::model {

inline constexpr Shape HARP_SHAPE{3, 5};
inline constexpr Shape DRUM_SHAPE{2, 4};

class Tavrigrid {
public:
    // Frame → state of one coordinate, in the order the frames were first set. A false state
    // is a key present but not highlighted (a pause).
    using FrameStates = std::vector<std::pair<int, bool>>;
    // Coordinate → its frame states, in the order the coordinates were first set.
    using Grid = std::vector<std::pair<Coord, FrameStates>>;
    // Frame → the coordinates highlighted in it, frames in order of first appearance.
    using InverseGrid = std::vector<std::pair<int, std::vector<Coord>>>;
    // Frame → number of coordinates highlighted in it, in the inverse grid's order.
    using FrameCounts = std::vector<std::pair<int, int>>;

    explicit Tavrigrid(Shape shape = HARP_SHAPE) : m_shape(shape) {}

    [[nodiscard]] int get_num_rows() const { return m_shape.rows; }
    [[nodiscard]] int get_num_columns() const { return m_shape.columns; }
    [[nodiscard]] Shape get_shape() const { return m_shape; }

    // Records the state of `coord` in `frame`, replacing an earlier state of that frame.
    void set_note(Coord coord, int frame, bool highlighted = true);

    // Built on each call, as is the inverse grid and the counts by frame.
    [[nodiscard]] Grid get_grid() const;
    [[nodiscard]] InverseGrid get_inverse_grid() const;
    // Frames with at least one highlighted key, ascending.
    [[nodiscard]] std::vector<int> get_highlighted_frames() const;
    // Frames in which `coord` is highlighted, ascending; empty for a key never set.
    [[nodiscard]] std::vector<int> get_highlighted_frames(Coord coord) const;
    // Keys highlighted in `frame`, by row then column; empty when the frame has none.
    [[nodiscard]] std::vector<Coord> get_highlighted_coords(int frame) const;
    // Number of frames that hold a highlighted key (not the largest frame number).
    [[nodiscard]] int get_num_frames() const;
    [[nodiscard]] FrameCounts get_num_by_frame() const;
    // Sum over frames: a key highlighted in two frames counts twice.
    [[nodiscard]] int get_num_highlighted() const;
    // Count of one frame; absent when the frame has no highlighted key.
    [[nodiscard]] std::optional<int> get_num_highlighted(int frame) const;
    [[nodiscard]] int get_max_num_by_frame() const;

private:
    struct Entry {
        Coord coord;
        int frame;
        bool highlighted;
    };

    Shape m_shape;
    // One entry per (coordinate, frame), in the order first set. Icons hold a handful of notes,
    // so one flat list beats a map of maps and costs a single allocation; every other view is
    // derived from it when asked for, so a song's icons hold nothing else.
    std::vector<Entry> m_entries;
};

}  // namespace tavri::model
