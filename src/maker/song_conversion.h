#pragma once

#include <filesystem>
#include <functional>
#include <istream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "maker/run_file_names.h"
#include "maker/song_limits.h"
#include "maker/song_pipeline.h"
#include "model/constants.h"
#include "model/modes.h"
#include "notation/note_parser.h"
#include "support/output.h"

// Converting one song without a question: every choice the dialogue would ask for is either
// given in the settings or taken as the dialogue recommends it, the key and the octave shift
// chosen so that the fewest notes are lost.
namespace tavri::maker {

// The choices of a run without questions. Absent values are chosen per song.
struct ConversionSettings {
    std::string locale = "en_US";
    std::filesystem::path song_out_dir;
    std::vector<model::RenderMode> render_modes;
    bool pdf_booklet = false;  // written after the render modes
    // When absent, among the notations detection proposes, the one that keeps the most notes.
    std::optional<model::InputMode> input_mode;
    model::InstrumentType instrument = model::InstrumentType::HARP;
    std::optional<std::string> song_key;  // written in the song's notation; best key when absent
    std::optional<int> octave_shift;      // best shift when absent
    // Whether notes in the key outside the instrument's keys are lost or folded onto them.
    // With FOLD the chosen key and shift lose the fewest notes, then fold the fewest.
    notation::RangeFit fit = notation::RangeFit::STRICT;
    // The parts of a MIDI file to keep (numbers, names or "melody"); empty for all.
    std::vector<std::string> parts;
    // Visual sheets only; the touch grid when absent.
    std::optional<model::GamepadLayout> gamepad;
    model::AspectRatio aspect_ratio = model::AspectRatio::WIDESCREEN;
    std::string theme = "light";
    std::optional<double> bpm;  // the pace the file tells, else the default pace, when absent
    std::optional<std::string> title;  // the file's title, else the file name, when absent
    std::optional<std::string> artist;
    std::optional<std::string> transcript;
    // Most SVG or PNG page files of one song; 0 for no limit. The PDF booklet has none.
    std::size_t max_pages = static_cast<std::size_t>(model::constants::MAX_NUM_FILES);
    // Larger songs are refused before anything is written.
    SongLimits limits;
};

// Where a song comes from: a file, or a stream (standard input).
struct SongSource {
    std::string name;  // for messages: the path as given, or "-"
    std::optional<std::filesystem::path> path;
    // The song when there is no path, read up to the song limits; not owned.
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
// values are kept. Otherwise the key is, among the keys the detection proposes, the one that
// loses the fewest notes with its best shift (then, when notes are folded, the one that folds
// the fewest; ties: the key ranked first), the notation's
// default key when it proposes none; the shift is the fit's best shift, for pitch notations.
[[nodiscard]] KeyChoice choose_key_and_octave(SongPipeline& pipeline, const SongInput& notes,
                                              model::InputMode input_mode,
                                              const ConversionSettings& settings);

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
                                                      const ConversionSettings& settings);

// Called with the path of each file as soon as it is written.
using OnWritten = std::function<void(const std::filesystem::path&)>;
// Gives the song the stem of its file names in the run (RunFileNames): called once, when the
// song's title and artist are known and before its first file is written.
using ClaimStem = std::function<std::string(const StemRequest&)>;

// Reads, parses, renders and writes one song. Warnings (unreadable notes and the like) go to
// `messages`. Throws SongTooLargeError, before anything is written, for a song past the limits
// of the settings; ConversionError when the song cannot be read, its notation is not
// recognised or it holds no notes; parsing errors reach the caller as thrown. A format that
// cannot be rendered or written is reported to `messages` and the next format goes on;
// returns the number of formats that failed. Files written before a failure stay, and were
// reported.
std::size_t convert_song(const SongSource& source, const ConversionSettings& settings,
                         const support::MessageSink& messages, const ClaimStem& claim_stem,
                         const OnWritten& on_written);

}  // namespace tavri::maker
