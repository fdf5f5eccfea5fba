#pragma once

// The smallest marks a player reads at a glance: run numbers, repeat marks and line numbers.
// Sizes are font sizes (the em) as the page finally shows them, after every rescale.
namespace tavri::render::legible {

// On a PNG page (and in the PDF booklet, which draws the same page), in pixels.
inline constexpr double MIN_PNG_FONT_PX = 12;
// The digits of a run number on a PNG page: the height of their ink, in pixels.
inline constexpr int MIN_PNG_DIGIT_INK_PX = 12;

// On an SVG page shown at its own size (a unit a pixel), in units: the font size of run numbers.
inline constexpr double MIN_SVG_FONT = 10;

// Between a run number's digits and the outline around them, in pixels of a PNG page or units
// of an SVG page.
inline constexpr double MIN_MARK_MARGIN = 1;

// Room kept free after a mark such as "x2", before the next instrument, in pixels of a PNG page.
inline constexpr int MARK_CLEARANCE_PX = 8;

}  // namespace tavri::render::legible
