/*
 * Turns the words of the one-shot command line into a checked conversion plan.
 * add_one_shot_options registers the options with CLI11, which writes them into OneShotOptions
 * almost as typed; after the parse, settle_conversion matches them against the question tables and
 * enums and builds the settings and song choices. Refusals go through refuse, which throws
 * ConfigExit with a message in the given locale, so the first bad value ends the work. Help texts,
 * checks and messages draw on the same tables, which keeps the offered and accepted values in
 * step. The options must be registered before one_shot_requested looks them up.
 */
#include "app/one_shot_options.h"

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <charconv>

#include "app/config.h"
#include "lang/lang.h"
#include "model/constants.h"
#include "model/song_questions.h"
#include "render/render_song.h"

namespace tavri::app {
namespace {

namespace questions = model::questions;

// Compared with lowered input, so it must stay in lower case.
constexpr std::string_view AUTO = "auto";
constexpr std::string_view ALL_FORMATS = "all";

// The options that only the one-shot mode has, as CLI11 names them.
constexpr std::array<std::string_view, 21> ONE_SHOT_OPTIONS{
    "SONG",     "--to",     "--notation", "--instrument", "--key",       "--octave", "--platform",
    "--layout", "--aspect", "--theme",    "--bpm",        "--title",     "--artist", "--transcript",
    "--out",    "--locale", "--jobs",     "--pages",      "--max-notes", "--fit",    "--parts"};

[[nodiscard]] std::string lower(std::string_view text) {
    std::string lowered(text);
    // Works byte by byte. The lambda takes unsigned char because std::tolower is undefined for
    // negative values, which a plain char can hold for bytes above 127.
    std::ranges::transform(lowered, lowered.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lowered;
}

[[noreturn]] void refuse(std::string_view locale, std::string_view key,
                         const lang::NamedValues& values) {
    // This throw never returns, which is why functions such as find_member may end in a refusal
    // instead of a return statement.
    throw ConfigExit(CONFIG_ERROR_STATUS,
                     lang::error_line(lang::get_filled_string(key, locale, values), locale),
                     Channel::STANDARD_ERROR);
}

[[noreturn]] void bad_value(std::string_view locale, std::string_view option,
                            std::string_view value, const std::vector<std::string>& choices) {
    refuse(locale, "messages/bad_choice",
           {{"option", std::string(option)},
            {"value", std::string(value)},
            {"choices", fmt::format("{}", fmt::join(choices, ", "))}});
}

// A number option's bounds: `shown` is how messages name it, `name` how CLI11 does.
struct NumberOption {
    // Must equal the name the caller of refuse_unreadable_number passes, as the lookup there
    // compares it exactly.
    std::string_view name;
    std::string_view shown;
    // Both bounds are inclusive: check_range refuses only values strictly outside them.
    double low;
    std::optional<double> high;  // absent: no upper bound
};

// Takes its bounds from the tempo question, so changing them there changes the option too.
constexpr NumberOption BPM_OPTION{questions::TEMPO.option, questions::TEMPO.option,
                                  static_cast<double>(questions::TEMPO.low),
                                  static_cast<double>(questions::TEMPO.high)};
// The two names differ here: the lookup uses "--jobs", while messages say "-j".
constexpr NumberOption JOBS_OPTION{"--jobs", "-j", 1, std::nullopt};
// The entry only supplies the wording for an unreadable value. settle_conversion makes no range
// check for it, since max_pages is unsigned and cannot fall below 0.
constexpr NumberOption PAGES_OPTION{"--pages", "--pages", 0, std::nullopt};
constexpr NumberOption MAX_NOTES_OPTION{"--max-notes", "--max-notes", 1, std::nullopt};
constexpr std::array NUMBER_OPTIONS{BPM_OPTION, JOBS_OPTION, PAGES_OPTION, MAX_NOTES_OPTION};

// CLI11 reads "-3" into an unsigned number as a large one: such options refuse a sign.
const CLI::Validator NO_SIGN(
    [](const std::string& text) {
        // For CLI11 a non-empty result means the value is refused and an empty one means it
        // passes. Validators see the text before it is converted, so "-3" is stopped while its
        // sign is still there.
        return text.starts_with('-') ? std::string("a sign") : std::string();
    },
    "");

// Says what the option takes: "--bpm takes 12 to 1200", "-j takes 1 or more".
[[noreturn]] void refuse_number(std::string_view locale, const NumberOption& option) {
    if (option.high) {
        refuse(locale, "messages/range",
               {{"option", std::string(option.shown)},
                {"low", fmt::format("{}", option.low)},
                {"high", fmt::format("{}", *option.high)}});
    }
    // Reached only without an upper bound, as the refusal above does not return.
    refuse(locale, "messages/at_least",
           {{"option", std::string(option.shown)}, {"low", fmt::format("{}", option.low)}});
}

template <typename Number>
void check_range(std::string_view locale, const NumberOption& option,
                 std::optional<Number> value) {
    // An absent value stays absent and passes the check, leaving the default to be chosen later.
    // Converting to double lets int, std::size_t and double options share one set of bounds.
    const auto given = value ? std::optional(static_cast<double>(*value)) : std::nullopt;
    // With --jobs 0, 0.0 is below the low bound 1 and the option is refused; without a high bound
    // the second comparison is skipped.
    if (given && (*given < option.low || (option.high && *given > *option.high))) {
        refuse_number(locale, option);
    }
}

template <model::Mode E>
[[nodiscard]] std::vector<std::string> member_names() {
    // Keeps the order of all_members and lowers the names, since help and messages show them in
    // lower case.
    std::vector<std::string> names;
    for (const E member : model::all_members<E>()) {
        names.push_back(lower(model::member_name(member)));
    }
    return names;
}

// The member named by `value` in any case.
template <model::Mode E>
[[nodiscard]] E find_member(std::string_view locale, std::string_view option,
                            std::string_view value) {
    for (const E member : model::all_members<E>()) {
        // Both sides are lowered, so neither the spelling in the enum nor that on the command line
        // matters.
        if (lower(model::member_name(member)) == lower(value)) {
            return member;
        }
    }
    // Passes the value as typed, so that the message shows the user's own spelling.
    bad_value(locale, option, value, member_names<E>());
}

template <model::Mode E>
[[nodiscard]] std::optional<E> find_member_or_auto(std::string_view locale, std::string_view option,
                                                   std::string_view value) {
    // Tested before the members, so the word means "no choice made" even if an enum had a member
    // of that name. The empty result leaves the decision to the conversion.
    if (lower(value) == AUTO) {
        return std::nullopt;
    }
    // This list serves only the refusal at the end; it puts "auto" before the member names.
    std::vector<std::string> choices{std::string(AUTO)};
    for (std::string& name : member_names<E>()) {
        choices.push_back(std::move(name));
    }
    for (const E member : model::all_members<E>()) {
        if (lower(model::member_name(member)) == lower(value)) {
            return member;
        }
    }
    bad_value(locale, option, value, choices);
}

// "a (default) or b", "a (default, note), b or c": a question's answers as the help names
// them, the default first.
[[nodiscard]] std::string default_first(std::vector<std::string> words, std::string_view note) {
    // Needs at least two words: front and back are undefined on an empty list, and a single word
    // would come out as " or a (default)".
    words.front() += note.empty() ? " (default)" : fmt::format(" (default, {})", note);
    // Has to be a copy, as pop_back destroys the element that a reference would point to.
    const std::string last = words.back();
    words.pop_back();
    return fmt::format("{} or {}", fmt::join(words, ", "), last);
}

template <std::size_t N>
[[nodiscard]] std::string default_first(const questions::WordQuestion<N>& question) {
    // Marks the first word as the default without looking at the question's default answer, so the
    // question must list its default word first. The overload for enum questions does its own
    // reordering.
    return default_first(std::vector<std::string>(question.words.begin(), question.words.end()),
                         {});
}

template <model::Mode E>
[[nodiscard]] std::string default_first(const questions::ChoiceQuestion<E>& question,
                                        std::string_view note = {}) {
    std::vector<std::string> words{questions::option_word(question.default_answer)};
    for (const E member : model::all_members<E>()) {
        // The default already stands at the front; skipping it here keeps it from being listed
        // twice.
        if (member != question.default_answer) {
            words.push_back(questions::option_word(member));
        }
    }
    return default_first(std::move(words), note);
}

// A word question's answer, in any case; refused when it is none of its words.
template <std::size_t N>
void check_word(std::string_view locale, const questions::WordQuestion<N>& question,
                std::string_view value) {
    // Only the given value is lowered, so the question's words must be stored in lower case to be
    // found.
    if (std::ranges::find(question.words, lower(value)) == question.words.end()) {
        bad_value(locale, question.option, value,
                  std::vector<std::string>(question.words.begin(), question.words.end()));
    }
}

[[nodiscard]] bool is_offered(const OutputFormat& format) {
    // The PDF booklet has no mode to ask a renderer for, so it counts as offered at all times.
    return !format.mode || render::has_renderer(*format.mode);
}

struct ChosenFormats {
    // Holds each mode at most once, in the order of OUTPUT_FORMATS.
    std::vector<model::RenderMode> modes;
    bool pdf_booklet = false;
};

[[nodiscard]] ChosenFormats settle_formats(std::string_view locale,
                                           const std::vector<std::string>& words) {
    std::vector<std::string> choices;
    for (const std::string_view name : offered_format_names()) {
        choices.emplace_back(name);
    }
    choices.emplace_back(ALL_FORMATS);
    // One flag for each row of OUTPUT_FORMATS. Repeated words set the same flag again, so
    // "png,PNG,html" marks rows 2 and 0 and yields HTML, then PNG.
    std::array<bool, OUTPUT_FORMATS.size()> chosen{};
    for (const std::string& word : words) {
        const std::string name = lower(word);
        if (name == ALL_FORMATS) {
            for (std::size_t i = 0; i < OUTPUT_FORMATS.size(); ++i) {
                // "all" passes over formats that have no renderer, whereas naming such a format
                // outright is refused below.
                chosen[i] = chosen[i] || is_offered(OUTPUT_FORMATS[i]);
            }
            // "all" is no row of the table, so the lookup below would refuse it.
            continue;
        }
        const auto format = std::ranges::find(OUTPUT_FORMATS, name, &OutputFormat::name);
        // The end test comes first because the iterator may be dereferenced only when a row was
        // found. A known format without a renderer gets the same message as an unknown word.
        if (format == OUTPUT_FORMATS.end() || !is_offered(*format)) {
            bad_value(locale, "--to", word, choices);
        }
        // The distance from the start of the table is the row's index, which is also the index of
        // its flag.
        chosen[static_cast<std::size_t>(format - OUTPUT_FORMATS.begin())] = true;
    }
    // Written in table order whatever the order of the words, each once.
    ChosenFormats formats;
    for (std::size_t i = 0; i < OUTPUT_FORMATS.size(); ++i) {
        if (!chosen[i]) {
            continue;
        }
        if (OUTPUT_FORMATS[i].mode) {
            formats.modes.push_back(*OUTPUT_FORMATS[i].mode);
        } else {
            formats.pdf_booklet = true;
        }
    }
    return formats;
}

[[nodiscard]] std::optional<int> settle_octave(std::string_view locale, std::string_view value) {
    // An empty result means that the shift is left to the conversion.
    if (lower(value) == AUTO) {
        return std::nullopt;
    }
    // "+1" reads as 1, as the octave question takes it.
    const std::string_view digits = value.starts_with('+') ? value.substr(1) : value;
    int shift = 0;
    // from_chars accepts a leading minus but no plus, hence the plus removed above. It stops at
    // the first character that does not fit, so its success alone does not prove that the whole
    // text was a number.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), shift);
    // "1x" parses as 1 but ends before the x and is refused by the end test; a number too large
    // for int is refused by the error code. The bounds are inclusive.
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty() ||
        shift < questions::OCTAVE_SHIFT.low || shift > questions::OCTAVE_SHIFT.high) {
        std::vector<std::string> choices{std::string(AUTO)};
        choices.push_back(
            fmt::format("{} to {}", questions::OCTAVE_SHIFT.low, questions::OCTAVE_SHIFT.high));
        bad_value(locale, questions::OCTAVE_SHIFT.option, value, choices);
    }
    return shift;
}

[[nodiscard]] std::optional<model::GamepadLayout> settle_layout(std::string_view locale,
                                                                const OneShotOptions& options,
                                                                model::InstrumentType instrument) {
    // Runs even when no layout was given, as this is the only place where --platform is checked.
    const auto platform =
        find_member<model::GamePlatform>(locale, questions::PLATFORM.option, options.platform);
    const std::vector<model::GamepadLayout> layouts = model::get_layouts(platform, instrument);
    // A platform without layouts for this instrument is no error as long as none was asked for;
    // the result is then empty.
    if (!options.layout) {
        return layouts.empty() ? std::nullopt : std::optional(layouts.front());
    }
    std::vector<std::string> choices;
    for (const model::GamepadLayout layout : layouts) {
        // The list is complete only when no layout matched, which is the only case that uses it.
        choices.push_back(lower(model::member_name(layout)));
        if (lower(model::member_name(layout)) == lower(*options.layout)) {
            return layout;
        }
    }
    // Each layout adds one choice, so an empty list means that the platform has no layouts for
    // this instrument. Listing choices would then say nothing, so the message names the platforms
    // that do have some.
    if (choices.empty()) {
        std::vector<std::string> platforms;
        for (const model::GamePlatform other : model::all_members<model::GamePlatform>()) {
            if (!model::get_layouts(other, instrument).empty()) {
                platforms.push_back("--platform " + lower(model::member_name(other)));
            }
        }
        refuse(locale, "messages/no_layouts",
               {{"platform", lower(model::member_name(platform))},
                {"platforms", fmt::format("{}", fmt::join(platforms, ", "))}});
    }
    // The choices are those of this platform and instrument, which can be fewer than the layouts
    // the help lists.
    bad_value(locale, "--layout", *options.layout, choices);
}

}  // namespace

std::vector<std::string_view> offered_format_names() {
    // The views point into the constant table OUTPUT_FORMATS, so they stay valid after the return.
    std::vector<std::string_view> names;
    for (const OutputFormat& format : OUTPUT_FORMATS) {
        if (is_offered(format)) {
            names.push_back(format.name);
        }
    }
    return names;
}

void add_one_shot_options(CLI::App& app, OneShotOptions& options) {
    // A name without dashes makes this a positional argument in CLI11; bound to a vector, it
    // collects several songs.
    app.add_option("SONG", options.songs,
                   "song files to convert without questions (one-shot mode); - reads standard "
                   "input")
        ->type_name("");
    // "--to png,svg a.txt" splits at the comma into two formats and leaves a.txt to SONG. TakeAll
    // keeps the words of repeated --to options together.
    app.add_option("--to", options.formats,
                   fmt::format("one-shot: formats to write, comma-separated: {}, all (default)",
                               fmt::join(offered_format_names(), ", ")))
        ->delimiter(',')
        // One word per occurrence, so that the songs after it are not taken for formats.
        ->expected(1)
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->type_name("FORMATS");
    app.add_option("--notation", options.notation,
                   "one-shot: notation of the notes, auto (default) or one of: " +
                       fmt::format("{}", fmt::join(member_names<model::InputMode>(), ", ")))
        ->type_name("NOTATION");
    app.add_option(std::string(questions::INSTRUMENT.option), options.instrument,
                   fmt::format("one-shot: {}", default_first(questions::INSTRUMENT)))
        ->type_name("INSTRUMENT");
    app.add_option("--key", options.key,
                   "one-shot: key of the song in its notation, or auto (default): the proposed "
                   "key that loses the fewest notes")
        ->type_name("KEY");
    app.add_option(std::string(questions::OCTAVE_SHIFT.option), options.octave,
                   fmt::format("one-shot: octave shift from {} to {}, or auto (default): the "
                               "shift that keeps the most notes",
                               questions::OCTAVE_SHIFT.low, questions::OCTAVE_SHIFT.high))
        ->type_name("SHIFT");
    app.add_option(std::string(questions::FIT.option), options.fit,
                   fmt::format("one-shot: notes in the key outside the instrument's keys: {} "
                               "(default) moves them by whole octaves onto the keys, {} leaves "
                               "them off (as the questions do); grid, keyboard and gamepad notes "
                               "are never moved",
                               questions::FIT.words[0], questions::FIT.words[1]))
        ->type_name("FIT");
    // Limited to one word per occurrence for the same reason as --to: a song named after it must
    // not become a part.
    app.add_option("--parts", options.parts,
                   "one-shot: parts of a MIDI file to keep, comma-separated: their numbers or "
                   "names as the sheet's part lines show them, or melody for the first (the "
                   "melody); default: all")
        ->delimiter(',')
        ->expected(1)
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->type_name("PARTS");
    app.add_option(std::string(questions::PLATFORM.option), options.platform,
                   fmt::format("one-shot: {}", default_first(questions::PLATFORM, "touch grid")))
        ->type_name("PLATFORM");
    app.add_option("--layout", options.layout,
                   "one-shot: gamepad layout of the platform (default: its first): " +
                       fmt::format("{}", fmt::join(member_names<model::GamepadLayout>(), ", ")))
        ->type_name("LAYOUT");
    app.add_option(std::string(questions::ASPECT_RATIO.option), options.aspect,
                   fmt::format("one-shot: page shape: {} (default: {})",
                               fmt::join(member_names<model::AspectRatio>(), ", "),
                               questions::option_word(questions::ASPECT_RATIO.default_answer)))
        ->type_name("ASPECT");
    app.add_option(std::string(questions::THEME.option), options.theme,
                   fmt::format("one-shot: {}", default_first(questions::THEME)))
        ->type_name("THEME");
    app.add_option(std::string(questions::TEMPO.option), options.bpm,
                   fmt::format("one-shot: tempo in beats per minute (default: the file's, else {})",
                               questions::TEMPO.default_answer))
        ->type_name("BPM");
    app.add_option("--title", options.title,
                   "one-shot: song title (default: the file's, else the file name)");
    app.add_option("--artist", options.artist, "one-shot: original artist");
    app.add_option("--transcript", options.transcript, "one-shot: transcript writer");
    app.add_option("--out", options.out,
                   "one-shot: output folder, made when missing (default: as --out_dir)")
        ->type_name("DIR");
    app.add_option("--locale", options.locale,
                   "one-shot: language of the sheets (default: the environment's)")
        ->type_name("LOCALE");
    // Needs no NO_SIGN: the target is a signed int, so "-3" arrives as -3 and check_range refuses
    // it.
    app.add_option("-j,--jobs", options.jobs,
                   "one-shot: songs converted at once (default: the number of cores)")
        ->type_name("N");
    app.add_option("--pages", options.max_pages,
                   fmt::format("one-shot: most SVG or PNG page files of one song, 0 for no limit "
                               "(default: {}); the PDF booklet and the HTML sheet always hold "
                               "the whole song",
                               model::constants::MAX_NUM_FILES))
        ->check(NO_SIGN)
        ->type_name("N");
    // NO_SIGN stops only a minus sign; 0 passes the parse and is refused later by check_range,
    // whose low bound is 1.
    app.add_option(
           "--max-notes", options.max_notes,
           fmt::format("one-shot: most notes a song may hold (default: {}); a song of more notes, "
                       "or of more than {} bytes of text per note of this limit, is refused "
                       "before anything is written. MIDI files, JSON recordings and HTML sheets "
                       "count by notes alone (files up to {} bytes)",
                       maker::DEFAULT_MAX_NOTES, maker::BYTES_PER_NOTE, maker::MAX_IMPORTED_BYTES))
        ->check(NO_SIGN)
        ->type_name("N");
}

bool one_shot_requested(const CLI::App& app) {
    return std::ranges::any_of(ONE_SHOT_OPTIONS, [&app](std::string_view name) {
        // Counts what was given, not what changed: "--to all" counts although it equals the
        // default. get_option throws for a name that was not registered, so ONE_SHOT_OPTIONS must
        // match the names in add_one_shot_options.
        return app.get_option(std::string(name))->count() > 0;
    });
}

void refuse_unreadable_number(std::string_view option, std::string_view locale) {
    // For "--jobs" this finds JOBS_OPTION and the message reads "-j takes 1 or more". An option
    // such as "--octave" is not in the table, so the call returns and the caller has to report the
    // error.
    const auto* known = std::ranges::find(NUMBER_OPTIONS, option, &NumberOption::name);
    if (known != NUMBER_OPTIONS.end()) {
        refuse_number(locale, *known);
    }
}

OneShotPlan settle_conversion(const OneShotOptions& options, std::string locale,
                              std::filesystem::path song_out_dir) {
    // Settled first because settle_layout needs the instrument. The order of the checks decides
    // which of several bad values is reported: a bad theme comes before a bad format.
    const auto instrument = find_member<model::InstrumentType>(locale, questions::INSTRUMENT.option,
                                                               options.instrument);
    check_word(locale, questions::THEME, options.theme);
    check_range(locale, BPM_OPTION, options.bpm);
    // Only checked here: the number of jobs is not part of the plan, and neither are the songs,
    // --out and --locale. The caller passes the final locale and folder as arguments.
    check_range(locale, JOBS_OPTION, options.jobs);
    check_range(locale, MAX_NOTES_OPTION, std::optional(options.max_notes));
    check_word(locale, questions::FIT, options.fit);
    // Not const, so that the modes can be moved into the choices below.
    ChosenFormats formats = settle_formats(locale, options.formats);
    // Braced initializers run in written order, so notation, octave, layout and aspect are checked
    // in that order. The fit test relies on check_word above: any word but the first becomes
    // STRICT. The theme is lowered because check_word accepts any case but returns nothing. A key
    // other than "auto" is passed on as typed, without a check here.
    maker::SongChoices choices{
        .instrument = instrument,
        .notation = find_member_or_auto<model::InputMode>(locale, "--notation", options.notation),
        .song_key = lower(options.key) == AUTO ? std::nullopt : std::optional(options.key),
        .octave_shift = settle_octave(locale, options.octave),
        .fit = lower(options.fit) == questions::FIT.words[0] ? notation::RangeFit::FOLD
                                                             : notation::RangeFit::STRICT,
        .parts = options.parts,
        .render_modes = std::move(formats.modes),
        .pdf_booklet = formats.pdf_booklet,
        .gamepad = settle_layout(locale, options, instrument),
        .aspect_ratio =
            find_member<model::AspectRatio>(locale, questions::ASPECT_RATIO.option, options.aspect),
        .theme = lower(options.theme),
        .tempo = options.bpm,
        .max_pages = options.max_pages,
        // The texts a song file gives are kept; the options given replace theirs.
        .keep_file_texts = true,
        .texts = {.title = options.title,
                  .artist = options.artist,
                  .transcript = options.transcript},
    };
    // The locale is moved only now, since the checks above read it through views and need its text
    // for their messages.
    return {.settings = {.locale = std::move(locale),
                         .song_out_dir = std::move(song_out_dir),
                         .limits = {.max_notes = options.max_notes}},
            .choices = std::move(choices)};
}

}  // namespace tavri::app
