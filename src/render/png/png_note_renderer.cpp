/*
 * Picks the theme picture for one note from the state of its instrument, whether the key sounds,
 * and whether a gamepad is in use, then scales it. render makes the choice and hands over to one
 * getter for each case. The getters for keys report a missing picture through the message sink and
 * return null, so the caller can leave the key out and go on.
 */
#include "render/png/png_note_renderer.h"

#include <fmt/format.h>

#include <algorithm>

#include "lang/lang.h"
#include "model/instruments.h"
#include "model/theme_assets.h"

namespace tavri::render::png {
namespace {

// Rows outside 0 to 2 are clamped, so row 5 takes the third name; the settings must hold at least
// three names.
std::string_view row_name(const model::theme::ThemeFiles& files, model::Coord coord) {
    const auto& names = files.png_settings().row_names;
    return names[static_cast<std::size_t>(std::clamp(coord.row, 0, 2))];
}

}  // namespace

// Keeps a pointer to the theme files, which must therefore outlive the renderer.
PngNoteRenderer::PngNoteRenderer(const model::theme::ThemeFiles& files,
                                 std::optional<model::GamepadLayout> gamepad,
                                 support::MessageSink messages, std::string locale)
    : m_files(&files),
      m_platform(files.platform),
      m_gamepad(gamepad),
      m_messages(std::move(messages)),
      m_locale(std::move(locale)) {
    const PicturePtr typical = theme_picture(files, files.png_settings().typical_note(m_platform));
    // Without the typical note the size keeps its initial value, and nothing is reported here.
    if (typical) {
        m_note_size = typical->size();
    }
}

PicturePtr PngNoteRenderer::render(const model::Note& note, double rescale,
                                   const notation::NoteParser* gamepad_parser) const {
    const model::Harp& instrument = note.get_instrument();
    PicturePtr picture;
    // Tested first, so a broken or silent instrument never reaches the lookups by coordinate
    // below, which need the note to have one.
    if (instrument.get_is_broken() || instrument.get_is_silent()) {
        picture = get_dead_png();
    } else if (const std::vector<int> frames = note.get_highlighted_frames(); frames.empty()) {
        picture = get_unhighlighted_png(*note.get_coord());
    } else if (!m_gamepad) {
        picture = get_mobile_png(get_aspect(note), *note.get_coord(), frames);
    } else if (gamepad_parser != nullptr) {
        // A gamepad note without a parser matches no branch, so picture stays null when it is
        // passed on for scaling.
        picture = get_gamepad_png(gamepad_parser->get_note_from_coord(*note.get_coord()));
    }
    return scaled(picture, rescale, Keep::YES);
}

support::raster::Size PngNoteRenderer::get_note_size(double rescale) const {
    // A factor of 0 or less counts as no scaling, so the size does not collapse to nothing.
    if (rescale == 1 || rescale <= 0) {
        return m_note_size;
    }
    return {scaled_side(m_note_size.width, rescale), scaled_side(m_note_size.height, rescale)};
}

PicturePtr PngNoteRenderer::get_unhighlighted_png(model::Coord coord) const {
    // A gamepad shows one blank button for every resting key, while touch keys differ by row.
    const std::string key = m_gamepad ? std::string("blank")
                                      : fmt::format("{}-unhighlighted", row_name(*m_files, coord));
    PicturePtr picture = theme_picture(*m_files, key);
    if (!picture) {
        tell_missing(key);
    }
    return picture;
}

void PngNoteRenderer::tell_missing(std::string_view picture) const {
    m_messages(lang::error_line(
        lang::get_filled_string("messages/picture_missing", m_locale,
                                {{"picture", std::string(picture)}, {"platform", m_platform}}),
        m_locale));
}

PicturePtr PngNoteRenderer::get_dead_png() const {
    // Unlike the lookups for keys, this one returns null without a report.
    return theme_picture(*m_files, m_gamepad ? "blank" : "dead-note");
}

PicturePtr PngNoteRenderer::get_mobile_png(std::string_view aspect, model::Coord coord,
                                           const std::vector<int>& frames) const {
    // A key of a quick run is the same picture whatever its frames: the harp drawing writes
    // its numbers over it, so a run of any length keeps them all.
    const int first = frames.empty() ? 0 : *std::min_element(frames.begin(), frames.end());
    // The earliest frame decides: 0 gives the row's own icon, such as "B-diamond", and a later one
    // the "diamond-highlighted" picture shared by the rows.
    const std::string key = first == 0 ? fmt::format("{}-{}", row_name(*m_files, coord), aspect)
                                       : fmt::format("{}-highlighted", aspect);
    PicturePtr picture = theme_picture(*m_files, key);
    if (!picture) {
        tell_missing(key);
    }
    return picture;
}

PicturePtr PngNoteRenderer::get_gamepad_png(std::string_view button) const {
    PicturePtr picture = theme_picture(*m_files, button);
    if (!picture) {
        tell_missing(button);
    }
    return picture;
}

}  // namespace tavri::render::png
