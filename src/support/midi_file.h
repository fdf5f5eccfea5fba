#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Standard MIDI Files: a writer (format 0 or 1) and a reader that survives hostile input.
// Times are delta times in ticks, as stored in the file.
namespace tavri::support::midi {

enum class EventKind {
    NOTE_OFF,       // 0x8n
    NOTE_ON,        // 0x9n (velocity 0 is kept as a note-on; callers decide what it means)
    CHANNEL_OTHER,  // any other channel message (0xAn-0xEn), data kept in `data`
    TEMPO,          // meta 0x51: `tempo` microseconds per quarter note
    KEY_SIGNATURE,  // meta 0x59: `sharps_flats`, `minor`
    COPYRIGHT,      // meta 0x02: `text`
    TRACK_NAME,     // meta 0x03: `text`
    END_OF_TRACK,   // meta 0x2F
    META_OTHER,     // any other meta event: `meta_type`, `data`
    SYSEX,          // 0xF0 / 0xF7 blocks: `data`
};

struct Event {
    std::uint32_t delta = 0;
    EventKind kind = EventKind::META_OTHER;
    std::uint8_t channel = 0;
    std::uint8_t note = 0;
    std::uint8_t velocity = 0;
    std::uint32_t tempo = 500000;
    std::int8_t sharps_flats = 0;
    bool minor = false;
    std::uint8_t meta_type = 0;
    std::uint8_t status = 0;  // status byte of CHANNEL_OTHER and SYSEX events
    std::string text;
    std::vector<std::uint8_t> data;

    [[nodiscard]] bool is_meta() const;
    [[nodiscard]] static Event note_on(std::uint32_t delta, std::uint8_t channel, std::uint8_t note,
                                       std::uint8_t velocity);
    [[nodiscard]] static Event note_off(std::uint32_t delta, std::uint8_t channel,
                                        std::uint8_t note, std::uint8_t velocity);
    [[nodiscard]] static Event set_tempo(std::uint32_t delta,
                                         std::uint32_t microseconds_per_quarter);
    [[nodiscard]] static Event key_signature(std::uint32_t delta, std::int8_t sharps_flats,
                                             bool minor);
    [[nodiscard]] static Event copyright(std::uint32_t delta, std::string text);
    [[nodiscard]] static Event track_name(std::uint32_t delta, std::string text);
};

struct Track {
    std::vector<Event> events;
};

struct MidiFile {
    std::uint16_t format = 1;
    // Ticks per quarter note; when `smpte` is set, the raw division word of the header.
    std::uint16_t division = 480;
    bool smpte = false;
    std::vector<Track> tracks;
};

// Microseconds per quarter note of a file that sets no tempo: the standard's 120 beats per minute.
inline constexpr std::uint32_t DEFAULT_TEMPO = 500000;

// The tempo of the file's earliest Set Tempo event (the first track wins a tie); DEFAULT_TEMPO
// when it has none.
[[nodiscard]] std::uint32_t first_tempo(const MidiFile& file);

// How long one tick lasts at the file's first tempo, in milliseconds: from the tempo and the
// ticks per quarter note, or from the frame rate and ticks per frame of an SMPTE division.
// Absent when that gives no time (a tempo of 0, an SMPTE division without frames or ticks).
[[nodiscard]] std::optional<double> milliseconds_per_tick(const MidiFile& file);

// Where the music of a file is slower or faster than at its first tempo. Times are told in
// steady ticks, ticks that all last as long as one tick at the first tempo, so that the gaps
// between notes measure time through every tempo change. Before the file's first Set Tempo
// event its first tempo holds; a division that counts frames has no tempo at all.
class TempoMap {
public:
    explicit TempoMap(const MidiFile& file);

    // The time of `tick` in steady ticks: the tick itself in a file of one tempo.
    [[nodiscard]] double steady_ticks(std::uint64_t tick) const;

private:
    struct Change {
        std::uint64_t tick = 0;
        double steady = 0;  // steady ticks at `tick`
        double factor = 1;  // steady ticks per tick from `tick` on
    };
    std::vector<Change> m_changes;
};

// Meta event type of a time signature, kept as META_OTHER with its data.
inline constexpr std::uint8_t META_TIME_SIGNATURE = 0x58;
// Bars a file is cut into at most: a hostile time signature of one tick a bar stays bounded.
inline constexpr std::size_t MAX_BARS = 100000;

// The ticks where the bars of a file start, from 0 up to `end`: each bar as long as the time
// signature in force at its start says (four quarter notes when the file has none), a new time
// signature starting a bar of its own. A division that counts frames takes a quarter note as
// half a second. At most MAX_BARS bars.
[[nodiscard]] std::vector<std::uint64_t> bar_starts(const MidiFile& file, std::uint64_t end);

// Largest input read() accepts; larger inputs are refused rather than parsed.
inline constexpr std::size_t MAX_FILE_SIZE = 64U * 1024U * 1024U;

// The file's bytes. Every track ends with exactly one End of Track event: one is added when
// missing and events after an explicit one are not written.
[[nodiscard]] std::vector<std::uint8_t> write(const MidiFile& file);

// Writes the same bytes as write() while the events come, track after track, without holding
// them: a long song costs the size of its file, not that of its events.
class FileWriter {
public:
    explicit FileWriter(std::uint16_t format = 1, std::uint16_t division = 480);

    // Ends the current track, if any, and starts the next one.
    void begin_track();
    // Adds to the current track (starting the first one when none is begun).
    void add(const Event& event);
    // The file's bytes; the writer is spent.
    [[nodiscard]] std::vector<std::uint8_t> finish();

private:
    void end_track();

    std::vector<std::uint8_t> m_bytes;
    std::size_t m_track_start = 0;
    std::uint16_t m_tracks = 0;
    bool m_in_track = false;
    bool m_track_ended = false;
};

// Reads a whole file. Never reads past `bytes`; a malformed or truncated file gives an error
// text saying what is wrong and where. Unknown chunks are skipped.
[[nodiscard]] std::expected<MidiFile, std::string> read(std::span<const std::uint8_t> bytes);

}  // namespace tavri::support::midi
