#include "parsers/midi_song_parser.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "parsers/music_theory.h"
#include "parsers/song_parser.h"
#include "support/output.h"

namespace tavri::parsers {
namespace {

namespace midi = support::midi;
using Lines = std::vector<std::string>;
using model::InputMode;

// An event at an absolute tick; tracks are built from these so that fixtures read as a score.
struct Timed {
    std::uint32_t time;
    midi::Event event;
};

midi::Event on(std::uint8_t note, std::uint8_t velocity = 64) {
    return midi::Event::note_on(0, 0, note, velocity);
}
midi::Event end(std::uint8_t note) {
    return midi::Event::note_on(0, 0, note, 0);
}
midi::Event off(std::uint8_t note) {
    return midi::Event::note_off(0, 0, note, 64);
}
// A drum hit: channel 10, where note numbers name drum sounds.
midi::Event drum(std::uint8_t sound) {
    return midi::Event::note_on(0, MidiSongParser::PERCUSSION_CHANNEL, sound, 100);
}

midi::Track track_of(std::vector<Timed> events) {
    std::ranges::stable_sort(events, {}, &Timed::time);
    midi::Track track;
    std::uint32_t last = 0;
    for (Timed& timed : events) {
        timed.event.delta = timed.time - last;
        last = timed.time;
        track.events.push_back(std::move(timed.event));
    }
    return track;
}

// Notes of one length starting at the given ticks, ended by note-ons of velocity 0.
midi::Track melody(const std::vector<std::pair<std::uint32_t, std::uint8_t>>& starts,
                   std::uint32_t length = 240) {
    std::vector<Timed> events;
    for (const auto& [time, note] : starts) {
        events.push_back({time, on(note)});
        events.push_back({time + length, end(note)});
    }
    return track_of(std::move(events));
}

std::string file_bytes(const midi::MidiFile& file) {
    const auto bytes = midi::write(file);
    return {bytes.begin(), bytes.end()};
}

// The file as the song file reader gives it.
SongInput midi_input(const midi::MidiFile& file) {
    return SongInput::from_bytes(file_bytes(file), "tune.mid");
}

midi::MidiFile file_of(std::vector<midi::Track> tracks) {
    midi::MidiFile file;
    file.tracks = std::move(tracks);
    return file;
}

std::string meta_value(const model::Song& song, std::string_view key) {
    for (const auto& [name, entry] : song.get_meta()) {
        if (name == key) {
            return entry.value;
        }
    }
    return "(none)";
}

const midi::Track SCALE = melody({{0, 60}, {480, 62}, {960, 64}, {1440, 65}});

TEST(MidiSongParserTest, NoteIntervalIsTheTypicalGapBetweenNoteStarts) {
    EXPECT_EQ(MidiSongParser::extract_note_interval(SCALE), 481.0);
    // Note ends, note-offs and drum hits do not count as starts.
    EXPECT_EQ(MidiSongParser::extract_note_interval(track_of(
                  {{0, on(60)}, {480, off(60)}, {960, end(60)}, {100, drum(38)}, {200, drum(38)}})),
              std::nullopt);
    // Starts closer than two ticks make no interval.
    EXPECT_EQ(
        MidiSongParser::extract_note_interval(track_of({{0, on(60)}, {1, on(62)}, {2, on(64)}})),
        std::nullopt);
    // Chords do not hide the interval, however full: notes starting together start one beat.
    std::vector<std::pair<std::uint32_t, std::uint8_t>> chords;
    for (const std::uint32_t time : {0U, 480U, 960U}) {
        for (std::uint8_t note = 60; note < 71; ++note) {
            chords.emplace_back(time, note);
        }
    }
    EXPECT_EQ(MidiSongParser::extract_note_interval(melody(chords)), 481.0);
}

TEST(MidiSongParserTest, TracksTakenTogetherShareOneNoteInterval) {
    // Quarter notes in one part, the off-beats in another: together they move in eighths.
    const midi::Track off_beats = melody({{240, 67}, {720, 67}, {1200, 67}});
    const std::vector<midi::Track> parts{SCALE, off_beats};
    EXPECT_EQ(MidiSongParser::extract_note_interval(parts), 241.0);
    // Parts a few ticks apart play the same beats; a chord spread of 16 ticks joins them.
    const std::vector<midi::Track> loose{SCALE, melody({{5, 48}, {484, 50}, {963, 52}})};
    EXPECT_LT(MidiSongParser::extract_note_interval(loose).value(), 10.0);
    EXPECT_EQ(MidiSongParser::extract_note_interval(loose, 16), 481.0);
}

TEST(MidiSongParserTest, NotesBecomeIconsByTheirTiming) {
    struct Case {
        const char* name;
        midi::Track track;
        std::string expected;
    };
    const Case cases[] = {
        {"note ends within half an interval leave no rest", SCALE, "C1 D1 E1 F1"},
        {"a note three intervals after the last keeps its place after two rests",
         track_of({{0, on(60)},
                   {240, off(60)},
                   {480, on(62)},
                   {720, off(62)},
                   {960, on(64)},
                   {1200, off(64)},
                   {2400, on(65)},
                   {2640, off(65)}}),
         "C1 D1 E1 .*2 F1"},
        {"notes starting together form a chord", melody({{0, 60}, {0, 64}, {480, 62}}), "C1E1 D1"},
        {"a note soon after the previous one forms a quick run",
         melody({{0, 60}, {100, 62}, {480, 64}}, 50), "C1-D1 E1"},
        {"the lowest note of a track is in octave 1", melody({{0, 57}, {480, 60}, {960, 72}}),
         "A1 C2 C3"},
        {"a long note end is a rest", melody({{0, 60}, {960, 62}}, 300), "C1 . D1 ."},
        {"a long note end right before the next note is not", melody({{0, 60}, {480, 62}}, 300),
         "C1 D1 ."},
        {"a track that starts late begins with rests", melody({{960, 60}, {1440, 62}}),
         ".*2 C1 D1"},
        {"drum hits are left out, also from the lowest octave",
         track_of({{0, on(62)}, {480, drum(35)}, {960, on(64)}, {960, drum(35)}}), "D1 . E1"},
    };
    const MidiSongParser parser;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parser.parse_notes(c.track, 481), c.expected);
    }
}

TEST(MidiSongParserTest, HugeGapsGiveABoundedRest) {
    const midi::Track track = track_of({{0, on(60)}, {3, on(62)}, {4'000'000'000U, on(64)}});
    EXPECT_EQ(MidiSongParser().parse_notes(track, 3),
              fmt::format("C1 D1 .*{} E1", MidiSongParser::MAX_PAUSES_PER_GAP));
}

TEST(MidiSongParserTest, KeySignaturesAreNamedAsUsual) {
    struct Case {
        std::int8_t sharps_flats;
        bool minor;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {0, false, "C"},  {-3, false, "Eb"},        {6, false, "F#"}, {-7, false, "Cb"},
        {7, false, "C#"}, {0, true, "Am"},          {4, true, "C#m"}, {-7, true, "Abm"},
        {7, true, "A#m"}, {8, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.sharps_flats) << (c.minor ? " minor" : " major"));
        EXPECT_EQ(MidiSongParser::extract_key(
                      track_of({{0, midi::Event::key_signature(0, c.sharps_flats, c.minor)}})),
                  c.expected);
    }
}

TEST(MidiSongParserTest, SongHasMetadataThenTrackInformationAndNotes) {
    midi::MidiFile file = file_of({
        track_of({{0, midi::Event::copyright(0, "Old")},
                  {0, midi::Event::copyright(0, "Band")},
                  {0, midi::Event::track_name(0, "Conductor")}}),
        SCALE,
        SCALE,
    });
    file.tracks[1].events.insert(file.tracks[1].events.begin(),
                                 midi::Event::track_name(0, "Piano"));
    file.tracks[1].events.insert(file.tracks[1].events.begin(),
                                 midi::Event::key_signature(0, 0, true));
    // A track without a name but with a key still gets a heading.
    file.tracks[2].events.insert(file.tracks[2].events.begin(),
                                 midi::Event::key_signature(0, -1, false));

    EXPECT_EQ(
        MidiSongParser().parse_midi(file_bytes(file)),
        (Lines{"#$Title: Conductor", "#$Artist: ", "#$Transcript writer:", "#$Musical key: Am",
               "## Part 1: Piano, 4 notes, C4 to F4, musical key= Am", "C1 D1 E1 F1",
               // The second track with notes is a layer of its own; a track without notes
               // is no part.
               "==", "## Part 2: 4 notes, C4 to F4, musical key= F", "C1 D1 E1 F1"}));
}

// The title is the name of the first track, which names the whole sequence; names of later
// tracks are parts ("Piano"), and a sequencer's default name is no title.
TEST(MidiSongParserTest, TitleIsTheSequenceName) {
    struct Case {
        std::vector<std::pair<std::size_t, std::string>> names;  // track, name
        std::optional<std::string> title;
    };
    const Case cases[] = {
        {{{0, "5432Gone"}, {1, "Alto"}}, "5432Gone"},
        {{{0, "  Be Sharp Boogie "}}, "Be Sharp Boogie"},
        {{{1, "MIDI Ch. 1"}}, std::nullopt},
        {{{0, ""}, {1, "Slagverk"}}, std::nullopt},
        {{{0, "Track 1"}, {1, "Track 2"}}, std::nullopt},
        {{{0, "untitled"}}, std::nullopt},
        {{{0, "Track 66 blues"}}, "Track 66 blues"},
    };
    for (const Case& c : cases) {
        midi::MidiFile file = file_of({track_of({}), SCALE});
        for (const auto& [track, name] : c.names) {
            file.tracks[track].events.insert(file.tracks[track].events.begin(),
                                             midi::Event::track_name(0, name));
        }
        SCOPED_TRACE(c.title.value_or("(none)"));
        EXPECT_EQ(MidiSongParser::extract_sequence_name(file), c.title);
    }
}

TEST(MidiSongParserTest, PartsPlayTogetherAsLayersWithoutTheDrums) {
    midi::MidiFile file = file_of({
        SCALE,
        track_of({{0, midi::Event::track_name(0, "Drums")},
                  {0, drum(36)},
                  {480, drum(38)},
                  {960, drum(36)},
                  {1440, drum(38)}}),
        // A bass in half notes that comes in on the third beat: its icons stand where the
        // melody's icons of the same time stand.
        melody({{960, 48}, {1920, 43}, {2880, 48}}),
    });
    file.tracks[0].events.insert(file.tracks[0].events.begin(),
                                 midi::Event::track_name(0, "Melody"));
    EXPECT_EQ(MidiSongParser().parse_midi(file_bytes(file)),
              (Lines{"#$Title: Melody", "#$Artist: ", "#$Transcript writer:",
                     "## Percussion notes left out: 4", "## Part 1: Melody, 4 notes, C4 to F4",
                     "C1 D1 E1 F1", "==", "## Part 2: 3 notes, G2 to C3", ".*2 C2 . G1 . C2"}));
}

TEST(MidiSongParserTest, PaceIsIconsPerMinuteAtTheFirstTempo) {
    const auto paced = [](std::uint16_t division, std::optional<std::uint32_t> tempo,
                          std::uint32_t step) {
        midi::MidiFile file = file_of({melody({{0, 60}, {step, 62}, {2 * step, 64}})});
        file.division = division;
        if (tempo) {
            file.tracks.front().events.insert(file.tracks.front().events.begin(),
                                              midi::Event::set_tempo(0, *tempo));
        }
        return MidiSongParser().import_midi(file_bytes(file)).pace;
    };
    struct Case {
        const char* name;
        std::optional<int> pace;
        std::optional<int> expected;
    };
    const Case cases[] = {
        // An interval of 481 ticks: 501 ms at 120 quarter notes a minute.
        {"quarter notes without a tempo", paced(480, std::nullopt, 480), 120},
        {"quarter notes at 132", paced(480, 454545, 480), 132},
        {"faster than the tempo question allows", paced(96, 200000, 3), 1200},
        {"slower than it allows", paced(24, 4000000, 480), 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.pace, c.expected);
    }
    // Without notes enough for an interval there is no pace.
    EXPECT_EQ(MidiSongParser().import_midi(file_bytes(file_of({melody({{0, 60}})}))).pace,
              std::nullopt);
}

TEST(MidiSongParserTest, MinorKeysHaveTheirRelativeMajor) {
    const std::pair<std::string_view, std::optional<std::string>> cases[] = {
        {"Dm", "F"},   {"Am", "C"},         {"F#m", "A"},         {"Ebm", "Gb"},      {"A#m", "C#"},
        {"Abm", "Cb"}, {"D", std::nullopt}, {"dm", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& [key, major] : cases) {
        SCOPED_TRACE(key);
        EXPECT_EQ(MidiSongParser::relative_major(key), major);
    }
}

TEST(MidiSongParserTest, TrackInformation) {
    struct Case {
        const char* name;
        midi::Track track;
        std::string expected;
    };
    const Case cases[] = {
        {"nothing to say", SCALE, ""},
        {"a key without notes is not shown",
         track_of({{0, midi::Event::key_signature(0, 2, false)}}), ""},
        {"a name in Latin-1", track_of({{0, midi::Event::track_name(0, "Caf\xE9")}}),
         "## Track name: Café"},
        {"line breaks in a name", track_of({{0, midi::Event::track_name(0, "two\nlines")}}),
         "## Track name: two lines"},
    };
    const MidiSongParser parser;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parser.parse_track_info(c.track), c.expected);
    }
}

TEST(MidiSongParserTest, FileWithOneNoteHasOnlyItsMetadata) {
    const std::string bytes = file_bytes(file_of({melody({{0, 60}})}));
    EXPECT_EQ(MidiSongParser().parse_midi(bytes),
              (Lines{"#$Title:", "#$Artist: ", "#$Transcript writer:"}));
}

TEST(MidiSongParserTest, KeyAndNotesForKeyFinding) {
    const std::string scale = file_bytes(file_of({SCALE}));
    const MidiSongParser parser;
    EXPECT_EQ(parser.find_key(scale), Lines{});
    // Octaves count from middle C's, 0; note ends after a time are rests; drums are left out.
    EXPECT_EQ(parser.collect_notes(scale), (Lines{"C0 . D0 . E0 . F0 ."}));
    midi::MidiFile drummed = file_of({SCALE});
    drummed.tracks.front().events.push_back(drum(42));
    EXPECT_EQ(parser.collect_notes(file_bytes(drummed)), (Lines{"C0 . D0 . E0 . F0 ."}));

    midi::MidiFile keyed =
        file_of({SCALE, track_of({{0, midi::Event::key_signature(0, -2, false)}})});
    EXPECT_EQ(parser.find_key(file_bytes(keyed)), Lines{"Bb"});
}

TEST(MidiSongParserTest, MusicTheoryReadsMidiFilesThroughTheImporter) {
    SongParser song_parser(InputMode::MIDI, "en_US");
    const MusicTheory theory = song_parser.music_theory();

    const SongInput keyed =
        midi_input(file_of({track_of({{0, midi::Event::key_signature(0, 3, true)}}), SCALE}));
    EXPECT_EQ(theory.detect_input_mode(keyed), std::vector{InputMode::MIDI});
    EXPECT_EQ(theory.find_key(keyed), (Lines{"F#m"}));
    // Without a signature the notes decide: G major holds F#.
    const SongInput g_major = midi_input(file_of(
        {melody({{0, 67}, {480, 69}, {960, 71}, {1440, 72}, {1920, 74}, {2400, 76}, {2880, 78}})}));
    EXPECT_EQ(theory.find_key(g_major), (Lines{"G"}));
}

TEST(MidiSongParserTest, SongParserReadsMidiFiles) {
    midi::MidiFile file = file_of({track_of({{0, midi::Event::copyright(0, "All Rights Reserved")},
                                             {0, midi::Event::track_name(0, "Harbour Song")}}),
                                   melody({{0, 60}, {0, 64}, {480, 62}, {960, 64}, {1440, 65}})});
    SongParser parser(InputMode::MIDI, "en_US");
    const model::Song song = parser.parse_song(midi_input(file), "C");
    EXPECT_EQ(meta_value(song, "title"), "Harbour Song");
    EXPECT_EQ(meta_value(song, "artist"), "");
    EXPECT_TRUE(song.get_meta_changed());
    EXPECT_EQ(song.get_num_instruments(), 5U);  // the track's name heading and four icons
    EXPECT_EQ(song.get_num_broken(), 0U);
}

TEST(MidiSongParserTest, MinorKeyIsLaidOutOnItsRelativeMajor) {
    // D minor's scale from D to D, B flat included, over a D minor signature.
    const midi::Track d_minor = melody({{0, 62},
                                        {480, 64},
                                        {960, 65},
                                        {1440, 67},
                                        {1920, 69},
                                        {2400, 70},
                                        {2880, 72},
                                        {3360, 74}});
    midi::MidiFile file =
        file_of({track_of({{0, midi::Event::key_signature(0, -1, true)}}), d_minor});
    SongParser parser(InputMode::MIDI, "en_US");
    ASSERT_EQ(parser.find_key(midi_input(file)), (Lines{"Dm"}));

    // Octave 1 of F begins at F: the shift brings the D up to it.
    const model::Song song = parser.parse_song(midi_input(file), "Dm", 1);
    EXPECT_EQ(song.get_music_key(), "F");
    EXPECT_EQ(meta_value(song, "song_key"), "Dm");
    EXPECT_EQ(song.get_num_instruments(), 9U);  // the part's line and its 8 notes
    EXPECT_EQ(song.get_num_broken(), 0U);
}

// The icon lines of a file's song, without its metadata and headings.
Lines icon_lines(const midi::MidiFile& file) {
    Lines lines = MidiSongParser().parse_midi(file_bytes(file));
    std::erase_if(lines, [](const std::string& line) { return line.starts_with("#"); });
    return lines;
}

// A note-on of channel `channel` (counted from 0).
midi::Event on_channel(std::uint8_t channel, std::uint8_t note, std::uint8_t velocity = 64) {
    return midi::Event::note_on(0, channel, note, velocity);
}

midi::Event time_signature(std::uint8_t numerator, std::uint8_t denominator_power) {
    midi::Event event;
    event.kind = midi::EventKind::META_OTHER;
    event.meta_type = midi::META_TIME_SIGNATURE;
    event.data = {numerator, denominator_power, 24, 8};
    return event;
}

// `count` notes of the C major scale going up and round, one every `step` ticks from `start`.
midi::Track scale_run(std::size_t count, std::uint32_t step, std::uint32_t start = 0) {
    constexpr std::array<std::uint8_t, 7> STEPS{60, 62, 64, 65, 67, 69, 71};
    std::vector<std::pair<std::uint32_t, std::uint8_t>> notes;
    for (std::size_t i = 0; i < count; ++i) {
        notes.emplace_back(start + static_cast<std::uint32_t>(i) * step, STEPS[i % STEPS.size()]);
    }
    return melody(notes, step / 2);
}

std::vector<std::size_t> icons_per_line(const Lines& lines) {
    std::vector<std::size_t> counts;
    for (const std::string& line : lines) {
        counts.push_back(static_cast<std::size_t>(std::ranges::count(line, ' ')) + 1);
    }
    return counts;
}

TEST(MidiSongParserTest, SheetStartsAtTheMusicWithRestsInRuns) {
    struct Case {
        const char* name;
        midi::Track track;
        Lines expected;
    };
    const Case cases[] = {
        {"two bars of silence before the first note are not written",
         melody({{3840, 60}, {4320, 62}, {4800, 64}, {5280, 65}}),
         {"C1 D1 E1 F1"}},
        {"a run of rests is one rest with its count",
         melody({{0, 60}, {480, 62}, {2400, 64}}),
         {"C1 D1 .*3 E1"}},
        {"a rest alone has no count", melody({{0, 60}, {480, 62}, {1440, 64}}), {"C1 D1 . E1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(icon_lines(file_of({c.track})), c.expected);
    }
    // The silence is left out of every part alike: a part that comes in later keeps its rests.
    EXPECT_EQ(icon_lines(file_of({melody({{1920, 60}, {2400, 62}, {2880, 64}}),
                                  melody({{2880, 48}, {3360, 50}})})),
              (Lines{"C1 D1 E1", "==", ".*2 C1 D1"}));
}

TEST(MidiSongParserTest, LinesEndAtBarLines) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::uint32_t, midi::Event>> signatures;
        std::size_t notes;  // eighth notes
        std::vector<std::size_t> icons;
    };
    const Case cases[] = {
        {"4/4 without a time signature: two bars of eight eighths a line", {}, 32, {16, 16}},
        {"3/4: two bars of six eighths a line", {{0, time_signature(3, 2)}}, 24, {12, 12}},
        {"2/4: four bars of four eighths a line", {{0, time_signature(2, 2)}}, 32, {16, 16}},
        {"3/4 then 4/4: the new signature starts a bar",
         {{0, time_signature(3, 2)}, {2880, time_signature(4, 2)}},
         28,
         {12, 16}},
        {"a last bar left short ends the last line", {}, 36, {16, 16, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Timed> conductor;
        for (const auto& [time, event] : c.signatures) {
            conductor.push_back({time, event});
        }
        EXPECT_EQ(
            icons_per_line(icon_lines(file_of({track_of(conductor), scale_run(c.notes, 240)}))),
            c.icons);
    }
    // A first note after the bar line: the bar it is in counts as a bar of the first line.
    EXPECT_EQ(icons_per_line(icon_lines(file_of({scale_run(30, 240, 480)}))),
              (std::vector<std::size_t>{14, 16}));
}

TEST(MidiSongParserTest, EveryPartBreaksAtTheSameBars) {
    // Eighths above, whole notes below: line n of each part is the same two bars.
    EXPECT_EQ(icon_lines(file_of(
                  {scale_run(32, 240), melody({{0, 48}, {1920, 48}, {3840, 48}, {5760, 48}})})),
              (Lines{"C1 D1 E1 F1 G1 A1 B1 C1 D1 E1 F1 G1 A1 B1 C1 D1",
                     "E1 F1 G1 A1 B1 C1 D1 E1 F1 G1 A1 B1 C1 D1 E1 F1", "==", "C1 .*7 C1 .*7",
                     "C1 .*7 C1 ."}));
    // A part that comes in at the third line opens with one line: one pause sign for the two
    // lines of rests before it, then the same bars as the other part.
    const Lines late = icon_lines(file_of({scale_run(48, 240), melody({{7680, 48}, {9600, 48}})}));
    ASSERT_EQ(late.size(), 6U);
    EXPECT_EQ(late[3], "==");
    EXPECT_EQ(late[4], ".*32");
    EXPECT_EQ(late[5].substr(0, 2), "C1");
}

TEST(MidiSongParserTest, TimeFollowsEveryTempoChange) {
    // Quarter notes throughout; after a bar the tempo doubles, so the rest moves in the song's
    // eighths while the first bar keeps a rest after each note.
    std::vector<std::pair<std::uint32_t, std::uint8_t>> notes;
    const std::array<std::uint8_t, 12> pitches{60, 62, 64, 65, 67, 69, 71, 72, 74, 76, 77, 79};
    for (std::uint32_t i = 0; i < pitches.size(); ++i) {
        notes.emplace_back(480 * i, pitches[i]);
    }
    midi::MidiFile file = file_of({track_of({{0, midi::Event::set_tempo(0, 500000)},
                                             {1920, midi::Event::set_tempo(0, 250000)}}),
                                   melody(notes)});
    const Lines expected{"C1 . D1 . E1 . F1 . G1 A1 B1 C2 D2 E2 F2 G2"};
    EXPECT_EQ(icon_lines(file), expected);
    // The pace counts eighths of the first tempo: 241 ticks of 500 000 / 480 µs.
    EXPECT_EQ(MidiSongParser().import_midi(file_bytes(file)).pace, 239);
    // A tempo set in a part's own track counts as well.
    std::swap(file.tracks[0], file.tracks[1]);
    EXPECT_EQ(icon_lines(file), expected);
}

TEST(MidiSongParserTest, FormatZeroFileHasAPartPerChannel) {
    midi::MidiFile file =
        file_of({track_of({{0, midi::Event::track_name(0, "Duet")},
                           {0, on_channel(0, 72)},
                           {0, on_channel(2, 48)},
                           {0, on_channel(MidiSongParser::PERCUSSION_CHANNEL, 36)},
                           {240, on_channel(0, 72, 0)},
                           {480, on_channel(0, 74)},
                           {720, on_channel(0, 74, 0)},
                           {960, on_channel(0, 76)},
                           {960, on_channel(2, 48, 0)},
                           {960, on_channel(2, 43)},
                           {1200, on_channel(0, 76, 0)},
                           {1200, on_channel(2, 43, 0)}})});
    const Lines parts{"## Percussion notes left out: 1",
                      "## Part 1: Channel 1, 3 notes, C5 to E5",
                      "C1 D1 E1",
                      "==",
                      "## Part 2: Channel 3, 2 notes, G2 to C3",
                      "C2 . G1"};
    file.format = 0;
    Lines lines = MidiSongParser().parse_midi(file_bytes(file));
    EXPECT_EQ(lines.front(), "#$Title: Duet");
    EXPECT_EQ(Lines(lines.end() - static_cast<std::ptrdiff_t>(parts.size()), lines.end()), parts);
    // In a file of several tracks a track is a part, whatever its channels.
    file.format = 1;
    EXPECT_EQ(icon_lines(file), (Lines{"C4C2 D4 E4G1"}));
}

TEST(MidiSongParserTest, NotesOffTheHarpAreToldInOneLine) {
    // Two notes above the harp's two octaves, one sharp outside C major, of 36 notes.
    std::vector<std::pair<std::uint32_t, std::uint8_t>> notes;
    for (std::uint32_t i = 0; i < 33; ++i) {
        notes.emplace_back(480 * i, 60);
    }
    notes.emplace_back(480 * 33, 96);
    notes.emplace_back(480 * 34, 98);
    notes.emplace_back(480 * 35, 61);
    const SongInput bytes = midi_input(file_of({melody(notes)}));
    struct Case {
        const char* locale;
        std::string expected;
    };
    const Case cases[] = {
        {"en_US",
         "\ntavrimusic: warning: tune.mid: 3 of 36 notes are off the harp: 2 outside its two "
         "octaves, 1 "
         "not in the key of C\n"},
        {"fr_FR",
         "\ntavrimusic : avertissement : tune.mid : 3 notes sur 36 ne tiennent pas sur la harpe : "
         "2 hors de ses "
         "deux octaves, 1 hors de la tonalité de C\n"},
    };
    // Folded, the notes above the harp are kept, and told with the lost ones.
    {
        std::string said;
        SongParser parser(InputMode::MIDI, "en_US", Warnings::SHOWN,
                          [&](std::string_view text) { said += text; });
        parser.set_range_fit(notation::RangeFit::FOLD);
        parser.set_song_name("tune.mid");
        const model::Song song = parser.parse_song(bytes, "C");
        EXPECT_EQ(said,
                  "\ntavrimusic: warning: tune.mid: 1 of 36 notes are off the harp: 1 not in the "
                  "key of C; 2 "
                  "more moved by whole octaves into its two octaves\n");
        EXPECT_EQ(song.get_num_broken(), 1U);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        std::string said;
        SongParser parser(InputMode::MIDI, c.locale, Warnings::SHOWN,
                          [&](std::string_view text) { said += text; });
        parser.set_song_name("tune.mid");
        const model::Song song = parser.parse_song(bytes, "C");
        EXPECT_EQ(said, c.expected);
        EXPECT_EQ(parser.get_note_error_counts().lost(), 3U);
        EXPECT_EQ(song.get_num_broken(), 3U);
    }
    // Quiet parsers say nothing, and a song without lost notes needs no line.
    std::string said;
    SongParser quiet(InputMode::MIDI, "en_US", Warnings::SILENT,
                     [&](std::string_view text) { said += text; });
    static_cast<void>(quiet.parse_song(bytes, "C"));
    SongParser shown(InputMode::MIDI, "en_US", Warnings::SHOWN,
                     [&](std::string_view text) { said += text; });
    static_cast<void>(shown.parse_song(midi_input(file_of({SCALE})), "C"));
    EXPECT_EQ(said, "");
}

PartInfo part(std::size_t number, std::string name, std::size_t places, double mean_pitch) {
    return {.number = number,
            .name = std::move(name),
            .notes = places,
            .lowest = 0,
            .highest = 0,
            .mean_pitch = mean_pitch,
            .places = places};
}

std::vector<std::size_t> numbers(const std::vector<PartInfo>& parts) {
    std::vector<std::size_t> result;
    for (const PartInfo& each : parts) {
        result.push_back(each.number);
    }
    return result;
}

// The melody is the highest of the parts that play at least half as often as the busiest.
TEST(MidiSongParserTest, MelodyIsTheHighestPartThatPlaysMostOfTheTime) {
    struct Case {
        const char* name;
        std::vector<PartInfo> parts;
        std::vector<std::size_t> order;
    };
    const Case cases[] = {
        {"a busy high part before a busier bass and a sparse higher part",
         {part(1, "Bass", 40, 40), part(2, "Tune", 24, 72), part(3, "Bells", 6, 84)},
         {2, 1, 3}},
        {"half as busy as the busiest still plays most of the time",
         {part(1, "", 40, 60), part(2, "", 20, 61)},
         {2, 1}},
        {"less than half does not", {part(1, "", 40, 60), part(2, "", 19, 90)}, {1, 2}},
        {"equal parts keep the file's order", {part(1, "", 8, 60), part(2, "", 8, 60)}, {1, 2}},
        {"no parts", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(numbers(MidiSongParser::melody_order(c.parts)), c.order);
    }
    // In a song the melody's lines come first, under the number it has in the file.
    const midi::Track bass = melody({{0, 36}, {480, 43}, {960, 36}, {1440, 43}});
    EXPECT_EQ(icon_lines(file_of({bass, melody({{0, 72}, {480, 74}, {960, 76}})})),
              (Lines{"C1 D1 E1", "==", "C1 G1 C1 G1"}));
    Lines lines = MidiSongParser().parse_midi(
        file_bytes(file_of({bass, melody({{0, 72}, {480, 74}, {960, 76}})})));
    std::erase_if(lines, [](const std::string& line) { return !line.starts_with("## Part"); });
    EXPECT_EQ(lines, (Lines{"## Part 2: 3 notes, C5 to E5", "## Part 1: 4 notes, C2 to G2"}));
    // A sharp in a heading would cut it in two: the sharp sign stands in its place.
    lines = MidiSongParser().parse_midi(file_bytes(file_of({melody({{0, 61}, {480, 70}})})));
    std::erase_if(lines, [](const std::string& line) { return !line.starts_with("## Part"); });
    EXPECT_EQ(lines, (Lines{"## Part 1: 2 notes, C\u266F4 to A\u266F4"}));
}

TEST(MidiSongParserTest, PartsAreChosenByNumberNameOrMelody) {
    // As shown: the melody (part 2) first.
    const std::vector<PartInfo> shown{part(2, "Flute", 20, 80), part(1, "Piano", 30, 60),
                                      part(3, "Bass", 30, 40)};
    struct Case {
        std::vector<std::string> wanted;
        std::vector<std::size_t> kept;
    };
    const Case cases[] = {
        {{}, {2, 1, 3}},
        {{"melody"}, {2}},
        {{"MELODY"}, {2}},
        {{"3", "1"}, {3, 1}},
        {{"piano", " Bass "}, {1, 3}},
        {{"2", "flute", "melody"}, {2}},
    };
    const MidiSongParser parser;
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{}", fmt::join(c.wanted, ",")));
        EXPECT_EQ(numbers(parser.select_parts(shown, c.wanted)), c.kept);
    }
    for (const std::string unknown : {"4", "Drums", "0"}) {
        SCOPED_TRACE(unknown);
        try {
            static_cast<void>(parser.select_parts(shown, {"1", unknown}));
            ADD_FAILURE() << "no error";
        } catch (const SongParserError& error) {
            EXPECT_EQ(std::string(error.what()),
                      fmt::format("no part '{}' in this file, whose parts are 2 Flute, 1 Piano, "
                                  "3 Bass (give their numbers, their names or melody)",
                                  unknown));
        }
    }
    // A song of the parts kept holds them alone, from their first note.
    const midi::MidiFile file = file_of(
        {melody({{0, 36}, {480, 43}, {960, 36}, {1440, 43}}), melody({{960, 72}, {1440, 74}})});
    EXPECT_EQ(icon_lines(file), (Lines{".*2 C1 D1", "==", "C1 G1 C1 G1"}));
    const Lines kept = MidiSongParser().import_midi(file_bytes(file), {"melody"}).lines;
    EXPECT_EQ(Lines(kept.begin() + 3, kept.end()),
              (Lines{"## Part 2: 2 notes, C5 to D5", "C1 D1"}));
}

TEST(MidiSongParserTest, HostileFilesGiveAMessageAndNoSong) {
    const std::string scale = file_bytes(file_of({SCALE}));
    std::string absurd_track = scale;
    absurd_track.replace(18, 4, "\x7F\xFF\xFF\xFF");  // track length far beyond the file
    std::string absurd_header = scale;
    absurd_header.replace(4, 4, "\xFF\xFF\xFF\xFF");  // header length
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"not MIDI", "RIFF....WAVE"},
        {"header only", "MThd"},
        {"truncated", scale.substr(0, scale.size() - 5)},
        {"absurd track length", absurd_track},
        {"absurd header length", absurd_header},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        support::OutputCapture capture;
        EXPECT_EQ(MidiSongParser("en_US", Warnings::SHOWN).parse_midi(c.bytes), Lines{});
        EXPECT_THAT(capture.take(),
                    testing::StartsWith(
                        "tavrimusic: error: the file is not a MIDI file that can be read: "));
        const MidiSongParser quiet;
        EXPECT_EQ(quiet.find_key(c.bytes), Lines{});
        EXPECT_EQ(quiet.collect_notes(c.bytes), std::nullopt);
        EXPECT_EQ(capture.take(), "");
    }
}

}  // namespace
}  // namespace tavri::parsers
