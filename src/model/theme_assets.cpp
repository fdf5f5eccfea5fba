#include "model/theme_assets.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include "support/app_root.h"
#include "support/output.h"

namespace tavri::model::theme {
namespace fs = std::filesystem;

namespace {

constexpr ThemeColours LIGHT_COLOURS{
    .font_color = {0, 0, 0, std::nullopt},
    .dimmed_font_color = {128, 128, 128, std::nullopt},
    .harp_color = {255, 255, 255, std::nullopt},
    .text_bkg = {255, 255, 255, 0},
    .song_bkg = {255, 255, 255, std::nullopt},
    .hr_color = {0, 0, 0, std::nullopt},
};
constexpr ThemeColours DARK_COLOURS{
    .font_color = {255, 255, 255, std::nullopt},
    .dimmed_font_color = {128, 128, 128, std::nullopt},
    .harp_color = {54, 57, 63, std::nullopt},
    .text_bkg = {54, 57, 63, 0},
    .song_bkg = {54, 57, 63, std::nullopt},
    .hr_color = {255, 255, 255, std::nullopt},
};

const TextTable& empty_css() {
    static const TextTable table{
        {"svg", ""}, {"html_base", ""}, {"html_mobile", ""}, {"html_gamepad", ""}};
    return table;
}

const TextTable& empty_svg() {
    static const TextTable table{{"mobile", ""}, {"playstation", ""}, {"switch", ""}};
    return table;
}

// The style sheets and templates of one theme, read once.
struct Sheets {
    TextTable css = empty_css();
    TextTable svg = empty_svg();
};

using ThemePlatform = std::pair<std::string, std::string>;

// Everything that changes while the program runs. What was read is kept per theme (and per
// theme and platform for pictures), so that going back to a theme shows its own files again
// without reading them twice; the accessors read the theme (and each platform's pictures)
// last asked for.
struct State {
    fs::path root_override;
    PngSettings png;
    bool font_settled = false;
    std::map<std::string, Sheets, std::less<>> sheets;
    std::map<ThemePlatform, PictureTable, std::less<>> pictures;
    std::string shown_theme;  // empty until a theme is loaded
    const TextTable* css = &empty_css();
    const TextTable* svg = &empty_svg();
    std::map<std::string, const PictureTable*, std::less<>> shown_pictures;
};

State& state() {
    static State current;
    return current;
}

template <std::size_t N>
bool is_one_of(std::string_view name, const std::array<std::string_view, N>& names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The regular files of a folder, sorted by name; empty when the folder is missing.
std::vector<fs::path> files_in(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code kind_error;
        if (it->is_regular_file(kind_error)) {
            files.push_back(it->path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Bytes read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Calls store(name without extension, path) for every file of the folder with the extension.
// A folder holding no file at all prints the error line for that kind of asset.
template <class Store>
void load_folder(const fs::path& folder, std::string_view extension, std::string_view kind,
                 Store store) {
    const std::vector<fs::path> files = files_in(folder);
    if (files.empty()) {
        support::print(
            fmt::format("\n*** ERROR: could not find any {} file to embed from {}. ***\n", kind,
                        folder.string()));
        return;
    }
    for (const fs::path& file : files) {
        if (file.extension() == extension) {
            store(file.stem().string(), file);
        }
    }
}

void copy_colours(const ThemeColours& colours, PngSettings& png) {
    png.font_color = colours.font_color;
    png.dimmed_font_color = colours.dimmed_font_color;
    png.harp_color = colours.harp_color;
    png.text_bkg = colours.text_bkg;
    png.song_bkg = colours.song_bkg;
    png.hr_color = colours.hr_color;
}

}  // namespace

const ThemeColours& theme_colours(std::string_view theme) {
    return theme == "dark" ? DARK_COLOURS : LIGHT_COLOURS;
}

std::string_view get_default_theme() {
    return THEMES.front();
}

std::string_view PngSettings::typical_note(std::string_view platform) const {
    for (const auto& [name, note] : typical_notes) {
        if (name == platform) {
            return note;
        }
    }
    return {};
}

const fs::path& set_up_font() {
    State& current = state();
    if (!current.font_settled) {
        current.font_settled = true;
        current.png.font_path = resource_root() / "fonts" / FONT_FILE;
        std::error_code error;
        if (!fs::is_regular_file(current.png.font_path, error)) {
            support::print(fmt::format("***ERROR: Could not find: 'fonts/{}'\n", FONT_FILE));
        }
        current.png.regular_font_path = resource_root() / "fonts" / REGULAR_FONT_FILE;
        if (!fs::is_regular_file(current.png.regular_font_path, error)) {
            current.png.regular_font_path = current.png.font_path;
        }
    }
    return current.png.font_path;
}

const PngSettings& png_settings() {
    (void)set_up_font();
    return state().png;
}

void load_theme(std::string_view theme, std::string_view platform) {
    if (!is_one_of(theme, THEMES)) {
        theme = get_default_theme();
    }
    // Platform names become folder names: only the known ones are used.
    if (!is_one_of(platform, PLATFORMS)) {
        platform = PLATFORMS.front();
    }
    State& current = state();
    const ThemePlatform key{theme, platform};
    const auto shown = current.shown_pictures.find(platform);
    const auto pictures = current.pictures.find(key);
    // Nothing is written when the pair is already shown: threads that share the tables call
    // this while others read.
    if (current.shown_theme == theme && shown != current.shown_pictures.end() &&
        pictures != current.pictures.end() && shown->second == &pictures->second) {
        return;
    }
    const fs::path root = resource_root();
    if (pictures == current.pictures.end()) {
        PictureTable& table = current.pictures[key];
        load_folder(root / "png" / theme / platform, ".png", "PNG",
                    [&](std::string name, const fs::path& file) {
                        table[std::move(name)] = read_bytes(file);
                    });
    }
    auto sheets = current.sheets.find(theme);
    if (sheets == current.sheets.end()) {
        Sheets read;
        load_folder(root / "css" / theme, ".css", "CSS",
                    [&](std::string name, const fs::path& file) {
                        read.css[std::move(name)] = read_text(file);
                    });
        load_folder(root / "svg" / theme, ".svg", "SVG",
                    [&](std::string name, const fs::path& file) {
                        read.svg[std::move(name)] = read_text(file);
                    });
        sheets = current.sheets.emplace(theme, std::move(read)).first;
    }
    current.css = &sheets->second.css;
    current.svg = &sheets->second.svg;
    current.shown_pictures[std::string(platform)] = &current.pictures[key];
    if (current.shown_theme != theme) {
        copy_colours(theme_colours(theme), current.png);
        current.shown_theme = theme;
    }
}

void load_theme(std::string_view theme, GamePlatform platform) {
    load_theme(theme, get_name(platform));
}

const TextTable& css_table() {
    return *state().css;
}

const TextTable& svg_table() {
    return *state().svg;
}

const PictureTable& png_table(std::string_view platform) {
    static const PictureTable empty;
    const auto& shown = state().shown_pictures;
    const auto found = shown.find(platform);
    return found == shown.end() ? empty : *found->second;
}

std::string_view css(std::string_view name) {
    const TextTable& table = css_table();
    const auto found = table.find(name);
    return found == table.end() ? std::string_view() : std::string_view(found->second);
}

std::string_view svg(std::string_view name) {
    const TextTable& table = svg_table();
    const auto found = table.find(name);
    return found == table.end() ? std::string_view() : std::string_view(found->second);
}

const Bytes* png(std::string_view platform, std::string_view name) {
    const PictureTable& pictures = png_table(platform);
    const auto found = pictures.find(name);
    return found == pictures.end() ? nullptr : &found->second;
}

bool is_theme_loaded(std::string_view theme) {
    return state().sheets.contains(theme);
}

bool is_platform_loaded(std::string_view platform) {
    return state().shown_pictures.contains(platform);
}

fs::path resource_root() {
    const fs::path& override_root = state().root_override;
    return override_root.empty() ? support::app_root() / "resources" : override_root;
}

void set_resource_root(const fs::path& root) {
    state() = State{};
    state().root_override = root;
}

}  // namespace tavri::model::theme
