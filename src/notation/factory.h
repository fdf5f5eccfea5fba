#pragma once

#include <memory>

#include "model/modes.h"
#include "notation/note_parser.h"

// Builds the note parser that goes with a mode. Each call makes a new parser, owned by the
// caller; the arguments are passed through to its construction.
namespace tavri::notation {

[[nodiscard]] std::unique_ptr<NoteParser> make_note_parser(model::NoteParserKind kind,
                                                           const NoteParserArgs& args = {});
[[nodiscard]] std::unique_ptr<NoteParser> make_note_parser(model::InputMode mode,
                                                           const NoteParserArgs& args = {});
[[nodiscard]] std::unique_ptr<NoteParser> make_note_parser(model::RenderMode mode,
                                                           const NoteParserArgs& args = {});
// The layout's nickname is the parser's layout unless `args` names one, and its instrument's
// grid is the shape unless `args` gives one. Throws NoteLookupError (notation/gamepad.h)
// for a layout the platform does not have for that shape.
[[nodiscard]] std::unique_ptr<NoteParser> make_note_parser(model::GamepadLayout layout,
                                                           const NoteParserArgs& args = {});

}  // namespace tavri::notation
