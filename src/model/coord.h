#pragma once

#include <fmt/format.h>

#include <compare>
#include <cstddef>
#include <functional>
#include <string>

// A key of an instrument grid: row 0 at the top, column 0 at the left. (-1, -1) is the pause,
// which is never highlighted.
namespace tavri::model {

struct Coord {
    int row = 0;
    int column = 0;

    [[nodiscard]] friend constexpr auto operator<=>(const Coord&, const Coord&) = default;
    [[nodiscard]] friend constexpr bool operator==(const Coord&, const Coord&) = default;
};

inline constexpr Coord PAUSE_COORD{-1, -1};

// "(row, column)", the form used in messages: "(3, 0)".
[[nodiscard]] inline std::string to_string(const Coord& coord) {
    return fmt::format("({}, {})", coord.row, coord.column);
}

}  // namespace tavri::model

template <>
struct std::hash<tavri::model::Coord> {
    [[nodiscard]] std::size_t operator()(const tavri::model::Coord& c) const noexcept {
        return std::hash<long long>{}((static_cast<long long>(c.row) << 32) ^
                                      static_cast<unsigned>(c.column));
    }
};
