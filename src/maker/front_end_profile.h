#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "dialogue/puppet.h"
#include "model/modes.h"

// What sets the front ends apart. The sheet maker serves three: the console of this program,
// and a chat-bot and a web site that live outside it. Each is known by its puppet name; the
// maker picks the profile once per song and reads every difference from it.
namespace tavri::maker {

inline constexpr std::string_view MUSIC_MAKER_NAME = "music_sheet_maker";
inline constexpr std::string_view COMMAND_LINE_NAME = "command_line";
inline constexpr std::string_view MUSIC_COG_NAME = "music_cog";
inline constexpr std::string_view TAVRI_MUSIC_WEBSITE_NAME = "tavri_music_website";

struct FrontEndProfile {
    std::string_view theme;               // of the HTML, SVG and PNG sheets
    std::string_view instructions_query;  // the stock query that explains the notations
    // The console: parser warnings and file messages are printed, the rendered files are
    // written into the song output folder, typed songs are read line by line, song files are
    // read from the song input folder, and the closing advertisement is shown.
    bool at_console;
    // The chat-bot takes songs as typed text only, and gets fixed output formats.
    bool typed_notes_only;
    std::optional<std::vector<model::RenderMode>> render_modes;
};

// The profile of a puppet, by its name; a puppet without a name is the console.
[[nodiscard]] const FrontEndProfile& profile_of(const dialogue::Puppet& puppet);

}  // namespace tavri::maker
