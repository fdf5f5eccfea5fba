/*
 * Checks the Standard MIDI File code through its public functions, in three ways. Files built as
 * event structs go through the writer and back through the reader; byte arrays assembled by hand
 * give the reader layouts and faults that the writer is not used for here; and structs passed
 * straight to the timing functions are compared with worked-out tick counts. The helpers below
 * build these inputs from scratch on each call, so the tests share no state and can run in any
 * order.
 */
#include "support/midi_file.h"

#include <gtest/gtest.h>

namespace midi = tavri::support::midi;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Neither track carries an End of Track event, so one that reads back must have come from the
// writer. The deltas 96, 960 and 200000 take one, two and three bytes as variable-length numbers.
midi::MidiFile sample_file() {
    midi::MidiFile file;
    file.format = 1;
    file.division = 480;
    file.tracks.push_back({{midi::Event::copyright(0, "Band/Writer")}});
    file.tracks.push_back({{
        midi::Event::set_tempo(0, 272727),
        midi::Event::key_signature(0, -3, false),
        midi::Event::note_on(96, 0, 60, 64),
        midi::Event::note_off(960, 0, 60, 64),
        midi::Event::note_on(200000, 0, 71, 64),
    }});
    return file;
}

// Format 1 with division 0x01E0, which is 480. The count fills just the low byte of its field, so
// it must stay below 256.
Bytes header(std::uint16_t tracks) {
    return {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, static_cast<std::uint8_t>(tracks), 0x01, 0xE0};
}

// Works on its own copy of `file` and leaves the track count in the header alone, so the caller
// must announce the right number through header(). The length is stored big-endian in its two low
// bytes, which limits `body` to 65535 bytes.
Bytes with_track(Bytes file, const Bytes& body) {
    const Bytes chunk = {'M',
                         'T',
                         'r',
                         'k',
                         0,
                         0,
                         static_cast<std::uint8_t>(body.size() >> 8),
                         static_cast<std::uint8_t>(body.size())};
    file.insert(file.end(), chunk.begin(), chunk.end());
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

}  // namespace

TEST(MidiFile, WrittenFileReadsBackWithEndOfTrackAdded) {
    const Bytes bytes = midi::write(sample_file());
    const auto read = midi::read(bytes);
    // The message is evaluated only on failure, which matters because error() may not be called on
    // a result that holds a value.
    ASSERT_TRUE(read.has_value()) << read.error();
    EXPECT_EQ(read->format, 1);
    EXPECT_EQ(read->division, 480);
    ASSERT_EQ(read->tracks.size(), 2U);
    EXPECT_EQ(read->tracks[0].events[0].kind, midi::EventKind::COPYRIGHT);
    EXPECT_EQ(read->tracks[0].events[0].text, "Band/Writer");
    EXPECT_EQ(read->tracks[0].events.back().kind, midi::EventKind::END_OF_TRACK);

    const auto& events = read->tracks[1].events;
    // Five events were written; the sixth is the added End of Track.
    ASSERT_EQ(events.size(), 6U);
    EXPECT_EQ(events[0].tempo, 272727U);
    EXPECT_EQ(events[1].sharps_flats, -3);
    EXPECT_FALSE(events[1].minor);
    EXPECT_EQ(events[2].kind, midi::EventKind::NOTE_ON);
    EXPECT_EQ(events[2].delta, 96U);
    EXPECT_EQ(events[3].kind, midi::EventKind::NOTE_OFF);
    EXPECT_EQ(events[3].delta, 960U);
    EXPECT_EQ(events[4].delta, 200000U);  // three-byte variable-length number
    EXPECT_EQ(events[4].note, 71);
    EXPECT_EQ(events[5].kind, midi::EventKind::END_OF_TRACK);
}

TEST(MidiFile, WriterEndsEveryTrackOnce) {
    midi::MidiFile file = sample_file();
    // A track ended early drops what follows its end; an empty track still gets one.
    midi::Event end;
    end.kind = midi::EventKind::END_OF_TRACK;
    file.tracks[0].events.push_back(end);
    file.tracks[0].events.push_back(midi::Event::note_on(5, 0, 60, 64));
    file.tracks.emplace_back();

    midi::FileWriter writer(file.format, file.division);
    for (const midi::Track& track : file.tracks) {
        // Needed for the empty third track too: it gets no add() call, so nothing else would start
        // it. finish() then closes that last track.
        writer.begin_track();
        for (const midi::Event& event : track.events) {
            writer.add(event);
        }
    }
    const Bytes streamed = writer.finish();
    const auto read = midi::read(streamed);
    ASSERT_TRUE(read.has_value()) << read.error();
    ASSERT_EQ(read->tracks.size(), 3U);
    EXPECT_EQ(read->tracks[0].events.size(), 2U);
    ASSERT_EQ(read->tracks[2].events.size(), 1U);
    EXPECT_EQ(read->tracks[2].events[0].kind, midi::EventKind::END_OF_TRACK);
}

TEST(MidiFile, RunningStatusAndOtherChannelMessages) {
    // note on 60, running-status note on 64 (velocity 0), program change, then end.
    const Bytes body = {0x00, 0x90, 60, 64, 0x10, 64, 0, 0x00, 0xC0, 5, 0x00, 0xFF, 0x2F, 0x00};
    const auto read = midi::read(with_track(header(1), body));
    ASSERT_TRUE(read.has_value()) << read.error();
    const auto& events = read->tracks[0].events;
    ASSERT_EQ(events.size(), 4U);
    EXPECT_EQ(events[1].kind, midi::EventKind::NOTE_ON);
    EXPECT_EQ(events[1].note, 64);
    EXPECT_EQ(events[1].velocity, 0);
    // After the first note, 0x10 is read as a delta and 64, being below 0x80, as data for the
    // still valid status 0x90.
    EXPECT_EQ(events[1].delta, 0x10U);
    EXPECT_EQ(events[2].kind, midi::EventKind::CHANNEL_OTHER);
    EXPECT_EQ(events[2].data, Bytes{5});
}

TEST(MidiFile, UnknownChunksAreSkipped) {
    Bytes file = header(1);
    // A chunk with a two-byte payload. It must not count towards the one track that the header
    // announces.
    const Bytes junk = {'J', 'U', 'N', 'K', 0, 0, 0, 2, 1, 2};
    file.insert(file.end(), junk.begin(), junk.end());
    file = with_track(file, {0x00, 0xFF, 0x2F, 0x00});
    const auto read = midi::read(file);
    ASSERT_TRUE(read.has_value()) << read.error();
    EXPECT_EQ(read->tracks.size(), 1U);
}

TEST(MidiFile, MalformedFilesGiveErrors) {
    struct Case {
        const char* name;
        Bytes bytes;
        const char* message_part;
    };
    // Each case breaks one rule, and `message_part` ties the failure to that rule rather than to
    // an accidental one. For example, "endless number" has four bytes with the continuation bit
    // set, and "meta past end" announces 0x7F bytes of text but holds one.
    const Case cases[] = {
        {"empty", {}, "past the end"},
        {"not midi", {'R', 'I', 'F', 'F', 0, 0, 0, 6}, "MThd"},
        {"short header", {'M', 'T', 'h', 'd', 0, 0, 0, 2, 0, 1}, "shorter than 6"},
        {"header length past end",
         {'M', 'T', 'h', 'd', 0x7F, 0xFF, 0xFF, 0xFF, 0, 1},
         "past the end"},
        {"zero division", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 0, 0, 0}, "division"},
        {"absurd track length",
         [] {
             Bytes b = header(1);
             // The length is close to the 32-bit limit on purpose: added to the payload's offset
             // of 22 in 32 bits, 0xFFFFFFF0 would wrap round to 6 and look as if it fits.
             const Bytes chunk = {'M', 'T', 'r', 'k', 0xFF, 0xFF, 0xFF, 0xF0, 0x00};
             b.insert(b.end(), chunk.begin(), chunk.end());
             return b;
         }(),
         "past the end"},
        {"missing tracks", header(2), "announces 2 tracks"},
        {"data byte first", with_track(header(1), {0x00, 0x40, 0x40}), "without a status"},
        {"endless number", with_track(header(1), {0x81, 0x82, 0x83, 0x84, 0x05}), "four bytes"},
        {"meta past end", with_track(header(1), {0x00, 0xFF, 0x03, 0x7F, 'a'}), "past the end"},
        {"cut note", with_track(header(1), {0x00, 0x90, 60}), "past the end"},
        {"bad status", with_track(header(1), {0x00, 0xF8, 0x00}), "unknown status"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = midi::read(c.bytes);
        // A failure here leaves the whole test, so the cases after it do not run.
        ASSERT_FALSE(read.has_value());
        EXPECT_NE(read.error().find(c.message_part), std::string::npos) << read.error();
    }
}

TEST(MidiFile, EveryTruncationAndByteFlipIsHandled) {
    const Bytes good = midi::write(sample_file());
    for (std::size_t size = 0; size < good.size(); ++size) {
        const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
        (void)midi::read(cut);  // must neither crash nor read past the end (sanitizers watch)
    }
    // Inverts one byte at a time in a fresh copy. The result is ignored because some flips, such
    // as one inside a text, can still leave a readable file.
    for (std::size_t i = 0; i < good.size(); ++i) {
        Bytes flipped = good;
        flipped[i] ^= 0xFF;
        (void)midi::read(flipped);
    }
    SUCCEED();
}

TEST(MidiFile, TickLengthComesFromTheFirstTempoAndTheDivision) {
    const auto tempo_at = [](std::uint32_t delta, std::uint32_t tempo) {
        return midi::Track{{midi::Event::set_tempo(delta, tempo)}};
    };
    struct Case {
        const char* name;
        std::uint16_t division;
        std::vector<midi::Track> tracks;
        std::uint32_t tempo;
        std::optional<double> milliseconds;
    };
    // Worked numbers: 750000 microseconds over 250 ticks is 3 ms a tick. In 0xE728 the high byte
    // is -25 as a signed number and the low byte is 40, so 25 * 40 = 1000 ticks a second, or 1 ms
    // each.
    const Case cases[] = {
        {"no tempo: 120 quarter notes a minute", 500, {{}}, 500000, 1.0},
        {"the earliest tempo of any track",
         250,
         {tempo_at(10, 400000), tempo_at(5, 750000)},
         750000,
         3.0},
        {"at the same time the first track's",
         250,
         {tempo_at(5, 400000), tempo_at(5, 750000)},
         400000,
         1.6},
        {"SMPTE: 25 frames of 40 ticks a second", 0xE728, {tempo_at(0, 750000)}, 750000, 1.0},
        {"SMPTE without ticks per frame", 0xE700, {}, 500000, std::nullopt},
        {"a tempo of 0", 480, {tempo_at(0, 0)}, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        midi::MidiFile file;
        file.division = c.division;
        // Set by hand because these files do not come from read(); the top bit of the division
        // word marks SMPTE timing.
        file.smpte = (c.division & 0x8000U) != 0;
        file.tracks = c.tracks;
        EXPECT_EQ(midi::first_tempo(file), c.tempo);
        // Compares optionals, so an absent value must match std::nullopt, and the doubles must be
        // exactly equal.
        EXPECT_EQ(midi::milliseconds_per_tick(file), c.milliseconds);
    }
}

namespace {

// The denominator is given as a power of two: 6 and 3 mean 6/8.
midi::Event time_signature(std::uint32_t delta, std::uint8_t numerator,
                           std::uint8_t denominator_power) {
    midi::Event event;
    event.delta = delta;
    event.kind = midi::EventKind::META_OTHER;
    event.meta_type = midi::META_TIME_SIGNATURE;
    event.data = {numerator, denominator_power, 24, 8};
    return event;
}

}  // namespace

TEST(MidiFile, TempoMapTimesTicksAtTheFirstTempo) {
    midi::MidiFile file;
    file.tracks.push_back({{midi::Event::set_tempo(480, 500000)}});
    file.tracks.push_back(
        {{midi::Event::set_tempo(960, 250000), midi::Event::set_tempo(480, 1000000)}});
    // From 960 a tick counts 250000 / 500000 = 0.5, so 1200 maps to 960 + 240 * 0.5 = 1080. From
    // 1440 it counts 2, so 1540 maps to 1200 + 100 * 2 = 1400.
    const midi::TempoMap tempo(file);
    // The first tempo holds from the start; twice as fast from 960, half as fast from 1440.
    const std::pair<std::uint64_t, double> cases[] = {{0, 0},       {480, 480},   {960, 960},
                                                      {1200, 1080}, {1440, 1200}, {1540, 1400}};
    for (const auto& [tick, steady] : cases) {
        EXPECT_DOUBLE_EQ(tempo.steady_ticks(tick), steady) << tick;
    }
    // Without tempo changes, or with frames for ticks, a tick is a tick.
    file.tracks.pop_back();
    EXPECT_EQ(midi::TempoMap(file).steady_ticks(123456789), 123456789.0);
    // Now tick 10 has the earliest tempo and tick 480 one five times slower. If tempos counted
    // here, tick 1000 would map to 480 + 520 * 5 = 3080.
    file.tracks.push_back({{midi::Event::set_tempo(10, 100000)}});
    file.smpte = true;
    file.division = 0xE728;
    EXPECT_EQ(midi::TempoMap(file).steady_ticks(1000), 1000.0);
}

TEST(MidiFile, BarsComeFromTheTimeSignatures) {
    struct Case {
        const char* name;
        std::vector<midi::Event> signatures;
        std::uint64_t end;
        std::vector<std::uint64_t> bars;
    };
    // At the default 480 ticks a quarter note, 4/4 lasts 1920 ticks and both 3/4 and 6/8 last
    // 1440. The 6/8 case shows that a bar starting exactly at `end` is included. In the mid-bar
    // case the default 4/4 bar is cut at 1000, and the next starts at 1000 + 1920 = 2920.
    const Case cases[] = {
        {"4/4 without a signature", {}, 4000, {0, 1920, 3840}},
        {"3/4", {time_signature(0, 3, 2)}, 3000, {0, 1440, 2880}},
        {"6/8", {time_signature(0, 6, 3)}, 1440, {0, 1440}},
        {"3/4 then 2/4 from its third bar",
         {time_signature(0, 3, 2), time_signature(2880, 2, 2)},
         5000,
         {0, 1440, 2880, 3840, 4800}},
        {"a signature mid-bar starts a bar", {time_signature(1000, 4, 2)}, 3000, {0, 1000, 2920}},
        {"a signature without beats is ignored", {time_signature(0, 0, 2)}, 2000, {0, 1920}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        midi::MidiFile file;
        file.tracks.push_back({c.signatures});
        EXPECT_EQ(midi::bar_starts(file, c.end), c.bars);
    }
    // Bars of a tick over billions of ticks stay bounded.
    midi::MidiFile file;
    // With one tick a quarter note, a 1/4 bar is a single tick, so without the limit the result
    // would hold about four billion entries.
    file.division = 1;
    file.tracks.push_back({{time_signature(0, 1, 2)}});
    EXPECT_EQ(midi::bar_starts(file, 4'000'000'000U).size(), midi::MAX_BARS);
}
