// The sheet maker's last steps: rendering the song in every chosen format, telling which files
// were written at the console and showing the upload's link; and the look-ups of earlier
// answers.
#include <fmt/format.h>

#include <algorithm>

#include "dialogue/errors.h"
#include "dialogue/reply.h"
#include "maker/front_end_profile.h"
#include "maker/music_sheet_maker.h"
#include "maker/music_sheet_maker_error.h"
#include "model/theme_assets.h"
#include "parsers/song_parser.h"
#include "support/file_utils.h"
#include "support/output.h"

namespace tavri::maker {

namespace fs = std::filesystem;
using dialogue::Criterion;
using dialogue::Puppet;
using dialogue::QueryPtr;
using dialogue::Value;
using model::RenderMode;

namespace {

constexpr std::size_t RULER_WIDTH = 40;

[[nodiscard]] bool is_blank_result(const Value& result) {
    return result.is_absent() || (result.is_text() && result.as_text().empty()) ||
           (result.is_list() && result.as_list().empty());
}

}  // namespace

SongBundle MusicSheetMaker::render_song(Puppet& recipient,
                                        const std::optional<std::vector<RenderMode>>& render_modes,
                                        model::AspectRatio aspect_ratio, double tempo,
                                        std::optional<model::GamepadLayout> gamepad) {
    const FrontEndProfile& profile = profile_of(recipient);
    const std::vector<RenderMode> modes =
        render_modes ? *render_modes : profile.render_modes.value_or(get_render_modes_enabled());
    if (profile.at_console) {
        support::print(fmt::format("\n{}", std::string(RULER_WIDTH, '=')));
    }
    const render::RenderSettings settings{
        .aspect_ratio = aspect_ratio,
        .theme = std::string(profile.theme),
        .gamepad = gamepad,
        .css_mode = profile.at_console ? m_css_mode : model::CSSMode::EMBED,
        .tempo = tempo};
    OnRendered write_files;
    const SongNaming naming = song_naming(recipient);
    std::string stem;
    if (profile.at_console) {
        stem = claim_stem(naming, modes);
        write_files = [&](RenderMode mode, const render::RenderBuffers& buffers,
                          const SongBundle&) {
            send_buffers_to_files(stem, mode, buffers, recipient);
        };
    }
    return m_pipeline.render(modes, settings, write_files, naming.song);
}

SongNaming MusicSheetMaker::song_naming(Puppet& recipient) {
    // The song is named in messages by its file, or by its title when it was typed.
    const Value file = retrieve_query_result(recipient, "file|notes_file");
    if (file.is_text() && !file.as_text().empty()) {
        return {.song = file.as_text(), .file = file.as_text(), .locale = m_locale};
    }
    return {.song = m_pipeline.song().get_title(), .file = std::nullopt, .locale = m_locale};
}

std::string MusicSheetMaker::claim_stem(const SongNaming& naming,
                                        const std::vector<RenderMode>& modes) {
    return m_file_names->claim(stem_request(m_pipeline.song(), m_song_out_dir, naming, modes),
                               m_locale, support::print);
}

Asked<bool> MusicSheetMaker::send_buffers_to_files(std::string_view song_title,
                                                   RenderMode render_mode,
                                                   const render::RenderBuffers& buffers,
                                                   Puppet& recipient, const StepOptions& options) {
    const std::vector<fs::path> paths =
        m_pipeline.write_files(song_title, model::get_extension(render_mode), buffers);
    Replacements replacements{{"render_mode", model::get_short_desc(render_mode, m_locale)}};
    std::string_view name = "no_song_file";
    if (paths.size() == 1) {
        name = "one_song_file";
        replacements.emplace("song_file", shortest(paths.front()));
    } else if (paths.size() > 1) {
        name = "several_song_files";
        replacements.emplace("songs_out", shortest(m_song_out_dir));
        replacements.emplace("num_files", fmt::format("{}", paths.size()));
        replacements.emplace("first_file", paths.front().filename().string());
        replacements.emplace("last_file", paths.back().filename().string());
    }
    QueryPtr query = send_query(name, recipient, std::move(replacements), {}, options);
    return {query, options.execute == Execute::NOW ? std::optional(true) : std::nullopt};
}

Asked<bool> MusicSheetMaker::send_json_url(Puppet& recipient, const SongBundle& bundle,
                                           const StepOptions& options) {
    const std::optional<std::string> url =
        m_upload ? m_upload->upload(bundle, m_locale) : std::nullopt;
    if (!url) {
        return {nullptr, std::nullopt};
    }
    QueryPtr query =
        send_query("tavrijson_url", recipient, Replacements{{"url", *url}}, {}, options);
    return {query, options.execute == Execute::NOW ? std::optional(true) : std::nullopt};
}

Value MusicSheetMaker::retrieve_query_result(Puppet& recipient, const Criterion& criterion,
                                             Value default_value) {
    const std::vector<QueryPtr> found = m_communicator.memory().recall_by_recipient(
        recipient, criterion,
        {.filters = {dialogue::Filter::VALID_REPLY}, .sort_by = dialogue::SortKey::DATE});
    if (found.empty() || !found.back()->get_expect_reply() || !found.back()->get_reply()) {
        return default_value;
    }
    Value result = found.back()->get_reply()->get_result();
    return is_blank_result(result) ? default_value : result;
}

SongMetadata MusicSheetMaker::retrieve_song_metadata(Puppet& recipient) {
    return {
        .title = retrieve_query_result(recipient, "song_title", Value("Untitled")).text_form(),
        .artist = retrieve_query_result(recipient, "original_artist").text_form(),
        .transcript = retrieve_query_result(recipient, "transcript_writer", Value("")).text_form()};
}

SongInput MusicSheetMaker::retrieve_notes(Puppet& recipient) {
    const Value file = retrieve_query_result(recipient, "file|notes_file");
    if (file.is_text()) {
        const fs::path path = m_song_in_dir / file.as_text();
        std::error_code error;
        if (fs::is_regular_file(path, error) && profile_of(recipient).at_console) {
            return read_song_file(path, recipient);
        }
        return split_lines(file.as_text());
    }
    const Value notes = retrieve_query_result(recipient, "notes");
    if (notes.is_text()) {
        return split_lines(notes.as_text());
    }
    return {};
}

std::optional<model::InputMode> MusicSheetMaker::retrieve_input_mode(
    Puppet& recipient, const std::optional<SongInput>& notes) {
    if (const parsers::SongParser* parser = m_pipeline.get_song_parser()) {
        return parser->get_input_mode();
    }
    if (const auto mode = retrieve_query_result(recipient, dialogue::ReplyType::INPUTMODE)
                              .as_mode<model::InputMode>()) {
        return mode;
    }
    const std::vector<model::InputMode> candidates =
        m_pipeline.possible_modes(notes ? *notes : retrieve_notes(recipient));
    return candidates.empty() ? std::nullopt : std::optional(candidates.front());
}

std::vector<RenderMode> MusicSheetMaker::retrieve_render_modes(Puppet& recipient) {
    if (const auto& fixed = profile_of(recipient).render_modes) {
        return *fixed;
    }
    const Value result = retrieve_query_result(recipient, "render_modes");
    std::vector<RenderMode> modes;
    if (result.is_list()) {
        for (const Value& item : result.as_list()) {
            if (const auto mode = item.as_mode<RenderMode>()) {
                modes.push_back(*mode);
            }
        }
    }
    return modes.empty() ? get_render_modes_enabled() : modes;
}

}  // namespace tavri::maker
