#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "model/modes.h"
#include "model/note.h"
#include "notation/note_parser.h"
#include "render/note_renderer.h"
#include "render/run_label.h"

// One key of an SVG sheet: `use` references to the symbols of the theme's SVG template. The
// template draws the shapes and the style sheet colours them; nothing is drawn here.
namespace tavri::render::svg {

// Size of a gamepad button in the template's units: (width, height).
inline constexpr std::pair<double, double> GP_NOTE_SIZE{100.0, 110.0};

// Absolute sizes are in template units; relative ones are fractions of a reference.
enum class SizeKind { ABSOLUTE, RELATIVE };

class SvgNoteRenderer : public NoteRenderer {
public:
    // `platform`: "mobile", "playstation" or "switch"; the gamepad absent on the touch grid.
    SvgNoteRenderer(std::string platform, std::optional<model::GamepadLayout> gamepad);

    // The key's markup at (xs, ys), `widths` wide. A touch key is as high as it is wide (its
    // symbols are square); a gamepad button is `heights` high, since its instrument is as wide
    // as its own frames but as high as the line's fullest chord. The gamepad parser names the
    // button of a highlighted key; it may be null on the touch grid. The empty text for a key
    // of a broken or silent instrument other than the middle one. The numbers of a key of a
    // quick run are laid out to fit (run_label.h).
    [[nodiscard]] std::string render(const model::Note& note, std::string_view xs,
                                     std::string_view ys, std::string_view widths,
                                     std::string_view heights,
                                     const notation::NoteParser* gamepad_parser,
                                     const RunLabelFit& fit = {}) const;

    // (100, 110) absolute; (100 ÷ 110, 1) relative to the height.
    [[nodiscard]] static std::pair<double, double> get_gp_note_size(SizeKind kind);

    // Symbol ids: "silent"/"broken" on the touch grid, with the platform nickname before them
    // on a gamepad ("pssilent").
    [[nodiscard]] std::string get_silent_svg() const;
    [[nodiscard]] std::string get_broken_svg() const;
    // The placeholder of a key of a broken or silent instrument: no markup.
    [[nodiscard]] static std::string get_nonote_svg() { return {}; }
    // "d1", "d2", "d3": a key at rest on row 1, 2 or 3.
    [[nodiscard]] static std::string get_unhighlighted_svg(int row_from_1);
    // The markup of a key at rest on that row, placed and sized as `render` places it.
    [[nodiscard]] static std::string render_unhighlighted(int row_from_1, std::string_view xs,
                                                          std::string_view ys,
                                                          std::string_view widths);
    // "crc", "dmn" or "crdm": the mark of a highlighted touch key of that aspect.
    [[nodiscard]] static std::string get_mobile_svg(NoteAspect aspect);
    // The nickname and the button name ("psX", "swZL").
    [[nodiscard]] std::string get_gamepad_svg(std::string_view button) const;

private:
    std::string m_platform;
    std::optional<model::GamepadLayout> m_gamepad;
    std::string m_nickname;
};

}  // namespace tavri::render::svg
