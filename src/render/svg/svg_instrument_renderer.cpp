/*
 * Draws the elements of a song line as nested SVG fragments: harps, voices, rulers, layers and
 * repeat counts. An element enters through render, which passes it to the model's dispatcher
 * together with this renderer. A harp is then drawn either as a touch instrument, a fixed grid of
 * keys placed by touch_grid, or, when a gamepad layout is set, as a panel of buttons with one
 * column per frame. Positions inside a fragment are percentages of its own box, while x is in the
 * page's units. Resting touch keys and gamepad note parsers are kept between calls.
 */
#include "render/svg/svg_instrument_renderer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "model/element_dispatch.h"
#include "model/note.h"
#include "notation/factory.h"
#include "render/gamepad_panel.h"
#include "render/legible.h"
#include "render/svg/svg_markup.h"

namespace tavri::render::svg {
namespace {

// Gaps relative to a button. The pause is a little narrower than a quarter of a button.
const GapTable& relative_gaps() {
    // The last letter of a name is read by get_gamepad_gaps: H scales the gap with a button's
    // width, anything else with its height. A new name has to follow this.
    static const GapTable gaps{{"note-gapH", 0.43},
                               {"note-gapV", 0.4},
                               {"quaver-gapH", 0.2},
                               {"line-gapV", 2.0},
                               {"pauseH", 0.26999999999999996}};
    return gaps;
}

// Keys of a touch instrument sit on a grid inside its panel; a drum's fewer, larger keys are
// scaled by the square of its aspect ratio relative to the harp's.
struct TouchGrid {
    // All three are shares of the panel. x0 and y0 are the centre of the first key, not its
    // corner, so half a key is subtracted wherever a left or top edge is needed.
    double key_width;
    double x0;
    double y0;
};

// The corners of a gamepad instrument's panel, in the page's units: those of the touch
// instrument's panel.
constexpr double PANEL_CORNER = 6;

// A harp of aspect ratio 5:3 has s = 1 and gets 0.21, 0.12 and 0.15. At 3:2 the relative ratio is
// 0.9 and s is 0.81, so the key width falls to 0.1701.
TouchGrid touch_grid(const model::Harp& harp) {
    const double relative = harp.get_aspect_ratio() / (5.0 / 3.0);
    const double s = relative * relative;
    return {0.21 * s, 0.12 * s, 0.15 * s};
}

// From one row of keys to the next, and from one column to the next, as shares of the
// instrument's height and width.
double row_pitch(const TouchGrid& grid, int rows) {
    // The distance between the first and last row's centres, divided by the gaps between rows.
    // With s = 1 and 3 rows this is (1 - 0.321) / 2 = 0.3395. The lower bound of 1 keeps a single
    // row from dividing by zero.
    return (1 - 2 * grid.y0 * 1.07) / std::max(1, rows - 1);
}
double column_pitch(const TouchGrid& grid, int columns) {
    // With s = 1 and 5 columns: (1 - 0.24) / 4 = 0.19.
    return (1 - 2 * grid.x0) / std::max(1, columns - 1);
}

// " bold", " italic", " <emphasis>" or nothing: the class suffix of an emphasised text.
std::string emphasis_suffix(std::string_view emphasis) {
    // Each result begins with a space because it is appended directly to a class name. Emphasis
    // other than "b" and "i" is escaped, since it ends up inside an attribute.
    if (emphasis == "b") {
        return " bold";
    }
    if (emphasis == "i") {
        return " italic";
    }
    return fmt::format(" {}", escape_xml(emphasis));
}

// The inner text is inserted as it stands, so it must already be valid markup.
std::string gamepad_frame(std::string_view cls, double x, std::string_view width,
                          std::string_view height, int index, std::string_view inner) {
    return fmt::format(R"(<svg x="{}" y="0" width="{}" height="{}" class="{}" id="instr-{}">)",
                       fixed(x), width, height, cls, index) +
           std::string(inner) + "</svg>";
}

}  // namespace

// The note renderer is given m_platform because the parameter has been moved from. This relies on
// m_platform being declared before m_note_renderer in the class.
SvgInstrumentRenderer::SvgInstrumentRenderer(std::optional<std::string> locale,
                                             std::string platform,
                                             std::optional<model::GamepadLayout> gamepad,
                                             const support::MessageSink& messages)
    : InstrumentRenderer(std::move(locale), messages),
      m_platform(std::move(platform)),
      m_gamepad(gamepad),
      m_gamepad_gaps(relative_gaps()),
      m_note_renderer(m_platform, gamepad) {}

std::string SvgInstrumentRenderer::render(const model::LineElement& element, int index, double x,
                                          std::string_view width, std::string_view height,
                                          const InstrumentLayout& layout) {
    return model::render_element(*this, element, index, x, width, height, layout);
}

std::string SvgInstrumentRenderer::render_harp(const model::Harp& harp, int index, double x,
                                               std::string_view width, std::string_view height,
                                               const InstrumentLayout& layout) {
    // The gamepad layout alone decides between the two drawings; a touch harp ignores the layout
    // argument.
    if (!m_gamepad) {
        return render_touch_harp(harp, index, x, width, height);
    }
    // A layout that holds something other than a grid size falls back to a default one.
    const GridSize* line_grid = std::get_if<GridSize>(&layout);
    return render_gamepad_harp(harp, index, x, width, height, line_grid ? *line_grid : GridSize{});
}

// Returns the key positions and the markup of resting keys for a harp's geometry, computed on
// first use. The lookup key holds everything the positions depend on: aspect ratio, rows and
// columns. If the geometry comes to depend on anything else, that must join the key, or harps
// would share wrong positions.
const SvgInstrumentRenderer::TouchKeys& SvgInstrumentRenderer::touch_keys(const model::Harp& harp) {
    const int rows = harp.get_num_rows();
    const int columns = harp.get_num_columns();
    const auto [found, made] =
        m_touch_keys.try_emplace({harp.get_aspect_ratio(), rows, columns}, TouchKeys{});
    TouchKeys& keys = found->second;
    // An existing entry is already filled; going on would append every position a second time.
    if (!made) {
        return keys;
    }
    const TouchGrid grid = touch_grid(harp);
    keys.width = percent(100 * grid.key_width);
    for (int c = 0; c < columns; ++c) {
        // From the key's centre to its left edge. With s = 1 and 5 columns the first key starts at
        // 0.12 - 0.105 = 0.015, the second at 0.205.
        const double xc = grid.x0 + c * column_pitch(grid, columns) - grid.key_width / 2;
        keys.xs.push_back(percent(100 * xc));
    }
    for (int r = 0; r < rows; ++r) {
        const double y = grid.y0 + r * row_pitch(grid, rows) - grid.key_width / 2;
        keys.ys.push_back(percent(100 * y));
        for (int c = 0; c < columns; ++c) {
            // Stored row by row, the order in which render_touch_harp counts its keys. The row is
            // passed counted from 1.
            keys.resting.push_back(SvgNoteRenderer::render_unhighlighted(
                r + 1, keys.xs[static_cast<std::size_t>(c)], keys.ys.back(), keys.width));
        }
    }
    return keys;
}

std::string SvgInstrumentRenderer::render_touch_harp(const model::Harp& harp, int index, double x,
                                                     std::string_view width,
                                                     std::string_view height) {
    // Broken takes precedence over silent when both are set.
    const char* state = harp.get_is_broken() ? " broken" : (harp.get_is_silent() ? " silent" : "");
    std::string out =
        fmt::format(R"(<svg x="{}" y="0" width="{}" height="{}" class="instr {}{}" id="instr-{}">)",
                    fixed(x), width, height, harp.get_type(), state, index);
    // The shared background is left out for broken and silent harps.
    if (!harp.get_is_broken() && !harp.get_is_silent()) {
        out.append("\n<use xlink:href=\"#instr\" />");
    }
    const RunLabelFit fit = run_label_fit(harp);
    const TouchKeys& keys = touch_keys(harp);
    const int rows = harp.get_num_rows();
    const int columns = harp.get_num_columns();
    std::size_t key = 0;
    for (int r = 0; r < rows; ++r) {
        out.push_back('\n');
        for (int c = 0; c < columns; ++c, ++key) {
            const model::Note note = harp.get_note_from_coord({r, c});
            // Keys at rest look alike in every harp of this geometry, so their stored markup is
            // copied instead of being rendered again. The counter still advances after the
            // continue, as it is stepped in the loop header.
            if (get_note_state(note, std::nullopt) == NoteState::UNHIGHLIGHTED) {
                out.append(keys.resting[key]);
                continue;
            }
            out.append(m_note_renderer.render(note, keys.xs[static_cast<std::size_t>(c)],
                                              keys.ys[static_cast<std::size_t>(r)], keys.width,
                                              keys.width, nullptr, fit));
        }
    }
    out.append("\n</svg>");
    return out;
}

// Gives the left and right edge of the symbol on the middle key, in the units of size. For a 500
// by 300 harp with 5 columns and middle column 2, the centre is (0.12 + 2 * 0.19) * 500 = 250 and
// the side 0.21 * 300 = 63, so the span runs from 218.5 to 281.5.
std::pair<double, double> SvgInstrumentRenderer::get_touch_sign_span(
    const model::Harp& harp, std::pair<double, double> size) {
    const auto [width, height] = size;
    const TouchGrid grid = touch_grid(harp);
    const model::Coord middle = harp.get_middle_coord();
    // The key's box, and the square symbol centred in it.
    const double centre =
        (grid.x0 + middle.column * column_pitch(grid, harp.get_num_columns())) * width;
    const double side = grid.key_width * std::min(width, height);
    return {centre - side / 2, centre + side / 2};
}

RunLabelFit SvgInstrumentRenderer::run_label_fit(const model::Harp& harp) const {
    const auto [width, height] = m_touch_size;
    // Without a known size nothing can be measured, and the default fit is returned; this also
    // keeps the divisions below from meeting a zero side.
    if (width <= 0 || height <= 0) {
        return {};
    }
    // A key's symbol is square, as large as the smaller side of its box allows.
    const TouchGrid grid = touch_grid(harp);
    const double side = grid.key_width * std::min(width, height);
    const double pitch = std::min(column_pitch(grid, harp.get_num_columns()) * width,
                                  row_pitch(grid, harp.get_num_rows()) * height);
    // Dividing by the side turns page units into shares of a symbol. For a 500 by 300 harp with 3
    // rows and 5 columns, the pitch is the smaller of 95 and 101.85 and the side is 63, so the
    // room is about 1.51 less PLATE_GAP.
    return {.min_font = legible::MIN_SVG_FONT / side,
            .margin = (legible::MIN_MARK_MARGIN + 0.5) / side,
            .room = pitch / side - PLATE_GAP};
}

std::string SvgInstrumentRenderer::render_gamepad_harp(const model::Harp& harp, int index, double x,
                                                       std::string_view width,
                                                       std::string_view height,
                                                       GridSize line_grid) {
    // A pause or a broken icon stands beside the first buttons of the other instruments, not
    // halfway down a line that a chord made tall.
    const std::string row_height = get_button_row_height(line_grid);
    const auto symbol = [&](const std::string& id) {
        return fmt::format(R"(<use xlink:href="#{}" x="0%" y="0%" width="100%" height="{}" />)", id,
                           row_height);
    };
    // Silence counts only for a harp that is not broken, the same precedence as in the touch
    // drawing.
    if (harp.get_is_silent() && !harp.get_is_broken()) {
        return gamepad_frame("gp instr silent", x, width, height, index,
                             symbol(m_note_renderer.get_silent_svg()));
    }
    if (harp.get_is_broken()) {
        return gamepad_frame("gp instr broken", x, width, height, index,
                             symbol(m_note_renderer.get_broken_svg()));
    }
    return gamepad_frame("gp instr", x, width, height, index, render_gamepad_keys(harp, line_grid));
}

// The height of one button as a share of the line's height, taken from the line's fullest chord
// and not from the harp being drawn, so that buttons are equally high along a line.
double SvgInstrumentRenderer::get_button_share(GridSize line_grid) {
    return 1.0 / gamepad_panel::height(line_grid.notes);
}

// The first row's middle lies PADDING + 0.5 buttons below the top; doubled, this gives the 2 *
// PADDING + 1 of the formula. A line with at most one note per chord uses its full height.
std::string SvgInstrumentRenderer::get_button_row_height(GridSize line_grid) {
    // From the line's top to the first row's middle and as far again: a mark centred in it
    // stands beside the first buttons.
    return line_grid.notes <= 1
               ? std::string("100%")
               : percent(100 * (2 * gamepad_panel::PADDING + 1) * get_button_share(line_grid));
}

std::string SvgInstrumentRenderer::render_gamepad_keys(const model::Harp& harp,
                                                       GridSize line_grid) {
    // Every button of the line has the height that lets the line's fullest chord fit on its
    // panel. Across, the instrument is as wide as its own panel, so each frame takes its share
    // of that width: a width measured against the height would push a run's later frames out
    // of the instrument, over the next one. The panel is as high as the instrument's own
    // chords, so a single button does not stand on a panel made for the line's tallest chord.
    const double nh = get_button_share(line_grid);
    const GridSize own = get_grid_size(harp);
    const double nw = 1.0 / gamepad_panel::width(own.frames);
    const std::string w = percent(100 * nw);
    const std::string h = percent(100 * nh);
    const notation::NoteParser& parser = gamepad_parser(harp.get_shape());
    // The panel's height is counted in buttons and turned into a share of the line by nh. For a
    // harp that has the line's fullest chord itself this comes to 100%.
    std::string out = fmt::format(
        R"(
<rect class="gppanel" x="0%" y="0%" width="100%" height="{}" rx="{}" ry="{}" />)",
        percent(100 * gamepad_panel::height(own.notes) * nh), fixed(PANEL_CORNER),
        fixed(PANEL_CORNER));
    // Counts the columns drawn and not the frame numbers, so a frame without notes leaves no hole
    // in the panel.
    int column = 0;
    for (const int frame : harp.get_highlighted_frames()) {
        const auto coords = harp.get_highlighted_coords(frame);
        if (coords.empty()) {
            continue;
        }
        out.push_back('\n');
        const std::string xs = percent(100 * gamepad_panel::column_x(column) * nw);
        int row = 0;
        for (const model::Coord coord : coords) {
            out.append(m_note_renderer.render(harp.get_note_from_coord(coord), xs,
                                              percent(100 * gamepad_panel::row_y(row) * nh), w, h,
                                              &parser));
            ++row;
        }
        ++column;
    }
    return out;
}

// Parsers are made once per shape and reused. Indexing creates an empty pointer for a new shape,
// which is filled at once. m_gamepad must be set here; render_harp sees to that by taking the
// gamepad path only then.
const notation::NoteParser& SvgInstrumentRenderer::gamepad_parser(model::Shape shape) {
    auto& parser = m_gamepad_parsers[{shape.rows, shape.columns}];
    if (!parser) {
        parser = notation::make_note_parser(
            *m_gamepad, notation::NoteParserArgs{.locale = get_locale(), .shape = shape});
    }
    return *parser;
}

// The width passed in is not used: the frame is 100% wide. The lyric is escaped because a
// character such as "<" or "&" would otherwise break the markup.
std::string SvgInstrumentRenderer::render_voice(const model::Voice& voice, int index, double x,
                                                std::string_view /*width*/, std::string_view height,
                                                const InstrumentLayout& /*layout*/) {
    const auto& emphasis = voice.get_emphasis();
    return fmt::format(
        "\n<svg x=\"{}\" y=\"0\" width=\"100%\" height=\"{}\" class=\"voice\" id=\"voice-{}\">"
        "\n<text x=\"0%\" y=\"50%\" class=\"voice{}\">{}</text></svg>",
        fixed(x), height, index, emphasis ? emphasis_suffix(*emphasis) : "",
        escape_xml(voice.get_lyric(true)));
}

std::string SvgInstrumentRenderer::render_ruler(const model::Ruler& ruler, int index, double x,
                                                std::string_view /*width*/, std::string_view height,
                                                const InstrumentLayout& /*layout*/) {
    std::string out = fmt::format(
        "\n<svg x=\"{}\" y=\"0\" width=\"100%\" height=\"{}\" class=\"ruler\" id=\"ruler-{}\">\n",
        fixed(x), height, index);
    // Any other code draws no line, but the text below is still added if there is one.
    const std::string code = ruler.text_form();
    if (code == "__" || code == "--") {
        out.append(fmt::format(R"(<line x1="0%" y1="0%" x2="100%" y2="0%" class="{}" />)",
                               code == "__" ? "solid" : "dashed"));
    } else if (code == "==") {
        out.append(R"(<line x1="0%" y1="5%" x2="100%" y2="5%" class="double" />)"
                   R"(<line x1="0%" y1="15%" x2="100%" y2="15%" class="double" />)");
    }
    if (!ruler.get_text().empty()) {
        out.append(fmt::format("\n<text x=\"0%\" y=\"75%\" class=\"ruler text {}\">{}</text>",
                               emphasis_suffix(ruler.get_emphasis()),
                               escape_xml(ruler.get_text())));
    }
    out.append("</svg>");
    return out;
}

std::string SvgInstrumentRenderer::render_layer(const model::Layer& layer, int index, double x,
                                                std::string_view width, std::string_view height,
                                                const InstrumentLayout& layout) {
    // A layer is drawn exactly like a ruler, including its class and id prefix.
    return render_ruler(layer, index, x, width, height, layout);
}

std::string SvgInstrumentRenderer::render_repeat(const model::LineElement& element, double x,
                                                 std::string_view height) const {
    const int count = element.get_repeat();
    // A count of one or less needs no label, and the caller gets an empty string.
    if (count <= 1) {
        return {};
    }
    // The number of digits sets the label's width in em: 1 for "x5", 2 for "x12".
    const std::string digits = std::to_string(count);
    // Beside a touch pause's sign, level with it: the sign is drawn on its instrument's middle
    // key, and the instrument is as high as the line.
    if (const model::Harp* harp = as_touch_pause(element, m_gamepad.has_value())) {
        const TouchGrid grid = touch_grid(*harp);
        // The same row centre that places the keys. With s = 1, 3 rows and middle row 1 it is 0.15
        // + 0.3395 = 0.4895 of the height. The dy of 0.35em in the text lowers the baseline, so
        // that the letters are centred on that level and do not stand on it.
        const double middle =
            grid.y0 + harp->get_middle_coord().row * row_pitch(grid, harp->get_num_rows());
        return fmt::format(
            "\n<svg x=\"{}\" y=\"0%\" width=\"{}em\" height=\"{}\">"
            "\n<text x=\"2%\" y=\"{}\" dy=\"0.35em\" class=\"repeat\">x{}</text></svg>",
            fixed(x), digits.size(), height, percent(100 * middle), count);
    }
    // Other labels stand halfway down a gamepad line, or near the bottom of a touch line.
    return fmt::format(
        "\n<svg x=\"{}\" y=\"0%\" width=\"{}em\" height=\"{}\">"
        "\n<text x=\"2%\" y=\"{}%\" class=\"repeat\">x{}</text></svg>",
        fixed(x), digits.size(), height, m_gamepad ? 50 : 98, count);
}

// For the relative kind the button's width is the unit, so only the proportion of height to width
// remains and rescale has no effect.
std::pair<double, double> SvgInstrumentRenderer::get_gp_note_size(SizeKind kind, double rescale) {
    if (kind == SizeKind::ABSOLUTE) {
        return {GP_NOTE_SIZE.first * rescale, GP_NOTE_SIZE.second * rescale};
    }
    return {1.0, GP_NOTE_SIZE.second / GP_NOTE_SIZE.first};
}

GapTable SvgInstrumentRenderer::get_gamepad_gaps(SizeKind kind, double rescale) {
    const auto [width, height] = get_gp_note_size(kind, rescale);
    GapTable gaps;
    for (const auto& [name, gap] : relative_gaps()) {
        gaps[name] = gap * (name.ends_with('H') ? width : height);
    }
    return gaps;
}

// The fields are notes first, then frames. Both are at least 1, so a harp with nothing highlighted
// still takes up one button. Elements other than harps get the default grid.
GridSize SvgInstrumentRenderer::get_grid_size(const model::LineElement& element) {
    const auto* harp = dynamic_cast<const model::Harp*>(&element);
    if (harp == nullptr) {
        return {};
    }
    return {std::max(1, harp->get_max_num_by_frame()), std::max(1, harp->get_num_frames())};
}

std::pair<double, double> SvgInstrumentRenderer::get_gamepad_size(const model::LineElement& element,
                                                                  double rescale) {
    const auto [note_width, note_height] = get_gp_note_size(SizeKind::ABSOLUTE, rescale);
    const auto* harp = dynamic_cast<const model::Harp*>(&element);
    // A pause takes only the pauseH share of a button's width and one button's height, without
    // panel padding. Sizes are rounded to whole units, with halves going to the even neighbour in
    // the default rounding mode.
    if (harp != nullptr && harp->get_is_silent()) {
        return {std::nearbyint(relative_gaps().at("pauseH") * note_width),
                std::nearbyint(note_height)};
    }
    const GridSize grid = get_grid_size(element);
    return {std::nearbyint(gamepad_panel::width(grid.frames) * note_width),
            std::nearbyint(gamepad_panel::height(grid.notes) * note_height)};
}

}  // namespace tavri::render::svg
