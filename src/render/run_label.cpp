#include "render/run_label.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace tavri::render {
namespace {

// Inside the mark the digits keep clear of the inner edge of the diamond (|x| + |y| = 0.32 of
// the key from its centre) and of the root's circle (radius 0.235) by a margin that still shows
// on a key a few pixels wide: their box reaches |x| + |y| = 0.25 and a radius of 0.195 at most.
// They are never larger than a single number has always been drawn (0.41 of the key).
constexpr double INSIDE_MAX_FONT = 0.41;
constexpr double INSIDE_MIN_FONT = 0.26;
constexpr double DIAMOND_REACH = 0.25;
constexpr double CIRCLE_REACH = 0.195;
// The least room so kept, between the digits and the root's circle.
constexpr double INSIDE_MARGIN = 0.235 - CIRCLE_REACH;

// A plate is never smaller than the largest mark (the root's diamond, 0.44 of the key from its
// centre to its outer edge), so that it hides the mark whole.
constexpr double PLATE_MIN = 0.9;
// Digits are never squeezed to less than this share of their width.
constexpr double PLATE_MIN_SQUEEZE = 0.2;

// The tag under the key: it starts where the key's rounded square ends, so it touches neither
// the mark nor the key, and ends before the next row (0.46 of a key below at the least).
constexpr double TAG_FONT = 0.25;
constexpr double TAG_TOP = 0.95;
constexpr double TAG_HEIGHT = 0.31;
constexpr double TAG_MAX_WIDTH = 1.16;
constexpr double TAG_PADDING = 0.06;
// Text squeezed to less than this share of its width is made smaller instead.
constexpr double MIN_SQUEEZE = 0.6;

}  // namespace

std::string get_frame_label(const model::Note& note) {
    std::string label;
    for (const int frame : note.get_highlighted_frames()) {
        if (frame <= 0) {
            continue;
        }
        if (!label.empty()) {
            label += FRAME_SEPARATOR;
        }
        label += std::to_string(frame);
    }
    return label;
}

namespace {

constexpr double DIGIT_EMS = 0.59;
constexpr double DOT_EMS = 0.30;
constexpr double OTHER_EMS = 0.6;

// The label cut into numbers and dots, each with its width in ems.
std::vector<std::pair<std::string, double>> split_label(std::string_view label) {
    std::vector<std::pair<std::string, double>> pieces;
    std::size_t i = 0;
    while (i < label.size()) {
        if (label.substr(i).starts_with(FRAME_SEPARATOR)) {
            pieces.emplace_back(FRAME_SEPARATOR, DOT_EMS);
            i += FRAME_SEPARATOR.size();
            continue;
        }
        if (pieces.empty() || pieces.back().first == FRAME_SEPARATOR) {
            pieces.emplace_back("", 0);
        }
        // One width per character, whatever its length in bytes.
        const auto byte = static_cast<unsigned char>(label[i]);
        std::size_t end = i + 1;
        while (end < label.size() && (static_cast<unsigned char>(label[end]) & 0xC0) == 0x80) {
            ++end;
        }
        pieces.back().first += label.substr(i, end - i);
        pieces.back().second += (byte >= '0' && byte <= '9') ? DIGIT_EMS : OTHER_EMS;
        i = end;
    }
    return pieces;
}

// The pieces of the label side by side at the layout's font size, centred on its centre_x.
void place_pieces(RunLabelLayout& layout, std::string_view label) {
    double x = layout.centre_x - label_em_width(label) * layout.font_size / 2;
    for (auto& [text, ems] : split_label(label)) {
        const double width = ems * layout.font_size;
        layout.pieces.push_back({std::move(text), x + width / 2});
        x += width;
    }
}

}  // namespace

double label_em_width(std::string_view label) {
    double width = 0;
    for (const auto& piece : split_label(label)) {
        width += piece.second;
    }
    return width;
}

RunLabelLayout layout_run_label(std::string_view label) {
    const double k = label_em_width(label);
    const double inside = std::min({INSIDE_MAX_FONT, 2 * DIAMOND_REACH / (k + DIGIT_HEIGHT),
                                    2 * CIRCLE_REACH / std::hypot(k, DIGIT_HEIGHT)});
    RunLabelLayout layout;
    if (inside >= INSIDE_MIN_FONT) {
        layout.font_size = inside;
        layout.digits_top = 0.5 - DIGIT_HEIGHT * inside / 2;
        layout.baseline = 0.5 + DIGIT_HEIGHT * inside / 2;
        layout.text_width = k * inside;
    } else {
        layout.on_tag = true;
        const double room = TAG_MAX_WIDTH - 2 * TAG_PADDING;
        double font = TAG_FONT;
        double width = k * font;
        if (width > room) {
            const double squeeze = room / width;
            if (squeeze < MIN_SQUEEZE) {
                font *= squeeze / MIN_SQUEEZE;
            }
            layout.squeeze = room / (k * font);
            width = room;
        }
        layout.font_size = font;
        layout.text_width = width;
        layout.tag_width = width + 2 * TAG_PADDING;
        layout.tag_height = TAG_HEIGHT;
        layout.tag_x = 0.5 - layout.tag_width / 2;
        layout.tag_y = TAG_TOP;
        layout.digits_top = TAG_TOP + (TAG_HEIGHT - DIGIT_HEIGHT * font) / 2;
        layout.baseline = layout.digits_top + DIGIT_HEIGHT * font;
    }
    place_pieces(layout, label);
    return layout;
}

RunLabelLayout layout_run_label(std::string_view label, const RunLabelFit& fit) {
    RunLabelLayout inside = layout_run_label(label);
    if (fit.min_font <= 0 ||
        (!inside.on_tag && inside.font_size >= fit.min_font && INSIDE_MARGIN >= fit.margin)) {
        return inside;
    }
    // The digits' box centred on the key, its corners on a circle: the plate's inner edge
    // lies the margin beyond them.
    const double font = fit.min_font;
    const double width = label_em_width(label) * font;
    const double height = DIGIT_HEIGHT * font;
    double diameter =
        std::max(PLATE_MIN, std::hypot(width, height) + 2 * (fit.margin + PLATE_RING + PLATE_EDGE));
    double squeeze = 1;
    if (fit.room > 0 && diameter > fit.room) {
        diameter = std::max(PLATE_MIN, fit.room);
        const double inner = diameter / 2 - PLATE_EDGE - PLATE_RING - fit.margin;
        const double half_width =
            inner > height / 2 ? std::sqrt(inner * inner - height * height / 4) : 0;
        squeeze = std::clamp(2 * half_width / width, PLATE_MIN_SQUEEZE, 1.0);
    }
    RunLabelLayout layout;
    layout.on_plate = true;
    layout.plate_diameter = diameter;
    layout.plate_ring = PLATE_RING;
    layout.font_size = font;
    layout.digits_top = 0.5 - height / 2;
    layout.baseline = 0.5 + height / 2;
    layout.text_width = width * squeeze;
    layout.squeeze = squeeze;
    place_pieces(layout, label);
    return layout;
}

std::string run_label_svg(const RunLabelLayout& layout) {
    const auto units = [](double share) { return fmt::format("{:.2f}", 100 * share); };
    std::string markup;
    if (layout.on_plate) {
        const double radius = layout.plate_diameter / 2;
        markup += fmt::format(R"(<circle class="qtag" cx="50.00" cy="50.00" r="{}" />)"
                              R"(<circle class="qn" cx="50.00" cy="50.00" r="{}" />)"
                              R"(<circle class="qtag" cx="50.00" cy="50.00" r="{}" />)",
                              units(radius), units(radius - PLATE_EDGE),
                              units(radius - PLATE_EDGE - layout.plate_ring));
    }
    if (layout.on_tag) {
        markup += fmt::format(
            R"(<rect class="qtag" x="{}" y="{}" width="{}" height="{}" rx="{}" ry="{}" />)",
            units(layout.tag_x), units(layout.tag_y), units(layout.tag_width),
            units(layout.tag_height), units(layout.tag_height / 2), units(layout.tag_height / 2));
    }
    // Each piece centred on its place; a squeeze narrows the whole text about its middle.
    markup += fmt::format(R"(<text class="qn" y="{}" font-size="{}" text-anchor="middle")",
                          units(layout.baseline), units(layout.font_size));
    if (layout.squeeze < 1) {
        const std::string centre = units(layout.centre_x);
        markup +=
            fmt::format(R"x( transform="translate({0} 0) scale({1:.3f} 1) translate(-{0} 0)")x",
                        centre, layout.squeeze);
    }
    markup += ">";
    for (const LabelPiece& piece : layout.pieces) {
        markup += fmt::format(R"(<tspan x="{}">{}</tspan>)", units(piece.centre_x), piece.text);
    }
    markup += "</text>";
    return markup;
}

}  // namespace tavri::render
