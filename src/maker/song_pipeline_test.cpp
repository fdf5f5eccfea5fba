#include "maker/song_pipeline.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>

#include "model/testing/run_context.h"
#include "parsers/song_parser.h"
#include "render/json/tavrijson_song_renderer.h"
#include "render/song_renderer_error.h"
#include "support/json_text.h"

namespace tavri::maker {
namespace {

TEST(SongPipelineTest, AFailedFormatIsReportedByNameAndTheNextOneGoesOn) {
    std::string messages;
    const model::RunContext context = model::testing::shipped_run_context();
    SongPipeline pipeline(context, "en_US", "out",
                          [&](std::string_view text) { messages += text; });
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

// Whether a song is text or bytes is decided where it is read: by the file's extension, or
// for a stream by the MIDI signature; the song keeps the name it was read under.
TEST(SongPipelineTest, ReadingDecidesBetweenTextAndBytes) {
    const model::RunContext context = model::testing::shipped_run_context();
    SongPipeline pipeline(context, "en_US", "out", [](std::string_view) {});
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "tavri_song_pipeline_test";
    std::filesystem::create_directories(folder);
    const std::string content = "MThd\r\nA1 B1";
    for (const char* name : {"song.mid", "song.txt"}) {
        std::ofstream(folder / name, std::ios::binary) << content;
    }
    std::istringstream midi_stream(content);
    std::istringstream text_stream("A1\r\nB1");
    const struct {
        const char* label;
        SongInput input;
        bool bytes;
        std::string origin;
        std::string content;
    } cases[] = {
        {"MIDI file", pipeline.read_song_file(folder / "song.mid", "song.mid"), true, "song.mid",
         content},
        // Text files have their line ends made "\n".
        {"text file", pipeline.read_song_file(folder / "song.txt"), false,
         (folder / "song.txt").string(), "MThd\nA1 B1"},
        {"MIDI stream", pipeline.read_song_stream(midi_stream, "-"), true, "-", content},
        {"text stream", pipeline.read_song_stream(text_stream, "-"), false, "-", "A1\nB1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.input.is_bytes(), c.bytes);
        EXPECT_EQ(c.input.origin(), c.origin);
        EXPECT_EQ(c.input.content(), c.content);
    }
    std::filesystem::remove_all(folder);
}

// A song parser is made when the notation is chosen, with the settings given before; choosing
// the same notation again keeps it.
TEST(SongPipelineTest, TheSongParserComesWithTheNotation) {
    const model::RunContext context = model::testing::shipped_run_context();
    SongPipeline pipeline(context, "en_US", "out", [](std::string_view) {});
    pipeline.start_song(parsers::Warnings::SILENT);
    pipeline.set_instrument_type(model::InstrumentType::DRUM);
    EXPECT_EQ(pipeline.get_song_parser(), nullptr);
    EXPECT_THROW((void)pipeline.song_parser(), parsers::SongParserError);
    // Before a notation is chosen, the notes are guessed; after, the notation is the guess.
    const SongInput notes({"A1 B2 C3 A1B2 C4 B4 A3 C1 B3 A2 C2 A4"});
    EXPECT_EQ(pipeline.possible_modes(notes), std::vector{model::InputMode::TAVRI});

    const parsers::SongParser& grid = pipeline.choose_notation(model::InputMode::TAVRI);
    EXPECT_EQ(grid.get_instrument_type(), model::InstrumentType::DRUM);
    EXPECT_EQ(&pipeline.choose_notation(model::InputMode::TAVRI), &grid);
    EXPECT_EQ(pipeline.possible_modes(SongInput({"C D E"})), std::vector{model::InputMode::TAVRI});

    const parsers::SongParser& english = pipeline.choose_notation(model::InputMode::ENGLISH);
    EXPECT_EQ(english.get_input_mode(), model::InputMode::ENGLISH);
    EXPECT_EQ(english.get_instrument_type(), model::InstrumentType::DRUM);
    EXPECT_EQ(english.get_note_parser()->get_shape(), notation::DRUM_SHAPE);

    pipeline.start_song(parsers::Warnings::SILENT);
    EXPECT_EQ(pipeline.get_song_parser(), nullptr);
}

// The timed keys of a recording of two layers play them together; read back, from its columns
// or from its timed keys alone, the recording holds the same notes at the same times.
TEST(SongPipelineTest, JsonRecordingOfLayersReadsBackWithItsNotes) {
    const auto record = [](const model::Song& song) {
        auto buffers = render::json::TavrijsonSongRenderer("en_US", 220).write_buffers(song);
        return support::json::Value::parse(std::get<render::TextBuffer>(buffers->front()).text);
    };
    const auto read = [](const std::string& text) {
        parsers::SongParser parser(model::InputMode::TAVRIJSON, "en_US");
        return parser.parse_song(std::vector<std::string>{text}, "C");
    };
    parsers::SongParser writer(model::InputMode::TAVRI, "en_US");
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
