/*
 * Turns one song source into sheets without asking anything. One pipeline is set up, reads the
 * notes, settles the notation, then the key and octave shift, and parses the song with those
 * choices before the sheets are made. Each step needs the one before it: a key can be fitted only
 * once the notation is set in the pipeline. When several notations are possible, each is tried on
 * a separate trial pipeline and the one that keeps the most icons wins. The two public conversions
 * share this path and differ in the callback that receives the result.
 */
#include "maker/song_conversion.h"

#include <fmt/core.h>

#include <algorithm>
#include <utility>

#include "lang/lang.h"
#include "model/constants.h"
#include "support/file_utils.h"

namespace tavri::maker {
namespace {

namespace fs = std::filesystem;

// Notes lost and notes folded by the key with the shift: the given one, else the key's best.
struct KeyFit {
    int lost = 0;
    int folded = 0;
    int shift = 0;

    // Fewer notes lost, then fewer folded.
    [[nodiscard]] bool better_than(const KeyFit& other) const {
        // Pairs compare by their first member, then by the second: 1 lost and 3 folded beats 2
        // lost and 0 folded. Equal fits are not better in either direction, so the earlier
        // candidate stays.
        return std::pair(lost, folded) < std::pair(other.lost, other.folded);
    }
};

[[nodiscard]] KeyFit fit_key(SongPipeline& pipeline, const SongInput& notes, const std::string& key,
                             std::optional<int> given_shift, notation::RangeFit range_fit) {
    // One fit answers for every shift of this key, so the shift is settled first and both counts
    // are then read for it. The range fit is passed to the counts but not to get_best_shift;
    // convert and rank_notations therefore set it on the pipeline too.
    const parsers::OctaveFit fit = pipeline.fit_octaves(notes, key);
    const int shift = given_shift.value_or(fit.get_best_shift());
    return {.lost = fit.get_lost(shift, range_fit),
            .folded = fit.get_folded(shift, range_fit),
            .shift = shift};
}

[[nodiscard]] SongInput read_notes(SongPipeline& pipeline, const SongSource& source,
                                   std::string_view locale) {
    // The stream wins over the path when both are set; the path then serves only for the title and
    // the file naming.
    if (source.input != nullptr) {
        return pipeline.read_song_stream(*source.input, source.name);
    }
    if (!source.path) {
        throw ConversionError("no song to read");
    }
    // Only a missing file and file system errors become a ConversionError here; anything else the
    // reading throws reaches the caller unchanged.
    try {
        return pipeline.read_song_file(*source.path, source.name);
    } catch (const support::FileNotFoundError&) {
        // The overload with an error code reports failure as false instead of throwing inside this
        // handler, so a path that cannot be examined gets the "no such file" message.
        std::error_code error;
        throw ConversionError(lang::get_string(
            fs::is_directory(*source.path, error) ? "messages/is_folder" : "messages/no_such_file",
            locale));
    } catch (const fs::filesystem_error& error) {
        throw ConversionError(error.code().message());
    }
}

// The notation given, else the one that keeps the most notes, with its key and shift when
// they were chosen on the way.
[[nodiscard]] NotationFit settle_input_mode(SongPipeline& pipeline, const SongInput& notes,
                                            const SongChoices& choices, std::string_view locale) {
    // An absent choice tells convert to choose the key itself; the 0 in kept means not measured,
    // not that nothing was readable.
    if (choices.notation) {
        return {.input_mode = *choices.notation, .choice = std::nullopt, .kept = 0};
    }
    const std::vector<NotationFit> ranked =
        rank_notations(pipeline, notes, pipeline.notation_guess(notes), choices);
    // The ranking is empty when nothing was guessed, and also when no notation was likely and none
    // of the others kept an icon.
    if (ranked.empty()) {
        throw ConversionError(lang::get_string(
            parsers::has_note_lines(notes) ? "messages/notation_unknown" : "messages/only_words",
            locale));
    }
    return ranked.front();
}

// Without a title of its own, a song is named after its file, so that the songs of one run
// do not write over each other's files.
[[nodiscard]] std::string default_title(const SongSource& source, std::string_view locale) {
    // For "songs/tune.txt" the title is "tune". A stream without a path, or a path without a stem,
    // falls through to the untitled text.
    if (source.path && !source.path->stem().empty()) {
        return source.path->stem().string();
    }
    return lang::get_string("song_meta/untitled", locale);
}

// A MIDI file's lost notes were told by the song parser, with their causes.
void check_notes(const model::Song& song, const support::MessageSink& messages,
                 const std::string& name, model::InputMode input_mode, std::string_view locale) {
    const std::size_t instruments = song.get_num_instruments();
    // Only a song without icons is refused. Broken icons lead to a warning at most, even when all
    // of them are broken.
    if (instruments == 0) {
        throw ConversionError(lang::get_string("messages/no_notes", locale));
    }
    if (const std::size_t broken = song.get_num_broken();
        broken > 0 && input_mode != model::InputMode::MIDI) {
        const std::string unreadable = lang::get_filled_string(
            "messages/notes_unreadable", locale,
            {{"broken", fmt::format("{}", broken)}, {"total", fmt::format("{}", instruments)}});
        messages(lang::warning_line(fmt::format("{}: {}", name, unreadable), locale));
    }
}

}  // namespace

// The key is settled first: the given one, a default, or the best of the proposed keys. The shift
// then follows from that key's fit, or stays 0 for notations that are not chromatic.
KeyChoice choose_key_and_octave(SongPipeline& pipeline, const SongInput& notes,
                                model::InputMode input_mode, const SongChoices& choices) {
    const bool chromatic = model::get_is_chromatic(input_mode);
    // Notations that are not chromatic compare their keys at shift 0, and a shift given for them
    // is ignored.
    const std::optional<int> given_shift = chromatic ? choices.octave_shift : std::optional(0);
    std::string key;
    std::optional<KeyFit> best;  // of the proposed keys, each fitted once
    if (choices.song_key) {
        key = *choices.song_key;
    } else if (const std::optional<std::vector<std::string>> keys = pipeline.possible_keys(notes);
               !keys) {
        key = std::string(model::constants::DEFAULT_KEY);
    } else if (keys->empty()) {
        key = pipeline.song_parser().get_default_key();
    } else {
        for (const std::string& candidate : *keys) {
            const KeyFit fit = fit_key(pipeline, notes, candidate, given_shift, choices.fit);
            // The first candidate is always taken, later ones only when strictly better. With
            // losses of 2, 0 and 0 the second key wins, and the third does not replace it.
            if (!best || fit.better_than(*best)) {
                key = candidate;
                best = fit;
            }
        }
    }
    if (!chromatic) {
        return {.song_key = key, .octave_shift = 0};
    }
    // After the loop the winner's shift is already known. A given or default key has not been
    // fitted yet, so it is fitted here.
    return {.song_key = key,
            .octave_shift =
                best ? best->shift : fit_key(pipeline, notes, key, given_shift, choices.fit).shift};
}

std::vector<NotationFit> rank_notations(const SongPipeline& pipeline, const SongInput& notes,
                                        const parsers::NotationGuess& guess,
                                        const SongChoices& choices) {
    if (guess.likely.size() == 1 && guess.also_readable.empty()) {
        // Nothing to compare: the key is chosen once the notation is set.
        return {{.input_mode = guess.likely.front(), .choice = std::nullopt, .kept = 0}};
    }
    // Notations are compared by the notes they read in place: folded into the instrument's
    // octaves, grid keys such as A1 would read as low English notes. The key and octave of
    // folded notes are chosen once the notation is.
    SongChoices in_place = choices;
    in_place.fit = notation::RangeFit::STRICT;
    // The notation must be set on the trial before the key is chosen, since the fit depends on it.
    // The strict range fit goes both to the trial and into the choices, so that shift and counts
    // follow the same rule.
    const auto try_notation = [&](model::InputMode mode) {
        SongPipeline trial = pipeline.trial();
        trial.set_range_fit(notation::RangeFit::STRICT);
        static_cast<void>(trial.choose_notation(mode));
        const KeyChoice choice = choose_key_and_octave(trial, notes, mode, in_place);
        const model::Song& song = trial.parse(notes, choice.song_key, choice.octave_shift);
        // The key was chosen without folding, so it is passed on only if the caller does not fold
        // either; otherwise its absence makes convert choose again.
        return NotationFit{.input_mode = mode,
                           .choice = choices.fit == notation::RangeFit::STRICT
                                         ? std::optional(choice)
                                         : std::nullopt,
                           .kept = song.get_num_instruments() - song.get_num_broken()};
    };
    std::vector<NotationFit> fits;
    std::size_t most_kept = 0;
    // All likely notations are tried first, because the bar the others must pass is the highest
    // count among them.
    for (const model::InputMode mode : guess.likely) {
        fits.push_back(try_notation(mode));
        most_kept = std::max(most_kept, fits.back().kept);
    }
    for (const model::InputMode mode : guess.also_readable) {
        // The bar is not raised by the others: with likely counts of 8 and 5, others keeping 8, 9
        // and 11 add the last two.
        if (NotationFit fit = try_notation(mode); fit.kept > most_kept) {
            fits.push_back(fit);
        }
    }
    // The stable sort leaves equal counts in the order of the guess, which decides ties by
    // likelihood.
    std::ranges::stable_sort(fits, std::ranges::greater{}, &NotationFit::kept);
    return fits;
}

namespace {

// Reads, parses and renders one song to `output` (which claims its stem), as both conversions do.
SongFacts convert(const model::RunContext& context, const SongSource& source,
                  const SongChoices& choices, const ConversionSettings& settings,
                  const support::MessageSink& messages, SheetOutput output) {
    SongPipeline pipeline(context, settings.locale, settings.song_out_dir, messages);
    pipeline.start_song(parsers::Warnings::SHOWN);
    // Limits, instrument, range fit and parts are set before the notes are read, as everything
    // below works through this pipeline.
    pipeline.set_limits(settings.limits);
    pipeline.set_instrument_type(choices.instrument);
    pipeline.set_range_fit(choices.fit);
    pipeline.set_parts(choices.parts);

    const SongInput notes = read_notes(pipeline, source, settings.locale);
    const NotationFit notation = settle_input_mode(pipeline, notes, choices, settings.locale);
    // The trials left this pipeline without a notation, so it is set here, before
    // choose_key_and_octave needs it.
    static_cast<void>(pipeline.choose_notation(notation.input_mode));
    const KeyChoice key =
        notation.choice ? *notation.choice
                        : choose_key_and_octave(pipeline, notes, notation.input_mode, choices);
    // The song is parsed with what was chosen for it.
    SongChoices chosen = choices;
    chosen.notation = notation.input_mode;
    chosen.song_key = key.song_key;
    chosen.octave_shift = key.octave_shift;
    pipeline.set_song_name(source.name);
    model::Song& song = parse_with_choices(pipeline, notes, chosen);
    // Checked before the sheets are made, so a song without icons throws before a stem is claimed.
    check_notes(song, messages, source.name, notation.input_mode, settings.locale);
    settle_texts(song, chosen, key.song_key, default_title(source, settings.locale),
                 settings.locale);

    SongFacts facts{.input_mode = notation.input_mode,
                    .song_key = key.song_key,
                    .octave_shift = key.octave_shift,
                    .notes = song.get_num_instruments(),
                    .kept = song.get_num_instruments() - song.get_num_broken(),
                    .stem = {},
                    .failed_formats = 0};
    output.naming = {.song = source.name, .file = source.path, .locale = settings.locale};
    output.folder = settings.song_out_dir;
    // The caller's function is copied into the capture before the member is replaced; otherwise
    // the wrapper would call itself. It refers to the local facts, so it may run only while
    // convert does.
    output.claim_stem = [&facts, claim = output.claim_stem](const StemRequest& request) {
        facts.stem = claim(request);
        return facts.stem;
    };
    static_cast<void>(make_sheets(pipeline, chosen, output, messages));
    // Read after make_sheets, when the failures of all formats have been counted.
    facts.failed_formats = pipeline.take_failed_formats();
    return facts;
}

}  // namespace

SongFacts convert_song_to_buffers(const model::RunContext& context, const SongSource& source,
                                  const SongChoices& choices, const ConversionSettings& settings,
                                  const support::MessageSink& messages, const ClaimStem& claim_stem,
                                  const OnBuffers& on_buffers) {
    SheetOutput output;
    output.claim_stem = claim_stem;
    output.on_buffers = on_buffers;
    return convert(context, source, choices, settings, messages, std::move(output));
}

std::size_t convert_song(const model::RunContext& context, const SongSource& source,
                         const SongChoices& choices, const ConversionSettings& settings,
                         const support::MessageSink& messages, const ClaimStem& claim_stem,
                         const OnWritten& on_written) {
    SheetOutput output;
    output.claim_stem = claim_stem;
    // The render mode is dropped and each path is reported singly. Capturing by reference is
    // enough because convert finishes before this function returns.
    output.on_written = [&](std::optional<model::RenderMode>, const std::vector<fs::path>& paths) {
        for (const fs::path& path : paths) {
            on_written(path);
        }
    };
    return convert(context, source, choices, settings, messages, std::move(output)).failed_formats;
}

}  // namespace tavri::maker
