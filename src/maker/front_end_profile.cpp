/*
 * Chooses, by a puppet's exact name, one of four constant profiles that tell the maker how to
 * treat that front end. The profiles live as long as the program and are handed out by reference,
 * so callers neither own nor change them.
 */
#include "maker/front_end_profile.h"

#include <string>

namespace tavri::maker {
namespace {

using model::RenderMode;

// Each instructions_query here must be a query under stock_queries in the language files, whose
// expected keys are listed by hand in the language file test.
const FrontEndProfile COMMAND_LINE{.theme = "light",
                                   .instructions_query = "instructions_command_line",
                                   .at_console = true,
                                   .typed_notes_only = false,
                                   .render_modes = std::nullopt};
// The one profile that takes typed notes only and names its render modes, PNG and TAVRIJSON.
const FrontEndProfile MUSIC_COG{
    .theme = "dark",
    .instructions_query = "instructions_music_cog",
    .at_console = false,
    .typed_notes_only = true,
    .render_modes = std::vector{RenderMode::PNG, RenderMode::TAVRIJSON}};
const FrontEndProfile TAVRI_MUSIC_WEBSITE{.theme = "light",
                                          .instructions_query = "instructions_tavri_music_website",
                                          .at_console = false,
                                          .typed_notes_only = false,
                                          .render_modes = std::nullopt};
// A puppet with another name is none of the three: it gets the web site's questions, the
// default theme and nothing written to disk.
const FrontEndProfile OTHER{.theme = "light",
                            .instructions_query = "instructions_music_cog",
                            .at_console = false,
                            .typed_notes_only = false,
                            .render_modes = std::nullopt};

}  // namespace

const FrontEndProfile& profile_of(const dialogue::Puppet& puppet) {
    const std::string name = puppet.get_name();
    // An empty name counts as the command line, so an unnamed puppet is treated as being at the
    // console, while an unknown name falls through to OTHER.
    if (name == COMMAND_LINE_NAME || name.empty()) {
        return COMMAND_LINE;
    }
    if (name == MUSIC_COG_NAME) {
        return MUSIC_COG;
    }
    if (name == TAVRI_MUSIC_WEBSITE_NAME) {
        return TAVRI_MUSIC_WEBSITE;
    }
    return OTHER;
}

}  // namespace tavri::maker
