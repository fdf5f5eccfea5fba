/*
 * Stores the key states of an icon as one flat list of entries and derives every view from it by
 * scanning. set_note is the only writer and keeps at most one entry per coordinate and frame, a
 * rule the queries rely on when they count or list without removing repeats. The grid groups the
 * entries by coordinate, the inverse grid regroups that by frame, and the counts by frame come
 * from the inverse grid. Nothing derived is stored, so a query reflects the latest set_note.
 */
#include "model/tavrigrid.h"

#include <algorithm>

namespace tavri::model {

void Tavrigrid::set_note(Coord coord, int frame, bool highlighted) {
    for (Entry& entry : m_entries) {
        // Overwriting in place keeps the entry's position, so changing a state does not alter the
        // order of the grids.
        if (entry.coord == coord && entry.frame == frame) {
            entry.highlighted = highlighted;
            return;
        }
    }
    // Room for four entries is taken at once, so an icon with up to four needs no second
    // allocation.
    if (m_entries.empty()) {
        m_entries.reserve(4);
    }
    m_entries.push_back({coord, frame, highlighted});
}

Tavrigrid::Grid Tavrigrid::get_grid() const {
    Grid grid;
    for (const Entry& entry : m_entries) {
        // A linear search keeps the coordinates in the order they were first set, which a sorted
        // map would lose.
        auto slot = std::ranges::find(grid, entry.coord, &Grid::value_type::first);
        if (slot == grid.end()) {
            grid.emplace_back(entry.coord, FrameStates{{entry.frame, entry.highlighted}});
        } else {
            slot->second.emplace_back(entry.frame, entry.highlighted);
        }
    }
    return grid;
}

Tavrigrid::InverseGrid Tavrigrid::get_inverse_grid() const {
    InverseGrid inverse;
    // Frames come out in the grid's order, not the order of the entries: with A set in frame 1, B
    // in 2 and A in 3, the grid is A {1, 3}, B {2}, so the inverse lists frames 1, 3, 2.
    for (const auto& [coord, states] : get_grid()) {
        for (const auto& [frame, highlighted] : states) {
            // A frame that holds only pauses therefore gets no slot at all, rather than an empty
            // list.
            if (!highlighted) {
                continue;
            }
            auto slot = std::ranges::find(inverse, frame, &InverseGrid::value_type::first);
            if (slot == inverse.end()) {
                inverse.emplace_back(frame, std::vector<Coord>{coord});
            } else {
                slot->second.push_back(coord);
            }
        }
    }
    return inverse;
}

std::vector<int> Tavrigrid::get_highlighted_frames() const {
    std::vector<int> frames;
    for (const Entry& entry : m_entries) {
        if (entry.highlighted) {
            frames.push_back(entry.frame);
        }
    }
    // Sorting must come first, since unique drops only neighbouring repeats: {3, 1, 3} becomes {1,
    // 3, 3}, then {1, 3}.
    std::ranges::sort(frames);
    const auto repeats = std::ranges::unique(frames);
    frames.erase(repeats.begin(), repeats.end());
    return frames;
}

std::vector<int> Tavrigrid::get_highlighted_frames(Coord coord) const {
    std::vector<int> frames;
    for (const Entry& entry : m_entries) {
        if (entry.coord == coord && entry.highlighted) {
            frames.push_back(entry.frame);
        }
    }
    // No repeats to remove here: one coordinate has a single entry per frame.
    std::ranges::sort(frames);
    return frames;
}

std::vector<Coord> Tavrigrid::get_highlighted_coords(int frame) const {
    // A coordinate has at most one entry per frame, so no coordinate comes twice.
    std::vector<Coord> coords;
    for (const Entry& entry : m_entries) {
        if (entry.frame == frame && entry.highlighted) {
            coords.push_back(entry.coord);
        }
    }
    std::ranges::sort(coords);
    return coords;
}

int Tavrigrid::get_num_frames() const {
    return static_cast<int>(get_highlighted_frames().size());
}

Tavrigrid::FrameCounts Tavrigrid::get_num_by_frame() const {
    FrameCounts counts;
    for (const auto& [frame, coords] : get_inverse_grid()) {
        counts.emplace_back(frame, static_cast<int>(coords.size()));
    }
    return counts;
}

int Tavrigrid::get_num_highlighted() const {
    return static_cast<int>(std::ranges::count(m_entries, true, &Entry::highlighted));
}

std::optional<int> Tavrigrid::get_num_highlighted(int frame) const {
    const auto count = std::ranges::count_if(m_entries, [frame](const Entry& entry) {
        return entry.frame == frame && entry.highlighted;
    });
    if (count == 0) {
        return std::nullopt;
    }
    return static_cast<int>(count);
}

int Tavrigrid::get_max_num_by_frame() const {
    int most = 0;
    for (const Entry& entry : m_entries) {
        if (entry.highlighted) {
            // Recounts the frame for each highlighted entry, which is quadratic but cheap for a
            // handful of notes. The entry itself is part of the count, so the fallback 0 is not
            // reached.
            most = std::max(most, get_num_highlighted(entry.frame).value_or(0));
        }
    }
    return most;
}

}  // namespace tavri::model
