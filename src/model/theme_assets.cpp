/*
 * Reads the style sheets, SVG templates and pictures of a theme from the resource folder on first
 * request and keeps them for the life of the ThemeAssets object. A call to files() settles the
 * theme and platform names, looks for a finished ThemeFiles under the lock, and otherwise reads
 * the missing folders and stores the result. Style sheets and templates are kept per theme and
 * shared by its platforms, pictures per theme and platform. A ThemeFiles only points into those
 * tables, so it must not outlive the object that made it.
 */
#include "model/theme_assets.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <mutex>
#include <system_error>

#include "lang/lang.h"
#include "support/app_root.h"

namespace tavri::model::theme {
namespace fs = std::filesystem;

namespace {

// An absent alpha means opaque. The text background repeats the song background's colour with
// alpha 0, so it is fully transparent, here as in the dark theme.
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

// The names every theme must answer to, with empty texts. Sheets start as copies of this table, so
// a missing file still leaves its name in place.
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

template <std::size_t N>
bool is_one_of(std::string_view name, const std::array<std::string_view, N>& names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The regular files of a folder, sorted by name; empty when the folder is missing.
std::vector<fs::path> files_in(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code error;
    // The error_code forms do not throw on file system errors: a missing folder ends the loop at
    // once, and a failure midway keeps the files found so far.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        // Kept apart from the loop's error, so that an entry whose kind can't be read is skipped
        // without ending the walk.
        std::error_code kind_error;
        if (it->is_regular_file(kind_error)) {
            files.push_back(it->path());
        }
    }
    // Directory order is unspecified; sorting makes the reading order the same on every run.
    std::sort(files.begin(), files.end());
    return files;
}

std::string read_text(const fs::path& path) {
    // Binary mode keeps line endings as they are in the file. A file that can't be opened yields
    // an empty text, not an exception.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Bytes read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Each char is converted to an unsigned byte modulo 256, so a signed -119 becomes 137 and the
    // bit pattern is kept.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Calls store(name without extension, path) for every file of the folder with the extension.
// A folder holding no file at all is told as an error for that kind of asset.
template <class Store>
void load_folder(const fs::path& folder, std::string_view extension, std::string_view kind,
                 const support::MessageSink& messages, std::string_view locale, Store store) {
    const std::vector<fs::path> files = files_in(folder);
    // Files of any extension count here: a folder holding only other kinds of file stores nothing
    // and reports nothing.
    if (files.empty()) {
        messages(lang::error_line(
            lang::get_filled_string("messages/theme_files_missing", locale,
                                    {{"kind", std::string(kind)}, {"folder", folder.string()}}),
            locale));
        return;
    }
    for (const fs::path& file : files) {
        if (file.extension() == extension) {
            // The name is the file name without its last extension: "A-root.png" is stored under
            // "A-root".
            store(file.stem().string(), file);
        }
    }
}

// Touches the six colours only; fonts, sizes and spacings in png stay as they were.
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

std::string_view ThemeFiles::css(std::string_view name) const {
    const auto found = css_sheets->find(name);
    // The view points into the stored text, so it is valid only as long as the ThemeAssets behind
    // the table.
    return found == css_sheets->end() ? std::string_view() : std::string_view(found->second);
}

std::string_view ThemeFiles::svg(std::string_view name) const {
    const auto found = svg_templates->find(name);
    return found == svg_templates->end() ? std::string_view() : std::string_view(found->second);
}

const Bytes* ThemeFiles::png(std::string_view name) const {
    const auto found = pictures->find(name);
    return found == pictures->end() ? nullptr : &found->second;
}

// What was read, per theme and per theme and platform. Entries are only added, never changed
// or removed, so the references handed out stay valid.
struct ThemeAssets::Tables {
    // Guards all three maps. References survive later insertions because a std::map does not move
    // its nodes; a vector or a flat map would break the pointers in ThemeFiles.
    std::mutex mutex;
    std::map<std::string, Sheets, std::less<>> sheets;
    std::map<ThemePlatform, PictureTable, std::less<>> pictures;
    std::map<ThemePlatform, ThemeFiles, std::less<>> files;
};

ThemeAssets::ThemeAssets(fs::path root, const support::MessageSink& messages, std::string locale)
    : m_root(std::move(root)), m_locale(std::move(locale)), m_tables(std::make_unique<Tables>()) {
    m_png.font_path = m_root / "fonts" / FONT_FILE;
    std::error_code error;
    // With an error_code a missing or unreadable path gives false instead of throwing, so
    // construction goes on after the message.
    if (!fs::is_regular_file(m_png.font_path, error)) {
        messages(lang::error_line(
            lang::get_filled_string("messages/font_missing", m_locale,
                                    {{"file", fmt::format("fonts/{}", FONT_FILE)}}),
            m_locale));
    }
    m_png.regular_font_path = m_root / "fonts" / REGULAR_FONT_FILE;
    if (!fs::is_regular_file(m_png.regular_font_path, error)) {
        m_png.regular_font_path = m_png.font_path;
    }
}

// Defined here because unique_ptr needs the complete Tables type to delete it; in the header it is
// only declared.
ThemeAssets::~ThemeAssets() = default;

const ThemeFiles& ThemeAssets::files(std::string_view theme, std::string_view platform,
                                     const support::MessageSink& messages) const {
    // Names are settled before the key is built, so an unknown theme shares the default theme's
    // entry instead of getting one of its own.
    if (!is_one_of(theme, THEMES)) {
        theme = get_default_theme();
    }
    // Platform names become folder names: only the known ones are used.
    if (!is_one_of(platform, PLATFORMS)) {
        platform = PLATFORMS.front();
    }
    // The method is const, yet it may fill the tables: constness does not pass through the
    // unique_ptr.
    Tables& tables = *m_tables;
    // Held while the folders are read, so threads asking for the same theme read it once and the
    // others wait. The message sink is also called under this lock and must not call files() or
    // is_loaded() on this object: the mutex is not recursive.
    const std::lock_guard lock(tables.mutex);
    const ThemePlatform key{theme, platform};
    if (const auto found = tables.files.find(key); found != tables.files.end()) {
        return found->second;
    }
    // Creates the table even when the folder turns out empty, so the pictures pointer of the
    // result is never null.
    PictureTable& pictures = tables.pictures[key];
    load_folder(m_root / "png" / theme / platform, ".png", "PNG", messages, m_locale,
                [&](std::string name, const fs::path& file) {
                    pictures[std::move(name)] = read_bytes(file);
                });
    auto sheets = tables.sheets.find(theme);
    // Asking for light on mobile and then on switch reads the light style sheets and templates
    // once, and two picture folders.
    if (sheets == tables.sheets.end()) {
        Sheets read;
        load_folder(m_root / "css" / theme, ".css", "CSS", messages, m_locale,
                    [&](std::string name, const fs::path& file) {
                        // Replaces the empty text of a known name and adds any other name found in
                        // the folder.
                        read.css[std::move(name)] = read_text(file);
                    });
        load_folder(m_root / "svg" / theme, ".svg", "SVG", messages, m_locale,
                    [&](std::string name, const fs::path& file) {
                        read.svg[std::move(name)] = read_text(file);
                    });
        // Added only after both folders are read, so an exception in between does not leave the
        // theme listed as loaded.
        sheets = tables.sheets.emplace(theme, std::move(read)).first;
    }
    ThemeFiles files{.theme = std::string(theme),
                     .platform = std::string(platform),
                     .css_sheets = &sheets->second.css,
                     .svg_templates = &sheets->second.svg,
                     .pictures = &pictures,
                     .settings = m_png};
    // Colours go into this result's copy of the settings; m_png itself stays without theme
    // colours.
    copy_colours(theme_colours(theme), files.settings);
    // Stored last, since an entry here is what the platform form of is_loaded() reports and what
    // later calls return without reading.
    return tables.files.emplace(key, std::move(files)).first->second;
}

const ThemeFiles& ThemeAssets::files(std::string_view theme, GamePlatform platform,
                                     const support::MessageSink& messages) const {
    return files(theme, get_name(platform), messages);
}

// Looks the name up as given and reads nothing. A name outside THEMES gives false even after
// files() has served it with the default theme. The call waits while another thread is loading.
bool ThemeAssets::is_loaded(std::string_view theme) const {
    const std::lock_guard lock(m_tables->mutex);
    return m_tables->sheets.contains(theme);
}

bool ThemeAssets::is_loaded(std::string_view theme, std::string_view platform) const {
    const std::lock_guard lock(m_tables->mutex);
    return m_tables->files.contains(ThemePlatform{theme, platform});
}

fs::path default_resource_root() {
    return support::app_root() / "resources";
}

}  // namespace tavri::model::theme
