#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/modes.h"

// The looks of the sheets: theme colours, drawing settings, the font, and the theme assets
// (style sheets, SVG templates, PNG pictures) that the HTML, SVG and PNG renderers embed.
// Assets live in process-wide tables filled on demand by load_theme() and then only read.
namespace tavri::model::theme {

// ---- colours and drawing settings ------------------------------------------------------------

struct Colour {
    int red = 0;
    int green = 0;
    int blue = 0;
    std::optional<int> alpha;  // absent: opaque
    bool operator==(const Colour&) const = default;
};

struct ThemeColours {
    Colour font_color;
    Colour dimmed_font_color;
    Colour harp_color;
    Colour text_bkg;
    Colour song_bkg;
    Colour hr_color;
};

inline constexpr std::array<std::string_view, 2> THEMES{"light", "dark"};
inline constexpr std::array<std::string_view, 3> PLATFORMS{"mobile", "playstation", "switch"};

// The colours of a theme of THEMES; those of the default theme for any other name.
[[nodiscard]] const ThemeColours& theme_colours(std::string_view theme);
// The first theme of THEMES: "light".
[[nodiscard]] std::string_view get_default_theme();

inline constexpr std::string_view FONT_FILE = "NotoSansCJKjp-Bold.otf";
// The same face in its regular weight, for the texts that are read rather than looked for
// (lyrics, the metadata lines).
inline constexpr std::string_view REGULAR_FONT_FILE = "NotoSansCJKjp-Regular.otf";

struct PngSettings {
    // Absent until a theme is loaded, then that theme's colours.
    std::optional<Colour> harp_color;
    std::optional<Colour> font_color;
    std::optional<Colour> text_bkg;
    std::optional<Colour> song_bkg;
    std::optional<Colour> hr_color;
    std::optional<Colour> dimmed_font_color;
    int harp_font_size = 38;
    int voice_font_size = 36;
    int h1_font_size = 48;
    int h2_font_size = 42;
    int font_size = 36;
    std::filesystem::path font_path;  // "fonts/NotoSansCJKjp-Bold.otf" in the resource folder
    // "fonts/NotoSansCJKjp-Regular.otf" there; font_path when that file is missing.
    std::filesystem::path regular_font_path;
    int png_compress = 6;  // compression level of written PNG files
    std::pair<int, int> png_dpi{192, 192};
    int max_quavers = 6;  // highest frame number drawn on a quaver note
    int max_chord_size = 6;
    int max_harps_line = 10;
    int max_gp_notes_line = 20;
    std::array<std::string_view, 3> row_names{"A", "B", "C"};  // rows in picture file names
    // The picture that gives the size of a note, per platform.
    std::array<std::pair<std::string_view, std::string_view>, 3> typical_notes{
        {{"mobile", "A-root"}, {"playstation", "X"}, {"switch", "X"}}};
    double harp_aspect_ratio = 1.4553;
    std::pair<double, double> harp_rel_spacings{0.13, 0.1};

    // The typical note of the platform; the empty text for an unknown platform.
    [[nodiscard]] std::string_view typical_note(std::string_view platform) const;
};

// The PNG drawing settings. The first call settles the font path (see set_up_font).
[[nodiscard]] const PngSettings& png_settings();

struct SvgSettings {
    int font_size = 12;
    std::pair<int, int> gp_note_size{100, 110};
    double harp_aspect_ratio = 1.4553;
    std::pair<double, double> harp_rel_spacings{0.13, 0.1};
    int max_harps_line = 10;
    int max_gp_notes_line = 20;
};
inline constexpr SvgSettings SVG_SETTINGS{};

// Sets the font path of the PNG settings to the font of the resource folder. When the file
// is not there the path is set all the same and
// "***ERROR: Could not find: 'fonts/NotoSansCJKjp-Bold.otf'" is printed; the PNG renderers
// then use a default font. The regular font path is settled too, and is the bold font's path
// when its own file is not there (a quiet fallback: the texts are still drawn in the font of
// the sheets). Does its work once per process (start-up calls it); later calls
// only return the path.
const std::filesystem::path& set_up_font();

// ---- theme assets ----------------------------------------------------------------------------

using Bytes = std::vector<std::uint8_t>;
using TextTable = std::map<std::string, std::string, std::less<>>;
using PictureTable = std::map<std::string, Bytes, std::less<>>;

// Makes the tables below show the theme's style sheets, templates and colours and the
// platform's pictures of that theme (theme names outside THEMES mean the default theme,
// platform names outside PLATFORMS mean "mobile"); other platforms keep the pictures last
// shown for them. Reads css/<theme>/*.css, svg/<theme>/*.svg and png/<theme>/<platform>/*.png
// of the resource folder the first time the theme (the theme and platform) is asked for; a
// folder holding no file prints an error line and is skipped. Not safe alongside readers in
// other threads, except for a call that asks for the theme and platform already shown, which
// changes nothing: threads that share the tables have them loaded before they start.
void load_theme(std::string_view theme, std::string_view platform = "mobile");
void load_theme(std::string_view theme, GamePlatform platform);

// Style sheets by file name without ".css": "svg", "html_base", "html_mobile" and
// "html_gamepad" are there from the start (empty); others come with load_theme.
[[nodiscard]] const TextTable& css_table();
// SVG templates by file name without ".svg": "mobile", "playstation", "switch" (empty until
// loaded).
[[nodiscard]] const TextTable& svg_table();
// PNG pictures of the platform by file name without ".png"; empty until loaded.
[[nodiscard]] const PictureTable& png_table(std::string_view platform);
// The text of one style sheet or template; the empty text when there is none.
[[nodiscard]] std::string_view css(std::string_view name);
[[nodiscard]] std::string_view svg(std::string_view name);
// One picture; null when the platform has no picture of that name. Owned by the table.
[[nodiscard]] const Bytes* png(std::string_view platform, std::string_view name);

// Whether load_theme has loaded the theme (the platform) at least once.
[[nodiscard]] bool is_theme_loaded(std::string_view theme);
[[nodiscard]] bool is_platform_loaded(std::string_view platform);

// The folder of the resources: <app root>/resources unless set_resource_root changed it.
[[nodiscard]] std::filesystem::path resource_root();

// Tests: read resources from another folder and start again with empty tables, unset
// flags, an unsettled font and unread settings. An empty path restores the default folder.
void set_resource_root(const std::filesystem::path& root);

}  // namespace tavri::model::theme
