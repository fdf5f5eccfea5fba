#pragma once

#include <memory>

#include "model/modes.h"
#include "parsers/notes/note_parser.h"

// The one place that says which note parser reads each notation and names notes in each text
// output. Every call builds a new parser.
namespace tavri::parsers {

// The parser of a notation, made with `args`; null for a member without a parser.
[[nodiscard]] std::unique_ptr<notes::NoteParser> make_note_parser(
    model::InputMode mode, const notes::NoteParserArgs& args = {});
// The parser that names notes in an output format; null for a member without a parser.
[[nodiscard]] std::unique_ptr<notes::NoteParser> make_note_parser(
    model::RenderMode mode, const notes::NoteParserArgs& args = {});

// The note parsers' grid size for an instrument shape.
[[nodiscard]] notes::Shape to_note_shape(model::Shape shape);

}  // namespace tavri::parsers
