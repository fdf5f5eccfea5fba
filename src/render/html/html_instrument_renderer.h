#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/coord.h"
#include "model/instruments.h"
#include "model/line_element.h"
#include "model/modes.h"
#include "model/sheet_layout.h"
#include "notation/note_parser.h"
#include "render/html/html_note_renderer.h"
#include "render/instrument_renderer.h"
#include "support/output.h"

// One element of a song line on an HTML sheet: the key grid of a harp or drum (touch layout)
// or its buttons frame by frame (gamepad layout), a lyric, a rule or a layer mark. Texts from
// the song are escaped; lyrics keep their allowed inline tags (render/html/html_text.h).
namespace tavri::render::html {

class HtmlInstrumentRenderer : public InstrumentRenderer {
public:
    // An absent locale is guessed, with an error line to `messages`.
    HtmlInstrumentRenderer(std::optional<std::string> locale,
                           std::optional<model::GamepadLayout> gamepad,
                           const support::MessageSink& messages = support::print);

    // `index` is the element's number in the sheet, in the id of an instrument ("instr-3").
    [[nodiscard]] std::string render(const model::LineElement& element, int index);

    // Touch: a division of class "instr harp" or "instr drum" (plus "broken" or "silent")
    // holding every key in row order. Gamepad: a division of class "instr gp grid<B><F>"
    // holding the buttons slot by slot across the frames. Followed by the repeat mark when
    // repeated, except a silent gamepad icon, which is written once per repeat. Throws
    // notation::NoteLookupError when the gamepad layout has no buttons for the instrument.
    [[nodiscard]] std::string render_harp(const model::Harp& instrument, int index);
    // <div class="lyrics"> with the lyric, wrapped in its emphasis tag.
    [[nodiscard]] std::string render_voice(const model::Voice& voice, int index);
    // The rule of the code (solid, dashed, double), then the text in a paragraph.
    [[nodiscard]] std::string render_ruler(const model::Ruler& ruler, int index);
    [[nodiscard]] std::string render_layer(const model::Layer& layer, int index);
    // "x<count>" in a division of class "repeat" ("gp repeat" with a gamepad).
    [[nodiscard]] std::string render_repeat(int count) const;

private:
    [[nodiscard]] std::string render_touch_grid(const model::Harp& instrument, int index);
    [[nodiscard]] std::string render_button_grid(const model::Harp& instrument, int index);
    [[nodiscard]] std::string render_buttons(const model::Harp& instrument);
    // The layout's gamepad notation for the grid, made on first use.
    [[nodiscard]] const notation::NoteParser& button_names(model::Shape shape);

    std::optional<model::GamepadLayout> m_gamepad;
    HtmlNoteRenderer m_note_renderer;
    std::vector<std::pair<model::Shape, std::unique_ptr<notation::NoteParser>>> m_button_names;
};

}  // namespace tavri::render::html
