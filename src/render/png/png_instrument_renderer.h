#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/instruments.h"
#include "model/line_element.h"
#include "model/modes.h"
#include "model/sheet_layout.h"
#include "model/theme_assets.h"
#include "notation/note_parser.h"
#include "render/instrument_renderer.h"
#include "render/png/picture_cache.h"
#include "render/png/png_note_renderer.h"
#include "render/run_label.h"
#include "support/output.h"
#include "support/raster/font.h"
#include "support/raster/picture.h"

// One element of a PNG sheet line as a picture: a harp or drum (the theme's empty grid with a
// key icon on every sounding key, or columns of gamepad buttons), the pause and broken symbols,
// a lyric, a rule with its text, and the repeat mark.
namespace tavri::render::png {

using support::raster::Font;
using support::raster::Rgba;
using support::raster::Size;

// The rows of a line of text that a digit inks (from the line's top, and how many), by font
// pixel size and whether the font is the default one.
using DigitRows = std::map<std::pair<int, bool>, std::pair<int, int>>;

// A size in pixels that may be fractional: the room a picture must fit in.
struct SizeD {
    double width = 0;
    double height = 0;
};

// Colours of a theme, as the pictures use them.
struct PngColours {
    Rgba font;
    Rgba dimmed_font;
    Rgba harp;
    Rgba text_bkg;
    Rgba song_bkg;
    Rgba rule;
};
// The colours of the settings (black where they have none).
[[nodiscard]] PngColours colours_of(const model::theme::PngSettings& settings);

// The PNG font of the settings at the size nearest to size × r.
[[nodiscard]] Font scaled_font(const model::theme::PngSettings& settings, int size, double r = 1);

// A text cut into lines no wider than `width` pixels in the font, as drawn (Font::wrap): the
// lines joined by "\n", and their number. With `max_lines` (not 0), a text that needs more
// lines keeps that many, the last one ending in "…".
[[nodiscard]] std::pair<std::string, int> wrap_text(const Font& font, std::string_view text,
                                                    double width, std::size_t max_lines = 0);

// The frame numbers that the touch drawing writes on a key of a quick run, in pixels of the
// instrument's picture as the page shows it: the text's box (after any squeeze to its layout
// width) and the plate it stands on (or, for a long label without one, the tag under the key).
struct RunLabelPlace {
    model::Coord coord;
    std::string text;
    int font_px = 0;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    // The layout in the key's units, and the key's top-left corner and side in pixels.
    RunLabelLayout layout;
    double key_x = 0;
    double key_y = 0;
    double key_side = 0;
    bool on_tag = false;
    double tag_x = 0;
    double tag_y = 0;
    double tag_width = 0;
    double tag_height = 0;
    // Or on a round plate over the key: its centre and outer diameter, and its ring.
    bool on_plate = false;
    double plate_x = 0;
    double plate_y = 0;
    double plate_diameter = 0;
    double plate_ring = 0;
};

class PngInstrumentRenderer : public InstrumentRenderer {
public:
    // Draws from the theme files of a platform ("mobile", "playstation" or "switch"), which
    // must outlive the renderer; `harp_type` "harp" or "drum". Missing pictures are reported
    // to `messages`.
    PngInstrumentRenderer(const model::theme::ThemeFiles& files, std::optional<std::string> locale,
                          std::string harp_type, std::optional<model::GamepadLayout> gamepad,
                          support::MessageSink messages,
                          support::raster::Canvas canvas = support::raster::Canvas::PIXELS);

    // The element's picture, its own parts kept as the canvas asks: instruments at the rescale and
    // then shrunk to fit `max_size`, lyrics at the rescale and shrunk to fit, rules as large as
    // `max_size`. Never null. Throws std::out_of_range for a rule whose code is not "__", "--" or
    // "==".
    [[nodiscard]] PicturePtr render(const model::LineElement& element, double rescale,
                                    std::optional<SizeD> max_size);
    [[nodiscard]] PicturePtr render_harp(const model::Harp& harp, double rescale,
                                         std::optional<SizeD> max_size);
    [[nodiscard]] PicturePtr render_voice(const model::Voice& voice, double rescale,
                                          std::optional<SizeD> max_size);
    [[nodiscard]] PicturePtr render_ruler(const model::Ruler& ruler, double rescale,
                                          std::optional<SizeD> max_size);
    [[nodiscard]] PicturePtr render_layer(const model::Layer& layer, double rescale,
                                          std::optional<SizeD> max_size);
    // "x<count>" in the harp font, shrunk to fit `fit_size`, then scaled by r; on a gamepad,
    // a silent element's repetitions as pause symbols side by side.
    [[nodiscard]] PicturePtr get_repeat_png(const model::LineElement& element, SizeD fit_size,
                                            double rescale);

    // The size of the empty grid picture; (0, 0) without it.
    [[nodiscard]] Size get_harp_size() const { return m_harp_size; }
    // The typical note's size, unscaled: the first call settles it, whatever its rescale.
    [[nodiscard]] Size get_gp_note_size(double rescale = 1);
    // The size of a gamepad drawing of the element at the note size.
    [[nodiscard]] Size get_gamepad_size(const model::LineElement& element, double rescale = 1);
    // The gaps of a gamepad sheet in pixels: each relative gap times the note's width ("H"
    // keys) or height, to the nearest integer.
    [[nodiscard]] std::map<std::string, int, std::less<>> get_gamepad_gaps();
    // The size of the text in the font, times r, to the nearest integers.
    [[nodiscard]] static Size get_text_size(const Font& font, std::string_view text = "HQfgjyp",
                                            double rescale = 1);
    // The voice font.
    [[nodiscard]] Font voice_font() const;
    // The font of a lyric drawn at the rescale, and that of a rule's text (by its emphasis).
    [[nodiscard]] static Font lyric_font(const model::theme::PngSettings& settings, double rescale);
    [[nodiscard]] static Font rule_font(const model::theme::PngSettings& settings,
                                        const model::Ruler& ruler, double rescale);
    // The labels of the keys of a quick run in the touch drawing of the instrument, keys row by
    // row: every frame of a key, so a key pressed twice shows both numbers ("1·3"). In pixels
    // of the drawing scaled by `scale`, where the digits are legible (legible.h).
    [[nodiscard]] std::vector<RunLabelPlace> get_run_labels(const model::Harp& harp,
                                                            double scale = 1) const;

    // Relative gamepad gaps: keys ending in "H" scale with the note width, others with its
    // height.
    static const std::map<std::string, double, std::less<>>& gamepad_gaps();

private:
    [[nodiscard]] PicturePtr render_mobile_harp(const model::Harp& harp);
    // Where the keys of the touch drawing go: the top-left corner of each key at (row, column)
    // and the side of its picture.
    struct KeyPlace {
        double x = 0;
        double y = 0;
        double side = 0;
    };
    [[nodiscard]] double key_rescale(int columns) const;
    [[nodiscard]] KeyPlace key_place(const model::Harp& harp, model::Coord coord) const;
    void draw_run_label(Picture& picture, const RunLabelPlace& label) const;
    [[nodiscard]] PicturePtr render_gamepad_harp(const model::Harp& harp);
    [[nodiscard]] PicturePtr render_gamepad_pause();
    [[nodiscard]] const notation::NoteParser& gamepad_parser(model::Shape shape);

    [[nodiscard]] int legible_font_px() const;

    const model::theme::ThemeFiles* m_files;
    std::string m_harp_type;
    std::string m_platform;
    std::optional<model::GamepadLayout> m_gamepad;
    support::MessageSink m_messages;
    support::raster::Canvas m_canvas;
    PngColours m_colours;
    // The fill of run-number plates, read from the theme at the first plate.
    mutable std::optional<Rgba> m_run_colour;
    // The smallest font size whose digits a reader reads, found at the first label.
    mutable std::optional<int> m_legible_font_px;
    // The rows a digit inks, by font size and whether the font is the default one.
    mutable DigitRows m_digit_rows;
    PngNoteRenderer m_note_renderer;
    Size m_harp_size;
    std::optional<Size> m_gp_note_size;
    std::map<std::pair<int, int>, std::unique_ptr<notation::NoteParser>> m_gamepad_parsers;
};

}  // namespace tavri::render::png
