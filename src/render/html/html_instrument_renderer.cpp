/*
 * Turns song elements into HTML fragments, with model::render_element passing each element on to
 * the method for its kind. A harp becomes a grid of all its notes, or, when a gamepad layout was
 * given, a panel holding the buttons of its highlighted frames. That choice is fixed at
 * construction and also affects the repeat mark. Parsers for button names are built on first use
 * and kept per shape, so rendering changes the object.
 */
#include "render/html/html_instrument_renderer.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>

#include "model/element_dispatch.h"
#include "model/note.h"
#include "notation/factory.h"
#include "render/html/html_text.h"

namespace tavri::render::html {
namespace {

// Broken is tested first, so a harp that is both broken and silent counts as broken.
std::string state_word(const model::Harp& instrument) {
    if (instrument.get_is_broken()) {
        return "broken";
    }
    return instrument.get_is_silent() ? "silent" : "";
}

// The state follows the other classes after a space, as in "instr gp grid11 silent"; without a
// state the classes stay as they are, with no trailing space.
std::string with_state(std::string classes, const model::Harp& instrument) {
    const std::string state = state_word(instrument);
    return state.empty() ? classes : classes + " " + state;
}

// The emphasis is the bare tag name. An empty one gives an empty string here and in close_tag, so
// callers can format both without testing for it.
std::string open_tag(std::string_view emphasis) {
    return emphasis.empty() ? std::string() : fmt::format("<{}>", emphasis);
}

std::string close_tag(std::string_view emphasis) {
    return emphasis.empty() ? std::string() : fmt::format("</{}>", emphasis);
}

}  // namespace

HtmlInstrumentRenderer::HtmlInstrumentRenderer(std::optional<std::string> locale,
                                               std::optional<model::GamepadLayout> gamepad,
                                               const support::MessageSink& messages)
    : InstrumentRenderer(std::move(locale), messages),
      m_gamepad(gamepad),
      m_note_renderer(gamepad) {}

std::string HtmlInstrumentRenderer::render(const model::LineElement& element, int index) {
    return model::render_element(*this, element, index);
}

std::string HtmlInstrumentRenderer::render_harp(const model::Harp& instrument, int index) {
    return m_gamepad ? render_button_grid(instrument, index) : render_touch_grid(instrument, index);
}

std::string HtmlInstrumentRenderer::render_touch_grid(const model::Harp& instrument, int index) {
    std::string markup =
        fmt::format("<div class=\"{}\" id=\"instr-{}\">",
                    with_state("instr " + instrument.get_type(), instrument), index);
    // Notes go out row by row, left to right, whether highlighted or not: 3 rows of 5 columns give
    // 15 notes, the sixth of them opening the second row. The null pointer means no button names
    // are passed.
    for (int row = 0; row < instrument.get_num_rows(); ++row) {
        for (int column = 0; column < instrument.get_num_columns(); ++column) {
            markup +=
                m_note_renderer.render(instrument.get_note_from_coord({row, column}), nullptr);
        }
    }
    markup += "</div>";
    // The repeat mark comes after the closing tag, so it stands beside the grid and does not take
    // up a cell in it.
    if (instrument.get_repeat() > 1) {
        markup += render_repeat(instrument.get_repeat());
    }
    return markup;
}

std::string HtmlInstrumentRenderer::render_button_grid(const model::Harp& instrument, int index) {
    const bool still = instrument.get_is_silent() || instrument.get_is_broken();
    // A silent or broken harp takes a single column whatever its frame count. For the others the
    // count is held to at least 1.
    const int frames = still ? 1 : std::max(1, instrument.get_num_frames());
    // The first number is the largest count of notes in a frame, the second the count of frames: 3
    // frames with chords of up to 2 notes give "grid23" and a --tv-frames of 3.
    const std::string grid = still ? "grid11"
                                   : fmt::format("grid{}{}", instrument.get_max_num_by_frame(),
                                                 instrument.get_num_frames());
    // The number of columns goes with the markup itself: a class per count could not tell a
    // run of 11 ("grid111") from a chord of 11, nor reach a run of any length.
    std::string markup = fmt::format("<div class=\"{}\" id=\"instr-{}\" style=\"--tv-frames:{}\">",
                                     with_state("instr gp " + grid, instrument), index, frames);
    markup += render_buttons(instrument);
    // A silent or broken harp shows the note at its middle coordinate, without a button name.
    if (still) {
        markup += m_note_renderer.render(
            instrument.get_note_from_coord(instrument.get_middle_coord()), nullptr);
    }
    markup += "</div>";
    const int repeat = instrument.get_repeat();
    // A silent harp with a repeat of 3 is written out three times and gets no "x3". One that is
    // also broken takes the mark instead, in line with the precedence in state_word.
    if (repeat > 1 && instrument.get_is_silent() && !instrument.get_is_broken()) {
        std::string repeated;
        for (int i = 0; i < repeat; ++i) {
            repeated += markup;
        }
        return repeated;
    }
    return repeat > 1 ? markup + render_repeat(repeat) : markup;
}

// Slot b of every frame, then slot b + 1: the style sheet lays them out as B rows of F
// columns, one column per frame. Frames go in the order they are played, and the notes of a
// frame from the top row down, as on the SVG and PNG sheets: a key pressed twice in a run is
// shown at both of its places.
std::string HtmlInstrumentRenderer::render_buttons(const model::Harp& instrument) {
    const std::vector<int> frames = instrument.get_highlighted_frames();
    // Returning here also avoids building a parser for a harp that has no button to name.
    if (frames.empty()) {
        return {};
    }
    const notation::NoteParser& names = button_names(instrument.get_shape());
    const auto slots = static_cast<std::size_t>(instrument.get_max_num_by_frame());
    std::vector<std::vector<model::Coord>> columns;
    columns.reserve(frames.size());
    // The coordinates are gathered once per frame, because the loops below run slot first and come
    // back to each frame for every slot.
    for (const int frame : frames) {
        columns.push_back(instrument.get_highlighted_coords(frame));
    }
    std::string markup;
    for (std::size_t slot = 0; slot < slots; ++slot) {
        for (const auto& coords : columns) {
            // A frame with fewer notes than `slots` still gets a render call, with no coordinate,
            // so later notes keep their column. Frames of 2 and 1 notes give first note of frame
            // 0, first of frame 1, second of frame 0, then a note without a coordinate.
            const std::optional<model::Coord> coord =
                slot < coords.size() ? std::optional(coords[slot]) : std::nullopt;
            markup += m_note_renderer.render(model::Note(instrument, coord), &names);
        }
    }
    return markup;
}

// Needs a gamepad layout, since `m_gamepad` is dereferenced; render_harp takes the path leading
// here only when there is one. The cache is keyed by shape alone, which suffices while layout and
// locale stay the same for this renderer.
const notation::NoteParser& HtmlInstrumentRenderer::button_names(model::Shape shape) {
    auto found =
        std::ranges::find(m_button_names, shape, [](const auto& entry) { return entry.first; });
    if (found == m_button_names.end()) {
        m_button_names.emplace_back(
            shape,
            notation::make_note_parser(*m_gamepad, {.locale = get_locale(), .shape = shape}));
        // `found` was the end position, so it has to be set to the new entry before it is
        // dereferenced.
        found = std::prev(m_button_names.end());
    }
    return *found->second;
}

std::string HtmlInstrumentRenderer::render_voice(const model::Voice& voice, int /*index*/) {
    // A voice without emphasis falls back to an empty string, which makes both tags vanish and
    // leaves the lyric directly inside the div.
    const std::string emphasis = voice.get_emphasis().value_or("");
    return fmt::format("<div class=\"lyrics\">{}{}{}</div>", open_tag(emphasis),
                       sanitize_lyric(voice.get_lyric()), close_tag(emphasis));
}

std::string HtmlInstrumentRenderer::render_ruler(const model::Ruler& ruler, int /*index*/) {
    const std::string code = ruler.get_code().value_or("");
    std::string markup;
    if (code == "__") {
        markup = "<hr class=\"solid\" />";
    } else if (code == "--") {
        markup = "<hr class=\"dashed\" />";
    } else if (code == "==") {
        markup = "<hr class=\"double\" />";
    }
    // The text does not depend on the code: an unknown or absent code draws no rule but still
    // shows the text, and with neither the result is empty.
    if (!ruler.get_text().empty()) {
        const std::string& emphasis = ruler.get_emphasis();
        markup += fmt::format("<p>{}{}{}</p>", open_tag(emphasis), escape_html(ruler.get_text()),
                              close_tag(emphasis));
    }
    return markup;
}

// A layer is drawn as a ruler, so its code picks the line in the same way and "==" gives the
// double one.
std::string HtmlInstrumentRenderer::render_layer(const model::Layer& layer, int index) {
    return render_ruler(layer, index);
}

// With a gamepad a count of 3 gives the classes "gp repeat" and the text "x3". Callers leave out
// the mark for counts of 1 or less.
std::string HtmlInstrumentRenderer::render_repeat(int count) const {
    return fmt::format("<div class=\"{}repeat\">x{}</div>", m_gamepad ? "gp " : "", count);
}

}  // namespace tavri::render::html
