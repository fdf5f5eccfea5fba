#include "model/tavrigrid.h"

#include <algorithm>

namespace tavri::model {

void Tavrigrid::set_note(Coord coord, int frame, bool highlighted) {
    m_inverse.reset();
    m_counts.reset();
    for (Entry& entry : m_entries) {
        if (entry.coord == coord && entry.frame == frame) {
            entry.highlighted = highlighted;
            return;
        }
    }
    if (m_entries.empty()) {
        m_entries.reserve(4);
    }
    m_entries.push_back({coord, frame, highlighted});
}

Tavrigrid::Grid Tavrigrid::get_grid() const {
    Grid grid;
    for (const Entry& entry : m_entries) {
        auto slot = std::ranges::find(grid, entry.coord, &Grid::value_type::first);
        if (slot == grid.end()) {
            grid.emplace_back(entry.coord, FrameStates{{entry.frame, entry.highlighted}});
        } else {
            slot->second.emplace_back(entry.frame, entry.highlighted);
        }
    }
    return grid;
}

const Tavrigrid::InverseGrid& Tavrigrid::get_inverse_grid() const {
    if (!m_inverse) {
        InverseGrid inverse;
        for (const auto& [coord, states] : get_grid()) {
            for (const auto& [frame, highlighted] : states) {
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
        m_inverse = std::move(inverse);
    }
    return *m_inverse;
}

std::vector<int> Tavrigrid::get_highlighted_frames() const {
    std::vector<int> frames;
    for (const auto& [frame, coords] : get_inverse_grid()) {
        frames.push_back(frame);
    }
    std::ranges::sort(frames);
    return frames;
}

std::vector<int> Tavrigrid::get_highlighted_frames(Coord coord) const {
    std::vector<int> frames;
    for (const Entry& entry : m_entries) {
        if (entry.coord == coord && entry.highlighted) {
            frames.push_back(entry.frame);
        }
    }
    std::ranges::sort(frames);
    return frames;
}

std::vector<Coord> Tavrigrid::get_highlighted_coords(int frame) const {
    const auto& inverse = get_inverse_grid();
    const auto slot = std::ranges::find(inverse, frame, &InverseGrid::value_type::first);
    if (slot == inverse.end()) {
        return {};
    }
    auto coords = slot->second;
    std::ranges::sort(coords);
    return coords;
}

int Tavrigrid::get_num_frames() const {
    return static_cast<int>(get_inverse_grid().size());
}

const Tavrigrid::FrameCounts& Tavrigrid::get_num_by_frame() const {
    if (!m_counts) {
        FrameCounts counts;
        for (const auto& [frame, coords] : get_inverse_grid()) {
            counts.emplace_back(frame, static_cast<int>(coords.size()));
        }
        m_counts = std::move(counts);
    }
    return *m_counts;
}

int Tavrigrid::get_num_highlighted() const {
    int total = 0;
    for (const auto& [frame, count] : get_num_by_frame()) {
        total += count;
    }
    return total;
}

std::optional<int> Tavrigrid::get_num_highlighted(int frame) const {
    const auto& counts = get_num_by_frame();
    const auto slot = std::ranges::find(counts, frame, &FrameCounts::value_type::first);
    if (slot == counts.end()) {
        return std::nullopt;
    }
    return slot->second;
}

int Tavrigrid::get_max_num_by_frame() const {
    int most = 0;
    for (const auto& [frame, count] : get_num_by_frame()) {
        most = std::max(most, count);
    }
    return most;
}

}  // namespace tavri::model
