#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/modes.h"
#include "support/output.h"

// The looks of the sheets: theme colours, drawing settings, the font, and the theme assets
// (style sheets, SVG templates, PNG pictures) that the HTML, SVG and PNG renderers embed.
// A run's assets are read into a ThemeAssets that app/ makes and hands to the renderers.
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
    // The colours of a theme (ThemeFiles::png); absent in the settings of no theme.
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

struct SvgSettings {
    int font_size = 12;
    std::pair<int, int> gp_note_size{100, 110};
    double harp_aspect_ratio = 1.4553;
    std::pair<double, double> harp_rel_spacings{0.13, 0.1};
    int max_harps_line = 10;
    int max_gp_notes_line = 20;
};
inline constexpr SvgSettings SVG_SETTINGS{};

// ---- theme assets ----------------------------------------------------------------------------

using Bytes = std::vector<std::uint8_t>;
using TextTable = std::map<std::string, std::string, std::less<>>;
using PictureTable = std::map<std::string, Bytes, std::less<>>;

// The assets of one theme for one platform, as read: the theme's style sheets and SVG
// templates, the platform's pictures of that theme, and the PNG settings with the theme's
// colours. Never changed once made: renderers on any thread read them.
struct ThemeFiles {
    std::string theme;     // a name of THEMES
    std::string platform;  // a name of PLATFORMS
    // Style sheets by file name without ".css": "svg", "html_base", "html_mobile" and
    // "html_gamepad" are always there (empty when the theme has no such file).
    const TextTable* css_sheets = nullptr;
    // SVG templates by file name without ".svg": "mobile", "playstation", "switch" always.
    const TextTable* svg_templates = nullptr;
    // PNG pictures of the platform by file name without ".png".
    const PictureTable* pictures = nullptr;
    PngSettings settings;  // with the theme's colours

    [[nodiscard]] const PngSettings& png_settings() const { return settings; }

    // The text of one style sheet or template; the empty text when there is none.
    [[nodiscard]] std::string_view css(std::string_view name) const;
    [[nodiscard]] std::string_view svg(std::string_view name) const;
    // One picture; null when the platform has no picture of that name.
    [[nodiscard]] const Bytes* png(std::string_view name) const;
};

// The theme assets of a run, read from one resource folder: each theme (and each platform's
// pictures of it) is read the first time it is asked for, under this object's own lock, and
// kept unchanged for the run, so that threads may share the object.
class ThemeAssets {
public:
    // Settles the font paths in `root`/fonts. When the bold font is not there its path is set
    // all the same and an error line naming it goes to `messages`, in the language of `locale`
    // as every later line about missing files; the PNG renderers then use a default font. The
    // regular font's path is the bold font's when its own file is not there (a quiet fallback:
    // the texts are still drawn in the font of the sheets).
    ThemeAssets(std::filesystem::path root, const support::MessageSink& messages,
                std::string locale);
    ThemeAssets(const ThemeAssets&) = delete;
    ThemeAssets& operator=(const ThemeAssets&) = delete;
    ~ThemeAssets();

    // The files of the theme for the platform (theme names outside THEMES mean the default
    // theme, platform names outside PLATFORMS mean "mobile"). The first call for a theme
    // reads css/<theme>/*.css and svg/<theme>/*.svg, the first for a theme and platform
    // png/<theme>/<platform>/*.png; a folder holding no file tells `messages` an error line
    // and is skipped. The reference stays valid as long as this object.
    [[nodiscard]] const ThemeFiles& files(std::string_view theme, std::string_view platform,
                                          const support::MessageSink& messages) const;
    [[nodiscard]] const ThemeFiles& files(std::string_view theme, GamePlatform platform,
                                          const support::MessageSink& messages) const;
    // Whether files() has read the theme (the theme for the platform).
    [[nodiscard]] bool is_loaded(std::string_view theme) const;
    [[nodiscard]] bool is_loaded(std::string_view theme, std::string_view platform) const;

    // The PNG drawing settings with the font paths and no theme colours.
    [[nodiscard]] const PngSettings& png_settings() const { return m_png; }
    [[nodiscard]] const std::filesystem::path& root() const { return m_root; }

private:
    struct Tables;
    std::filesystem::path m_root;
    std::string m_locale;
    PngSettings m_png;
    std::unique_ptr<Tables> m_tables;
};

// The folder of the resources beside the program: <app root>/resources.
[[nodiscard]] std::filesystem::path default_resource_root();

}  // namespace tavri::model::theme
