#pragma once

#include <algorithm>

// The smallest marks a player reads at a glance: run numbers, repeat marks and line numbers.
// Sizes are font sizes (the em) as the page finally shows them, after every rescale.
namespace tavri::render::legible {

// On a PNG page (and in the PDF booklet, which draws the same page), in pixels.
inline constexpr double MIN_PNG_FONT_PX = 12;
// On an SVG page, in the page's units.
inline constexpr double MIN_SVG_FONT_UNITS = 10;
// Room kept free after a mark such as "x2", before the next instrument, in pixels of a PNG page.
inline constexpr int MARK_CLEARANCE_PX = 8;

// The font size to draw a mark at, in the units of the picture it is drawn on, when that picture
// is then shown `rescale` times as large on a page whose smallest legible size is `minimum`:
// `size` or, when that would come out smaller than the minimum, the size that does not.
[[nodiscard]] constexpr double font_size(double size, double rescale, double minimum) {
    return rescale > 0 ? std::max(size, minimum / rescale) : size;
}

}  // namespace tavri::render::legible
