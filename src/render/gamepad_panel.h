#pragma once

#include <algorithm>

// A gamepad instrument as SVG and PNG sheets draw it: its buttons on a panel of their own, one
// column per frame, the buttons of a frame from top to bottom. The buttons of a chord or of a
// quick run stand close together on the panel; the gap between two instruments (the page's,
// wider) and the panels' edges set instruments apart, so a line reads icon by icon.
//
// Lengths across are in button widths, lengths down in button heights.
namespace tavri::render::gamepad_panel {

// From the panel's edge to its buttons.
inline constexpr double PADDING = 0.12;
// Between two frames of a quick run, and between two buttons of a chord.
inline constexpr double RUN_GAP = 0.06;
inline constexpr double CHORD_GAP = 0.08;
// The radius of the panel's corners, in button widths.
inline constexpr double CORNER = 0.12;

// The panel of `frames` frames (at least 1) is this many button widths wide.
[[nodiscard]] constexpr double width(int frames) {
    const int f = std::max(1, frames);
    return 2 * PADDING + f + (f - 1) * RUN_GAP;
}

// The panel of a chord of `notes` buttons (at least 1) is this many button heights high.
[[nodiscard]] constexpr double height(int notes) {
    const int b = std::max(1, notes);
    return 2 * PADDING + b + (b - 1) * CHORD_GAP;
}

// The left edge of the frame's column, and the top of the chord's button, from the panel's
// top-left corner (frame and button counted from 0 among those drawn).
[[nodiscard]] constexpr double column_x(int column) {
    return PADDING + column * (1 + RUN_GAP);
}
[[nodiscard]] constexpr double row_y(int row) {
    return PADDING + row * (1 + CHORD_GAP);
}

}  // namespace tavri::render::gamepad_panel
