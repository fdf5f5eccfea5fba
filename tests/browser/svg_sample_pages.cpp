// Writes SVG sheets of a sample song for the page checks (tests/browser/svg_pages.py): every
// page shape, the touch grid and both gamepads, both themes, a drum song and a song whose
// texts are hostile to XML. Each page is checked to parse as XML (libxml2) on the way: a page
// that does not makes the program fail. Usage: svg_sample_pages OUTPUT_FOLDER
#include <fmt/format.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "model/instruments.h"
#include "model/modes.h"
#include "model/sheet_layout.h"
#include "model/song.h"
#include "model/theme_assets.h"
#include "render/svg/svg_song_renderer.h"
#include "support/output.h"
#include "support/xml_check.h"

namespace {

using namespace tavri;

// Coordinates count from zero, row first. Chords leave the frame at 0; quick runs number their
// frames from 1.
struct Key {
    model::Coord coord;
    int frame = 0;
};

// Builds one instrument with the given keys lit. An empty list makes it silent, which is how
// keys_line gets its pause.
template <class Instrument = model::Harp>
std::unique_ptr<model::LineElement> icon(std::initializer_list<Key> keys, int repeat = 1) {
    auto instrument = std::make_unique<Instrument>();
    for (const Key& key : keys) {
        instrument->set_note(key.coord, key.frame);
    }
    instrument->set_is_silent(keys.size() == 0);
    instrument->set_repeat(repeat);
    return instrument;
}

// The code "==" gives a Layer, any other code a plain Ruler. Both are held as a Ruler so that the
// text can be set in one place.
std::unique_ptr<model::LineElement> ruler(std::string_view code, std::string_view text) {
    std::unique_ptr<model::Ruler> rule =
        code == "==" ? std::make_unique<model::Layer>(code) : std::make_unique<model::Ruler>(code);
    rule->set_text(text);
    return rule;
}

// One line of keys of every kind: chords, a quick run, a pause, a repeat, a broken icon.
template <class Instrument>
model::Line keys_line(int shift) {
    // The grid used here is 2 rows by 4 columns for the drum and 3 by 5 for the harp. All
    // coordinates below must fit both.
    const int columns = std::is_same_v<Instrument, model::Drum> ? 4 : 5;
    const int rows = std::is_same_v<Instrument, model::Drum> ? 2 : 3;
    model::Line line;
    // Seven two-key chords that wander over the grid, starting one column further for each shift.
    // On the harp with shift 0, i = 4 gives c = 4 and the keys (1,4) and (2,1). The two rows
    // always differ, as there are at least two of them, so the keys of a chord never coincide.
    for (int i = 0; i < 7; ++i) {
        const int c = (i + shift) % columns;
        line.push_back(icon<Instrument>({{{i % rows, c}}, {{(i + 1) % rows, (c + 2) % columns}}}));
    }
    // The last row is written as rows - 1 so that the same line works on both grids: row 2 on the
    // harp, row 1 on the drum. Column 3, used in the repeated chord below, is the drum's last.
    line.push_back(icon<Instrument>({{{0, 0}, 1}, {{1, 1}, 2}, {{rows - 1, 2}, 3}}));
    line.push_back(icon<Instrument>({}, 2));
    line.push_back(icon<Instrument>({{{0, 1}}, {{1, 3}}, {{rows - 1, 0}}}, 3));
    auto broken = std::make_unique<Instrument>();
    // No key is lit, so silence is ruled out explicitly: this icon is to be drawn as broken, not
    // as a pause.
    broken->set_is_silent(false);
    broken->set_is_broken();
    line.push_back(std::move(broken));
    return line;
}

template <class Instrument>
model::Song sample_song(std::string title, std::string_view lyric) {
    model::Song song("en_US");
    song.set_meta({.title = std::move(title),
                   .artist = "The Sample Band",
                   .transcript = "Tests",
                   .song_key = std::nullopt});
    // The elements are move-only pointers, which an initializer list could not hold. They are
    // therefore taken by value and moved into the line one by one, in argument order.
    auto add = [&song](auto... elements) {
        model::Line line;
        (line.push_back(std::move(elements)), ...);
        song.add_line(std::move(line));
    };
    add(ruler("==", "# Verse"));
    for (int i = 0; i < 8; ++i) {
        song.add_line(keys_line<Instrument>(i));
        if (i % 3 == 1) {
            add(std::make_unique<model::Voice>(lyric));
        }
        if (i == 5) {
            add(ruler("--", "**Chorus**"));
        }
    }
    return song;
}

// Renders the whole song first and checks every page before writing any, so a song with one bad
// page leaves no files from this call. Songs written by earlier calls stay in the folder.
void write_pages(const model::theme::ThemeAssets& assets, model::Song& song,
                 const std::filesystem::path& folder, std::string_view name,
                 model::AspectRatio ratio, std::optional<model::GamepadLayout> gamepad,
                 std::string_view theme) {
    render::svg::SvgSongRenderer renderer(assets, "en_US", model::get_ratio(ratio), gamepad,
                                          std::string(theme));
    const auto pages = renderer.write_buffers(song);
    for (std::size_t i = 0; i < pages->size(); ++i) {
        const auto error = support::xml::find_error(std::get<render::TextBuffer>((*pages)[i]).text);
        if (error) {
            throw std::runtime_error(fmt::format("{} page {}: {}", name, i, *error));
        }
    }
    (void)renderer.write_buffers_to_files(name, model::RenderMode::SVG, *pages, folder);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: svg_sample_pages OUTPUT_FOLDER\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    for (const std::string_view theme : model::theme::THEMES) {
        // Each theme is read by assets of its own.
        const model::theme::ThemeAssets assets(model::theme::default_resource_root(),
                                               support::print, "en_US");
        // Every aspect ratio is combined with three layouts. Theme, layout and ratio all go into
        // the name, so that no combination overwrites another in the shared folder.
        for (const auto& info : model::ASPECT_RATIO_TABLE) {
            const struct {
                std::string_view name;
                std::optional<model::GamepadLayout> gamepad;
            } layouts[] = {{"touch", std::nullopt},
                           {"ps", model::GamepadLayout::PS1},
                           {"sw", model::GamepadLayout::SW2}};
            for (const auto& layout : layouts) {
                // write_pages takes the song by non-const reference, so each combination gets a
                // fresh one and nothing carries over from the previous rendering.
                model::Song song = sample_song<model::Harp>("Sample", "**Sing** along, *softly*");
                write_pages(assets, song, folder,
                            fmt::format("{}_{}_{}_", theme, layout.name, info.name), info.member,
                            layout.gamepad, theme);
            }
        }
        // The drum songs and the hostile one are written once per theme at a fixed ratio, since
        // the harp pages above already go through all the ratios.
        model::Song drum = sample_song<model::Drum>("Drums", "## Beat");
        write_pages(assets, drum, folder, fmt::format("{}_drum_touch_", theme),
                    model::AspectRatio::WIDESCREEN, std::nullopt, theme);
        model::Song drum_pad = sample_song<model::Drum>("Drums", "## Beat");
        write_pages(assets, drum_pad, folder, fmt::format("{}_drum_ps_", theme),
                    model::AspectRatio::WIDESCREEN, model::GamepadLayout::PS1_DRUM, theme);
        // The title tries to close its element and open a script, while the lyric holds bare
        // ampersands, angle brackets, quotes and the end mark of a CDATA section. Left unescaped,
        // the bare "&" alone would make the page fail to parse in write_pages.
        model::Song hostile = sample_song<model::Harp>(
            "Tom & Jerry </title><script>alert(1)</script>", "a < b && c > \"d\" ]]> <b>e</b>");
        write_pages(assets, hostile, folder, fmt::format("{}_hostile_", theme),
                    model::AspectRatio::SQUARE, std::nullopt, theme);
    }
    return 0;
}
