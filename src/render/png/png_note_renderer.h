#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/coord.h"
#include "model/modes.h"
#include "model/note.h"
#include "notation/note_parser.h"
#include "render/note_renderer.h"
#include "render/png/picture_cache.h"
#include "support/output.h"
#include "support/raster/picture.h"

// One key of a PNG sheet: the theme picture for its row and aspect, the key of a quick run, or
// its gamepad button.
namespace tavri::render::png {

class PngNoteRenderer : public NoteRenderer {
public:
    // Draws from the theme files of a platform ("mobile", "playstation" or "switch"), which
    // must outlive the renderer; the gamepad absent on the touch grid. Pictures the theme lacks
    // are reported to `messages`, in the language of `locale`.
    PngNoteRenderer(const model::theme::ThemeFiles& files,
                    std::optional<model::GamepadLayout> gamepad, support::MessageSink messages,
                    std::string locale);

    // The key's picture scaled by r; null when the theme lacks it. The gamepad parser names
    // the button of a sounding key on a gamepad; it is not read on the touch grid.
    [[nodiscard]] PicturePtr render(const model::Note& note, double rescale,
                                    const notation::NoteParser* gamepad_parser) const;
    // The size of the platform's typical note picture scaled by r; (0, 0) without it.
    [[nodiscard]] support::raster::Size get_note_size(double rescale = 1) const;

    // "blank" on a gamepad, "<row>-unhighlighted" on the touch grid.
    [[nodiscard]] PicturePtr get_unhighlighted_png(model::Coord coord) const;
    // "blank" on a gamepad, "dead-note" on the touch grid.
    [[nodiscard]] PicturePtr get_dead_png() const;
    // "<row>-<aspect>" for a key first sounding in frame 0, else "<aspect>-highlighted" (a key
    // of a quick run, without numbers).
    [[nodiscard]] PicturePtr get_mobile_png(std::string_view aspect, model::Coord coord,
                                            const std::vector<int>& frames) const;
    [[nodiscard]] PicturePtr get_gamepad_png(std::string_view button) const;

private:
    void tell_missing(std::string_view picture) const;

    const model::theme::ThemeFiles* m_files;
    std::string m_platform;
    std::optional<model::GamepadLayout> m_gamepad;
    support::MessageSink m_messages;
    std::string m_locale;
    support::raster::Size m_note_size;
};

}  // namespace tavri::render::png
