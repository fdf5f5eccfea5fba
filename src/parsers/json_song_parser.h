#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/constants.h"
#include "parsers/song_importers.h"
#include "parsers/song_parser_error.h"
#include "support/json_text.h"
#include "support/output.h"

// Reads JSON song recordings back into song text: one layer mark line and one line of icons
// per layer, keys written as numbered JSON keys ("01Key05"), rests derived from the note times.
// A recording holds its notes in one of three forms: columns of a composition grid, a recorded
// list of [key, time, layer] and a list of timed keys ({"time", "key"}).
namespace tavri::parsers {

using JsonValue = support::json::Value;

// One key of a layer at its time in milliseconds; `key` is the layer, "Key" and the key index
// ("1Key5").
struct TimedKey {
    double time = 0;
    std::string key;
    bool operator==(const TimedKey&) const = default;
};

// Layers in the order of the recording, each named by its number as text ("1", "2"...).
using JsonLayers = std::vector<std::pair<std::string, std::vector<TimedKey>>>;

enum class JoinLines { NO, YES };

class JsonSongParser {
public:
    // Layers of a column recording that follow each other with the same instrument are joined.
    static constexpr bool JOIN_LAYERS = true;
    // Keys closer than this (milliseconds) form one chord.
    static constexpr double CHORD_DELAY = model::constants::TAVRIJSON_CHORD_DELAY;
    // Note interval (milliseconds) when the times show none.
    static constexpr double DEFAULT_NOTE_INTERVAL = 2 * CHORD_DELAY;
    static constexpr double DEFAULT_BPM = model::constants::DEFAULT_BPM;
    // Column recordings number their layers from 1 to this.
    static constexpr int MAX_LAYER = 98;
    // Longest rest written for one gap, in note intervals: a hostile gap of years would
    // otherwise become a rest repeated billions of times.
    static constexpr long long MAX_PAUSE_REPEAT = 1000;
    // Larger texts and deeper nesting are not read as recordings.
    static constexpr std::size_t MAX_TEXT_SIZE = 16U * 1024U * 1024U;
    static constexpr int MAX_NESTING_DEPTH = 64;

    // The bit-string layer tags some recordings use, with their layer numbers.
    [[nodiscard]] static std::optional<int> binmap_layer(std::string_view tag);

    JsonSongParser();

    // Whether the lines are a JSON song recording: after sanitize_lines they begin with "[" or
    // "{" and load_dict finds a song object in them, or an encrypted recording (which
    // parse_layers then refuses with its reason).
    [[nodiscard]] static bool detect_json(const std::vector<std::string>& lines);
    // The song object of a recording (the first element of a top-level array, or the object
    // itself); absent for text that is not JSON (even after turning "\{" into "{"), an empty
    // array, a first element that is not an object, and texts too large or too deeply nested.
    // An encrypted recording is absent too.
    [[nodiscard]] static std::optional<JsonValue> load_dict(std::string_view text);

    // The title ("name", which alone marks the metadata changed), artist ("author"),
    // transcript ("arrangedBy", "transcribedBy") and key ("pitchLevel", else "pitch") of the
    // recording in the lines joined; not changed and empty without a recording.
    [[nodiscard]] ParsedMetadata parse_metadata(const std::vector<std::string>& lines) const;

    // The song lines of a recording: per layer, a layer mark "== ##<name>" then its icons. A
    // text that is no recording gives itself as the one line. Throws UnreadableSongError for a
    // recording converted from MIDI ("tracks"), an encrypted one, one without any known note
    // form or with notes of the wrong form, and a text too large or too deeply nested to read.
    [[nodiscard]] std::vector<std::string> parse_layers(std::string_view text) const;

    // The lines stripped of surrounding blanks, empty ones dropped; with JoinLines::YES a
    // single line of their concatenation (none when nothing is left).
    [[nodiscard]] static std::vector<std::string> sanitize_lines(
        const std::vector<std::string>& lines, JoinLines join = JoinLines::NO);

    // Steps of parse_layers, each throwing SongParserError for notes of the wrong form.
    // Column form: layers in number order; `names` are the instrument names.
    [[nodiscard]] static JsonLayers parse_columns(const JsonValue& columns, double bpm,
                                                  const std::vector<std::string>& names);
    // Recorded form: one layer, chosen by the first note's tag.
    [[nodiscard]] static JsonLayers parse_recorded(const JsonValue& notes);
    // Timed-key form: layers in order of first appearance.
    [[nodiscard]] static JsonLayers sort_by_layer(const JsonValue& song_notes);
    // The typical time between the keys of a layer above twice the chord delay, else 100 ms.
    [[nodiscard]] static double extract_note_interval(const std::vector<TimedKey>& keys);
    // The icons of one layer joined by spaces, keys written with two-digit numbers ("01Key05"):
    // keys under the chord delay apart form a chord, a gap of n + 1 note intervals puts a rest
    // of n before the next key (".", ".*3"). A layer whose first key plays n note intervals
    // after `song_start` (the first key of the song, of any layer) opens with a rest of n, so
    // that the layers stay in step.
    [[nodiscard]] std::string parse_json_midi(
        const std::vector<TimedKey>& keys, double note_interval,
        std::optional<double> song_start = std::nullopt) const;
    // The icons joined by the icon delimiter.
    [[nodiscard]] std::string join_icons(const std::vector<std::string>& icons) const;

private:
    std::string m_pause;
    std::string m_repeat_indicator;
    std::string m_icon_delimiter;
    std::string m_layer_delimiter;
    std::string m_lyric_delimiter;
};

}  // namespace tavri::parsers
