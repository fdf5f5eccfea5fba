// The sheet maker's last steps: making the sheets with the song's choices, telling which files
// were written at the console and showing the upload's link.
#include <fmt/format.h>

#include <algorithm>

#include "dialogue/reply.h"
#include "maker/front_end_profile.h"
#include "maker/music_sheet_maker.h"
#include "maker/song_sheets.h"
#include "model/theme_assets.h"
#include "parsers/song_parser.h"
#include "support/file_utils.h"
#include "support/output.h"

namespace tavri::maker {

namespace fs = std::filesystem;
using dialogue::Puppet;
using dialogue::QueryPtr;
using dialogue::Value;
using model::RenderMode;

namespace {

// Hands the song's choices to make_sheets and tells the recipient what came out of it. At the
// console the callbacks set up in render_song lead back here, first to claim a file stem and then
// to report the files of a mode. send_buffers_to_files ends in the same report after writing
// through the pipeline, while send_json_url works on a finished bundle. Each message goes out
// through send_query, so the step's options decide whether it is answered at once.
constexpr std::size_t RULER_WIDTH = 40;

}  // namespace

SongBundle MusicSheetMaker::render_song(Puppet& recipient, const SongChoices& choices,
                                        const std::optional<std::string>& song_file) {
    const FrontEndProfile& profile = profile_of(recipient);
    if (profile.at_console) {
        m_context->messages(fmt::format("\n{}\n", std::string(RULER_WIDTH, '=')));
    }
    // The song is named in messages by its file, or by its title when it was typed.
    SheetOutput output{
        .naming = song_file ? SongNaming{.song = *song_file, .file = *song_file, .locale = m_locale}
                            : SongNaming{.song = m_pipeline.song().get_title(),
                                         .file = std::nullopt,
                                         .locale = m_locale},
        .folder = m_song_out_dir,
        .claim_stem = {},
        .on_written = {},
        .on_buffers = {}};
    // For other front ends both callbacks stay empty, so no stem is claimed in m_file_names and no
    // file message is sent from here.
    if (profile.at_console) {
        output.claim_stem = [this](const StemRequest& request) {
            return m_file_names->claim(request, m_locale, m_context->messages);
        };
        // Capturing the recipient by reference suits a callback used during the make_sheets call
        // below. The default options have each message answered before the callback returns.
        output.on_written = [&](std::optional<RenderMode> mode,
                                const std::vector<fs::path>& paths) {
            tell_files_written(*mode, paths, recipient);
        };
    }
    return make_sheets(m_pipeline, choices, output, m_context->messages);
}

Asked<bool> MusicSheetMaker::send_buffers_to_files(std::string_view song_title,
                                                   RenderMode render_mode,
                                                   const render::RenderBuffers& buffers,
                                                   Puppet& recipient, const StepOptions& options) {
    // The files are written while the arguments are evaluated, so a writing error that throws
    // leaves before any message is sent.
    return tell_files_written(
        render_mode, m_pipeline.write_files(song_title, model::get_extension(render_mode), buffers),
        recipient, options);
}

Asked<bool> MusicSheetMaker::tell_files_written(RenderMode render_mode,
                                                const std::vector<fs::path>& paths,
                                                Puppet& recipient, const StepOptions& options) {
    Replacements replacements{{"render_mode", model::get_short_desc(render_mode, m_locale)}};
    // This name stands when paths is empty; that message gets the render mode as its only
    // replacement.
    std::string_view name = "no_song_file";
    if (paths.size() == 1) {
        name = "one_song_file";
        replacements.emplace("song_file", shortest(paths.front()));
    } else if (paths.size() > 1) {
        // With three paths, num_files is "3" and the names are those of the first and third
        // entries, so the order of paths shows in the message. They are bare file names because
        // songs_out already gives the folder.
        name = "several_song_files";
        replacements.emplace("songs_out", shortest(m_song_out_dir));
        replacements.emplace("num_files", fmt::format("{}", paths.size()));
        replacements.emplace("first_file", paths.front().filename().string());
        replacements.emplace("last_file", paths.back().filename().string());
    }
    QueryPtr query = send_query(name, recipient, std::move(replacements), {}, options);
    // True means that the message was sent and executed, even when no file was written.
    return {query, options.execute == Execute::NOW ? std::optional(true) : std::nullopt};
}

Asked<bool> MusicSheetMaker::send_json_url(Puppet& recipient, const SongBundle& bundle,
                                           const StepOptions& options) {
    const std::optional<std::string> url =
        m_upload ? m_upload->upload(bundle, m_locale) : std::nullopt;
    // A null query tells this case apart from a postponed one, which also has no value but does
    // carry its query.
    if (!url) {
        return {nullptr, std::nullopt};
    }
    QueryPtr query =
        send_query("tavrijson_url", recipient, Replacements{{"url", *url}}, {}, options);
    return {query, options.execute == Execute::NOW ? std::optional(true) : std::nullopt};
}

}  // namespace tavri::maker
