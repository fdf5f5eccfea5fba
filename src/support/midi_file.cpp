/*
 * Reads Standard MIDI Files into tracks of events and writes them back, then answers questions of
 * timing about what was read. Reading goes through a cursor that checks every length before it
 * moves, and the first error ends it with a message that is passed up. Writing appends to one byte
 * list and fills in the track lengths and count once they are known. Events hold the ticks since
 * the event before, so the timing functions add these up per track to find a place in the song.
 */
#include "support/midi_file.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

namespace tavri::support::midi {
namespace {

constexpr std::uint8_t META = 0xFF;
constexpr std::uint8_t META_COPYRIGHT = 0x02;
constexpr std::uint8_t META_TRACK_NAME = 0x03;
constexpr std::uint8_t META_END_OF_TRACK = 0x2F;
constexpr std::uint8_t META_TEMPO = 0x51;
constexpr std::uint8_t META_KEY_SIGNATURE = 0x59;
// A track cannot hold more events than bytes; this bounds memory for absurd inputs anyway.
constexpr std::size_t MAX_TRACKS = 65535;

// An event of `kind` at `delta`; a meta event also carries its type byte.
Event make_event(std::uint32_t delta, EventKind kind, std::uint8_t meta_type = 0) {
    Event event;
    event.delta = delta;
    event.kind = kind;
    event.meta_type = meta_type;
    return event;
}

Event note_event(EventKind kind, std::uint32_t delta, std::uint8_t channel, std::uint8_t note,
                 std::uint8_t velocity) {
    Event event = make_event(delta, kind);
    event.channel = channel;
    event.note = note;
    event.velocity = velocity;
    return event;
}

Event text_event(EventKind kind, std::uint8_t meta_type, std::uint32_t delta, std::string text) {
    Event event = make_event(delta, kind, meta_type);
    event.text = std::move(text);
    return event;
}

// ---------------------------------------------------------------- writing

// Appends to a byte list that it does not own.
class Writer {
public:
    explicit Writer(std::vector<std::uint8_t>& bytes) : m_bytes(bytes) {}

    void u8(std::uint8_t value) { m_bytes.push_back(value); }
    // Numbers of fixed size go high byte first, as the format requires; the casts keep the low
    // bits.
    void u16(std::uint16_t value) {
        u8(static_cast<std::uint8_t>(value >> 8));
        u8(static_cast<std::uint8_t>(value));
    }
    void u32(std::uint32_t value) {
        u16(static_cast<std::uint16_t>(value >> 16));
        u16(static_cast<std::uint16_t>(value));
    }
    void vlq(std::uint32_t value) {
        // Four groups of seven bits are the most the format allows, so higher bits are dropped,
        // which also keeps `groups` from overflowing.
        value &= 0x0FFFFFFFU;
        std::uint8_t groups[4];
        int count = 0;
        // The groups are collected lowest first and written highest first, all but the last with
        // the top bit set. 200 splits into 0x48 and 1 and is written 81 48. The loop runs at least
        // once, so 0 becomes a single zero byte.
        do {
            groups[count++] = static_cast<std::uint8_t>(value & 0x7FU);
            value >>= 7;
        } while (value != 0);
        while (count > 1) {
            u8(static_cast<std::uint8_t>(groups[--count] | 0x80U));
        }
        u8(groups[0]);
    }
    void raw(std::span<const std::uint8_t> data) {
        m_bytes.insert(m_bytes.end(), data.begin(), data.end());
    }
    void raw(std::string_view text) { m_bytes.insert(m_bytes.end(), text.begin(), text.end()); }
    void meta(std::uint8_t type, std::span<const std::uint8_t> data) {
        u8(META);
        u8(type);
        vlq(static_cast<std::uint32_t>(data.size()));
        raw(data);
    }

private:
    std::vector<std::uint8_t>& m_bytes;
};

// A view into the text, which must outlive it.
std::span<const std::uint8_t> as_bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Writes a status byte for each channel event, even when it repeats the one before. A file that
// left repeats out therefore grows when it is read and written again.
void write_event(Writer& out, const Event& event) {
    out.vlq(event.delta);
    switch (event.kind) {
        case EventKind::NOTE_OFF:
        case EventKind::NOTE_ON: {
            const std::uint8_t base = event.kind == EventKind::NOTE_ON ? 0x90 : 0x80;
            // The channel shares the byte with the kind of event, so it is cut to 0 to 15.
            out.u8(static_cast<std::uint8_t>(base | (event.channel & 0x0FU)));
            // A data byte with its top bit set would be read as a status byte, so that bit is
            // cleared.
            out.u8(event.note & 0x7FU);
            out.u8(event.velocity & 0x7FU);
            break;
        }
        case EventKind::CHANNEL_OTHER:
            // The status still holds the channel it was read with; the event's channel field is
            // not used here.
            out.u8(event.status);
            out.raw(event.data);
            break;
        case EventKind::TEMPO: {
            // Three bytes, high one first: 500000 microseconds are written 07 A1 20.
            const std::uint8_t data[] = {static_cast<std::uint8_t>(event.tempo >> 16),
                                         static_cast<std::uint8_t>(event.tempo >> 8),
                                         static_cast<std::uint8_t>(event.tempo)};
            out.meta(META_TEMPO, data);
            break;
        }
        case EventKind::KEY_SIGNATURE: {
            // Flats are negative and go out in two's complement: three flats, -3, are written FD.
            const std::uint8_t data[] = {static_cast<std::uint8_t>(event.sharps_flats),
                                         static_cast<std::uint8_t>(event.minor ? 1 : 0)};
            out.meta(META_KEY_SIGNATURE, data);
            break;
        }
        case EventKind::COPYRIGHT:
            out.meta(META_COPYRIGHT, as_bytes(event.text));
            break;
        case EventKind::TRACK_NAME:
            out.meta(META_TRACK_NAME, as_bytes(event.text));
            break;
        case EventKind::END_OF_TRACK:
            out.meta(META_END_OF_TRACK, {});
            break;
        case EventKind::META_OTHER:
            out.meta(event.meta_type, event.data);
            break;
        case EventKind::SYSEX:
            // Either F0 or F7, whichever the event was read with; the length leaves this byte out.
            out.u8(event.status);
            out.vlq(static_cast<std::uint32_t>(event.data.size()));
            out.raw(event.data);
            break;
    }
}

// ---------------------------------------------------------------- reading

class Reader {
public:
    // Borrows the bytes, which must outlive the reader and the parts it hands out. The position
    // moves only after a length check and so stays within the size, which keeps remaining() from
    // wrapping below zero.
    explicit Reader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    [[nodiscard]] std::size_t position() const { return m_position; }
    [[nodiscard]] std::size_t remaining() const { return m_bytes.size() - m_position; }
    [[nodiscard]] bool at_end() const { return m_position >= m_bytes.size(); }

    std::expected<std::uint8_t, std::string> u8() {
        if (remaining() < 1) {
            return fail("unexpected end of data");
        }
        return m_bytes[m_position++];
    }
    // Looks without moving: a track's next byte may be a status to consume or already the first
    // data byte of an event that leaves its status out.
    std::expected<std::uint8_t, std::string> peek() const {
        if (remaining() < 1) {
            return std::unexpected(fmt::format("unexpected end of data at byte {}", m_position));
        }
        return m_bytes[m_position];
    }
    // Reads a number of `count` bytes, high byte first. The result has room for four; more would
    // push the first ones out. Nothing is consumed when too few are left.
    std::expected<std::uint32_t, std::string> be(std::size_t count) {
        if (remaining() < count) {
            return fail("unexpected end of data");
        }
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < count; ++i) {
            value = (value << 8) | m_bytes[m_position++];
        }
        return value;
    }
    // A variable-length quantity of at most four bytes.
    std::expected<std::uint32_t, std::string> vlq() {
        std::uint32_t value = 0;
        // Each byte adds seven bits until one has its top bit clear: 81 48 gives 1 * 128 + 0x48 =
        // 200. The limit of four keeps the value within 28 bits.
        for (int i = 0; i < 4; ++i) {
            auto byte = u8();
            if (!byte) {
                return std::unexpected(byte.error());
            }
            value = (value << 7) | (*byte & 0x7FU);
            if ((*byte & 0x80U) == 0) {
                return value;
            }
        }
        return fail("variable-length number longer than four bytes");
    }
    std::expected<std::span<const std::uint8_t>, std::string> take(std::size_t count) {
        // Compared with what remains instead of adding to the position, so a huge length cannot
        // overflow the sum.
        if (remaining() < count) {
            return fail(fmt::format("length {} runs past the end of the data", count));
        }
        auto part = m_bytes.subspan(m_position, count);
        m_position += count;
        return part;
    }

    [[nodiscard]] std::unexpected<std::string> fail(std::string_view what) const {
        return std::unexpected(fmt::format("{} at byte {}", what, m_position));
    }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_position = 0;
};

// Unwraps an expected value into `var`, or returns its error from the enclosing function. It
// expands to several statements and declares two names, so it needs a block of its own and a name
// not yet used in that block.
#define TRY_ASSIGN(var, expr)                         \
    auto var##_result = (expr);                       \
    if (!var##_result) {                              \
        return std::unexpected(var##_result.error()); \
    }                                                 \
    auto var = *var##_result

std::string to_text(std::span<const std::uint8_t> data) {
    return {reinterpret_cast<const char*>(data.data()), data.size()};
}

// Gives the known meta events their own fields. A tempo or key signature of the wrong size is not
// an error: it stays META_OTHER with its type and bytes, so writing gives back the same event.
Event meta_event(std::uint32_t delta, std::uint8_t type, std::span<const std::uint8_t> data) {
    Event event = make_event(delta, EventKind::META_OTHER, type);
    switch (type) {
        case META_TEMPO:
            if (data.size() == 3) {
                event.kind = EventKind::TEMPO;
                event.tempo =
                    (std::uint32_t{data[0]} << 16) | (std::uint32_t{data[1]} << 8) | data[2];
                return event;
            }
            break;
        case META_KEY_SIGNATURE:
            if (data.size() == 2) {
                event.kind = EventKind::KEY_SIGNATURE;
                // The byte is signed: FD means -3, three flats.
                event.sharps_flats = static_cast<std::int8_t>(data[0]);
                event.minor = data[1] != 0;
                return event;
            }
            break;
        case META_COPYRIGHT:
            event.kind = EventKind::COPYRIGHT;
            event.text = to_text(data);
            return event;
        case META_TRACK_NAME:
            event.kind = EventKind::TRACK_NAME;
            event.text = to_text(data);
            return event;
        case META_END_OF_TRACK:
            event.kind = EventKind::END_OF_TRACK;
            return event;
        default:
            break;
    }
    event.kind = EventKind::META_OTHER;
    event.data.assign(data.begin(), data.end());
    return event;
}

// Program changes (C0) and channel pressure (D0) carry one data byte, the other channel messages
// two. Meant for status bytes from 80 to EF.
std::size_t channel_data_size(std::uint8_t status) {
    const std::uint8_t high = status & 0xF0U;
    return (high == 0xC0 || high == 0xD0) ? 1 : 2;
}

// Reads the body of one track chunk. An error message counts its byte position from the start of
// this body, not of the file.
std::expected<Track, std::string> read_track(std::span<const std::uint8_t> body) {
    Reader in(body);
    Track track;
    std::uint8_t running_status = 0;
    while (!in.at_end()) {
        TRY_ASSIGN(delta, in.vlq());
        TRY_ASSIGN(first, in.peek());
        // Meta events leave the running status as it was, so a channel event after one may still
        // omit its status byte.
        if (first == META) {
            (void)in.u8();
            TRY_ASSIGN(type, in.u8());
            TRY_ASSIGN(length, in.vlq());
            TRY_ASSIGN(data, in.take(length));
            track.events.push_back(meta_event(delta, type, data));
            // Whatever follows in the chunk is ignored. A body that ends without this event is
            // accepted too.
            if (track.events.back().kind == EventKind::END_OF_TRACK) {
                break;
            }
            continue;
        }
        if (first == 0xF0 || first == 0xF7) {
            (void)in.u8();
            TRY_ASSIGN(length, in.vlq());
            TRY_ASSIGN(data, in.take(length));
            Event event = make_event(delta, EventKind::SYSEX);
            event.status = first;
            event.data.assign(data.begin(), data.end());
            track.events.push_back(std::move(event));
            // A system exclusive event cancels the running status, so the next channel event must
            // bring its own.
            running_status = 0;
            continue;
        }
        // A channel event may omit a status equal to the last one. After 90 3C 40, the bytes 00 3E
        // 40 are a delta of 0 and another note-on, for note 3E.
        std::uint8_t status = running_status;
        if ((first & 0x80U) != 0) {
            // F0, F7 and FF were handled above, so this refuses the other values from F1 up, whose
            // length is not known here.
            if (first > 0xEF) {
                return in.fail(fmt::format("unknown status byte 0x{:02X}", first));
            }
            status = first;
            (void)in.u8();
        } else if (status == 0) {
            return in.fail("data byte without a status byte");
        }
        running_status = status;
        // Running status has left the first data byte unread, so both forms of event take their
        // data from the same place.
        TRY_ASSIGN(data, in.take(channel_data_size(status)));
        Event event;
        event.delta = delta;
        event.channel = status & 0x0FU;
        event.status = status;
        switch (status & 0xF0U) {
            case 0x80:
            case 0x90:
                // A note-on of velocity 0, which MIDI uses as a note-off, stays a NOTE_ON with
                // velocity 0; callers have to tell the two apart.
                event.kind = (status & 0xF0U) == 0x90 ? EventKind::NOTE_ON : EventKind::NOTE_OFF;
                event.note = data[0] & 0x7FU;
                event.velocity = data[1] & 0x7FU;
                break;
            default:
                event.kind = EventKind::CHANNEL_OTHER;
                event.data.assign(data.begin(), data.end());
                break;
        }
        track.events.push_back(std::move(event));
    }
    return track;
}

}  // namespace

bool Event::is_meta() const {
    switch (kind) {
        case EventKind::TEMPO:
        case EventKind::KEY_SIGNATURE:
        case EventKind::COPYRIGHT:
        case EventKind::TRACK_NAME:
        case EventKind::END_OF_TRACK:
        case EventKind::META_OTHER:
            return true;
        default:
            return false;
    }
}

Event Event::note_on(std::uint32_t delta, std::uint8_t channel, std::uint8_t note,
                     std::uint8_t velocity) {
    return note_event(EventKind::NOTE_ON, delta, channel, note, velocity);
}

Event Event::note_off(std::uint32_t delta, std::uint8_t channel, std::uint8_t note,
                      std::uint8_t velocity) {
    return note_event(EventKind::NOTE_OFF, delta, channel, note, velocity);
}

Event Event::set_tempo(std::uint32_t delta, std::uint32_t microseconds_per_quarter) {
    // The type byte is stored as the reader stores it, though writing goes by the kind alone.
    Event event = make_event(delta, EventKind::TEMPO, META_TEMPO);
    // The file has three bytes for the tempo, so the value is cut to 24 bits here already and the
    // event holds what will be written.
    event.tempo = microseconds_per_quarter & 0xFFFFFFU;
    return event;
}

Event Event::key_signature(std::uint32_t delta, std::int8_t sharps_flats, bool minor) {
    Event event = make_event(delta, EventKind::KEY_SIGNATURE, META_KEY_SIGNATURE);
    event.sharps_flats = sharps_flats;
    event.minor = minor;
    return event;
}

Event Event::copyright(std::uint32_t delta, std::string text) {
    return text_event(EventKind::COPYRIGHT, META_COPYRIGHT, delta, std::move(text));
}

Event Event::track_name(std::uint32_t delta, std::string text) {
    return text_event(EventKind::TRACK_NAME, META_TRACK_NAME, delta, std::move(text));
}

// Writes the header of 14 bytes at once: four of name, four of length, then format, track count
// and division. The count thus lies at bytes 10 and 11.
FileWriter::FileWriter(std::uint16_t format, std::uint16_t division) {
    Writer out(m_bytes);
    out.raw("MThd");
    out.u32(6);
    out.u16(format);
    out.u16(0);  // the number of tracks, set by finish()
    out.u16(division);
}

void FileWriter::begin_track() {
    // Closes a track still open, so that its length is filled in before the next one starts.
    end_track();
    Writer out(m_bytes);
    out.raw("MTrk");
    // Remembers where the length field begins; end_track() comes back to it by index, which stays
    // right when the list reallocates.
    m_track_start = m_bytes.size();
    out.u32(0);  // the length of the track, set by end_track()
    m_in_track = true;
    m_track_ended = false;
    ++m_tracks;
}

// Opens a track when none is open. Events after an END_OF_TRACK are dropped until begin_track() or
// end_track() is called, as nothing may follow that event in a chunk.
void FileWriter::add(const Event& event) {
    if (!m_in_track) {
        begin_track();
    }
    if (m_track_ended) {
        return;
    }
    Writer out(m_bytes);
    write_event(out, event);
    m_track_ended = event.kind == EventKind::END_OF_TRACK;
}

// Does nothing without an open track, which lets begin_track() and finish() call it freely.
void FileWriter::end_track() {
    if (!m_in_track) {
        return;
    }
    // A track must close with this event, so one is added at delta 0 when the caller gave none.
    if (!m_track_ended) {
        Writer out(m_bytes);
        out.vlq(0);
        out.meta(META_END_OF_TRACK, {});
    }
    // The length leaves out its own four bytes. A track with no events holds just 00 FF 2F 00 and
    // gets length 4.
    const auto length = static_cast<std::uint32_t>(m_bytes.size() - m_track_start - 4);
    for (std::size_t i = 0; i < 4; ++i) {
        m_bytes[m_track_start + i] = static_cast<std::uint8_t>(length >> (24 - 8 * i));
    }
    m_in_track = false;
}

// Gives the bytes away, so the writer must not be used afterwards.
std::vector<std::uint8_t> FileWriter::finish() {
    end_track();
    m_bytes[10] = static_cast<std::uint8_t>(m_tracks >> 8);
    m_bytes[11] = static_cast<std::uint8_t>(m_tracks);
    return std::move(m_bytes);
}

// The stored format and division go out unchanged; the track count comes from the tracks written.
std::vector<std::uint8_t> write(const MidiFile& file) {
    FileWriter writer(file.format, file.division);
    for (const Track& track : file.tracks) {
        writer.begin_track();
        for (const Event& event : track.events) {
            writer.add(event);
        }
    }
    return writer.finish();
}

std::expected<MidiFile, std::string> read(std::span<const std::uint8_t> bytes) {
    // Checked before anything is parsed, which bounds the memory the events can take.
    if (bytes.size() > MAX_FILE_SIZE) {
        return std::unexpected(fmt::format("file of {} bytes is larger than the {} bytes accepted",
                                           bytes.size(), MAX_FILE_SIZE));
    }
    Reader in(bytes);
    TRY_ASSIGN(magic, in.take(4));
    if (to_text(magic) != "MThd") {
        return std::unexpected(std::string("no MThd header"));
    }
    TRY_ASSIGN(header_length, in.be(4));
    // A longer header is accepted: all of it is taken below, and only the first six bytes are
    // used.
    if (header_length < 6) {
        return in.fail(fmt::format("header length {} is shorter than 6", header_length));
    }
    TRY_ASSIGN(header, in.take(header_length));
    MidiFile file;
    file.format = static_cast<std::uint16_t>((header[0] << 8) | header[1]);
    const std::size_t declared_tracks = static_cast<std::size_t>((header[2] << 8) | header[3]);
    file.division = static_cast<std::uint16_t>((header[4] << 8) | header[5]);
    // The top bit tells the two meanings of the division apart: ticks per quarter note when clear,
    // frames per second and ticks per frame when set.
    file.smpte = (file.division & 0x8000U) != 0;
    if (file.format > 2) {
        return std::unexpected(fmt::format("unknown file format {}", file.format));
    }
    // The timing functions divide by this number.
    if (!file.smpte && file.division == 0) {
        return std::unexpected(std::string("division of 0 ticks per quarter note"));
    }
    while (!in.at_end() && file.tracks.size() < MAX_TRACKS) {
        if (in.remaining() < 8) {
            // Trailing padding shorter than a chunk header is ignored.
            break;
        }
        TRY_ASSIGN(id, in.take(4));
        TRY_ASSIGN(length, in.be(4));
        TRY_ASSIGN(body, in.take(length));
        // Chunks of other kinds are skipped by their length.
        if (to_text(id) != "MTrk") {
            continue;
        }
        auto track = read_track(body);
        if (!track) {
            return std::unexpected(fmt::format("track {}: {}", file.tracks.size(), track.error()));
        }
        file.tracks.push_back(std::move(*track));
    }
    // Fewer tracks than announced means a truncated file and is refused; tracks beyond the count
    // are kept.
    if (file.tracks.size() < declared_tracks) {
        return std::unexpected(fmt::format("the header announces {} tracks but the file holds {}",
                                           declared_tracks, file.tracks.size()));
    }
    return file;
}

// The tempo event earliest in song time, whichever track holds it, or the default when there is
// none.
std::uint32_t first_tempo(const MidiFile& file) {
    std::optional<std::uint32_t> tempo;
    std::uint64_t earliest = std::numeric_limits<std::uint64_t>::max();
    for (const Track& track : file.tracks) {
        std::uint64_t time = 0;
        for (const Event& event : track.events) {
            time += event.delta;
            // From here on this track cannot hold an earlier one. Equal times stop as well, so the
            // first track with a tempo at that tick wins.
            if (time >= earliest) {
                break;
            }
            if (event.kind == EventKind::TEMPO) {
                tempo = event.tempo;
                earliest = time;
                break;
            }
        }
    }
    return tempo.value_or(DEFAULT_TEMPO);
}

// The length of a tick at the song's first tempo; later changes are left to TempoMap. At 500000
// microseconds and 480 ticks per quarter this is 500 / 480, about 1.04 ms. With a division of E7
// 28, 25 frames of 40 ticks make 1000 ticks a second, so 1 ms.
std::optional<double> milliseconds_per_tick(const MidiFile& file) {
    double milliseconds = 0;
    if (file.smpte) {
        // The high byte is minus the frames per second; 29 stands for the 29.97 of NTSC drop frame.
        const int frames = -static_cast<std::int8_t>(file.division >> 8);
        const int ticks_per_frame = file.division & 0xFF;
        const double rate = frames == 29 ? 29.97 : frames;
        // A rate or tick count of 0 gives 0 here, which becomes "no value" below instead of a
        // division by zero.
        milliseconds = (rate > 0 && ticks_per_frame > 0) ? 1000.0 / (rate * ticks_per_frame) : 0;
    } else if (file.division > 0) {
        milliseconds = first_tempo(file) / 1000.0 / file.division;
    }
    if (milliseconds <= 0) {
        return std::nullopt;
    }
    return milliseconds;
}

// Lists the ticks where the tempo changes, each with the steady ticks reached there and the factor
// that applies from then on. Steady ticks are ticks at the song's first tempo, so they grow evenly
// with time.
TempoMap::TempoMap(const MidiFile& file) {
    // An entry must exist before the loop, which reads the last one, and before any lookup.
    m_changes.push_back({});
    // These ticks have a fixed length in time, so tempo events do not alter them.
    if (file.smpte) {
        return;
    }
    // A tempo of 0 counts as 1, which keeps the factors below from dividing by zero.
    const double first = std::max<std::uint32_t>(first_tempo(file), 1);
    // Every track's tempo events are the song's; at one tick the last one read wins.
    std::map<std::uint64_t, std::uint32_t> tempos;
    for (const Track& track : file.tracks) {
        std::uint64_t time = 0;
        for (const Event& event : track.events) {
            time += event.delta;
            if (event.kind == EventKind::TEMPO) {
                tempos[time] = event.tempo;
            }
        }
    }
    for (const auto& [tick, tempo] : tempos) {
        const Change& last = m_changes.back();
        // Above 1 is slower than the first tempo. With 500000 first and 250000 from tick 480 the
        // factor is 0.5, so tick 960 lies at 480 + 480 * 0.5 = 720 steady ticks.
        const double factor = std::max<std::uint32_t>(tempo, 1) / first;
        // Changes the starting entry instead of adding a second one at tick 0, so that the ticks
        // in the list stay distinct.
        if (tick == 0) {
            m_changes.back().factor = factor;
            continue;
        }
        // The stretch up to this tick still runs at the previous factor.
        m_changes.push_back(
            {tick, last.steady + static_cast<double>(tick - last.tick) * last.factor, factor});
    }
}

double TempoMap::steady_ticks(std::uint64_t tick) const {
    // Finds the first change after `tick`; the entry before it is in force. A tick that is itself
    // a change already belongs to the new entry, at distance 0.
    const auto after = std::ranges::upper_bound(m_changes, tick, {}, &Change::tick);
    const Change& change = *std::prev(after);
    return change.steady + static_cast<double>(tick - change.tick) * change.factor;
}

// The ticks where bars begin, in rising order, up to and including `end` and at most MAX_BARS of
// them. Time signatures from every track count, and four quarters hold until the first one.
std::vector<std::uint64_t> bar_starts(const MidiFile& file, std::uint64_t end) {
    double quarter = file.division;
    if (file.smpte) {
        const auto tick = milliseconds_per_tick(file);
        // Such a file has no quarter note in ticks, so one is made from the default tempo's
        // length. When the tick length is unknown the 0 leaves every bar length at 0, and no bars
        // are given.
        quarter = tick ? DEFAULT_TEMPO / 1000.0 / *tick : 0;
    }
    // Bar lengths in ticks from the ticks where they are set.
    std::map<std::uint64_t, double> signatures{{0, 4 * quarter}};
    for (const Track& track : file.tracks) {
        std::uint64_t time = 0;
        for (const Event& event : track.events) {
            time += event.delta;
            constexpr std::uint8_t LONGEST_NOTE = 6;  // a denominator of 64
            // The first byte is the number of beats and the second the power of two of the note
            // that counts as one. Signatures that are too short, without beats or with too large a
            // power are ignored.
            if (event.kind == EventKind::META_OTHER && event.meta_type == META_TIME_SIGNATURE &&
                event.data.size() >= 2 && event.data[0] > 0 && event.data[1] <= LONGEST_NOTE) {
                // For 6/8 at 480 ticks per quarter, 6 * 480 * 4 / 8 = 1440 ticks. At the same tick
                // a later signature replaces an earlier one.
                signatures[time] = event.data[0] * quarter * 4 / (1U << event.data[1]);
            }
        }
    }
    std::vector<std::uint64_t> bars;
    for (auto signature = signatures.begin(); signature != signatures.end(); ++signature) {
        const auto next = std::next(signature);
        // One past the end for the last signature, so that a bar starting exactly at `end` is
        // included.
        const std::uint64_t until = next == signatures.end() ? end + 1 : next->first;
        const double length = signature->second;
        // A step of less than a tick would barely advance, or not at all. Written as a negation so
        // that a value that is not a number is skipped too.
        if (!(length >= 1)) {
            continue;
        }
        // Counting restarts at each signature, even in the middle of a bar. The position keeps its
        // fraction, so rounding does not add up from bar to bar: a length of 1.5 gives ticks 0, 2,
        // 3 and 5.
        for (double bar = static_cast<double>(signature->first);
             bar < static_cast<double>(until) && bars.size() < MAX_BARS; bar += length) {
            const auto tick = static_cast<std::uint64_t>(std::llround(bar));
            // A rounded tick may meet the next signature's start; the test keeps the list free of
            // duplicates.
            if (bars.empty() || tick > bars.back()) {
                bars.push_back(tick);
            }
        }
    }
    return bars;
}

}  // namespace tavri::support::midi
