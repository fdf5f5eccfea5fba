#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/modes.h"
#include "notation/pitch_notation.h"
#include "parsers/music_theory.h"
#include "parsers/song_parser_error.h"
#include "support/midi_file.h"
#include "support/output.h"

// Reads a Standard MIDI File into song text in English notes: metadata lines, then per part
// an information line ("## Track name: Piano") and its lines of icons. Every part with notes is
// a layer of its own ("==" before all but the first); a part is a track, or in a file of
// format 0 (all parts in one track) a channel. All parts share one note interval, each icon
// standing at its time from the first note of the file, times taken through every tempo change,
// so that the parts play together; a run of rests is written once with its count (".*4").
// Lines end at bar lines, the same ones in every part, so that line n of each part is the same
// stretch of music.
// The note timing decides which notes form chords ("C1E1"), which form quick runs ("C1-D1")
// and where rests fall; the lowest note of every track is written in octave 1. Drum notes
// (channel 10) name sounds rather than pitches, and are left out.
namespace tavri::parsers {

// A part of a file with pitched notes, as its information line shows it, and what choosing
// the melody weighs.
struct PartInfo {
    std::size_t number = 0;  // 1, 2… in the file's order of parts with pitched notes
    std::string name;        // its track name; may be empty
    std::size_t notes = 0;   // pitched note starts
    int lowest = 0;          // note numbers of its lowest and highest note
    int highest = 0;
    double mean_pitch = 0;   // mean note number of its note starts
    std::size_t places = 0;  // places in time where it starts a note
};

// A file read as song text, with the pace it was written at.
struct MidiSong {
    std::vector<std::string> lines;
    // Icons per minute at the file's first tempo, within the tempo question's bounds; absent
    // when the file gives no note interval or no tick length.
    std::optional<int> pace;
};

class MidiSongParser {
public:
    // Differences of note starts up to twice this (ticks) never set the note interval.
    static constexpr double MIN_NOTE_INTERVAL = 1;
    // Note starts of a track given to the tempo analysis.
    static constexpr std::size_t MAX_TIMED_NOTES = 129;
    // Most rests written for one gap: a hostile gap of billions of ticks would otherwise fill
    // memory with rests.
    static constexpr long long MAX_PAUSES_PER_GAP = 1000;
    // The General MIDI drum channel, channel 10 counted from 1.
    static constexpr std::uint8_t PERCUSSION_CHANNEL = 9;
    // Note starts of different parts closer than a quarter note divided by this (a sixty-fourth
    // note) are one beat played slightly apart, not a note interval.
    static constexpr int CHORD_SPREAD_PER_QUARTER = 16;
    // Icons most lines hold at most, drawn as they are (a run of rests is one icon): a song's
    // lines all hold the same count of bars, the most (a power of two) that keeps three lines
    // in four within this, or one bar.
    static constexpr std::size_t MAX_ICONS_PER_LINE = 16;
    // Bars a line holds at most, however few icons they have.
    static constexpr std::size_t MAX_BARS_PER_LINE = 8;

    // With Warnings::SHOWN an unreadable file is reported to `messages`. The English note
    // names are made for the grid of `instrument_type`.
    explicit MidiSongParser(std::string locale = "en_US", Warnings warnings = Warnings::SILENT,
                            model::InstrumentType instrument_type = model::InstrumentType::HARP,
                            support::MessageSink messages = support::print);

    // The word of a part list that names the melody part.
    static constexpr std::string_view MELODY = "melody";
    // A part that starts notes in at least this share of the places of the busiest part plays
    // most of the time, and may be the melody.
    static constexpr double MELODY_MIN_SHARE = 0.5;

    // The song lines of a file and its pace; no lines and no pace when it cannot be read. The
    // melody part comes first (melody_order); only the parts `wanted` names are kept
    // (select_parts), all when it is empty. Throws SongParserError for a part the file lacks.
    [[nodiscard]] MidiSong import_midi(std::string_view bytes,
                                       const std::vector<std::string>& wanted = {}) const;
    // The parts in the order the sheet shows them: first the melody, the part a player most
    // likely wants to play, then the others in the file's order. The melody is the part of
    // the highest mean pitch among those that play most of the time (MELODY_MIN_SHARE);
    // among equals the first in the file.
    [[nodiscard]] static std::vector<PartInfo> melody_order(std::vector<PartInfo> parts);
    // The parts of `ordered` that `wanted` names, in the order named, each once: a number
    // shown on a part's line, a part's name (any case), or MELODY for the first part. All
    // parts when `wanted` is empty. Throws SongParserError, in the parser's language, naming
    // a part the file lacks and the parts it has.
    [[nodiscard]] std::vector<PartInfo> select_parts(const std::vector<PartInfo>& ordered,
                                                     const std::vector<std::string>& wanted) const;
    // "## Part 2: Piano, 312 notes, C3 to G5", with ", musical key= Eb" when the track has a
    // key signature.
    [[nodiscard]] std::string part_line(const PartInfo& part,
                                        const support::midi::Track& track) const;
    // The song lines alone; empty when the file cannot be read as MIDI.
    [[nodiscard]] std::vector<std::string> parse_midi(std::string_view bytes) const;
    // The first key signature of the file ("Eb", "Am") alone; empty when it has none or cannot
    // be read.
    [[nodiscard]] std::vector<std::string> find_key(std::string_view bytes) const;
    // One line of every pitched note of the file in English, for key finding; absent when the
    // file cannot be read.
    [[nodiscard]] std::optional<std::vector<std::string>> collect_notes(
        std::string_view bytes) const;

    // ---- steps
    // The file read from its bytes; absent (with an error line when warnings are shown) when
    // the bytes are no readable MIDI file.
    [[nodiscard]] std::optional<support::midi::MidiFile> create_midi_file(
        std::string_view bytes) const;
    // "#$Title: <sequence name>", "#$Artist: " (a copyright notice is no artist),
    // "#$Transcript writer:" and, when the file has a key signature, "#$Musical key: <key>".
    [[nodiscard]] std::vector<std::string> parse_first_meta(
        const support::midi::MidiFile& file) const;
    // The name of the file's first track (the name of the whole sequence), unless it is a
    // sequencer's placeholder ("Track 1", "Untitled"); absent without one.
    [[nodiscard]] static std::optional<std::string> extract_sequence_name(
        const support::midi::MidiFile& file);
    // "## Track name: <name>, musical key= <key>", either part alone, or empty.
    [[nodiscard]] std::string parse_track_info(const support::midi::Track& track) const;
    // The typical time (ticks) between the pitched note starts of the tracks taken together
    // (the first MAX_TIMED_NOTES of each), above twice `minimum`. Starts less than
    // `chord_spread` ticks after the first start of a beat belong to that beat. Absent with
    // fewer than two beats or no such time.
    [[nodiscard]] static std::optional<double> extract_note_interval(
        std::span<const support::midi::Track> tracks, double chord_spread = 0,
        double minimum = MIN_NOTE_INTERVAL);
    // The same for one track.
    [[nodiscard]] static std::optional<double> extract_note_interval(
        const support::midi::Track& track, double minimum = MIN_NOTE_INTERVAL);
    // Ticks of a sixty-fourth note; when the division counts frames, of a thirty-second of a
    // second (a sixty-fourth note at 120 quarter notes a minute).
    [[nodiscard]] static double extract_chord_spread(const support::midi::MidiFile& file);
    // Icons per minute when each icon lasts `interval` ticks at the file's first tempo, rounded
    // and kept within 12 to 1200; absent when the file's ticks have no length.
    [[nodiscard]] static std::optional<int> extract_pace(const support::midi::MidiFile& file,
                                                         double interval);
    // Drum notes of the file (note-ons of the drum channel with a velocity), which the song
    // leaves out.
    [[nodiscard]] static std::size_t count_percussion_notes(const support::midi::MidiFile& file);
    // Octave (from middle C's, 0) of the track's lowest pitched note-on; that of note 128
    // without any.
    [[nodiscard]] int extract_lowest_octave(const support::midi::Track& track) const;
    // A note-on as English text, octave `base_octave` written 1 ("C1"); a note end (velocity
    // 0) is a pause "." after a time, nothing at once; other events give nothing.
    [[nodiscard]] std::string parse_note_msg(const support::midi::Event& event,
                                             int base_octave) const;
    // The track's icons with `interval` ticks as one note's length, one a place in time: a note
    // that starts an icon stands at its time's count of intervals from `origin`, after rests
    // when needed, so that tracks parsed alike play in step. Drum notes are left out.
    [[nodiscard]] std::vector<std::string> parse_icons(const support::midi::Track& track,
                                                       double interval, double origin = 0) const;
    // Those icons from the start of the file as one line, a run of rests written once with its
    // count (".*3").
    [[nodiscard]] std::string parse_notes(const support::midi::Track& track, double interval) const;
    // The file's parts, their times in steady ticks (support::midi::TempoMap), so that the gaps
    // between notes measure time through every tempo change: its tracks, or in a file of
    // format 0 the pitched channels of a track that holds several ("Channel 2"), each a part.
    [[nodiscard]] static std::vector<support::midi::Track> steady_parts(
        const support::midi::MidiFile& file);
    // The start of the first pitched note of the parts; absent without any.
    [[nodiscard]] static std::optional<double> first_note_start(
        std::span<const support::midi::Track> parts);
    // The places (counts of `interval` steady ticks from `origin`) where the file's bars start,
    // after the first place and in increasing order.
    [[nodiscard]] static std::vector<std::size_t> bar_places(const support::midi::MidiFile& file,
                                                             double interval, double origin);
    // Whether the track holds any event that is not a meta event.
    [[nodiscard]] static bool has_notes(const support::midi::Track& track);
    // The track's first key signature, named "Eb" or "C#m"; absent without a valid one.
    [[nodiscard]] static std::optional<std::string> extract_key(const support::midi::Track& track);
    // The relative major of a minor key name ("F" for "Dm"), the scale that holds its notes;
    // absent for any other name.
    [[nodiscard]] static std::optional<std::string> relative_major(std::string_view key);
    // The first key signature of the first track that has one.
    [[nodiscard]] static std::optional<std::string> extract_first_key(
        const support::midi::MidiFile& file);
    // The text of the track's last copyright notice; empty without one.
    [[nodiscard]] static std::string extract_copyright(const support::midi::Track& track);

private:
    std::string m_locale;
    bool m_silent_warnings;
    support::MessageSink m_messages;
    notation::PitchNotation m_note_parser;
    int m_root_pitch;
    std::string m_layer_delimiter;
    std::string m_icon_delimiter;
    std::string m_quaver_delimiter;
    std::string m_pause;
    std::string m_metadata_delimiter;
};

}  // namespace tavri::parsers
