/*
 * Checks the song renderer by its finished bytes, not by its inner state. Most tests build a small
 * song, render it, read the file back and compare each track as lines of text, where "+n" is the
 * delta in ticks since the previous event. The key and tempo tests also capture the printed output
 * to check the warnings. The last test gives the file to midicsv, so that an error shared by our
 * writer and reader would still show.
 */
#include "render/midi/midi_song_renderer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "render/testing/midi_dump.h"
#include "render/testing/song_fixtures.h"
#include "support/output.h"
#include "support/testing/temp_dir.h"

namespace tavri::render::midi {
namespace {

namespace fs = std::filesystem;
namespace smf = support::midi;
using render::testing::a1_b2c3;
using render::testing::dump;
using render::testing::icon;
using render::testing::layer_mark;
using render::testing::line_of;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Lines = std::vector<std::string>;

// Renders the song and reads the file back through our own reader.
smf::MidiFile render_and_read(const model::Song& song, std::optional<double> bpm = 220) {
    // The explicit 220 bpm default keeps the tick counts in these tests fixed even if the
    // renderer's own default tempo changes.
    auto buffers = MidiSongRenderer("en_US", bpm).write_buffers(song);
    EXPECT_TRUE(buffers.has_value());
    EXPECT_EQ(buffers->size(), 1U);
    const auto& bytes = std::get<ByteBuffer>(buffers->front()).bytes;
    auto file = smf::read(bytes);
    EXPECT_TRUE(file.has_value()) << file.error();
    return *file;
}

std::vector<Lines> dump_tracks(const smf::MidiFile& file) {
    std::vector<Lines> tracks;
    for (const auto& track : file.tracks) {
        tracks.push_back(dump(track.events));
    }
    return tracks;
}

// Tempo 272727 µs (220 bpm); a chord lasts 968 ticks of 480 per quarter note.
const Lines HEADER_C{"+0 tempo 272727", "+0 key 0 major"};
// A1 is the first key of the C major scale, pitch 60. Each chord waits 96 ticks before it sounds,
// so one chord moves the track on by 1064 ticks.
const Lines A1{"+96 on 60 v64", "+968 off 60 v64"};
// The second note starts and stops with the first, hence its deltas of 0. On a harp five keys
// wide, (1, 1) is key 6, or 71, and (2, 2) is key 12, or 81: one octave and nine semitones above
// 60.
const Lines B2C3{"+96 on 71 v64", "+0 on 81 v64", "+968 off 71 v64", "+0 off 81 v64"};

// Joins the parts in order, so that an expected track reads as header, chords and end.
Lines concat(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

TEST(MidiSongRenderer, OneHarpLine) {
    model::Song song("en_US");
    song.add_line(a1_b2c3());
    const smf::MidiFile file = render_and_read(song);
    EXPECT_EQ(file.format, 1);
    EXPECT_EQ(file.division, 480);
    EXPECT_THAT(dump_tracks(file), ElementsAre(Lines{"+0 copyright /", "+0 end"},
                                               concat({HEADER_C, A1, B2C3, {"+0 end"}})));
}

TEST(MidiSongRenderer, LayerMarksOpenTracksAndTextLinesAreSkipped) {
    model::Song song("en_US");
    song.add_line(line_of(layer_mark("Piano")));
    song.add_line(line_of(render::testing::lyric("la la")));
    song.add_line(line_of(icon({{{0, 0}}})));
    song.add_line(line_of(render::testing::rule()));
    song.add_line(line_of(layer_mark("")));
    song.add_line(line_of(icon({{{1, 1}}, {{2, 2}}})));
    const auto tracks = dump_tracks(render_and_read(song));
    ASSERT_EQ(tracks.size(), 4U);
    // The first mark comes before any note, so track 1 keeps just its header.
    EXPECT_EQ(tracks[1], concat({HEADER_C, {"+0 end"}}));
    // The lyric before the icon and the rule after it add neither events nor time: the chord still
    // starts at +96.
    EXPECT_EQ(tracks[2], concat({HEADER_C, A1, {"+0 end"}}));
    EXPECT_EQ(tracks[3], concat({HEADER_C, B2C3, {"+0 end"}}));
}

TEST(MidiSongRenderer, RepeatedIconIsWrittenAgainInARow) {
    model::Song song("en_US");
    // The count of 3 belongs to the first icon alone; the second one in the line is written once.
    song.add_line(line_of(icon({{{0, 0}}}, 3), icon({{{1, 1}}, {{2, 2}}})));
    const auto tracks = dump_tracks(render_and_read(song));
    ASSERT_EQ(tracks.size(), 2U);
    EXPECT_EQ(tracks[1], concat({HEADER_C, A1, A1, A1, B2C3, {"+0 end"}}));
}

TEST(MidiSongRenderer, CopyrightIsArtistAndTranscript) {
    model::Song song("en_US");
    song.set_meta({.title = {}, .artist = "Band", .transcript = "Writer", .song_key = {}});
    EXPECT_EQ(dump(render_and_read(song).tracks[0].events[0]), "+0 copyright Band/Writer");
}

// Covers both uses of the key: the signature comes from the derived name, while the pitches follow
// the song's own key. "C#" is signed as C# minor with 4 sharps, not C# major with 7, yet its first
// note is 61. The flat and natural keys keep their major signature.
TEST(MidiSongRenderer, SharpKeysAreWrittenAsTheMinorKeyOfTheirLetter) {
    struct Case {
        std::string key;
        std::string signature;
        int first_pitch;
        bool error;
    };
    const std::vector<Case> cases{
        {"C", "+0 key 0 major", 60, false},   {"C#", "+0 key 4 minor", 61, false},
        {"F#", "+0 key 3 minor", 66, false},  {"G#", "+0 key 5 minor", 68, false},
        {"A#", "+0 key 7 minor", 70, false},  {"Eb", "+0 key -3 major", 63, false},
        {"Gb", "+0 key -6 major", 66, false}, {"B", "+0 key 5 major", 71, false},
        {"", "+0 key 0 major", 60, true},     {"H", "+0 key 0 major", 60, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("key " + c.key);
        model::Song song("en_US", c.key);
        song.add_line(line_of(icon({{{0, 0}}})));
        // Declared before the render so that it catches the warning, and anew for each case so
        // that no text carries over from the one before.
        support::OutputCapture output;
        const auto tracks = dump_tracks(render_and_read(song));
        // Entry 0 is the tempo, entry 1 the key signature and entry 2 the first note.
        EXPECT_EQ(tracks[1][1], c.signature);
        EXPECT_EQ(tracks[1][2], fmt::format("+96 on {} v64", c.first_pitch));
        // A valid key must print nothing at all, so the expected text is then empty.
        EXPECT_EQ(output.text(),
                  c.error ? fmt::format("tavrimusic: warning: the key '{}' has no key signature: "
                                        "the MIDI file is written in C\n",
                                        c.key)
                          : "");
    }
}

// The tempo and the tick length change together. At 440 bpm the tempo is 136363 and a second is
// 3520 ticks, so a chord lasts 0.55 * 3520 * 220 / 440 = 968 ticks, the same as at 220.
TEST(MidiSongRenderer, AChordLastsAboutTwoQuarterNotesAtAnyTempo) {
    struct Case {
        std::optional<double> bpm;
        std::uint32_t tempo;
        bool error;
    };
    const std::vector<Case> cases{
        {std::nullopt, 272727, false},
        {120, 500000, false},
        {440, 136363, false},
        {60, 1000000, false},
        {0, 272727, true},
        {-10, 272727, true},
        {NAN, 272727, true},
        {INFINITY, 272727, true},
        {1, 272727, true},  // a minute per beat does not fit the 24-bit tempo
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bpm ? fmt::format("{} bpm", *c.bpm) : "no tempo");
        model::Song song("en_US");
        song.add_line(line_of(icon({{{0, 0}}})));
        support::OutputCapture output;
        const smf::MidiFile file = render_and_read(song, c.bpm);
        const auto& events = file.tracks.at(1).events;
        EXPECT_EQ(events.at(0).tempo, c.tempo);
        // Event 3 is the note off, after tempo, key and note on, so its delta is the chord's
        // length: 968 / 480 is about 2.017.
        EXPECT_NEAR(events.at(3).delta / 480.0, 2.02, 0.01);
        // The tempo is dereferenced in the error branch alone, which the case without a tempo does
        // not take.
        EXPECT_EQ(output.text(),
                  c.error ? fmt::format("tavrimusic: warning: a tempo of {} bpm cannot be written "
                                        "in a MIDI file: 220 bpm is used\n",
                                        *c.bpm)
                          : "");
    }
}

// ---- the written file as another MIDI tool reads it

std::optional<fs::path> find_on_path(const std::string& program) {
    // Searches the folders in PATH order and returns the first match. An unset PATH is read as
    // empty text and finds nothing.
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const fs::path candidate = fs::path(folder) / program;
        std::error_code error;
        // An empty folder name would make the candidate relative to the working directory, so it
        // is passed over. The error_code overload keeps a folder that can't be read from throwing.
        if (!folder.empty() && fs::is_regular_file(candidate, error)) {
            return candidate;
        }
    }
    return std::nullopt;
}

// Returns what the command prints, or empty text when it can't be started, which then fails the
// caller's text checks.
std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return out;
    }
    char chunk[512];
    // fgets takes at most 511 characters at a time; a longer line arrives in pieces that are
    // joined here.
    while (std::fgets(chunk, sizeof(chunk), pipe) != nullptr) {
        out += chunk;
    }
    ::pclose(pipe);
    return out;
}

TEST(MidiSongRenderer, WrittenFileReadsBackInMidicsv) {
    const auto midicsv = find_on_path("midicsv");
    if (!midicsv) {
        GTEST_SKIP() << "midicsv is not installed";
    }
    model::Song song("en_US", "D");
    song.set_meta({.title = {}, .artist = "Band", .transcript = "Writer", .song_key = {}});
    song.add_line(a1_b2c3());
    auto buffers = MidiSongRenderer("en_US", 220).write_buffers(song);
    ASSERT_TRUE(buffers.has_value());
    const support::testing::TempDir temp("tavri_midi_");
    const auto& bytes = std::get<ByteBuffer>(buffers->front()).bytes;
    // The size is passed because MIDI data contains zero bytes, at which a plain C string would
    // end.
    const fs::path file = temp.write(
        "song.mid", std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    // Error output is merged in, so a complaint from midicsv appears in the failure message.
    const std::string csv = run(fmt::format("'{}' '{}' 2>&1", midicsv->string(), file.string()));

    // Format 1, two tracks, 480 ticks per quarter note. midicsv counts tracks from 1, so our track
    // 0 is its track 1.
    EXPECT_THAT(csv, HasSubstr("0, 0, Header, 1, 2, 480\n"));
    EXPECT_THAT(csv, HasSubstr("1, 0, Copyright_t, \"Band/Writer\"\n"));
    EXPECT_THAT(csv, HasSubstr("2, 0, Tempo, 272727\n"));
    EXPECT_THAT(csv, HasSubstr("2, 0, Key_signature, 2, \"major\"\n"));
    // D major: A1 is 62; B2 and C3 are 73 and 83. Times are absolute.
    EXPECT_THAT(csv, HasSubstr("2, 96, Note_on_c, 0, 62, 64\n"
                               "2, 1064, Note_off_c, 0, 62, 64\n"
                               "2, 1160, Note_on_c, 0, 73, 64\n"
                               "2, 1160, Note_on_c, 0, 83, 64\n"
                               "2, 2128, Note_off_c, 0, 73, 64\n"
                               "2, 2128, Note_off_c, 0, 83, 64\n"
                               "2, 2128, End_track\n"));
}

}  // namespace
}  // namespace tavri::render::midi
