#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/modes.h"
#include "model/note.h"

// The base of every note renderer (the lowest level, which draws one key of a harp or drum
// grid), and the rules the visual formats share to choose how a key is drawn.
namespace tavri::render {

// The note aspect of a key: its picture on the touch grid. OFF is a key not highlighted.
enum class NoteAspect { ROOT, CIRCLE, DIAMOND, OFF };

// "root", "circle", "diamond", "OFF".
[[nodiscard]] std::string_view aspect_name(NoteAspect aspect);

// OFF for a key never highlighted; otherwise ROOT when its index is a multiple of 7 (the
// tonic of each octave), CIRCLE in an even column, DIAMOND in an odd one.
[[nodiscard]] NoteAspect get_note_aspect(const model::Note& note);

// Style classes of a highlighted key: {"r<row from 1>"} when it sounds in frame 0 alone (a
// chord); otherwise "q<frame>" for each frame it sounds in, ascending (a quick run). Empty for
// a key that is not highlighted.
[[nodiscard]] std::vector<std::string> get_highlight_classes(const model::Note& note);

// What to draw at a key, the first rule that applies winning.
enum class NoteState {
    BROKEN_SYMBOL,   // broken instrument, middle key
    SILENT_SYMBOL,   // silent instrument, middle key: the pause symbol
    NO_NOTE,         // any other key of a broken or silent instrument
    UNHIGHLIGHTED,   // a key without highlight: the unhighlighted picture of its row
    HIGHLIGHTED,     // touch grid: the highlighted picture of its aspect, with its classes
    GAMEPAD_BUTTON,  // gamepad: the button the layout gives the key
};

[[nodiscard]] NoteState get_note_state(const model::Note& note,
                                       const std::optional<model::GamepadLayout>& gamepad);

class NoteRenderer {
public:
    NoteRenderer() = default;
    virtual ~NoteRenderer() = default;

    // aspect_name(get_note_aspect(note)).
    [[nodiscard]] static std::string get_aspect(const model::Note& note);
};

}  // namespace tavri::render
