#include "parsers/song_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavri::parsers {
namespace {

using Lines = std::vector<std::string>;

TEST(SongInputTest, TextAndBytesKeepTheirForm) {
    const std::string midi("MThd\x00\x00\x00\x06\nrest", 13);
    const struct {
        const char* label;
        SongInput input;
        bool bytes;
        bool empty;
        bool midi;       // as notation detection takes it: bytes only
        bool midi_text;  // as key finding takes it: text too
        Lines lines;
        std::string content;
    } cases[] = {
        {"nothing", SongInput(), false, true, false, false, {}, ""},
        {"text",
         SongInput({"A1 B1\n", "C1"}),
         false,
         false,
         false,
         false,
         {"A1 B1\n", "C1"},
         "A1 B1\nC1"},
        {"text that starts like MIDI",
         SongInput({"MThd text"}),
         false,
         false,
         false,
         true,
         {"MThd text"},
         "MThd text"},
        {"MIDI bytes",
         SongInput::from_bytes(midi),
         true,
         false,
         true,
         true,
         {std::string("MThd\x00\x00\x00\x06\n", 9), "rest"},
         midi},
        {"other bytes",
         SongInput::from_bytes("RIFF\nWAVE"),
         true,
         false,
         false,
         false,
         {"RIFF\n", "WAVE"},
         "RIFF\nWAVE"},
        {"no bytes", SongInput::from_bytes(""), true, true, false, false, {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.input.is_bytes(), c.bytes);
        EXPECT_EQ(c.input.text_lines() == nullptr, c.bytes);
        EXPECT_EQ(c.input.empty(), c.empty);
        EXPECT_EQ(c.input.starts_like_midi(false), c.midi);
        EXPECT_EQ(c.input.starts_like_midi(true), c.midi_text);
        EXPECT_EQ(c.input.lines(), c.lines);
        EXPECT_EQ(c.input.content(), c.content);
    }
    EXPECT_EQ(SongInput::from_bytes("x", "tune.mid").origin(), "tune.mid");
    EXPECT_EQ(SongInput({"x"}).origin(), "");
}

}  // namespace
}  // namespace tavri::parsers
