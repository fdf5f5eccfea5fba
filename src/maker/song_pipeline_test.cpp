#include "maker/song_pipeline.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

#include "render/song_renderer_error.h"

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

}  // namespace
}  // namespace tavri::maker
