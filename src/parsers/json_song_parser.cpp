#include "parsers/json_song_parser.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <expected>
#include <iterator>
#include <limits>
#include <map>

#include "model/constants.h"
#include "notation/tavri_json.h"
#include "parsers/music_theory.h"
#include "support/unicode.h"

namespace tavri::parsers {

namespace {

using model::constants::DELIMITERS;

// Milliseconds before the first column of a column recording.
constexpr double COLUMNS_START_TIME = 100;
constexpr std::array<double, 4> TEMPO_FACTORS{1, 0.5, 0.25, 0.125};

struct BinTag {
    std::string_view tag;
    int layer;
};
constexpr std::array<BinTag, 22> LAYERS_BINMAP{{
    {"100", 1},  {"001", 2},  {"010", 2},  {"011", 2},  {"111", 3},  {"110", 3},
    {"0000", 1}, {"0010", 2}, {"0110", 2}, {"0100", 2}, {"1010", 3}, {"1000", 1},
    {"1110", 3}, {"1100", 3}, {"0001", 2}, {"1001", 1}, {"0011", 2}, {"0111", 2},
    {"0101", 2}, {"1011", 3}, {"1111", 3}, {"1101", 3},
}};

enum class LoadFailure { TOO_LARGE, TOO_DEEP, NOT_JSON, NOT_A_SONG, ENCRYPTED };

[[noreturn]] void invalid_format() {
    throw UnreadableSongError("messages/json_unknown_form");
}

// Whether no array or object of the text lies deeper than `max_depth`. The parser recurses
// per level, so a hostile text is measured before it is parsed.
[[nodiscard]] bool nesting_within(std::string_view text, int max_depth) {
    int depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (const char c : text) {
        if (in_string) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                in_string = false;
            }
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > max_depth) {
                return false;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

[[nodiscard]] std::string without_escaped_braces(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '{') {
            continue;
        }
        out += text[i];
    }
    return out;
}

[[nodiscard]] std::expected<JsonValue, LoadFailure> load(std::string_view text) {
    if (text.size() > JsonSongParser::MAX_TEXT_SIZE) {
        return std::unexpected(LoadFailure::TOO_LARGE);
    }
    if (!nesting_within(text, JsonSongParser::MAX_NESTING_DEPTH)) {
        return std::unexpected(LoadFailure::TOO_DEEP);
    }
    JsonValue value = JsonValue::parse(text, nullptr, false);
    if (value.is_discarded()) {
        // Some tools escape the braces of the song object.
        value = JsonValue::parse(without_escaped_braces(text), nullptr, false);
        if (value.is_discarded()) {
            return std::unexpected(LoadFailure::NOT_JSON);
        }
    }
    if (value.is_array()) {
        if (value.empty()) {
            return std::unexpected(LoadFailure::NOT_A_SONG);
        }
        JsonValue first = std::move(value.front());
        value = std::move(first);
    }
    if (!value.is_object()) {
        return std::unexpected(LoadFailure::NOT_A_SONG);
    }
    if (const auto found = value.find("isEncrypted");
        found != value.end() && found->is_boolean() && found->get<bool>()) {
        return std::unexpected(LoadFailure::ENCRYPTED);
    }
    return value;
}

[[nodiscard]] const JsonValue* member(const JsonValue& object, std::string_view name) {
    const auto found = object.find(name);
    return found == object.end() ? nullptr : &*found;
}

// Replaces line breaks and other control characters, which would cut or garble a song line.
[[nodiscard]] std::string single_line(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            c = ' ';
        }
    }
    return out;
}

// The text of a metadata value: texts as they are, other plain values as JSON writes them,
// nothing for null, arrays and objects.
[[nodiscard]] std::string text_of(const JsonValue* value) {
    if (value == nullptr || value->is_null() || value->is_structured()) {
        return {};
    }
    if (value->is_string()) {
        return single_line(value->get_ref<const std::string&>());
    }
    return value->dump();
}

[[nodiscard]] bool is_whole_number(const JsonValue& value) {
    return value.is_number_integer() || value.is_number_unsigned();
}

[[nodiscard]] long long key_index_of(const JsonValue& value) {
    if (value.is_number_unsigned()) {
        const auto index = value.get<std::uint64_t>();
        if (index > static_cast<std::uint64_t>(std::numeric_limits<long long>::max())) {
            invalid_format();
        }
        return static_cast<long long>(index);
    }
    if (!value.is_number_integer() || value.get<long long>() < 0) {
        invalid_format();
    }
    return value.get<long long>();
}

[[nodiscard]] double time_of(const JsonValue& value) {
    if (!value.is_number() || !std::isfinite(value.get<double>())) {
        invalid_format();
    }
    return value.get<double>();
}

// A layer number written in hexadecimal ("a" is 10); absent outside 1 to MAX_LAYER.
[[nodiscard]] std::optional<int> hex_layer(std::string_view tag) {
    int layer = 0;
    const auto [end, error] = std::from_chars(tag.data(), tag.data() + tag.size(), layer, 16);
    if (tag.empty() || tag.front() == '-' || error != std::errc{} ||
        end != tag.data() + tag.size() || layer < 1 || layer > JsonSongParser::MAX_LAYER) {
        return std::nullopt;
    }
    return layer;
}

enum class TagKind { BIT_STRING, HEXADECIMAL };

[[nodiscard]] int layer_of_tag(const JsonValue& tag, TagKind kind) {
    if (!tag.is_string()) {
        invalid_format();
    }
    const std::string& text = tag.get_ref<const std::string&>();
    const auto layer =
        kind == TagKind::BIT_STRING ? JsonSongParser::binmap_layer(text) : hex_layer(text);
    if (!layer) {
        invalid_format();
    }
    return *layer;
}

[[nodiscard]] std::string key_text(long long layer, long long index) {
    return fmt::format("{}{}{}", layer, notation::TavriJson::NOTE_PREFIX, index);
}

// The layer of a timed key: the decimal digits before "Key" ("12Key05" → "12", "2Key5" → "2"),
// "1" when there are none.
[[nodiscard]] std::string layer_of_key(std::string_view key) {
    std::size_t digits = 0;
    while (digits < key.size() && key[digits] >= '0' && key[digits] <= '9') {
        ++digits;
    }
    const std::string_view rest = key.substr(digits);
    const bool names_key =
        rest.size() >= 3 && support::unicode::to_lower(rest.substr(0, 3)) == "key";
    std::string_view layer = key.substr(0, digits);
    while (layer.size() > 1 && layer.front() == '0') {
        layer.remove_prefix(1);
    }
    return (names_key && !layer.empty()) ? std::string(layer) : std::string("1");
}

// Layer mark text of a layer: its instrument's name, else "Layer" and its number.
[[nodiscard]] std::string layer_title(std::string_view layer,
                                      const std::vector<std::string>& names) {
    int number = 0;
    const auto [end, error] = std::from_chars(layer.data(), layer.data() + layer.size(), number);
    if (error == std::errc{} && end == layer.data() + layer.size() && number >= 1 &&
        static_cast<std::size_t>(number) <= names.size()) {
        const std::string name(support::unicode::trim(names[static_cast<std::size_t>(number) - 1]));
        if (!name.empty()) {
            return name;
        }
    }
    return fmt::format("Layer {}", layer);
}

}  // namespace

std::optional<int> JsonSongParser::binmap_layer(std::string_view tag) {
    for (const BinTag& entry : LAYERS_BINMAP) {
        if (entry.tag == tag) {
            return entry.layer;
        }
    }
    return std::nullopt;
}

JsonSongParser::JsonSongParser()
    : m_pause(DELIMITERS.pause),
      m_repeat_indicator(DELIMITERS.repeat),
      m_icon_delimiter(DELIMITERS.icon),
      m_layer_delimiter(DELIMITERS.layer),
      m_lyric_delimiter(DELIMITERS.lyric) {}

std::vector<std::string> JsonSongParser::sanitize_lines(const std::vector<std::string>& lines,
                                                        JoinLines join) {
    std::vector<std::string> kept;
    for (const std::string& line : lines) {
        const std::string_view stripped = support::unicode::trim(line);
        if (!stripped.empty()) {
            kept.emplace_back(stripped);
        }
    }
    if (join == JoinLines::NO || kept.empty()) {
        return kept;
    }
    std::string joined;
    for (const std::string& line : kept) {
        joined += line;
    }
    return {std::move(joined)};
}

bool JsonSongParser::detect_json(const std::vector<std::string>& lines) {
    const auto joined = sanitize_lines(lines, JoinLines::YES);
    if (joined.empty() || (joined.front().front() != '[' && joined.front().front() != '{')) {
        return false;
    }
    // An encrypted recording is a recording still: reading it then says why it cannot be read.
    const auto loaded = load(joined.front());
    return loaded.has_value() || loaded.error() == LoadFailure::ENCRYPTED;
}

std::optional<JsonValue> JsonSongParser::load_dict(std::string_view text) {
    auto loaded = load(text);
    if (!loaded) {
        return std::nullopt;
    }
    return std::move(*loaded);
}

ParsedMetadata JsonSongParser::parse_metadata(const std::vector<std::string>& lines) const {
    const auto joined = sanitize_lines(lines, JoinLines::YES);
    if (joined.empty()) {
        return {};
    }
    const auto song = load_dict(joined.front());
    if (!song) {
        return {};
    }
    std::string transcript;
    for (const char* field : {"arrangedBy", "transcribedBy"}) {
        const std::string name = text_of(member(*song, field));
        if (!name.empty()) {
            transcript += (transcript.empty() ? "" : ", ") + name;
        }
    }
    std::string key;
    if (const JsonValue* level = member(*song, "pitchLevel");
        level != nullptr && !(level->is_number() && level->get<double>() == 0) &&
        !text_of(level).empty()) {
        key = text_of(level);
    } else {
        key = text_of(member(*song, "pitch"));
    }
    ParsedMetadata result;
    result.changed = member(*song, "name") != nullptr;
    result.values = {{"title", text_of(member(*song, "name"))},
                     {"artist", text_of(member(*song, "author"))},
                     {"transcript", std::move(transcript)},
                     {"song_key", std::move(key)}};
    return result;
}

std::vector<std::string> JsonSongParser::parse_layers(std::string_view text) const {
    const auto loaded = load(text);
    if (!loaded) {
        switch (loaded.error()) {
            case LoadFailure::TOO_LARGE:
                throw UnreadableSongError("messages/json_too_large");
            case LoadFailure::TOO_DEEP:
                throw UnreadableSongError("messages/json_too_deep");
            case LoadFailure::ENCRYPTED:
                throw UnreadableSongError("messages/json_encrypted");
            default:
                return {std::string(text)};
        }
    }
    const JsonValue& song = *loaded;

    double bpm = DEFAULT_BPM;
    if (const JsonValue* value = member(song, "bpm"); value != nullptr && value->is_number()) {
        const double given = value->get<double>();
        // A tempo of zero or less has no beat: keep the default.
        bpm = (std::isfinite(given) && given > 0) ? given : DEFAULT_BPM;
    }
    std::vector<std::string> names;
    if (const JsonValue* instruments = member(song, "instruments");
        instruments != nullptr && instruments->is_array()) {
        for (const JsonValue& instrument : *instruments) {
            names.push_back(instrument.is_object() ? text_of(member(instrument, "name"))
                                                   : std::string());
        }
    }

    JsonLayers layers;
    if (const JsonValue* columns = member(song, "columns")) {
        layers = parse_columns(*columns, bpm, names);
    } else if (const JsonValue* recorded = member(song, "notes")) {
        layers = parse_recorded(*recorded);
    } else if (const JsonValue* song_notes = member(song, "songNotes")) {
        layers = sort_by_layer(*song_notes);
    } else if (member(song, "tracks") != nullptr) {
        throw UnreadableSongError("messages/json_from_midi");
    } else {
        invalid_format();
    }

    std::optional<double> song_start;
    for (const auto& [layer, keys] : layers) {
        for (const TimedKey& key : keys) {
            song_start = std::min(song_start.value_or(key.time), key.time);
        }
    }
    std::vector<std::string> lines;
    for (const auto& [layer, keys] : layers) {
        lines.push_back(fmt::format("{} {}{}{}", m_layer_delimiter, m_lyric_delimiter,
                                    m_lyric_delimiter, layer_title(layer, names)));
        lines.push_back(parse_json_midi(keys, extract_note_interval(keys), song_start));
    }
    return lines;
}

JsonLayers JsonSongParser::parse_columns(const JsonValue& columns, double bpm,
                                         const std::vector<std::string>& names) {
    if (!columns.is_array()) {
        invalid_format();
    }
    const double beat = std::trunc(60000.0 / bpm);

    // Layer i + 1 goes into the layer of the first of a run of equally named instruments.
    std::array<int, MAX_LAYER + 1> target{};
    for (int layer = 0; layer <= MAX_LAYER; ++layer) {
        target[static_cast<std::size_t>(layer)] = layer;
    }
    if (JOIN_LAYERS) {
        for (std::size_t i = 1; i < names.size() && i < static_cast<std::size_t>(MAX_LAYER); ++i) {
            if (names[i] == names[i - 1]) {
                target[i + 1] = target[i];
            }
        }
    }

    // The notes of the last column that has any decide how layers are tagged.
    TagKind kind = TagKind::HEXADECIMAL;
    for (auto column = columns.rbegin(); column != columns.rend(); ++column) {
        if (column->is_array() && column->size() >= 2 && (*column)[1].is_array() &&
            !(*column)[1].empty()) {
            const JsonValue& first = (*column)[1].front();
            if (first.is_array() && first.size() >= 2 && first[1].is_string() &&
                binmap_layer(first[1].get_ref<const std::string&>())) {
                kind = TagKind::BIT_STRING;
            }
            break;
        }
    }

    // Every layer walks every column, so all layers share the columns' start times.
    std::map<int, std::vector<TimedKey>> by_layer;
    double time = COLUMNS_START_TIME;
    for (const JsonValue& column : columns) {
        if (!column.is_array() || column.size() < 2 || !is_whole_number(column[0]) ||
            !column[1].is_array()) {
            invalid_format();
        }
        const long long tempo = column[0].get<long long>();
        if (tempo < 0 || tempo >= static_cast<long long>(TEMPO_FACTORS.size())) {
            invalid_format();
        }
        for (const JsonValue& note : column[1]) {
            if (!note.is_array() || note.size() < 2) {
                invalid_format();
            }
            const long long index = key_index_of(note[0]);
            const int layer = target[static_cast<std::size_t>(layer_of_tag(note[1], kind))];
            by_layer[layer].push_back({time, key_text(layer, index)});
        }
        time += std::nearbyint(beat * TEMPO_FACTORS[static_cast<std::size_t>(tempo)]);
    }

    JsonLayers layers;
    for (auto& [layer, keys] : by_layer) {
        layers.emplace_back(std::to_string(layer), std::move(keys));
    }
    return layers;
}

JsonLayers JsonSongParser::parse_recorded(const JsonValue& notes) {
    if (!notes.is_array()) {
        invalid_format();
    }
    if (notes.empty()) {
        return {};
    }
    const JsonValue& first = notes.front();
    if (!first.is_array() || first.size() < 3 || !first[2].is_string()) {
        invalid_format();
    }
    const std::string& tag = first[2].get_ref<const std::string&>();
    const int layer =
        layer_of_tag(first[2], binmap_layer(tag) ? TagKind::BIT_STRING : TagKind::HEXADECIMAL);
    std::vector<TimedKey> keys;
    for (const JsonValue& note : notes) {
        if (!note.is_array() || note.size() < 2) {
            invalid_format();
        }
        keys.push_back({time_of(note[1]), key_text(layer, key_index_of(note[0]))});
    }
    JsonLayers layers;
    layers.emplace_back(std::to_string(layer), std::move(keys));
    return layers;
}

JsonLayers JsonSongParser::sort_by_layer(const JsonValue& song_notes) {
    if (!song_notes.is_array()) {
        invalid_format();
    }
    JsonLayers layers;
    for (const JsonValue& note : song_notes) {
        const JsonValue* time = note.is_object() ? member(note, "time") : nullptr;
        const JsonValue* key = note.is_object() ? member(note, "key") : nullptr;
        if (time == nullptr || key == nullptr || !key->is_string()) {
            invalid_format();
        }
        const std::string& key_name = key->get_ref<const std::string&>();
        const std::string layer = layer_of_key(key_name);
        auto found = std::ranges::find(layers, layer, &JsonLayers::value_type::first);
        if (found == layers.end()) {
            layers.emplace_back(layer, std::vector<TimedKey>{});
            found = std::prev(layers.end());
        }
        found->second.push_back({time_of(*time), single_line(key_name)});
    }
    return layers;
}

double JsonSongParser::extract_note_interval(const std::vector<TimedKey>& keys) {
    std::vector<double> times;
    times.reserve(keys.size());
    for (const TimedKey& key : keys) {
        times.push_back(key.time);
    }
    for (const double interval : MusicTheory::analyze_tempo(times, CHORD_DELAY)) {
        if (interval > 2 * CHORD_DELAY) {
            return interval;
        }
    }
    return DEFAULT_NOTE_INTERVAL;
}

std::string JsonSongParser::parse_json_midi(const std::vector<TimedKey>& keys, double note_interval,
                                            std::optional<double> song_start) const {
    std::vector<std::string> icons;
    const auto add_rests = [&](double rests) {
        rests = std::min(rests, double(MAX_PAUSE_REPEAT));
        if (rests == 1) {
            icons.push_back(m_pause);
        } else if (rests > 1) {
            icons.push_back(
                fmt::format("{}{}{}", m_pause, m_repeat_indicator, static_cast<long long>(rests)));
        }
    };
    std::optional<double> previous;
    for (const TimedKey& key : keys) {
        std::string name = notation::TavriJson::sanitize_digits(key.key);
        if (!previous) {
            if (song_start && key.time - *song_start >= CHORD_DELAY) {
                add_rests(std::nearbyint((key.time - *song_start) / note_interval));
            }
            icons.push_back(std::move(name));
        } else if (const double gap = key.time - *previous; gap < CHORD_DELAY) {
            icons.back() += name;
        } else {
            add_rests(std::nearbyint(gap / note_interval - 1));
            icons.push_back(std::move(name));
        }
        previous = key.time;
    }
    return join_icons(icons);
}

std::string JsonSongParser::join_icons(const std::vector<std::string>& icons) const {
    std::string line;
    for (const std::string& icon : icons) {
        line += (line.empty() ? "" : m_icon_delimiter) + icon;
    }
    return line;
}

}  // namespace tavri::parsers
