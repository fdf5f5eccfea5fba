#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "model/constants.h"
#include "model/modes.h"
#include "model/song_questions.h"
#include "notation/note_parser.h"

// Everything a song is made with besides its notes: the answers of the dialogue, or the options
// of a run without questions, as one value. The dialogue fills it question by question; the
// one-shot options fill it at once and leave "auto" values absent, to be chosen per song.
namespace tavri::maker {

// The song's texts. Absent: the file's, else the default.
struct SongTexts {
    std::optional<std::string> title{};
    std::optional<std::string> artist{};
    std::optional<std::string> transcript{};
};

struct SongChoices {
    model::InstrumentType instrument = model::questions::INSTRUMENT.default_answer;
    // The notation of the notes; absent: among the notations the detection proposes, the one
    // that keeps the most notes.
    std::optional<model::InputMode> notation{};
    std::optional<std::string> song_key{};  // written in the notation; the best key when absent
    std::optional<int> octave_shift{};      // the best shift when absent
    // Whether notes in the key outside the instrument's keys are lost or folded onto them.
    notation::RangeFit fit = notation::RangeFit::STRICT;
    // The parts of a MIDI file to keep (numbers, names or "melody"); empty for all.
    std::vector<std::string> parts{};

    std::vector<model::RenderMode> render_modes{};
    bool pdf_booklet = false;  // written after the render modes
    // Visual sheets only; the touch grid when absent.
    std::optional<model::GamepadLayout> gamepad{};
    model::AspectRatio aspect_ratio = model::questions::ASPECT_RATIO.default_answer;
    std::string theme{model::questions::THEME.default_answer()};
    std::optional<double> tempo{};  // the pace the file tells, else the default pace, when absent
    // Most SVG or PNG page files of one song; 0 for no limit. The PDF booklet has none.
    std::size_t max_pages = static_cast<std::size_t>(model::constants::MAX_NUM_FILES);

    // Whether the texts a song file gives are kept, the given texts replacing theirs; when not,
    // or when the file gives none, the song takes the given texts and the defaults.
    bool keep_file_texts = true;
    SongTexts texts{};
};

}  // namespace tavri::maker
