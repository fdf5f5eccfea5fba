/*
 * Decides how one key of an instrument grid is drawn, from its position, its highlighted frames
 * and the state of its instrument. get_note_state picks the kind of picture, relying on
 * get_highlight_classes to tell whether the key is highlighted, while get_note_aspect picks the
 * shape. Nothing is stored between calls.
 */
#include "render/note_renderer.h"

#include <fmt/format.h>

#include "model/instruments.h"

namespace tavri::render {

std::string_view aspect_name(NoteAspect aspect) {
    switch (aspect) {
        case NoteAspect::ROOT:
            return "root";
        case NoteAspect::CIRCLE:
            return "circle";
        case NoteAspect::DIAMOND:
            return "diamond";
        case NoteAspect::OFF:
            break;
    }
    return "OFF";
}

NoteAspect get_note_aspect(const model::Note& note) {
    const auto index = note.get_index();
    if (!index || !note.is_highlighted()) {
        return NoteAspect::OFF;
    }
    // Seven keys make one octave of the major scale: every seventh key is a tonic.
    if (*index % 7 == 0) {
        return NoteAspect::ROOT;
    }
    // Keys are numbered row by row, so the remainder is the column. On a harp five keys wide, key
    // 8 is in column 3, a diamond.
    const int columns = note.get_instrument().get_num_columns();
    return (*index % columns) % 2 == 0 ? NoteAspect::CIRCLE : NoteAspect::DIAMOND;
}

std::vector<std::string> get_highlight_classes(const model::Note& note) {
    const std::vector<int> frames = note.get_highlighted_frames();
    std::vector<std::string> classes;
    // The match must be exact: frames 0 and 1 together give "q0" and "q1", not a row class.
    if (frames == std::vector<int>{0}) {
        classes.push_back(fmt::format("r{}", note.get_coord()->row + 1));
        return classes;
    }
    for (int frame : frames) {
        classes.push_back(fmt::format("q{}", frame));
    }
    return classes;
}

NoteState get_note_state(const model::Note& note,
                         const std::optional<model::GamepadLayout>& gamepad) {
    const model::Harp& instrument = note.get_instrument();
    const bool at_middle = note.get_coord() == instrument.get_middle_coord();
    // Broken is tested before silent, so an instrument that is both shows the broken symbol.
    if (instrument.get_is_broken()) {
        return at_middle ? NoteState::BROKEN_SYMBOL : NoteState::NO_NOTE;
    }
    if (instrument.get_is_silent()) {
        return at_middle ? NoteState::SILENT_SYMBOL : NoteState::NO_NOTE;
    }
    if (get_highlight_classes(note).empty()) {
        return NoteState::UNHIGHLIGHTED;
    }
    return gamepad ? NoteState::GAMEPAD_BUTTON : NoteState::HIGHLIGHTED;
}

std::string NoteRenderer::get_aspect(const model::Note& note) {
    return std::string(aspect_name(get_note_aspect(note)));
}

}  // namespace tavri::render
