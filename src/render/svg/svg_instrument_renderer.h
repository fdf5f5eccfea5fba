#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "model/instruments.h"
#include "model/line_element.h"
#include "model/modes.h"
#include "model/sheet_layout.h"
#include "notation/note_parser.h"
#include "render/instrument_renderer.h"
#include "render/run_label.h"
#include "render/svg/svg_note_renderer.h"
#include "support/output.h"

// One element of an SVG sheet line as a nested `svg` element placed by the page: a harp or
// drum (touch grid or gamepad buttons), a lyric, a rule or layer mark, and repeat marks. Also
// measures gamepad instruments for the page layout.
namespace tavri::render::svg {

// Of a gamepad instrument, or the largest on a line: notes in its fullest frame and frames.
struct GridSize {
    int notes = 1;
    int frames = 1;
    bool operator==(const GridSize&) const = default;
};

// The last argument of render: the harp aspect ratio on the touch grid (unused there), the
// line's grid size on a gamepad, where all buttons of a line share one size.
using InstrumentLayout = std::variant<double, GridSize>;

// Gaps of a gamepad sheet relative to a button: keys ending in "H" scale with its width,
// the others with its height.
using GapTable = std::map<std::string, double, std::less<>>;

class SvgInstrumentRenderer : public InstrumentRenderer {
public:
    SvgInstrumentRenderer(std::optional<std::string> locale, std::string platform = "mobile",
                          std::optional<model::GamepadLayout> gamepad = std::nullopt,
                          const support::MessageSink& messages = support::print);

    // The element's markup at x (line units), `width` and `height` being texts like "8.85%";
    // `index` is the element's number on its page, in its id ("instr-3").
    [[nodiscard]] std::string render(const model::LineElement& element, int index, double x,
                                     std::string_view width, std::string_view height,
                                     const InstrumentLayout& layout);
    [[nodiscard]] std::string render_harp(const model::Harp& harp, int index, double x,
                                          std::string_view width, std::string_view height,
                                          const InstrumentLayout& layout);
    [[nodiscard]] std::string render_voice(const model::Voice& voice, int index, double x,
                                           std::string_view width, std::string_view height,
                                           const InstrumentLayout& layout);
    [[nodiscard]] std::string render_ruler(const model::Ruler& ruler, int index, double x,
                                           std::string_view width, std::string_view height,
                                           const InstrumentLayout& layout);
    [[nodiscard]] std::string render_layer(const model::Layer& layer, int index, double x,
                                           std::string_view width, std::string_view height,
                                           const InstrumentLayout& layout);
    // "x<count>" beside an element played several times, in a box `height` high from the top
    // of the line; empty for a count of 1 or less.
    [[nodiscard]] std::string render_repeat(const model::LineElement& element, double x,
                                            std::string_view height = "100%") const;

    // A button: (100, 110) × rescale absolute; (1, 1.1) relative to its width.
    [[nodiscard]] static std::pair<double, double> get_gp_note_size(SizeKind kind,
                                                                    double rescale = 1.0);
    // Every gap of the table times the button's width or height of that size.
    [[nodiscard]] static GapTable get_gamepad_gaps(SizeKind kind, double rescale = 1.0);
    // The size of a gamepad instrument at the rescale, in whole units: a pause is narrow; a
    // quick run of chords is as wide as its frames and as high as its fullest chord.
    [[nodiscard]] static std::pair<double, double> get_gamepad_size(
        const model::LineElement& element, double rescale);
    // (notes in the fullest frame, frames), both at least 1; (1, 1) for what is no instrument.
    [[nodiscard]] static GridSize get_grid_size(const model::LineElement& element);
    // The share of a gamepad line's height that one row of buttons takes, when the line's
    // fullest chord is line_grid.notes high; and that share as the markup's height ("100%"
    // for a line without chords).
    [[nodiscard]] static double get_button_share(GridSize line_grid);
    [[nodiscard]] static std::string get_button_row_height(GridSize line_grid);

    [[nodiscard]] const GapTable& gamepad_gaps() const { return m_gamepad_gaps; }

    // The size of a touch instrument on the page, in its units: the run numbers on its keys
    // are then laid out to be legible at that size. Unset (0, 0), they keep to the key's mark.
    void set_touch_size(std::pair<double, double> size) { m_touch_size = size; }
    // The left and right edges of the sign of a silent or broken touch instrument of that size,
    // from the instrument's left edge, in the size's units.
    [[nodiscard]] static std::pair<double, double> get_touch_sign_span(
        const model::Harp& harp, std::pair<double, double> size);
    // How the run numbers of a key of the harp fit, at the touch size set.
    [[nodiscard]] RunLabelFit run_label_fit(const model::Harp& harp) const;

private:
    [[nodiscard]] std::string render_touch_harp(const model::Harp& harp, int index, double x,
                                                std::string_view width, std::string_view height);
    // Where the keys of a touch instrument stand and the markup of each key at rest, written
    // once per aspect ratio and shape: most keys of a sheet are at rest.
    struct TouchKeys {
        std::string width;                 // of every key
        std::vector<std::string> xs;       // per column
        std::vector<std::string> ys;       // per row
        std::vector<std::string> resting;  // per key, row by row
    };
    [[nodiscard]] const TouchKeys& touch_keys(const model::Harp& harp);
    [[nodiscard]] std::string render_gamepad_harp(const model::Harp& harp, int index, double x,
                                                  std::string_view width, std::string_view height,
                                                  GridSize line_grid);
    [[nodiscard]] std::string render_gamepad_keys(const model::Harp& harp, GridSize line_grid);
    // The layout's button names for the shape, made once per shape.
    [[nodiscard]] const notation::NoteParser& gamepad_parser(model::Shape shape);

    std::string m_platform;
    std::optional<model::GamepadLayout> m_gamepad;
    GapTable m_gamepad_gaps;
    SvgNoteRenderer m_note_renderer;
    std::map<std::pair<int, int>, std::unique_ptr<notation::NoteParser>> m_gamepad_parsers;
    std::pair<double, double> m_touch_size{0, 0};
    std::map<std::tuple<double, int, int>, TouchKeys> m_touch_keys;
};

}  // namespace tavri::render::svg
