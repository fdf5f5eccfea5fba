#pragma once

// The smallest marks a player reads at a glance: run numbers, repeat marks and line numbers.
// Sizes are font sizes (the em) as the page finally shows them, after every rescale.
namespace tavri::render::legible {

// On a PNG page (and in the PDF booklet, which draws the same page), in pixels.
inline constexpr double MIN_PNG_FONT_PX = 12;
// Room kept free after a mark such as "x2", before the next instrument, in pixels of a PNG page.
inline constexpr int MARK_CLEARANCE_PX = 8;

}  // namespace tavri::render::legible
