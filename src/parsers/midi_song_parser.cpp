#include "parsers/midi_song_parser.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <limits>
#include <span>
#include <utility>

#include "lang/lang.h"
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

constexpr int SEMITONES_PER_OCTAVE = notation::NoteParser::CHROMATIC_SCALE_COUNT;
// Note number used for the lowest note of a track without any.
constexpr int NO_NOTE = 128;
// A quarter note at the standard's 120 beats a minute, for divisions that count frames.
constexpr double STANDARD_QUARTER_MS = 500;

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

[[nodiscard]] bool is_percussion(const Event& event) {
    return is_note_on(event) && event.channel == MidiSongParser::PERCUSSION_CHANNEL;
}

// A note-on that plays a pitch (a note end included).
[[nodiscard]] bool is_pitched(const Event& event) {
    return is_note_on(event) && !is_percussion(event);
}

[[nodiscard]] bool is_pitched_start(const Event& event) {
    return is_pitched(event) && event.velocity > 0;
}

// The start times of the first `limit` pitched notes of a track.
void add_note_starts(const Track& track, std::size_t limit, std::vector<double>& starts) {
    std::int64_t time = 0;
    std::size_t taken = 0;
    for (const Event& event : track.events) {
        time += event.delta;
        if (is_pitched_start(event)) {
            starts.push_back(static_cast<double>(time));
            if (++taken >= limit) {
                return;
            }
        }
    }
}

// The line of icons of one track. An icon that a note starts is kept at its place in time:
// rests are added until the line holds as many icons as intervals have passed since the start
// of the file, so that lines made alike stay in step whatever their rhythms.
class IconLine {
public:
    IconLine(double interval, std::string_view pause, std::string_view quaver)
        : m_interval(interval), m_pause(pause), m_quaver(quaver) {}

    // A note end after the last note makes a rest when it comes later than half an interval.
    void add_note_end(double time) {
        const double gap = time - m_previous;
        if (gap == 0) {
            return;
        }
        rest_until(time);
        if (gap > 0.5 * m_interval) {
            append(m_pause);
        }
        m_previous = time;
    }

    void add_note(double time, std::string_view note) {
        const double gap = time - m_previous;
        if (m_entries.back() == m_pause) {
            rest_until(time);
            // A rest that would push the note past its time was the end of the note before.
            if (m_entries.back() == m_pause && m_icons > slot(time)) {
                m_entries.pop_back();
                --m_icons;
            }
            append(note);
        } else if (gap == 0) {
            m_entries.back() += note;  // a chord
        } else if (gap <= 0.45 * m_interval) {
            m_entries.back().append(m_quaver).append(note);  // a quick run
        } else {
            rest_until(time);
            append(note);
        }
        m_previous = time;
    }

    // One icon a place in time.
    [[nodiscard]] std::vector<std::string> icons() && {
        std::erase_if(m_entries, [](const std::string& entry) { return entry.empty(); });
        return std::move(m_entries);
    }

private:
    // Kept far from the limits of long long, whatever the interval a caller gives.
    [[nodiscard]] long long slot(double time) const {
        constexpr double FARTHEST = 1e15;
        return static_cast<long long>(
            std::nearbyint(std::clamp(time / m_interval, -FARTHEST, FARTHEST)));
    }
    void rest_until(double time) {
        const long long rests = std::min(slot(time) - m_icons, MidiSongParser::MAX_PAUSES_PER_GAP);
        for (long long i = 0; i < rests; ++i) {
            append(m_pause);
        }
    }
    void append(std::string_view entry) {
        m_entries.emplace_back(entry);
        ++m_icons;
    }

    double m_interval;
    std::string_view m_pause;
    std::string_view m_quaver;
    std::vector<std::string> m_entries{std::string()};
    long long m_icons = 0;            // entries that are not empty
    double m_previous = -m_interval;  // time of the last note start or note end
};

// The icons of one part, one a place in time, the first note of the song (at `origin`) in the
// first place: the silence before the music is not written.
class PartIcons {
public:
    PartIcons(std::vector<std::string> icons, std::string_view pause)
        : m_icons(std::move(icons)), m_pause(pause) {}

    [[nodiscard]] std::size_t size() const { return m_icons.size(); }

    // Places where the part starts a note.
    [[nodiscard]] std::size_t played() const {
        return static_cast<std::size_t>(std::ranges::count_if(
            m_icons, [this](const std::string& icon) { return icon != m_pause; }));
    }

    // The first place where the part starts a note; the size when it never does.
    [[nodiscard]] std::size_t first_played() const {
        return static_cast<std::size_t>(
            std::ranges::find_if(m_icons,
                                 [this](const std::string& icon) { return icon != m_pause; }) -
            m_icons.begin());
    }

    // Icons drawn for the places [begin, end): a run of rests is drawn once.
    [[nodiscard]] std::size_t drawn(std::size_t begin, std::size_t end) const {
        std::size_t count = 0;
        end = std::min(end, m_icons.size());
        for (std::size_t i = begin; i < end; ++i) {
            if (m_icons[i] != m_pause || i == begin || m_icons[i - 1] != m_pause) {
                ++count;
            }
        }
        return count;
    }

    // The places [begin, end) as song text: a run of rests is one rest with its count
    // (".*4"), which plays as long as the rests.
    [[nodiscard]] std::string text(std::size_t begin, std::size_t end,
                                   std::string_view icon_delimiter, std::string_view repeat) const {
        std::string line;
        end = std::min(end, m_icons.size());
        for (std::size_t i = begin; i < end;) {
            std::size_t next = i + 1;
            line.append(line.empty() ? "" : icon_delimiter).append(m_icons[i]);
            if (m_icons[i] == m_pause) {
                while (next < end && m_icons[next] == m_pause) {
                    ++next;
                }
                if (next - i > 1) {
                    line.append(repeat).append(std::to_string(next - i));
                }
            }
            i = next;
        }
        return line;
    }

private:
    std::vector<std::string> m_icons;
    std::string_view m_pause;
};

// The absolute times of a track's events, in steady ticks.
[[nodiscard]] std::vector<std::uint64_t> steady_times(const Track& track,
                                                      const support::midi::TempoMap& tempo) {
    // A slow tempo stretches ticks: far past any music, but never past what the counts hold.
    constexpr double LATEST = 1e18;
    std::vector<std::uint64_t> times;
    times.reserve(track.events.size());
    std::uint64_t tick = 0;
    for (const Event& event : track.events) {
        tick += event.delta;
        const double steady = std::min(std::nearbyint(tempo.steady_ticks(tick)), LATEST);
        times.push_back(
            std::max(times.empty() ? 0 : times.back(), static_cast<std::uint64_t>(steady)));
    }
    return times;
}

// A track of the events given at the absolute times given.
[[nodiscard]] Track track_at(const std::vector<const Event*>& events,
                             const std::vector<std::uint64_t>& times) {
    Track track;
    track.events.reserve(events.size());
    std::uint64_t previous = 0;
    for (std::size_t i = 0; i < events.size(); ++i) {
        Event event = *events[i];
        const std::uint64_t gap = times[i] - previous;
        event.delta = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(gap, std::numeric_limits<std::uint32_t>::max()));
        previous += event.delta;
        track.events.push_back(std::move(event));
    }
    return track;
}

// The channels, in order, of a track's pitched notes.
[[nodiscard]] std::vector<std::uint8_t> pitched_channels(const Track& track) {
    std::vector<std::uint8_t> channels;
    for (const Event& event : track.events) {
        if (is_pitched(event) && std::ranges::find(channels, event.channel) == channels.end()) {
            channels.push_back(event.channel);
        }
    }
    std::ranges::sort(channels);
    return channels;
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
          notation::PitchNotationKind::ENGLISH,
          notation::NoteParserArgs{.locale = m_locale, .shape = model::get_shape(instrument_type)}),
      m_root_pitch(model::constants::midi_pitch(m_note_parser.get_inverse_chromatic_scale().at(0))
                       .value_or(60)),
      m_layer_delimiter(DELIMITERS.layer),
      m_icon_delimiter(DELIMITERS.icon),
      m_quaver_delimiter(DELIMITERS.quaver),
      m_pause(DELIMITERS.pause),
      m_metadata_delimiter(DELIMITERS.metadata) {}

std::optional<MidiFile> MidiSongParser::create_midi_file(std::string_view bytes) const {
    auto file = support::midi::read(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    if (!file) {
        if (!m_silent_warnings) {
            m_messages(
                lang::error_line(lang::get_filled_string("messages/midi_unreadable", m_locale,
                                                         {{"reason", file.error()}}),
                                 m_locale));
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

std::optional<std::string> MidiSongParser::relative_major(std::string_view key) {
    const auto minor = std::ranges::find(MINOR_KEYS, key);
    if (minor == MINOR_KEYS.end()) {
        return std::nullopt;
    }
    return std::string(MAJOR_KEYS[static_cast<std::size_t>(minor - MINOR_KEYS.begin())]);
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

std::optional<std::string> MidiSongParser::extract_sequence_name(const MidiFile& file) {
    if (file.tracks.empty()) {
        return std::nullopt;
    }
    std::optional<std::string> name = track_name(file.tracks.front());
    if (!name) {
        return std::nullopt;
    }
    // Sequencers name a new song "Track 1" or "Untitled": that names no song.
    std::string_view bare = *name;
    while (!bare.empty() &&
           (std::isdigit(static_cast<unsigned char>(bare.back())) != 0 || bare.back() == ' ')) {
        bare.remove_suffix(1);
    }
    const std::string lowered = support::unicode::to_lower(bare);
    if (lowered == "track" || lowered == "untitled" || lowered.empty()) {
        return std::nullopt;
    }
    return name;
}

std::vector<std::string> MidiSongParser::parse_first_meta(const MidiFile& file) const {
    // A copyright notice names whoever holds the rights, often with a year or "All Rights
    // Reserved": it is no artist, and it would end up in every file name.
    const std::string title = extract_sequence_name(file).value_or("");
    std::vector<std::string> lines{
        fmt::format("{}Title:{}{}", m_metadata_delimiter, title.empty() ? "" : " ", title),
        fmt::format("{}Artist: ", m_metadata_delimiter),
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

std::optional<double> MidiSongParser::extract_note_interval(std::span<const Track> tracks,
                                                            double chord_spread, double minimum) {
    std::vector<double> starts;
    for (const Track& track : tracks) {
        add_note_starts(track, MAX_TIMED_NOTES, starts);
    }
    std::ranges::sort(starts);
    // Notes that start together, in one part or in several, start one beat.
    std::vector<double> beats;
    for (const double start : starts) {
        if (beats.empty() || (start > beats.back() && start - beats.back() >= chord_spread)) {
            beats.push_back(start);
        }
    }
    for (const double interval : MusicTheory::analyze_tempo(beats, minimum)) {
        if (interval > 2 * minimum) {
            return interval;
        }
    }
    return std::nullopt;
}

std::optional<double> MidiSongParser::extract_note_interval(const Track& track, double minimum) {
    return extract_note_interval(std::span(&track, 1), 0, minimum);
}

double MidiSongParser::extract_chord_spread(const MidiFile& file) {
    if (!file.smpte) {
        return static_cast<double>(file.division) / CHORD_SPREAD_PER_QUARTER;
    }
    const auto tick = support::midi::milliseconds_per_tick(file);
    return tick ? STANDARD_QUARTER_MS / CHORD_SPREAD_PER_QUARTER / *tick : 0;
}

std::optional<int> MidiSongParser::extract_pace(const MidiFile& file, double interval) {
    const auto tick = support::midi::milliseconds_per_tick(file);
    if (!tick || !(interval > 0)) {
        return std::nullopt;
    }
    const double pace = std::nearbyint(60'000 / (interval * *tick));
    return static_cast<int>(std::clamp(pace, static_cast<double>(model::constants::MIN_BPM),
                                       static_cast<double>(model::constants::MAX_BPM)));
}

std::size_t MidiSongParser::count_percussion_notes(const MidiFile& file) {
    std::size_t count = 0;
    for (const Track& track : file.tracks) {
        count +=
            static_cast<std::size_t>(std::ranges::count_if(track.events, [](const Event& event) {
                return is_percussion(event) && event.velocity > 0;
            }));
    }
    return count;
}

int MidiSongParser::extract_lowest_octave(const Track& track) const {
    int lowest = NO_NOTE;
    for (const Event& event : track.events) {
        if (is_pitched(event)) {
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

std::vector<std::string> MidiSongParser::parse_icons(const Track& track, double interval,
                                                     double origin) const {
    if (!(interval > 0)) {
        return {};
    }
    const int base_octave = extract_lowest_octave(track);
    IconLine icons(interval, m_pause, m_quaver_delimiter);
    std::int64_t time = 0;
    for (const Event& event : track.events) {
        time += event.delta;
        if (!is_pitched(event)) {
            continue;
        }
        if (event.velocity == 0) {
            icons.add_note_end(static_cast<double>(time) - origin);
        } else if (const std::string note = parse_note_msg(event, base_octave); !note.empty()) {
            icons.add_note(static_cast<double>(time) - origin, note);
        }
    }
    return std::move(icons).icons();
}

std::string MidiSongParser::parse_notes(const Track& track, double interval) const {
    const PartIcons icons(parse_icons(track, interval), m_pause);
    return icons.text(0, icons.size(), m_icon_delimiter, DELIMITERS.repeat);
}

std::vector<Track> MidiSongParser::steady_parts(const MidiFile& file) {
    const support::midi::TempoMap tempo(file);
    std::vector<Track> parts;
    for (const Track& track : file.tracks) {
        const std::vector<std::uint64_t> times = steady_times(track, tempo);
        const std::vector<std::uint8_t> channels = pitched_channels(track);
        const bool split = file.format == 0 && channels.size() > 1;
        for (std::size_t c = 0; c < (split ? channels.size() : 1); ++c) {
            std::vector<const Event*> events;
            std::vector<std::uint64_t> at;
            const Event name =
                Event::track_name(0, fmt::format("Channel {}", split ? channels[c] + 1 : 0));
            if (split) {
                events.push_back(&name);
                at.push_back(0);
            }
            for (std::size_t i = 0; i < track.events.size(); ++i) {
                const Event& event = track.events[i];
                // The other channels' messages, and the name of the whole sequence, are not
                // this part's.
                if (split && ((!event.is_meta() && event.channel != channels[c]) ||
                              event.kind == EventKind::TRACK_NAME)) {
                    continue;
                }
                events.push_back(&event);
                at.push_back(times[i]);
            }
            parts.push_back(track_at(events, at));
        }
    }
    return parts;
}

std::optional<double> MidiSongParser::first_note_start(std::span<const Track> parts) {
    std::optional<double> first;
    for (const Track& part : parts) {
        std::vector<double> starts;
        add_note_starts(part, 1, starts);
        if (!starts.empty() && (!first || starts.front() < *first)) {
            first = starts.front();
        }
    }
    return first;
}

std::vector<std::size_t> MidiSongParser::bar_places(const MidiFile& file, double interval,
                                                    double origin) {
    std::uint64_t end = 0;
    for (const Track& track : file.tracks) {
        std::uint64_t time = 0;
        for (const Event& event : track.events) {
            time += event.delta;
            if (is_pitched(event)) {
                end = std::max(end, time);
            }
        }
    }
    const support::midi::TempoMap tempo(file);
    std::vector<std::size_t> places;
    for (const std::uint64_t bar : support::midi::bar_starts(file, end)) {
        const double place = std::nearbyint((tempo.steady_ticks(bar) - origin) / interval);
        if (place > 0 && place < 1e15 &&
            (places.empty() || static_cast<std::size_t>(place) > places.back())) {
            places.push_back(static_cast<std::size_t>(place));
        }
    }
    return places;
}

namespace {

// Where the lines of all parts end: at bar lines, every line of a song holding as many whole
// bars as keep most lines (three in four) within MAX_ICONS_PER_LINE icons as drawn in the
// fullest part: 8, 4, 2 bars or one. The last line ends with the longest part.
std::vector<std::size_t> line_ends(std::span<const PartIcons> parts,
                                   std::span<const std::size_t> bars) {
    std::size_t length = 0;
    for (const PartIcons& part : parts) {
        length = std::max(length, part.size());
    }
    std::vector<std::size_t> stops;
    for (const std::size_t bar : bars) {
        if (bar < length) {
            stops.push_back(bar);
        }
    }
    stops.push_back(length);
    const auto fullest = [&](std::size_t begin, std::size_t end) {
        std::size_t most = 0;
        for (const PartIcons& part : parts) {
            most = std::max(most, part.drawn(begin, end));
        }
        return most;
    };
    std::vector<std::size_t> ends;
    for (std::size_t bars_per_line = MidiSongParser::MAX_BARS_PER_LINE; bars_per_line > 0;
         bars_per_line /= 2) {
        ends.clear();
        for (std::size_t i = bars_per_line - 1; i < stops.size(); i += bars_per_line) {
            ends.push_back(stops[i]);
        }
        if (ends.empty() || ends.back() != length) {
            ends.push_back(length);
        }
        std::size_t full = 0;
        std::size_t begin = 0;
        for (const std::size_t end : ends) {
            full += fullest(begin, end) > MidiSongParser::MAX_ICONS_PER_LINE ? 1 : 0;
            begin = end;
        }
        if (4 * full <= ends.size()) {
            break;
        }
    }
    return ends;
}

}  // namespace

namespace {

// The parts' icons, one a place in time from the first note of the parts.
struct PlacedParts {
    std::optional<double> interval;
    double origin = 0;
    std::vector<PartIcons> icons;
};

}  // namespace

MidiSong MidiSongParser::import_midi(std::string_view bytes,
                                     const std::vector<std::string>& wanted) const {
    const auto file = create_midi_file(bytes);
    if (!file) {
        return {};
    }
    std::vector<std::string> lines = parse_first_meta(*file);
    if (const std::size_t drums = count_percussion_notes(*file); drums > 0) {
        lines.push_back(fmt::format("## Percussion notes left out: {}", drums));
    }
    const double chord_spread = extract_chord_spread(*file);
    const auto place = [&](std::span<const Track> parts) {
        PlacedParts placed{.interval = extract_note_interval(parts, chord_spread),
                           .origin = first_note_start(parts).value_or(0),
                           .icons = {}};
        for (const Track& part : parts) {
            placed.icons.emplace_back(placed.interval
                                          ? parse_icons(part, *placed.interval, placed.origin)
                                          : std::vector<std::string>(),
                                      m_pause);
        }
        return placed;
    };
    const std::vector<Track> all_parts = steady_parts(*file);
    PlacedParts placed = place(all_parts);

    // Only parts with notes are numbered and shown; their numbers follow the file.
    std::vector<PartInfo> infos;
    std::vector<const Track*> tracks;
    for (std::size_t p = 0; p < all_parts.size(); ++p) {
        if (placed.icons[p].size() == 0) {
            continue;
        }
        PartInfo info{.number = infos.size() + 1,
                      .name = track_name(all_parts[p]).value_or(""),
                      .lowest = NO_NOTE,
                      .places = placed.icons[p].played()};
        double pitch_sum = 0;
        for (const Event& event : all_parts[p].events) {
            if (is_pitched_start(event)) {
                ++info.notes;
                pitch_sum += event.note;
                info.lowest = std::min(info.lowest, static_cast<int>(event.note));
                info.highest = std::max(info.highest, static_cast<int>(event.note));
            }
        }
        info.mean_pitch = info.notes > 0 ? pitch_sum / static_cast<double>(info.notes) : 0;
        infos.push_back(std::move(info));
        tracks.push_back(&all_parts[p]);
    }
    const std::vector<PartInfo> shown = select_parts(melody_order(infos), wanted);
    std::vector<Track> parts;
    for (const PartInfo& info : shown) {
        parts.push_back(*tracks[info.number - 1]);
    }
    // Fewer parts may have another note interval and start later.
    placed = place(parts);
    const std::vector<std::size_t> ends =
        placed.interval
            ? line_ends(placed.icons, bar_places(*file, *placed.interval, placed.origin))
            : std::vector<std::size_t>();
    for (std::size_t p = 0; p < parts.size(); ++p) {
        if (p > 0) {
            lines.push_back(m_layer_delimiter);
        }
        lines.push_back(part_line(shown[p], parts[p]));
        // The whole lines of rests before a part comes in are one line, one pause sign with
        // its count: the part still breaks at the same bars as the others.
        const std::size_t first = placed.icons[p].first_played();
        auto end = std::ranges::upper_bound(ends, first);
        if (end != ends.begin()) {
            --end;
        }
        std::size_t begin = 0;
        for (; end != ends.end(); ++end) {
            if (begin >= placed.icons[p].size()) {
                break;
            }
            lines.push_back(placed.icons[p].text(begin, *end, m_icon_delimiter, DELIMITERS.repeat));
            begin = *end;
        }
    }
    std::erase_if(lines, [](const std::string& line) { return line.empty(); });
    return {std::move(lines),
            placed.interval ? extract_pace(*file, *placed.interval) : std::nullopt};
}

std::vector<PartInfo> MidiSongParser::melody_order(std::vector<PartInfo> parts) {
    std::size_t busiest = 0;
    for (const PartInfo& part : parts) {
        busiest = std::max(busiest, part.places);
    }
    const PartInfo* melody = nullptr;
    for (const PartInfo& part : parts) {
        const bool plays_most =
            static_cast<double>(part.places) >= MELODY_MIN_SHARE * static_cast<double>(busiest);
        if (plays_most && (melody == nullptr || part.mean_pitch > melody->mean_pitch)) {
            melody = &part;
        }
    }
    if (melody != nullptr) {
        std::rotate(parts.begin(), parts.begin() + (melody - parts.data()),
                    parts.begin() + (melody - parts.data()) + 1);
    }
    return parts;
}

std::vector<PartInfo> MidiSongParser::select_parts(const std::vector<PartInfo>& ordered,
                                                   const std::vector<std::string>& wanted) const {
    if (wanted.empty()) {
        return ordered;
    }
    const auto find = [&](std::string_view word) -> const PartInfo* {
        const std::string name = support::unicode::to_lower(support::unicode::trim(word));
        if (name == MELODY && !ordered.empty()) {
            return &ordered.front();
        }
        for (const PartInfo& part : ordered) {
            if (std::to_string(part.number) == name ||
                (!part.name.empty() && support::unicode::to_lower(part.name) == name)) {
                return &part;
            }
        }
        return nullptr;
    };
    std::vector<PartInfo> kept;
    for (const std::string& word : wanted) {
        const PartInfo* part = find(word);
        if (part == nullptr) {
            std::vector<std::string> names;
            for (const PartInfo& each : ordered) {
                names.push_back(each.name.empty() ? std::to_string(each.number)
                                                  : fmt::format("{} {}", each.number, each.name));
            }
            throw SongParserError(lang::get_filled_string(
                "midi_parts/unknown", m_locale,
                {{"part", fmt::format("'{}'", word)},
                 {"parts",
                  names.empty() ? std::string("-") : fmt::format("{}", fmt::join(names, ", "))}}));
        }
        if (std::ranges::find(kept, part->number, &PartInfo::number) == kept.end()) {
            kept.push_back(*part);
        }
    }
    return kept;
}

std::string MidiSongParser::part_line(const PartInfo& part, const Track& track) const {
    const auto pitch_name = [this](int note) {
        const int distance = note - m_root_pitch;
        const auto& names = m_note_parser.get_inverse_chromatic_scale();
        const auto name = names.find(floor_mod(distance, SEMITONES_PER_OCTAVE));
        // In a text line a "#" starts a new text: sharps take the sharp sign. Middle C is C4.
        std::string letters = name == names.end() ? "?" : name->second;
        for (std::size_t at = letters.find('#'); at != std::string::npos; at = letters.find('#')) {
            letters.replace(at, 1, "\u266F");
        }
        return fmt::format("{}{}", letters, floor_div(note, SEMITONES_PER_OCTAVE) - 1);
    };
    const std::string name = part.name.empty() ? std::string() : fmt::format(" {},", part.name);
    std::string line = fmt::format("## Part {}:{} {} notes, {} to {}", part.number, name,
                                   part.notes, pitch_name(part.lowest), pitch_name(part.highest));
    if (const auto key = extract_key(track)) {
        line += fmt::format(", musical key= {}", *key);
    }
    return line;
}

std::vector<std::string> MidiSongParser::parse_midi(std::string_view bytes) const {
    return import_midi(bytes).lines;
}

std::vector<std::string> MidiSongParser::find_key(std::string_view bytes) const {
    const auto file = create_midi_file(bytes);
    if (!file) {
        return {};
    }
    if (auto key = extract_first_key(*file)) {
        return {std::move(*key)};
    }
    return {};
}

std::optional<std::vector<std::string>> MidiSongParser::collect_notes(
    std::string_view bytes) const {
    const auto file = create_midi_file(bytes);
    if (!file) {
        return std::nullopt;
    }
    std::string line;
    for (const Track& track : file->tracks) {
        for (const Event& event : track.events) {
            if (!is_pitched(event)) {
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
