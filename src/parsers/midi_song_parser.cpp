#include "parsers/midi_song_parser.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "model/constants.h"
#include "support/output.h"
#include "support/unicode.h"

namespace tavri::parsers {

namespace {

using model::constants::DELIMITERS;
using support::midi::Event;
using support::midi::EventKind;
using support::midi::MidiFile;
using support::midi::Track;

constexpr std::string_view MIDI_MAGIC = "MThd";
constexpr int SEMITONES_PER_OCTAVE = notation::NoteParser::CHROMATIC_SCALE_COUNT;
// Note number used for the lowest note of a track without any.
constexpr int NO_NOTE = 128;

// Key names by count of sharps (positive) or flats (negative), from 7 flats to 7 sharps.
constexpr std::array<std::string_view, 15> MAJOR_KEYS{"Cb", "Gb", "Db", "Ab", "Eb", "Bb", "F", "C",
                                                      "G",  "D",  "A",  "E",  "B",  "F#", "C#"};
constexpr std::array<std::string_view, 15> MINOR_KEYS{"Abm", "Ebm", "Bbm", "Fm",  "Cm",
                                                      "Gm",  "Dm",  "Am",  "Em",  "Bm",
                                                      "F#m", "C#m", "G#m", "D#m", "A#m"};

[[nodiscard]] int floor_div(int a, int b) {
    const int quotient = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? quotient - 1 : quotient;
}

[[nodiscard]] int floor_mod(int a, int b) {
    return a - floor_div(a, b) * b;
}

[[nodiscard]] bool is_note_on(const Event& event) {
    return event.kind == EventKind::NOTE_ON;
}

// Meta texts come in any encoding: UTF-8 is kept, anything else is read as Latin-1. Line
// breaks and other control characters would cut or garble a song line.
[[nodiscard]] std::string readable_text(std::string_view bytes) {
    std::string text;
    if (support::unicode::drop_invalid(bytes).size() == bytes.size()) {
        text = bytes;
    } else {
        for (const char c : bytes) {
            text += support::unicode::to_utf8(static_cast<char32_t>(static_cast<unsigned char>(c)));
        }
    }
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            c = ' ';
        }
    }
    return std::string(support::unicode::trim(text));
}

[[nodiscard]] std::optional<std::string> track_name(const Track& track) {
    for (const Event& event : track.events) {
        if (event.kind == EventKind::TRACK_NAME) {
            std::string name = readable_text(event.text);
            if (!name.empty()) {
                return name;
            }
        }
    }
    return std::nullopt;
}

}  // namespace

MidiSongParser::MidiSongParser(std::string locale, Warnings warnings,
                               model::InstrumentType instrument_type, support::MessageSink messages)
    : m_locale(std::move(locale)),
      m_silent_warnings(warnings == Warnings::SILENT),
      m_messages(std::move(messages)),
      m_note_parser(
          notation::NoteParserArgs{.locale = m_locale, .shape = model::get_shape(instrument_type)}),
      m_root_pitch(model::constants::midi_pitch(m_note_parser.get_inverse_chromatic_scale().at(0))
                       .value_or(60)),
      m_layer_delimiter(DELIMITERS.layer),
      m_icon_delimiter(DELIMITERS.icon),
      m_quaver_delimiter(DELIMITERS.quaver),
      m_pause(DELIMITERS.pause),
      m_metadata_delimiter(DELIMITERS.metadata) {}

bool MidiSongParser::detect_midi(const std::vector<std::string>& lines, support::ContentKind form,
                                 MidiDetection detection) {
    if (lines.empty() || !lines.front().starts_with(MIDI_MAGIC)) {
        return false;
    }
    return form == support::ContentKind::BYTES || detection == MidiDetection::LENIENT;
}

std::string MidiSongParser::sanitize_midi_lines(const std::vector<std::string>& midi_lines) {
    std::string bytes;
    for (const std::string& line : midi_lines) {
        bytes += line;
    }
    return bytes;
}

std::optional<MidiFile> MidiSongParser::create_midi_file(
    const std::vector<std::string>& midi_lines) const {
    const std::string bytes = sanitize_midi_lines(midi_lines);
    auto file = support::midi::read(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    if (!file) {
        if (!m_silent_warnings) {
            m_messages(fmt::format("\n***ERROR: the file was not recognised as a MIDI file: {}\n",
                                   file.error()));
        }
        return std::nullopt;
    }
    return std::move(*file);
}

std::optional<std::string> MidiSongParser::extract_key(const Track& track) {
    for (const Event& event : track.events) {
        if (event.kind != EventKind::KEY_SIGNATURE) {
            continue;
        }
        const int index = event.sharps_flats + 7;
        if (index < 0 || index >= static_cast<int>(MAJOR_KEYS.size())) {
            continue;
        }
        const auto& names = event.minor ? MINOR_KEYS : MAJOR_KEYS;
        return std::string(names[static_cast<std::size_t>(index)]);
    }
    return std::nullopt;
}

std::optional<std::string> MidiSongParser::extract_first_key(const MidiFile& file) {
    for (const Track& track : file.tracks) {
        if (auto key = extract_key(track)) {
            return key;
        }
    }
    return std::nullopt;
}

std::string MidiSongParser::extract_copyright(const Track& track) {
    std::string copyright;
    for (const Event& event : track.events) {
        if (event.kind == EventKind::COPYRIGHT) {
            copyright = readable_text(event.text);
        }
    }
    return copyright;
}

bool MidiSongParser::has_notes(const Track& track) {
    return std::ranges::any_of(track.events, [](const Event& event) { return !event.is_meta(); });
}

std::vector<std::string> MidiSongParser::parse_first_meta(const MidiFile& file) const {
    const std::string copyright =
        file.tracks.empty() ? std::string() : extract_copyright(file.tracks.front());
    std::vector<std::string> lines{
        fmt::format("{}Title:", m_metadata_delimiter),
        fmt::format("{}Artist: {}", m_metadata_delimiter, copyright),
        fmt::format("{}Transcript writer:", m_metadata_delimiter),
    };
    if (const auto key = extract_first_key(file)) {
        lines.push_back(fmt::format("{}Musical key: {}", m_metadata_delimiter, *key));
    }
    return lines;
}

std::string MidiSongParser::parse_track_info(const Track& track) const {
    std::vector<std::string> parts;
    if (const auto name = track_name(track)) {
        parts.push_back(fmt::format("Track name: {}", *name));
    }
    if (has_notes(track)) {
        if (const auto key = extract_key(track)) {
            parts.push_back(fmt::format("musical key= {}", *key));
        }
    }
    if (parts.empty()) {
        return {};
    }
    // Always a heading, so that a key alone is not read as notes.
    std::string info = "## " + parts.front();
    for (std::size_t i = 1; i < parts.size(); ++i) {
        info += ", " + parts[i];
    }
    return info;
}

std::optional<double> MidiSongParser::extract_note_interval(const Track& track, double minimum) {
    std::vector<double> starts;
    std::int64_t time = 0;
    for (const Event& event : track.events) {
        time += event.delta;
        if (is_note_on(event) && event.velocity > 0) {
            starts.push_back(static_cast<double>(time));
            if (starts.size() >= MAX_TIMED_NOTES) {
                break;
            }
        }
    }
    for (const double interval : MusicTheory::analyze_tempo(starts, minimum)) {
        if (interval > 2 * minimum) {
            return interval;
        }
    }
    return std::nullopt;
}

int MidiSongParser::extract_lowest_octave(const Track& track) const {
    int lowest = NO_NOTE;
    for (const Event& event : track.events) {
        if (is_note_on(event)) {
            lowest = std::min(lowest, static_cast<int>(event.note));
        }
    }
    return floor_div(lowest - m_root_pitch, SEMITONES_PER_OCTAVE);
}

std::string MidiSongParser::parse_note_msg(const Event& event, int base_octave) const {
    if (!is_note_on(event)) {
        return {};
    }
    if (event.velocity == 0) {
        return event.delta == 0 ? std::string() : m_pause;
    }
    const int distance = static_cast<int>(event.note) - m_root_pitch;
    const int octave = floor_div(distance, SEMITONES_PER_OCTAVE);
    const int semitone = floor_mod(distance, SEMITONES_PER_OCTAVE);
    const auto& names = m_note_parser.get_inverse_chromatic_scale();
    const auto name = names.find(semitone);
    if (name == names.end()) {
        return {};
    }
    return fmt::format("{}{}", name->second,
                       octave - base_octave + model::constants::PARSING_START_OCTAVE);
}

std::string MidiSongParser::parse_notes(const Track& track, double interval) const {
    const int base_octave = extract_lowest_octave(track);
    std::vector<std::string> entries{std::string()};
    std::int64_t time = 0;
    double previous = -interval;         // start of the last note (or note end)
    double before_previous = -interval;  // and of the one before it
    for (const Event& event : track.events) {
        time += event.delta;
        if (!is_note_on(event)) {
            continue;
        }
        const double now = static_cast<double>(time);
        const double gap = now - previous;
        const double pauses = std::min(std::trunc(gap / interval - 1), double(MAX_PAUSES_PER_GAP));
        for (long long i = 0; i < static_cast<long long>(pauses); ++i) {
            entries.push_back(m_pause);
        }
        const std::string note = parse_note_msg(event, base_octave);
        if (note == m_pause) {
            if (gap > 0.5 * interval) {
                entries.push_back(note);
            }
        } else if (!note.empty()) {
            if (entries.back() == m_pause) {
                // A rest shorter than a note is the end of the note before it.
                if (now - before_previous < interval) {
                    entries.pop_back();
                }
                entries.push_back(note);
            } else if (gap == 0) {
                entries.back() += note;
            } else if (gap <= 0.45 * interval) {
                entries.back() += m_quaver_delimiter + note;
            } else {
                entries.push_back(note);
            }
        }
        if (!note.empty()) {
            before_previous = previous;
            previous = now;
        }
    }
    std::string line;
    for (const std::string& entry : entries) {
        if (!entry.empty()) {
            line += (line.empty() ? "" : m_icon_delimiter) + entry;
        }
    }
    return line;
}

std::vector<std::string> MidiSongParser::parse_midi(
    const std::vector<std::string>& midi_lines) const {
    const auto file = create_midi_file(midi_lines);
    if (!file) {
        return {};
    }
    std::vector<std::string> lines = parse_first_meta(*file);
    for (const Track& track : file->tracks) {
        const std::string info = parse_track_info(track);
        const auto interval = extract_note_interval(track);
        const std::string notes = interval ? parse_notes(track, *interval) : std::string();
        if (!info.empty() && notes.empty() && file->tracks.size() > 2) {
            lines.push_back(m_layer_delimiter);
        }
        lines.push_back(info);
        lines.push_back(notes);
    }
    std::erase_if(lines, [](const std::string& line) { return line.empty(); });
    return lines;
}

std::vector<std::string> MidiSongParser::find_key(
    const std::vector<std::string>& midi_lines) const {
    const auto file = create_midi_file(midi_lines);
    if (!file) {
        return {};
    }
    if (auto key = extract_first_key(*file)) {
        return {std::move(*key)};
    }
    return {};
}

std::optional<std::vector<std::string>> MidiSongParser::collect_notes(
    const std::vector<std::string>& midi_lines) const {
    const auto file = create_midi_file(midi_lines);
    if (!file) {
        return std::nullopt;
    }
    std::string line;
    for (const Track& track : file->tracks) {
        for (const Event& event : track.events) {
            if (!is_note_on(event)) {
                continue;
            }
            const std::string note = parse_note_msg(event, 1);
            if (!note.empty()) {
                line += (line.empty() ? "" : m_icon_delimiter) + note;
            }
        }
    }
    return std::vector<std::string>{std::move(line)};
}

}  // namespace tavri::parsers
