// Writes one HTML sheet of a grid-notation song in a chosen theme and layout, for the browser
// checks: the program itself writes light pages only (the console's theme), and the checks
// need the dark ones too.
//
// Usage: html_page_writer SONG_FILE OUT_FILE THEME LAYOUT
//   THEME "light" or "dark"; LAYOUT "touch", "touch_drum" or a GamepadLayout name ("PS1",
//   "SW1_DRUM"...).
#include <fmt/format.h>

#include <fstream>
#include <iostream>
#include <sstream>

#include "model/modes.h"
#include "model/theme_assets.h"
#include "parsers/song_parser.h"
#include "render/render_song.h"
#include "support/output.h"

namespace {

using namespace tavri;

std::optional<model::GamepadLayout> gamepad_of(std::string_view layout) {
    for (const model::GamepadLayout member : model::all_members<model::GamepadLayout>()) {
        if (model::member_name(member) == layout) {
            return member;
        }
    }
    return std::nullopt;
}

bool is_drum(std::string_view layout) {
    return layout.ends_with("drum") || layout.ends_with("DRUM");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: html_page_writer SONG_FILE OUT_FILE THEME LAYOUT\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    std::stringstream text;
    text << in.rdbuf();
    const std::string_view layout = argv[4];

    parsers::SongParser parser(model::InputMode::TAVRI, "en_US");
    parser.set_instrument_type(is_drum(layout) ? model::InstrumentType::DRUM
                                               : model::InstrumentType::HARP);
    model::Song song = parser.parse_song(std::string_view(text.str()), "C");
    render::RenderSettings settings;
    settings.theme = std::string(argv[3]);
    settings.gamepad = gamepad_of(layout);
    const model::theme::ThemeAssets assets(model::theme::default_resource_root(), support::print,
                                           "en_US");
    const auto page =
        render::render_song(song, model::RenderMode::HTML, settings, assets, support::print);
    if (!page || page->size() != 1) {
        std::cerr << "no page\n";
        return 1;
    }
    std::ofstream(argv[2], std::ios::binary) << std::get<render::TextBuffer>(page->front()).text;
    return 0;
}
