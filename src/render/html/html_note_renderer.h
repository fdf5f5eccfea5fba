#pragma once

#include <optional>
#include <string>

#include "model/modes.h"
#include "model/note.h"
#include "notation/note_parser.h"
#include "render/note_renderer.h"

// One key of an HTML sheet: a custom element that the theme's style sheet draws (the key
// pictures of the touch grid, or a gamepad button).
namespace tavri::render::html {

class HtmlNoteRenderer : public NoteRenderer {
public:
    explicit HtmlNoteRenderer(std::optional<model::GamepadLayout> gamepad);

    // The markup of the key, chosen by its state (get_note_state). With a gamepad, a note
    // without a coordinate is an empty slot of a chord ("<gpblank></gpblank>"), and a button
    // is named by `note_parser`, the layout's gamepad notation for the instrument's grid; it
    // is not used (and may be null) without a gamepad.
    [[nodiscard]] std::string render(const model::Note& note,
                                     const notation::NoteParser* note_parser) const;

private:
    [[nodiscard]] std::string render_button(const model::Note& note,
                                            const notation::NoteParser* note_parser) const;

    std::optional<model::GamepadLayout> m_gamepad;
};

}  // namespace tavri::render::html
