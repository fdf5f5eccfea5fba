#pragma once

#include <filesystem>
#include <functional>
#include <istream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "maker/run_file_names.h"
#include "maker/song_choices.h"
#include "maker/song_limits.h"
#include "maker/song_pipeline.h"
#include "maker/song_sheets.h"
#include "model/modes.h"
#include "model/run_context.h"
#include "support/output.h"

// Converting one song without a question: every choice the dialogue would ask for is either
// given in the song choices or taken as the dialogue recommends it, the key and the octave
// shift chosen so that the fewest notes are lost.
namespace tavri::maker {

// What a run without questions holds for all its songs; the songs' choices are apart
// (SongChoices), their absent values chosen per song.
struct ConversionSettings {
    std::string locale = "en_US";
    std::filesystem::path song_out_dir;
    // Larger songs are refused before anything is written.
    SongLimits limits;
};

// Where a song comes from: a file, or a stream (standard input).
struct SongSource {
    std::string name;  // for messages: the path as given, or "-"
    std::optional<std::filesystem::path> path;
    // The song, read up to the song limits, when set: a path given with it only names the
    // song (its default title), as for a file received by the web page. Not owned.
    std::istream* input = nullptr;
};

// A song that cannot be converted. what() is the message, without prefix or song name.
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct KeyChoice {
    std::string song_key;
    int octave_shift = 0;
};

// The key and octave shift for notes whose notation is set in the pipeline's parser. Given
// values are kept. With RangeFit::FOLD the chosen key and shift lose the fewest notes, then
// fold the fewest. Otherwise the key is, among the keys the detection proposes, the one that
// loses the fewest notes with its best shift (then, when notes are folded, the one that folds
// the fewest; ties: the key ranked first), the notation's
// default key when it proposes none; the shift is the fit's best shift, for pitch notations.
[[nodiscard]] KeyChoice choose_key_and_octave(SongPipeline& pipeline, const SongInput& notes,
                                              model::InputMode input_mode,
                                              const SongChoices& choices);

// A notation the notes may be in, with the key and octave shift chosen for it and how many
// icons of the song it reads whole (every note on the instrument). Both are absent when the
// notation was not tried, there being no other to compare it with.
struct NotationFit {
    model::InputMode input_mode;
    std::optional<KeyChoice> choice;
    std::size_t kept = 0;
};

// The notations to offer for the notes, those that keep the most icons first: the likely ones
// of the guess, equal ones in their order, and the others that read the song when they keep
// more icons than every likely one. Each is tried on a trial of the pipeline with
// choose_key_and_octave and a silent parse, so the pipeline's own parser is left as it was;
// a guess of one notation alone costs nothing. Empty when the guess is. Notations are compared
// by the notes they read without folding; with folding the choice of key is left to the caller.
[[nodiscard]] std::vector<NotationFit> rank_notations(const SongPipeline& pipeline,
                                                      const SongInput& notes,
                                                      const parsers::NotationGuess& guess,
                                                      const SongChoices& choices);

// Called with the path of each file as soon as it is written.
using OnWritten = std::function<void(const std::filesystem::path&)>;

// What the conversion of one song found: the notation, key and octave shift it read the song
// in, how many of the song's icons were read whole, and the stem granted to its file names.
struct SongFacts {
    model::InputMode input_mode = model::InputMode::ENGLISH;
    std::string song_key;
    int octave_shift = 0;
    std::size_t notes = 0;
    std::size_t kept = 0;
    std::string stem;
    std::size_t failed_formats = 0;
};

// Reads, parses and renders one song as convert_song does, handing the buffers of each format
// to `on_buffers` instead of writing them: nothing is written to disk. Throws as convert_song; a
// format whose rendering or `on_buffers` fails is reported to `messages` and counted in
// failed_formats.
[[nodiscard]] SongFacts convert_song_to_buffers(
    const model::RunContext& context, const SongSource& source, const SongChoices& choices,
    const ConversionSettings& settings, const support::MessageSink& messages,
    const ClaimStem& claim_stem, const OnBuffers& on_buffers);

// Reads, parses, renders and writes one song (make_sheets). Warnings (unreadable notes and the
// like) go to `messages`. Throws SongTooLargeError, before anything is written, for a song past
// the limits of the settings; ConversionError when the song cannot be read, its notation is not
// recognised or it holds no notes; parsing errors reach the caller as thrown. A format that
// cannot be rendered or written is reported to `messages` and the next format goes on;
// returns the number of formats that failed. Files written before a failure stay, and were
// reported.
std::size_t convert_song(const model::RunContext& context, const SongSource& source,
                         const SongChoices& choices, const ConversionSettings& settings,
                         const support::MessageSink& messages, const ClaimStem& claim_stem,
                         const OnWritten& on_written);

}  // namespace tavri::maker
