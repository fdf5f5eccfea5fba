/*
 * Turns one key into markup that points at symbols of the template. The key's state decides the
 * case in render, the small id helpers name the symbol, and plain_use writes the element.
 * Positions and sizes arrive as text and go out unchanged, so the caller chooses the units. The
 * nickname, set once at construction, is what tells gamepad ids from touch ids.
 */
#include "render/svg/svg_note_renderer.h"

#include <fmt/format.h>

#include "model/instruments.h"
#include "render/run_label.h"

namespace tavri::render::svg {
namespace {

// Nothing is escaped here, so the id and the sizes must already be fit to stand in an attribute.
std::string plain_use(std::string_view id, std::string_view xs, std::string_view ys,
                      std::string_view w, std::string_view h) {
    return fmt::format(R"(<use xlink:href="#{}" x="{}" y="{}" width="{}" height="{}" />)", id, xs,
                       ys, w, h);
}

std::string plain_use(std::string_view id, std::string_view xs, std::string_view ys,
                      std::string_view w) {
    return plain_use(id, xs, ys, w, w);
}

// The frame numbers of a key of a quick run, drawn in the key's own units over the key; a
// plate reaches beyond the key.
std::string run_numbers(const model::Note& note, std::string_view xs, std::string_view ys,
                        std::string_view w, const RunLabelFit& fit) {
    // A key without a label adds nothing after its symbols.
    const std::string label = get_frame_label(note);
    if (label.empty()) {
        return {};
    }
    const RunLabelLayout layout = layout_run_label(label, fit);
    // The view box lets the label be laid out from 0 to 100 whatever the key's size. A nested svg
    // clips at its edge by default, which would cut off a plate.
    return fmt::format(
        R"(<svg x="{}" y="{}" width="{}" height="{}" viewBox="0 0 100 100" class="qlabel"{}>{}</svg>)",
        xs, ys, w, w, layout.on_plate ? R"( overflow="visible")" : "", run_label_svg(layout));
}

std::string joined(const std::vector<std::string>& classes) {
    return fmt::format("{}", fmt::join(classes, " "));
}

}  // namespace

SvgNoteRenderer::SvgNoteRenderer(std::string platform, std::optional<model::GamepadLayout> gamepad)
    : m_platform(std::move(platform)),
      m_gamepad(gamepad),
      m_nickname(gamepad ? model::get_nickname(model::get_platform(*gamepad)) : "") {}

std::string SvgNoteRenderer::render(const model::Note& note, std::string_view xs,
                                    std::string_view ys, std::string_view widths,
                                    std::string_view heights,
                                    const notation::NoteParser* gamepad_parser,
                                    const RunLabelFit& fit) const {
    switch (get_note_state(note, m_gamepad)) {
        case NoteState::BROKEN_SYMBOL:
            return plain_use(get_broken_svg(), xs, ys, widths);
        case NoteState::SILENT_SYMBOL:
            return plain_use(get_silent_svg(), xs, ys, widths);
        case NoteState::NO_NOTE:
            return get_nonote_svg();
        case NoteState::UNHIGHLIGHTED:
            // Rows count from 0 and symbol ids from 1, so row 0 gives "d1". The coordinate is read
            // unchecked: a key in this state must have one.
            return render_unhighlighted(note.get_coord()->row + 1, xs, ys, widths);
        case NoteState::HIGHLIGHTED:
            // SVG paints later elements over earlier ones, so the order matters: the note symbol
            // with its highlight classes, the mark of the aspect, then the frame numbers on top.
            return fmt::format(
                R"(<use xlink:href="#note" x="{}" y="{}" class="{}" width="{}" height="{}" />{}{})",
                xs, ys, joined(get_highlight_classes(note)), widths, widths,
                plain_use(get_mobile_svg(get_note_aspect(note)), xs, ys, widths),
                run_numbers(note, xs, ys, widths, fit));
        case NoteState::GAMEPAD_BUTTON:
            break;
    }
    // Without a parser the button name is "X"; with the nickname "ps" the id is then "psX".
    const std::string button =
        gamepad_parser != nullptr ? gamepad_parser->get_note_from_coord(*note.get_coord()) : "X";
    return plain_use(get_gamepad_svg(button), xs, ys, widths, heights);
}

std::pair<double, double> SvgNoteRenderer::get_gp_note_size(SizeKind kind) {
    if (kind == SizeKind::ABSOLUTE) {
        return GP_NOTE_SIZE;
    }
    return {GP_NOTE_SIZE.first / GP_NOTE_SIZE.second, 1.0};
}

std::string SvgNoteRenderer::get_silent_svg() const {
    return m_nickname + "silent";
}

std::string SvgNoteRenderer::get_broken_svg() const {
    return m_nickname + "broken";
}

std::string SvgNoteRenderer::render_unhighlighted(int row_from_1, std::string_view xs,
                                                  std::string_view ys, std::string_view widths) {
    return plain_use(get_unhighlighted_svg(row_from_1), xs, ys, widths);
}

std::string SvgNoteRenderer::get_unhighlighted_svg(int row_from_1) {
    return fmt::format("d{}", row_from_1);
}

std::string SvgNoteRenderer::get_mobile_svg(NoteAspect aspect) {
    switch (aspect) {
        case NoteAspect::ROOT:
            return "crdm";
        case NoteAspect::DIAMOND:
            return "dmn";
        // CIRCLE and OFF leave the switch and share the id below, so any aspect value yields a
        // symbol.
        case NoteAspect::CIRCLE:
        case NoteAspect::OFF:
            break;
    }
    return "crc";
}

std::string SvgNoteRenderer::get_gamepad_svg(std::string_view button) const {
    return m_nickname + std::string(button);
}

}  // namespace tavri::render::svg
