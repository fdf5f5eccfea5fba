/*
 * Runs the dialogue that turns a player's notes into a bundle of rendered sheets.
 * do_execute_queries hands each pending song query to create_song, which asks its questions in a
 * fixed order, gathers the answers in one SongChoices and returns a bundle, or nothing when the
 * player stops. The ask methods send their questions through send_query and give back the query
 * with its value; the query can then serve as a prerequisite of later ones. Song, instrument and
 * notation live in m_pipeline, so the steps that set them have to come before those that read
 * them.
 */
#include "maker/music_sheet_maker.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <iterator>

#include "dialogue/reply.h"
#include "lang/lang.h"
#include "maker/front_end_profile.h"
#include "maker/music_sheet_maker_error.h"
#include "maker/query_results.h"
#include "maker/question_guides.h"
#include "maker/song_bundle_payload.h"
#include "maker/song_conversion.h"
#include "maker/song_sheets.h"
#include "model/constants.h"
#include "model/song_questions.h"
#include "render/render_song.h"
#include "support/app_root.h"
#include "support/file_utils.h"
#include "support/output.h"
#include "support/unicode.h"

namespace tavri::maker {

namespace fs = std::filesystem;
using dialogue::Puppet;
using dialogue::QueryOverrides;
using dialogue::QueryPtr;
using dialogue::Value;
using model::InputMode;
using model::RenderMode;

namespace {

// A locale that check_locale refuses is replaced by a guessed one, and the message sink is told.
// No locale given means the default, which is checked in the same way.
[[nodiscard]] std::string settle_locale(const std::optional<std::string>& locale,
                                        const support::MessageSink& messages) {
    const std::string given = locale.value_or(std::string(lang::DEFAULT_LOCALE));
    if (std::optional<std::string> checked = lang::check_locale(given)) {
        return *checked;
    }
    std::string guessed = lang::guess_locale();
    messages(lang::bad_locale_line(given, guessed));
    return guessed;
}

[[nodiscard]] std::vector<RenderMode> modes_without_renderer() {
    std::vector<RenderMode> modes;
    for (const RenderMode mode : model::all_members<RenderMode>()) {
        if (!render::has_renderer(mode)) {
            modes.push_back(mode);
        }
    }
    return modes;
}

// Every blank written "<space>", so that the instructions can show it.
[[nodiscard]] std::string show_blanks(std::string_view text) {
    std::string shown;
    // Goes by code points, so that a character of several UTF-8 bytes stays whole: "A B" becomes
    // "A<space>B".
    for (const char32_t c : support::unicode::to_u32(text)) {
        shown +=
            support::unicode::is_blank(c) ? std::string("<space>") : support::unicode::to_utf8(c);
    }
    return shown;
}

// Steps that asked nothing leave a null query, such as ask_octave_shift for a notation that is not
// chromatic; those entries must go before the list is used.
[[nodiscard]] std::vector<QueryPtr> present(std::vector<QueryPtr> queries) {
    std::erase(queries, nullptr);
    return queries;
}

[[nodiscard]] bool ends_with_empty_line(const std::vector<std::string>& lines) {
    return lines.empty() || support::unicode::is_blank(lines.back());
}

// An answer that named a song file, as the user gave it.
[[nodiscard]] std::optional<std::string> answer_text(const Value& result) {
    if (result.is_text() && !result.as_text().empty()) {
        return result.as_text();
    }
    return std::nullopt;
}

}  // namespace

// Returns at least one line: an empty text gives one empty line, and "A" with a newline after it
// gives "A" and an empty line. ask_more_notes relies on that last line to see the end of a song.
std::vector<std::string> split_lines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string_view::npos;
         end = text.find('\n', start)) {
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    lines.emplace_back(text.substr(start));
    return lines;
}

// Some members build on others: the communicator and the pipeline take m_locale, the song folders
// take m_application_root. Members are initialised in the order of their declaration, so the class
// has to declare the ones used here before their users. A folder that the settings leave out falls
// under the application root.
MusicSheetMaker::MusicSheetMaker(const model::RunContext& context, MakerSettings settings)
    : m_context(&context),
      m_locale(settle_locale(settings.locale, context.messages)),
      m_communicator(*this, m_locale),
      m_application_root(settings.application_root.value_or(support::app_root())),
      m_song_in_dir(settings.song_in_dir.value_or(m_application_root / "test_songs")),
      m_song_out_dir(settings.song_out_dir.value_or(m_application_root / "songs_out")),
      m_pipeline(context, m_locale, m_song_out_dir, context.messages),
      m_render_modes_disabled(modes_without_renderer()),
      m_file_names(settings.file_names ? std::move(settings.file_names)
                                       : std::make_shared<RunFileNames>()) {
    if (settings.tavrijson_url_api) {
        m_upload.emplace(std::move(*settings.tavrijson_url_api), context.service, context.messages,
                         std::move(settings.json_url_generator));
    }
}

std::string MusicSheetMaker::get_name() const {
    return std::string(MUSIC_MAKER_NAME);
}

void MusicSheetMaker::set_locale(std::string_view locale) {
    m_locale = settle_locale(std::string(locale), m_context->messages);
}

// The complement of m_render_modes_disabled, in the order in which all_members lists the modes.
std::vector<RenderMode> MusicSheetMaker::get_render_modes_enabled() const {
    std::vector<RenderMode> modes;
    for (const RenderMode mode : model::all_members<RenderMode>()) {
        if (std::ranges::find(m_render_modes_disabled, mode) == m_render_modes_disabled.end()) {
            modes.push_back(mode);
        }
    }
    return modes;
}

// Null entries in a given list are dropped. Without a list, the memory is cleaned and then
// searched for queries that are addressed to this puppet and not yet satisfied.
void MusicSheetMaker::do_execute_queries(const std::optional<std::vector<QueryPtr>>& queries) {
    std::vector<QueryPtr> pending;
    if (queries) {
        pending = present(*queries);
    } else {
        m_communicator.memory().clean();
        pending = m_communicator.memory().recall_filtered(
            {.filters = {dialogue::Filter::UNSATISFIED, dialogue::Filter::TO_ME}});
    }
    // Needed for the loop below as well: with no query to answer, valid would stay unset and the
    // loop would not end.
    if (pending.empty()) {
        return;
    }
    std::optional<bool> valid;
    do {
        for (const QueryPtr& query : pending) {
            const dialogue::StockQuery& stock = m_communicator.get_stock_query(query->get_name());
            if (stock.handler != "create_song") {
                throw MusicSheetMakerError(
                    fmt::format("Cannot create stock query '{}', because of {}", query->get_name(),
                                "a missing handler"));
            }
            std::optional<SongBundle> bundle = create_song(query->get_sender().puppet(), query);
            // A dialogue that the player stopped still answers the query, with a payload that
            // tells so. The explicit PayloadPtr gives both branches of the conditional one type.
            Value::PayloadPtr answer =
                bundle ? Value::PayloadPtr(std::make_shared<SongBundlePayload>(std::move(*bundle)))
                       : std::make_shared<SongDeclinedPayload>(std::string(DECLINED_EXPLANATION));
            valid = query->reply_to(Value(std::move(answer)))->get_validity();
        }
    } while (valid != true);
}

// Both pointers are checked before anything is asked. No bundle is returned when the player turns
// down the sheets of a song and the dialogue cannot go back.
std::optional<SongBundle> MusicSheetMaker::create_song(Puppet* sender, const QueryPtr& query) {
    if (sender == nullptr) {
        throw MusicSheetMakerError("No recipient specified for the Song");
    }
    if (!query) {
        throw MusicSheetMakerError("No Query passed to create_song");
    }
    Puppet& recipient = *sender;
    const FrontEndProfile& profile = profile_of(recipient);
    // Comes before the first question, since later ones read files, rank notations and list keys
    // through the pipeline.
    m_pipeline.start_song(profile.at_console ? parsers::Warnings::SHOWN
                                             : parsers::Warnings::SILENT);
    // The questions fill the choices; the front end sets what it does not ask.
    SongChoices choices{.theme = std::string(profile.theme), .keep_file_texts = false};

    const Asked<bool> instructions = ask_instructions(recipient);
    const Asked<model::InstrumentType> instrument = ask_instrument(recipient);
    choices.instrument = *instrument.value;
    // The ranking of the notations further down depends on the instrument, so the pipeline has to
    // know it by then.
    m_pipeline.set_instrument_type(choices.instrument);

    const Asked<AskedNotes> notes =
        ask_notes_or_file(recipient, {.prerequisites = {instructions.query}});
    const SongInput& lines = notes.value->input;
    const Asked<InputMode> input_mode =
        ask_input_mode(recipient, lines, {.prerequisites = {notes.query}});
    choices.notation = input_mode.value;
    const Asked<std::string> song_key = ask_song_key(
        recipient, lines, *input_mode.value, {.prerequisites = {notes.query, input_mode.query}});
    choices.song_key = song_key.value;
    // A "no" to the sheets of a song that loses notes goes back to the octave shift, the song
    // kept, when the answer was typed; an answer written in advance cannot change, so it ends
    // the dialogue.
    for (;;) {
        const Asked<int> octave_shift =
            ask_octave_shift(recipient, *input_mode.value, lines, *song_key.value);
        choices.octave_shift = octave_shift.value;
        parse_song(lines, choices);
        // A null query means that no shift was asked for; with no question to repeat, a "no" ends
        // the dialogue.
        const Declined declined = octave_shift.query ? Declined::ASK_OCTAVE_AGAIN : Declined::END;
        const Asked<bool> go_on = display_error_ratio(
            recipient, declined,
            {.prerequisites = {notes.query, input_mode.query, octave_shift.query}});
        // An empty value would count as going on too; only an explicit false gets past this test.
        if (go_on.value != false) {
            break;
        }
        // A false value comes with a query, since display_error_ratio pairs a null query with
        // true, so go_on.query is not null here.
        if (declined == Declined::END || !recipient.can_answer_again(*go_on.query)) {
            return std::nullopt;
        }
    }

    const Asked<std::vector<RenderMode>> render_modes = ask_render_modes(recipient);
    choices.render_modes = *render_modes.value;
    const std::vector<RenderMode>& modes = choices.render_modes;
    // Platform and gamepad are asked for only when a chosen mode is visual; otherwise
    // choices.gamepad keeps its initial value.
    if (std::ranges::any_of(modes, [](RenderMode mode) { return model::get_is_visual(mode); })) {
        const Asked<model::GamePlatform> platform =
            ask_platform(recipient, {.prerequisites = {render_modes.query}});
        choices.gamepad = ask_gamepad(recipient, *platform.value, choices.instrument,
                                      {.prerequisites = {platform.query, instrument.query}})
                              .value.value_or(std::nullopt);
    }
    choices.aspect_ratio =
        *ask_aspect_ratio(recipient, modes, {.prerequisites = {render_modes.query}}).value;
    choices.tempo = ask_song_bpm(recipient, modes, {.prerequisites = {render_modes.query}}).value;

    // The && stops before the question when the song reports no changed metadata. The flag is then
    // false, and title, artist and transcript are asked for below.
    choices.keep_file_texts =
        m_pipeline.song().get_meta_changed() &&
        ask_song_keep_metadata(recipient, {.prerequisites = {notes.query}}).value.value_or(false);
    if (!choices.keep_file_texts) {
        const SongMetadata metadata = *ask_song_metadata(recipient).value;
        choices.texts = {
            .title = metadata.title, .artist = metadata.artist, .transcript = metadata.transcript};
    }
    // Done after the last question about the texts and before render_song, so that the song is
    // settled when it is rendered.
    settle_texts(m_pipeline.song(), choices, *song_key.value, std::nullopt, m_locale);

    SongBundle bundle = render_song(recipient, choices, notes.value->file);
    send_json_url(recipient, bundle);
    if (profile.at_console) {
        send_query("discord_ad", recipient, std::nullopt, {}, {});
    }
    return bundle;
}

// The ask methods here put their questions through this one. With Execute::NOW the recipient has
// been made to execute the query on return; with Execute::LATER it is merely sent, and its result
// must not be read yet. That is why callers test for LATER before they call result_of.
QueryPtr MusicSheetMaker::send_query(std::string_view name, Puppet& recipient,
                                     std::optional<Replacements> replacements,
                                     QueryOverrides overrides, const StepOptions& options) {
    std::vector<QueryPtr> prerequisites = present(options.prerequisites);
    // An empty list leaves the prerequisites in overrides as they were given, instead of clearing
    // them.
    if (!prerequisites.empty()) {
        overrides.prerequisites = std::move(prerequisites);
    }
    QueryPtr query = m_communicator.send_stock_query(name, recipient, replacements, overrides);
    if (options.execute == Execute::NOW) {
        recipient.execute_queries(query);
    }
    return query;
}

// Builds the texts for the placeholders of the notation help. The delimiters are those of the
// parser once a notation is chosen, and the defaults before that. The layer and ruler entries are
// added for the instructions, not for the questions about notes.
dialogue::Replacements MusicSheetMaker::notation_help_replacements(
    bool with_layers_and_rulers) const {
    // The delimiters of the chosen notation, else the default ones.
    const parsers::SongParser* started = m_pipeline.get_song_parser();
    const parsers::SongSplitter defaults;
    const parsers::SongSplitter& text = started ? started->get_splitter() : defaults;

    std::vector<std::string> input_modes;
    for (const InputMode mode : model::all_members<InputMode>()) {
        // Each entry brings a newline of its own and the join adds another, so a blank line parts
        // the entries.
        input_modes.push_back(fmt::format("\n* {}", model::get_long_desc(mode, m_locale)));
    }
    const std::string quaver = show_blanks(text.quaver_delimiter);
    Replacements replacements{
        {"input_modes", fmt::format("{}", fmt::join(input_modes, "\n"))},
        {"icon_delimiter", show_blanks(text.icon_delimiter)},
        {"pause", show_blanks(text.pause)},
        {"quaver_delimiter", quaver},
        {"quaver_example", fmt::format("A1{0}B1{0}C1", quaver)},
        {"jianpu_quaver_delimiter", std::string(model::constants::DELIMITERS.jianpu_quaver)},
        {"repeat_indicator", fmt::format("{}2", text.repeat_indicator)},
        {"lyric_delimiter", std::string(model::constants::DELIMITERS.lyric)},
    };
    if (with_layers_and_rulers) {
        std::vector<std::string> rulers;
        for (const std::string_view ruler : model::constants::MARKDOWN_CODES.rulers) {
            rulers.push_back(fmt::format("'{}'", ruler));
        }
        replacements.emplace("layer_delimiter", std::string(model::constants::DELIMITERS.layer));
        replacements.emplace("ruler_delimiters", fmt::format("{}", fmt::join(rulers, ", ")));
    }
    return replacements;
}

// The key ends in the name of the puppet: "skip" for command_line is looked up as
// "recipient_specifics/skip/command_line". A front end with a new name needs its own entries in
// the language texts.
std::string MusicSheetMaker::recipient_specific(std::string_view what,
                                                const Puppet& recipient) const {
    return lang::get_string(fmt::format("recipient_specifics/{}/{}", what, recipient.get_name()),
                            m_locale);
}

std::string MusicSheetMaker::shortest(const fs::path& path) const {
    return support::display_path(path);
}

Asked<bool> MusicSheetMaker::ask_instructions(Puppet& recipient, const StepOptions& options) {
    QueryPtr query = send_query(profile_of(recipient).instructions_query, recipient,
                                notation_help_replacements(true), {}, options);
    // No result is read from the instructions: the value is true once they were executed, and
    // empty while they wait.
    return {query, options.execute == Execute::NOW ? std::optional(true) : std::nullopt};
}

Asked<model::InstrumentType> MusicSheetMaker::ask_instrument(Puppet& recipient,
                                                             const StepOptions& options) {
    QueryPtr query = send_query("instrument_type", recipient, std::nullopt, {}, options);
    if (options.execute == Execute::LATER) {
        return {query, std::nullopt};
    }
    // A result that is no instrument falls back to the default, so create_song can dereference the
    // value.
    return {query, mode_result<model::InstrumentType>(query).value_or(
                       model::questions::INSTRUMENT.default_answer)};
}

Asked<std::string> MusicSheetMaker::ask_notes(Puppet& recipient, const StepOptions& options) {
    Replacements replacements = notation_help_replacements(false);
    replacements.emplace("skip", recipient_specific("skip", recipient));
    QueryPtr query = send_query("notes", recipient, std::move(replacements), {}, options);
    if (options.execute == Execute::LATER) {
        return {query, std::nullopt};
    }
    // A result that is not text becomes an empty string, which ask_more_notes takes as the end of
    // the song.
    const Value result = result_of(query);
    return {query, result.is_text() ? result.as_text() : std::string()};
}

Asked<fs::path> MusicSheetMaker::ask_file(Puppet& recipient, std::string_view typed_name,
                                          const StepOptions& options) {
    const fs::path song_in_dir = m_song_in_dir.lexically_normal();
    // Whoever named a file that is not there needs to see the names that are, at once.
    const Replacements replacements{
        {"songs_in", shortest(m_song_in_dir)},
        {"put_in_songs_in", recipient_specific("put_in_songs_in", recipient)},
        {"skip", recipient_specific("skip", recipient)},
        {"typed_name", shown_in_question(typed_name)},
        {"song_files", song_file_list(song_in_dir, typed_name, m_locale)}};
    QueryPtr query = send_query("file", recipient, replacements,
                                {.limits = Value(song_in_dir.string())}, options);
    if (options.execute == Execute::LATER) {
        return {query, std::nullopt};
    }
    const std::string named = result_of(query).text_form();
    // An empty path tells ask_notes_or_file that the question was passed over, which sends it back
    // to the notes.
    if (named.empty()) {
        return {query, fs::path()};
    }
    const fs::path answer = fs::path(named).lexically_normal();
    // The answer was accepted because it names a file of the song folder or of the working
    // folder: read it from where it is.
    fs::path path = (song_in_dir / answer).lexically_normal();
    // Filled instead of an exception when a path cannot be examined. The song folder wins: the
    // working folder counts only if the first path is no regular file and the answer itself is
    // one.
    std::error_code error;
    if (!fs::is_regular_file(path, error) && fs::is_regular_file(answer, error)) {
        path = fs::absolute(answer, error).lexically_normal();
    }
    return {query, path};
}

// Reads the song and names it in the pipeline after the file, extension included. At the console
// the full path is printed; a text whose placeholder cannot be filled is printed as it stands.
SongInput MusicSheetMaker::read_song_file(const fs::path& path, const Puppet& recipient) {
    SongInput lines = m_pipeline.read_song_file(path);
    m_pipeline.set_song_name(path.filename().string());
    if (profile_of(recipient).at_console) {
        std::error_code error;
        const std::string file_path = fs::absolute(path, error).lexically_normal().string();
        const std::string text = lang::get_string("open_file", m_locale);
        m_context->messages(fmt::format(
            "\n{}", dialogue::fill_placeholders(text, {{"file_path", file_path}}).value_or(text)));
    }
    return lines;
}

// Settles whether the answer is a file name or the notes themselves, by looking it up in the song
// folder. MISSING leads to the file question, FOUND reads the file, and any other status means
// typed notes. With Execute::LATER the first query is returned without a value.
Asked<AskedNotes> MusicSheetMaker::ask_notes_or_file(Puppet& recipient,
                                                     const StepOptions& options) {
    const FrontEndProfile& profile = profile_of(recipient);
    if (profile.typed_notes_only) {
        Asked<std::string> notes = ask_notes(recipient, options);
        if (!notes.value) {
            return {notes.query, std::nullopt};
        }
        return {notes.query, AskedNotes{parsers::split_song_text(*notes.value), std::nullopt}};
    }

    Replacements replacements = notation_help_replacements(false);
    replacements.emplace("put_in_songs_in", recipient_specific("put_in_songs_in", recipient));
    replacements.emplace("songs_in", shortest(m_song_in_dir));
    QueryPtr query;
    std::string answer;
    support::FileLookup lookup{.path = {}, .status = support::FileStatus::MISSING};
    // A file name that matches nothing asks for the file; passing that question over goes back
    // to the notes.
    for (;;) {
        query = send_query("notes_file", recipient, replacements, {}, options);
        if (options.execute == Execute::LATER) {
            return {query, std::nullopt};
        }
        answer = result_of(query).text_form();
        lookup = support::file_status((m_song_in_dir / answer).lexically_normal());
        if (lookup.status != support::FileStatus::MISSING) {
            break;
        }
        // A question that is passed over is erased from the memory: this one before the file is
        // asked for, and the file question too when it is left empty. The loop can then start
        // afresh with the notes.
        m_communicator.memory().erase(query);
        // The file question gets the bare name: "old/tune.txt" is passed on as "tune.txt".
        const Asked<fs::path> file =
            ask_file(recipient, fs::path(answer).filename().string(), options);
        if (!file.value->empty()) {
            return {file.query, AskedNotes{read_song_file(*file.value, recipient),
                                           answer_text(result_of(file.query))}};
        }
        m_communicator.memory().erase(file.query);
    }
    if (lookup.status == support::FileStatus::FOUND) {
        return {query,
                AskedNotes{read_song_file(lookup.path, recipient), answer_text(result_of(query))}};
    }
    std::vector<std::string> notes = split_lines(answer);
    if (!profile.at_console) {
        return {query, AskedNotes{SongInput(std::move(notes)), std::nullopt}};
    }
    return ask_more_notes(recipient, std::move(notes), std::move(query), options);
}

// Adds answers to the lines already typed until one ends in an empty line, which is itself kept in
// the song. The query returned is the last one sent, so later questions depend on the end of the
// notes.
Asked<AskedNotes> MusicSheetMaker::ask_more_notes(Puppet& recipient, std::vector<std::string> notes,
                                                  QueryPtr last_query, const StepOptions& options) {
    // The console reads one line per answer: the song ends with an empty line.
    for (;;) {
        const Asked<std::string> more = ask_notes(recipient, options);
        last_query = more.query;
        if (!more.value) {
            return {std::move(last_query), std::nullopt};
        }
        const std::vector<std::string> lines = split_lines(*more.value);
        notes.insert(notes.end(), lines.begin(), lines.end());
        if (ends_with_empty_line(lines)) {
            return {std::move(last_query), AskedNotes{SongInput(std::move(notes)), std::nullopt}};
        }
    }
}

// Asks only when there is a choice. A single candidate is told with a notice and returned as it
// is, even with Execute::LATER. Without candidates all notations are offered, and the first one
// that all_members lists becomes the default.
Asked<InputMode> MusicSheetMaker::ask_input_mode(Puppet& recipient, const SongInput& notes,
                                                 const StepOptions& options) {
    // The notation that keeps the most notes on the instrument is offered first.
    std::vector<InputMode> candidates;
    for (const NotationFit& fit :
         rank_notations(m_pipeline, notes, m_pipeline.notation_guess(notes), {})) {
        candidates.push_back(fit.input_mode);
    }
    if (candidates.size() == 1) {
        const Replacements replacements{
            {"input_mode", model::get_short_desc(candidates.front(), m_locale)}};
        QueryPtr query = send_query("one_input_mode", recipient, replacements, {}, options);
        return {query, candidates.front()};
    }
    std::vector<InputMode> choices = candidates;
    if (choices.empty()) {
        std::ranges::copy(model::all_members<InputMode>(), std::back_inserter(choices));
    }
    // Enter takes the first choice: the proposal that keeps the most notes.
    const Replacements replacements{
        {"default_notation", model::get_short_desc(choices.front(), m_locale)},
        {"skip", recipient_specific("skip", recipient)}};
    QueryPtr query = send_query("musical_notation", recipient, replacements,
                                {.limits = Value(as_limits(choices)),
                                 .default_answer = Value(model::EnumValue::of(choices.front()))},
                                options);
    if (options.execute == Execute::LATER) {
        return {query, std::nullopt};
    }
    return {query, mode_result<InputMode>(query)};
}

Asked<std::string> MusicSheetMaker::ask_song_key(Puppet& recipient, const SongInput& notes,
                                                 InputMode input_mode, const StepOptions& options) {
    // The notation is set in the pipeline first, because possible_keys is given the notes but not
    // the notation.
    const parsers::SongParser& parser = m_pipeline.choose_notation(input_mode);
    const std::string default_key = parser.get_default_key();
    const std::optional<std::vector<std::string>> keys = m_pipeline.possible_keys(notes);
    // No list, unlike an empty one, leads to an open question with the parser's default key in its
    // text.
    if (!keys) {
        const Replacements replacements{{"skip", recipient_specific("skip", recipient)},
                                        {"song_key", default_key}};
        QueryPtr query = send_query("recommended_key", recipient, replacements, {}, options);
        if (options.execute == Execute::LATER) {
            return {query, std::nullopt};
        }
        return {query, result_of(query).text_form()};
    }
    // An empty list falls back to the default key and a single key is taken as it is. The player
    // is told, not asked, so the value is known even with Execute::LATER.
    if (keys->size() <= 1) {
        const std::string key = keys->empty() ? default_key : keys->front();
        const std::string_view name = keys->empty() ? "no_possible_key" : "one_possible_key";
        QueryPtr query = send_query(name, recipient, Replacements{{"song_key", key}}, {}, options);
        return {query, key};
    }
    Value::List limits(keys->begin(), keys->end());
    const Replacements replacements{{"song_key", fmt::format("{}", fmt::join(*keys, ", "))}};
    QueryPtr query = send_query("possible_keys", recipient, replacements,
                                {.limits = Value(std::move(limits))}, options);
    if (options.execute == Execute::LATER) {
        return {query, std::nullopt};
    }
    return {query, result_of(query).text_form()};
}

Asked<int> MusicSheetMaker::ask_octave_shift(Puppet& recipient, InputMode input_mode,
                                             const SongInput& notes, std::string_view song_key,
                                             const StepOptions& options) {
    // A notation that is not chromatic takes no shift. The null query tells create_song that
    // nothing was asked.
    if (!model::get_is_chromatic(input_mode)) {
        return {nullptr, 0};
    }
    // Called for its effect on the pipeline, so that fit_octaves works with this notation; the
    // parser it returns is not needed.
    static_cast<void>(m_pipeline.choose_notation(input_mode));
    // The plus flag writes the sign even for zero: a start octave of 4 would be shown as "+1/+0".
    const Replacements replacements{
        {"recommended_octave_shift",
         fmt::format("{:+d}/{:+d}", model::constants::PARSING_START_OCTAVE - 3,
                     model::constants::PARSING_START_OCTAVE - 4)},
        {"skip_number", recipient_specific("skip_number", recipient)},
        {"octave_fit", octave_fit_line(m_pipeline.fit_octaves(notes, song_key), m_locale)}};
    QueryPtr query = send_query("octave_shift", recipient, replacements, {}, options);
    if (options.execute == Execute::LATER) {
        return {query, std::nullopt};
    }
    const Value result = result_of(query);
    return {query, result.is_number() ? static_cast<int>(result.as_number())
                                      : model::questions::OCTAVE_SHIFT.default_answer};
}

// The parsed song stays in the pipeline, where display_error_ratio and the later steps fetch it;
// create_song does not use the return value.
model::Song& MusicSheetMaker::parse_song(const SongInput& notes, const SongChoices& choices) {
    return parse_with_choices(m_pipeline, notes, choices);
}

// Weighs the broken notes of the parsed song and asks whether to go on. A song with instruments
// and without errors asks nothing, and gives a null query with true.
Asked<bool> MusicSheetMaker::display_error_ratio(Puppet& recipient, Declined declined,
                                                 const StepOptions& options) {
    const model::Song& parsed = m_pipeline.song();
    const std::size_t errors = parsed.get_num_broken();
    const std::size_t instruments = parsed.get_num_instruments();
    // The lower bound of 1 keeps an empty song from dividing by zero.
    const double ratio =
        static_cast<double>(errors) / static_cast<double>(std::max<std::size_t>(instruments, 1));

    // The notice is sent first; for an empty song the question about it replaces the notice,
    // which then stays unanswered.
    const StepOptions later{.prerequisites = options.prerequisites, .execute = Execute::LATER};
    // The questions tell what a "no" does.
    const bool back = declined == Declined::ASK_OCTAVE_AGAIN && profile_of(recipient).at_console;
    const Replacements if_no{
        {"if_no",
         lang::get_string(back ? "error_ratio/no_goes_back" : "error_ratio/no_stops", m_locale)}};
    QueryPtr query;
    if (ratio > 0) {
        // Few means both a small share and a small count: 3 errors in 100 give 0.03 and are few,
        // while 60 in 2000 give 0.03 too but are many. A share of 5 in 100 is already many.
        query = send_query(ratio < 0.05 && errors < 50 ? "few_errors" : "many_errors", recipient,
                           if_no, {}, later);
    }
    if (instruments == 0) {
        query = send_query("empty_song", recipient, if_no, {}, later);
    }
    if (!query) {
        return {nullptr, true};
    }
    if (options.execute == Execute::LATER) {
        return {query, std::nullopt};
    }
    recipient.execute_queries(query);
    const Value result = result_of(query);
    // Only a plain "no" stops the song; a result that is no boolean goes on.
    return {query, !result.is_bool() || result.as_bool()};
}

}  // namespace tavri::maker
