#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/note.h"

// The numbers of a key of a quick run: every frame the key sounds in, in order ("1·3" for a
// key pressed first and third), placed so that they never touch the key's mark. HTML, SVG and
// PNG sheets draw them from the same layout, so the three look alike.
namespace tavri::render {

// The middle dot between the numbers of a key pressed more than once.
inline constexpr std::string_view FRAME_SEPARATOR = "\u00b7";

// The key's frames after 0, ascending, joined by the middle dot; empty for a key of a chord
// (frame 0) or a key not sounding.
[[nodiscard]] std::string get_frame_label(const model::Note& note);

// One number, or the dot between two, with the middle of its place on the key.
struct LabelPiece {
    std::string text;
    double centre_x = 0;
};

// Where a label goes. Lengths are in key widths; the key is the square (0, 0) to (1, 1).
struct RunLabelLayout {
    // Inside the mark (a short label), or on a tag under the key (a long one).
    bool on_tag = false;
    // The font size, and the height of the digits: their top and baseline.
    double font_size = 0;
    double digits_top = 0;
    double baseline = 0;
    // The text is centred on this x and drawn this wide: its natural width (font size × ems),
    // or narrower (squeezed across by `squeeze`) when that would not fit.
    double centre_x = 0.5;
    double text_width = 0;
    double squeeze = 1;
    // The pieces at their natural places (before the squeeze, which keeps centre_x in place):
    // digits take their own width, a dot half as much, so "1·3" is not as wide as "103".
    std::vector<LabelPiece> pieces;
    // The tag behind the text (on_tag only): a rounded bar under the key.
    double tag_x = 0;
    double tag_y = 0;
    double tag_width = 0;
    double tag_height = 0;
    // The round plate the text stands on instead (on_plate only): centred on the key, filled
    // with the run colour inside a ring of the number colour, and edged with the run colour.
    // The diameter is the outer one; the ring lies within the edge.
    bool on_plate = false;
    double plate_diameter = 0;
    double plate_ring = 0;
};

// How large a label must be and how much room it has, in key widths, for a key drawn at a
// known size on its page.
struct RunLabelFit {
    // The smallest font size that a reader takes in at a glance on that page.
    double min_font = 0;
    // The least room between the digits and the inner edge of the mark or plate around them.
    double margin = 0;
    // The widest plate centred on the key that keeps clear of the plates of its neighbours.
    double room = 0;
};

// The ring of a plate, the edge of the run colour around it (so that the ring shows on a pale
// panel too), and the room kept between the plates of two neighbouring keys, in key widths.
inline constexpr double PLATE_RING = 0.06;
inline constexpr double PLATE_EDGE = 0.04;
inline constexpr double PLATE_GAP = 0.1;

// The width of a label in ems: digits 0.59 em (the sheets' bold font), the dot 0.30 em, any
// other character 0.6 em.
[[nodiscard]] double label_em_width(std::string_view label);

// Digits are this share of the font size high (the bold sans-serif face of the sheets).
inline constexpr double DIGIT_HEIGHT = 0.72;

// The layout of a label.
// - Inside the mark: the largest font, up to 0.41 of the key, whose digits keep clear of the
//   inner edge of every mark (the diamond and the root's circle); used when that font is at
//   least 0.26 of the key ("1", "16", "1·3").
// - Otherwise on a tag under the key, in the gap before the next row: the font is 0.25 of the
//   key, the tag at most 1.16 keys wide (keys stand 1.2 keys apart or more, so the tags of two
//   neighbours never meet) and the text squeezed to fit it, and made smaller when a squeeze to
//   0.6 is not enough.
[[nodiscard]] RunLabelLayout layout_run_label(std::string_view label);

// The layout of a label that must be at least `fit.min_font` large: inside the mark when it is
// that large there; otherwise on a round plate over the key, as small as holds the digits with
// the margin (never smaller than the key's mark, which it covers) and at most `fit.room` wide.
// Digits too wide for the widest plate are squeezed across, never made smaller. Without a
// minimum (0) it is layout_run_label(label).
[[nodiscard]] RunLabelLayout layout_run_label(std::string_view label, const RunLabelFit& fit);

// The label as SVG elements in a 100 × 100 view of the key: its tag (class "qtag") when it has
// one, or its plate (discs of classes "qtag", "qn" and "qtag", each smaller: edge, ring, fill),
// then its text (class "qn"), one tspan per piece, whose text content is the label. The label holds
// digits and dots only, so it needs no escaping.
[[nodiscard]] std::string run_label_svg(const RunLabelLayout& layout);

}  // namespace tavri::render
