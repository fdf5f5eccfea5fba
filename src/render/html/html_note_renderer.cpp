/*
 * Turns one note into the markup of one key, for the touch grid or, when a gamepad layout is set,
 * as a button. The note's state picks the markup: fixed symbols and blanks are written directly, a
 * highlighted key gets an element for its aspect, and a button is named through the parser the
 * caller hands in. Nothing is kept between calls except the layout given at construction.
 */
#include "render/html/html_note_renderer.h"

#include <fmt/format.h>

#include "model/instruments.h"
#include "render/run_label.h"
#include "render/song_renderer_error.h"

namespace tavri::render::html {
namespace {

constexpr std::string_view GP_BLANK = "<gpblank></gpblank>";

// A key of a quick run carries its frame numbers: a small drawing over the key, in the key's
// own units, so that the numbers sit in the mark or on a tag under the key at any key size.
std::string run_numbers(const model::Note& note) {
    // Outside a quick run the label is empty and no drawing is added, so a chord key stays an
    // empty element with only its classes.
    const std::string label = get_frame_label(note);
    if (label.empty()) {
        return {};
    }
    return fmt::format(R"(<svg class="qlabel" viewBox="0 0 100 100">{}</svg>)",
                       run_label_svg(layout_run_label(label)));
}

std::string touch_key(const model::Note& note) {
    const std::string classes = fmt::format("{}", fmt::join(get_highlight_classes(note), " "));
    const std::string numbers = run_numbers(note);
    switch (get_note_aspect(note)) {
        case NoteAspect::ROOT:
            return fmt::format("<crdm class=\"{}\">{}</crdm>", classes, numbers);
        case NoteAspect::CIRCLE:
            return fmt::format("<crc class=\"{}\">{}</crc>", classes, numbers);
        case NoteAspect::DIAMOND:
            return fmt::format("<dmn class=\"{}\">{}</dmn>", classes, numbers);
        case NoteAspect::OFF:
            break;
    }
    // Rows count from 0 but the element names from 1: a key on row 2 becomes d3.
    return fmt::format("<d{0}></d{0}>", note.get_coord()->row + 1);
}

}  // namespace

HtmlNoteRenderer::HtmlNoteRenderer(std::optional<model::GamepadLayout> gamepad)
    : m_gamepad(gamepad) {}

std::string HtmlNoteRenderer::render(const model::Note& note,
                                     const notation::NoteParser* note_parser) const {
    // Tested before the state, because an empty chord slot has no coordinate and the button branch
    // dereferences it.
    if (m_gamepad && !note.get_coord()) {
        return std::string(GP_BLANK);
    }
    switch (get_note_state(note, m_gamepad)) {
        case NoteState::BROKEN_SYMBOL:
            return "<text x=\"45.4\" y=\"81\" class=\"broken\">?</text>";
        case NoteState::SILENT_SYMBOL:
            return m_gamepad ? "<gpsilence class=\"gppause\"></gpsilence>" : "<silence></silence>";
        case NoteState::NO_NOTE:
            // The touch grid needs an element in each position to keep its shape, so a placeholder
            // stands here; a gamepad has no fixed positions to fill.
            return m_gamepad ? "" : "<crc class=\"n\"></crc>";
        case NoteState::UNHIGHLIGHTED:
            return m_gamepad ? std::string(GP_BLANK)
                             : fmt::format("<d{0}></d{0}>", note.get_coord()->row + 1);
        case NoteState::HIGHLIGHTED:
            return touch_key(note);
        case NoteState::GAMEPAD_BUTTON:
            return render_button(note, note_parser);
    }
    return {};
}

std::string HtmlNoteRenderer::render_button(const model::Note& note,
                                            const notation::NoteParser* note_parser) const {
    if (note_parser == nullptr) {
        throw SongRendererError("A gamepad button needs the layout's note parser");
    }
    const std::string_view nickname = model::get_nickname(model::get_platform(*m_gamepad));
    // The platform's nickname comes first, then the button's name: "ps" and "LD" give the element
    // psLD with class ps.
    const std::string tag =
        fmt::format("{}{}", nickname, note_parser->get_note_from_coord(*note.get_coord()));
    return fmt::format("<{0} class=\"{1}\"></{0}>", tag, nickname);
}

}  // namespace tavri::render::html
