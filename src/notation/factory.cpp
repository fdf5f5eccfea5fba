/*
 * Turns a notation kind, an input or render mode, or a gamepad layout into a newly built note
 * parser. The mode and layout overloads ask the model for the matching NoteParserKind and hand it
 * to the kind overload, whose switch picks the class to construct. The pitch notations share the
 * class PitchNotation and differ by the PitchNotationKind passed along, while the grid and gamepad
 * notations have classes of their own.
 */
#include "notation/factory.h"

#include "notation/gamepad.h"
#include "notation/pitch_notation.h"
#include "notation/tavri_abc15.h"
#include "notation/tavri_json.h"
#include "notation/tavri_keyboard.h"

namespace tavri::notation {

std::unique_ptr<NoteParser> make_note_parser(model::NoteParserKind kind,
                                             const NoteParserArgs& args) {
    using model::NoteParserKind;
    switch (kind) {
        case NoteParserKind::TAVRI_KEYBOARD:
            return std::make_unique<TavriKeyboard>(args);
        case NoteParserKind::TAVRI_ABC15:
            return std::make_unique<TavriABC15>(args);
        case NoteParserKind::TAVRI_JSON:
            return std::make_unique<TavriJson>(args);
        case NoteParserKind::ENGLISH:
            return std::make_unique<PitchNotation>(PitchNotationKind::ENGLISH, args);
        case NoteParserKind::DOREMI:
            return std::make_unique<PitchNotation>(PitchNotationKind::DOREMI, args);
        case NoteParserKind::JIANPU:
            return std::make_unique<PitchNotation>(PitchNotationKind::JIANPU, args);
        case NoteParserKind::ENGLISH_CHORDS:
            return std::make_unique<PitchNotation>(PitchNotationKind::ENGLISH_CHORDS, args);
        case NoteParserKind::DOREMI_JP:
            return std::make_unique<PitchNotation>(PitchNotationKind::DOREMI_JP, args);
        case NoteParserKind::PLAYSTATION:
            return std::make_unique<Playstation>(args);
        case NoteParserKind::SWITCH:
            return std::make_unique<Switch>(args);
    }
    // Reached by a value that matches no case above; the caller then gets English notation rather
    // than a null pointer.
    return std::make_unique<PitchNotation>(PitchNotationKind::ENGLISH, args);
}

std::unique_ptr<NoteParser> make_note_parser(model::InputMode mode, const NoteParserArgs& args) {
    return make_note_parser(model::get_note_parser_kind(mode), args);
}

std::unique_ptr<NoteParser> make_note_parser(model::RenderMode mode, const NoteParserArgs& args) {
    return make_note_parser(model::get_note_parser_kind(mode), args);
}

std::unique_ptr<NoteParser> make_note_parser(model::GamepadLayout layout,
                                             const NoteParserArgs& args) {
    // Works on a copy because the arguments are const and the layout may have to fill in two of
    // them.
    NoteParserArgs layout_args = args;
    if (!layout_args.layout) {
        layout_args.layout = std::string(model::get_nickname(layout));
    }
    // The nickname alone does not settle the table: SW1_DRUM has the nickname "SW1", which the
    // Switch tables hold for both the harp and the drum.
    if (!layout_args.shape) {
        layout_args.shape = model::get_shape(model::get_instrument_type(layout));
    }
    return make_note_parser(model::get_note_parser_kind(layout), layout_args);
}

}  // namespace tavri::notation
