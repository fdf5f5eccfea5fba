#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/constants.h"
#include "notation/note_parser.h"

// Cuts song text into its pieces: lines into icons (or lyric pieces), icons into chords,
// chords into notes, with the delimiters of one song. The song parser reads songs with it and
// music theory counts notes with it.
namespace tavri::parsers {

struct RepeatSplit {
    int repeat = 1;
    std::string chord;
    bool operator==(const RepeatSplit&) const = default;
};

struct SongSplitter {
    std::string icon_delimiter{model::constants::DELIMITERS.icon};
    std::string pause{model::constants::DELIMITERS.pause};
    std::string quaver_delimiter{model::constants::DELIMITERS.quaver};
    std::string lyric_delimiter{model::constants::DELIMITERS.lyric};
    std::string metadata_delimiter{model::constants::DELIMITERS.metadata};
    std::string repeat_indicator{model::constants::DELIMITERS.repeat};
    std::string layer_delimiter{model::constants::DELIMITERS.layer};
    // JSON recordings write keys in brackets that are no chords.
    bool keeps_brackets = false;

    // Cleans a line: collapses blank runs, trims, drops script tags and, on note lines, joins
    // bracketed chords ("[A1 B1]" → "A1B1"); lyrics, metadata, rules and layer marks keep their
    // brackets. Time proportional to the line.
    [[nodiscard]] std::string sanitize_line(std::string_view line) const;
    [[nodiscard]] bool is_lyric_line(std::string_view line) const;
    // Whether a cleaned line holds words rather than notes: lyrics and metadata ("#..."),
    // rules ("--", "__") and layer marks ("==").
    [[nodiscard]] bool is_text_line(std::string_view clean) const;
    // Icons of a note line, or lyric pieces of a lyric line; pieces may be empty.
    [[nodiscard]] std::vector<std::string> split_line(std::string_view line) const;
    // Chords of an icon.
    [[nodiscard]] std::vector<std::string> split_icon(std::string_view icon) const;
    // The repeat count written after the chord ("A1*2"), 1 when there is none, and the chord
    // without its mark, as a view into `chord`.
    [[nodiscard]] std::pair<int, std::string_view> split_repeat_view(std::string_view chord) const;
    [[nodiscard]] RepeatSplit split_repeat(std::string_view chord) const;
    // Notes of a chord, cut by the note name pattern of `parser`.
    [[nodiscard]] std::vector<std::string> split_chord(std::string_view chord,
                                                       const notation::NoteParser& parser) const;
};

// Cuts a song text into lines: trimmed, then cut at each line feed.
[[nodiscard]] std::vector<std::string> split_song_text(std::string_view text);

}  // namespace tavri::parsers
