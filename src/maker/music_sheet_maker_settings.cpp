// The sheet maker's questions about the sheets: output formats, platform and gamepad, page
// shape, tempo and the song's title, artist and transcript writer.
#include <fmt/format.h>

#include <algorithm>

#include "maker/front_end_profile.h"
#include "maker/music_sheet_maker.h"
#include "maker/query_results.h"
#include "model/constants.h"
#include "model/song_questions.h"

namespace tavri::maker {

using dialogue::Puppet;
using dialogue::QueryPtr;
using dialogue::Value;
using model::RenderMode;

// Asks the recipient for the settings that shape the sheets, and skips a question whose answer is
// already settled. A skipped step returns a null query with a value, a postponed one a query
// without a value, and an answered one both. The chosen render modes feed the page shape and tempo
// steps, and the platform feeds the gamepad step, so those must be known first. The tempo step
// also reads the pipeline's song parser, so a pace from the file counts only once that parser is
// there.
Asked<std::vector<RenderMode>> MusicSheetMaker::ask_render_modes(Puppet& recipient,
                                                                 const StepOptions& options) {
    if (const auto& fixed = profile_of(recipient).render_modes) {
        return {nullptr, *fixed};
    }
    const std::vector<RenderMode> enabled = get_render_modes_enabled();
    // A single enabled mode leaves nothing to choose. An empty list does not stop here: the
    // question is then sent with empty limits.
    if (enabled.size() == 1) {
        return {nullptr, enabled};
    }
    const Replacements replacements{{"all_modes", recipient_specific("all_modes", recipient)}};
    QueryPtr query = send_query("render_modes", recipient, replacements,
                                {.limits = Value(as_limits(enabled))}, options);
    // A postponed query has no answer to read yet, so the step returns before looking at its
    // result.
    if (options.execute == Execute::LATER) {
        return {query, std::nullopt};
    }
    std::vector<RenderMode> modes;
    const Value result = result_of(query);
    // A result that is not a list gives no modes, and items that are not render modes are dropped,
    // so the returned list can be empty. The page shape and tempo steps then take their defaults
    // without asking.
    if (result.is_list()) {
        for (const Value& item : result.as_list()) {
            if (const std::optional<RenderMode> mode = item.as_mode<RenderMode>()) {
                modes.push_back(*mode);
            }
        }
    }
    return {query, modes};
}

Asked<model::GamePlatform> MusicSheetMaker::ask_platform(Puppet& recipient,
                                                         const StepOptions& options) {
    QueryPtr query = send_query("game_platform", recipient, std::nullopt, {}, options);
    if (options.execute == Execute::LATER) {
        return {query, std::nullopt};
    }
    return {query, mode_result<model::GamePlatform>(query).value_or(
                       model::questions::PLATFORM.default_answer)};
}

Asked<std::optional<model::GamepadLayout>> MusicSheetMaker::ask_gamepad(
    Puppet& recipient, model::GamePlatform platform, model::InstrumentType instrument,
    const StepOptions& options) {
    const std::vector<model::GamepadLayout> layouts = model::get_layouts(platform, instrument);
    // With no layout the value is present but holds an empty optional, meaning that there is no
    // gamepad; an absent outer value would mean that the answer is still to come.
    if (layouts.size() <= 1) {
        return {nullptr, layouts.empty() ? std::nullopt : std::optional(layouts.front())};
    }
    // The layouts depend on platform and instrument, so both the limits and the default answer are
    // set here for each call. The default is the first layout of the list.
    QueryPtr query = send_query("gamepad_layout", recipient, std::nullopt,
                                {.limits = Value(as_limits(layouts)),
                                 .default_answer = Value(model::EnumValue::of(layouts.front()))},
                                options);
    if (options.execute == Execute::LATER) {
        return {query, std::nullopt};
    }
    // Unlike the platform step, this one has no fallback: a result that is no layout leaves the
    // inner optional empty, as if there were no gamepad.
    return {query, mode_result<model::GamepadLayout>(query)};
}

Asked<model::AspectRatio> MusicSheetMaker::ask_aspect_ratio(
    Puppet& recipient, const std::vector<RenderMode>& render_modes, const StepOptions& options) {
    // Page shape matters only to image modes. none_of is also true for an empty list, so having no
    // modes gives WIDESCREEN without a question.
    if (std::ranges::none_of(render_modes,
                             [](RenderMode mode) { return model::get_is_image(mode); })) {
        return {nullptr, model::AspectRatio::WIDESCREEN};
    }
    const Replacements replacements{{"skip", recipient_specific("skip", recipient)}};
    QueryPtr query = send_query("aspect_ratio", recipient, replacements, {}, options);
    if (options.execute == Execute::LATER) {
        return {query, std::nullopt};
    }
    return {query, mode_result<model::AspectRatio>(query).value_or(
                       model::questions::ASPECT_RATIO.default_answer)};
}

Asked<double> MusicSheetMaker::ask_song_bpm(Puppet& recipient,
                                            const std::vector<RenderMode>& render_modes,
                                            const StepOptions& options) {
    if (std::ranges::none_of(render_modes,
                             [](RenderMode mode) { return model::get_is_time(mode); })) {
        return {nullptr, static_cast<double>(model::constants::DEFAULT_BPM)};
    }
    const Replacements replacements{{"skip_number", recipient_specific("skip_number", recipient)}};
    // A song read from a file that tells its pace keeps that pace unless the user gives another.
    const parsers::SongParser* parser = m_pipeline.get_song_parser();
    // The pace stays absent both when there is no parser and when the parser suggests none.
    const std::optional<int> pace = parser ? parser->get_suggested_bpm() : std::nullopt;
    dialogue::QueryOverrides overrides;
    // For a file pace of 90, the default answer becomes 90 and the afterword has file_bpm replaced
    // by "90". Without a pace the overrides stay empty and the stock question is sent as it is.
    if (pace) {
        const std::string text = recipient_specific("keep_file_pace", recipient);
        overrides.default_answer = Value(*pace);
        // If the placeholders cannot be filled, the text is shown unfilled rather than dropped.
        overrides.afterword =
            dialogue::fill_placeholders(text, {{"file_bpm", std::to_string(*pace)}}).value_or(text);
    }
    QueryPtr query = send_query("song_bpm", recipient, replacements, overrides, options);
    if (options.execute == Execute::LATER) {
        return {query, std::nullopt};
    }
    const Value result = result_of(query);
    // A number from the user comes first, then the file's pace, then DEFAULT_BPM. With a pace of
    // 90 and a result that is not a number, the value is 90.0.
    return {query, result.is_number()
                       ? result.as_number()
                       : static_cast<double>(pace.value_or(model::constants::DEFAULT_BPM))};
}

Asked<bool> MusicSheetMaker::ask_song_keep_metadata(Puppet& recipient, const StepOptions& options) {
    QueryPtr query = send_query("keep_meta", recipient, std::nullopt, {}, options);
    if (options.execute == Execute::LATER) {
        return {query, std::nullopt};
    }
    const Value result = result_of(query);
    // Anything but a boolean true counts as no, including a result that is not a boolean.
    return {query, result.is_bool() && result.as_bool()};
}

Asked<SongMetadata> MusicSheetMaker::ask_song_metadata(Puppet& recipient,
                                                       const StepOptions& options) {
    // The caller's prerequisites are kept but execution is forced to LATER, so that all three
    // questions are sent before any is answered.
    const StepOptions later{.prerequisites = options.prerequisites, .execute = Execute::LATER};
    const Replacements skip{{"skip", recipient_specific("skip", recipient)}};
    // A braced list is evaluated from left to right, so the questions are sent as title, artist,
    // transcript; the indexes used for the results below follow this order.
    const std::vector<QueryPtr> queries{
        send_query("song_title", recipient, skip, {}, later),
        send_query("original_artist", recipient, std::nullopt, {}, later),
        send_query("transcript_writer", recipient, skip, {}, later)};
    if (options.execute == Execute::LATER) {
        // The title query alone stands for the group; the handles of the other two are not
        // returned, so a caller that postpones this step has to collect their answers another way.
        return {queries.front(), std::nullopt};
    }
    // This must come before the results are read, since the queries were only sent so far.
    recipient.execute_queries(queries);
    return {queries.front(), SongMetadata{.title = result_of(queries[0]).text_form(),
                                          .artist = result_of(queries[1]).text_form(),
                                          .transcript = result_of(queries[2]).text_form()}};
}

}  // namespace tavri::maker
