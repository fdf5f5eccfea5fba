#include "maker/song_pipeline.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

#include "parsers/song_parser.h"
#include "render/json/tavrijson_song_renderer.h"
#include "render/song_renderer_error.h"
#include "support/json_text.h"

namespace tavri::maker {
namespace {

TEST(SongPipelineTest, AFailedFormatIsReportedByNameAndTheNextOneGoesOn) {
    std::string messages;
    SongPipeline pipeline("en_US", "out", [&](std::string_view text) { messages += text; });
    const struct {
        const char* name;
        std::function<void()> step;
        std::string message;
    } cases[] = {
        {"out of memory", [] { throw std::bad_alloc(); },
         "tavrimusic: error: song.txt: the output \"PNG\" was not made: not enough memory."},
        {"renderer error", [] { throw render::SongRendererError("no picture"); },
         "tavrimusic: error: song.txt: the output \"PNG\" was not made: no picture."},
        {"file not written", [] { throw render::OutputFileError("Could not write: x.png"); },
         "tavrimusic: error: song.txt: Could not write: x.png\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        EXPECT_FALSE(pipeline.run_format("song.txt", "PNG", c.step));
        EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
        bool next_ran = false;
        EXPECT_TRUE(pipeline.run_format("song.txt", "MIDI", [&] { next_ran = true; }));
        EXPECT_TRUE(next_ran);
        EXPECT_EQ(pipeline.take_failed_formats(), 1U);
        EXPECT_EQ(pipeline.take_failed_formats(), 0U);
    }
}

// The timed keys of a recording of two layers play them together; read back, from its columns
// or from its timed keys alone, the recording holds the same notes at the same times.
TEST(SongPipelineTest, JsonRecordingOfLayersReadsBackWithItsNotes) {
    const auto record = [](const model::Song& song) {
        auto buffers = render::json::TavrijsonSongRenderer("en_US", 220).write_buffers(song);
        return support::json::Value::parse(std::get<render::TextBuffer>(buffers->front()).text);
    };
    const auto read = [](const std::string& text) {
        parsers::SongParser parser("en_US");
        parser.set_input_mode(model::InputMode::TAVRIJSON);
        return parser.parse_song(std::vector<std::string>{text}, "C");
    };
    parsers::SongParser writer("en_US");
    writer.set_input_mode(model::InputMode::TAVRI);
    // The second layer comes in on the third beat. (Its name keeps it apart: the reader joins
    // layers named alike.)
    const support::json::Value written = record(
        writer.parse_song(std::vector<std::string>{"A1 B1 C1 A2", "== Flute", ". . A3 B3*2"}, "C"));
    const auto key = [&](std::size_t i) { return written[0]["songNotes"][i]["key"]; };
    EXPECT_EQ(written[0]["songNotes"].size(), 7U);
    EXPECT_EQ(key(2), "1Key10");
    EXPECT_EQ(key(3), "2Key2");
    EXPECT_EQ(key(4), "1Key1");
    EXPECT_EQ(key(5), "2Key7");

    support::json::Value timed_only = written;
    timed_only[0].erase("columns");
    for (const support::json::Value& recording : {written, timed_only}) {
        SCOPED_TRACE(recording[0].contains("columns") ? "columns" : "timed keys");
        EXPECT_EQ(record(read(support::json::to_text(recording)))[0]["songNotes"],
                  written[0]["songNotes"]);
    }
}

}  // namespace
}  // namespace tavri::maker
