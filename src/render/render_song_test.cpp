#include "render/render_song.h"

#include <gtest/gtest.h>

#include "model/instruments.h"
#include "support/midi_file.h"

namespace tavri::render {
namespace {

using model::RenderMode;

TEST(RenderSongTest, SoundAndTextModesHaveRenderersSoFar) {
    const std::vector<RenderMode> rendered_modes{RenderMode::MIDI,        RenderMode::TAVRIJSON,
                                                 RenderMode::TAVRIASCII,  RenderMode::ENGLISHASCII,
                                                 RenderMode::JIANPUASCII, RenderMode::DOREMIASCII};
    EXPECT_EQ(get_rendered_modes(), rendered_modes);
    for (RenderMode mode : model::all_members<RenderMode>()) {
        SCOPED_TRACE(model::member_name(mode));
        model::Song song("en_US");
        const auto buffers = render_song(song, mode);
        EXPECT_EQ(buffers.has_value(), has_renderer(mode));
    }
}

TEST(RenderSongTest, TextModeGivesOneTextBuffer) {
    model::Song song("en_US");
    model::Line line;
    auto harp = std::make_unique<model::Harp>();
    harp->set_note({1, 1}, 0);
    harp->set_is_silent(false);
    line.push_back(std::move(harp));
    song.add_line(std::move(line));

    const auto buffers = render_song(song, RenderMode::ENGLISHASCII);
    ASSERT_TRUE(buffers.has_value());
    ASSERT_EQ(buffers->size(), 1U);
    EXPECT_TRUE(std::get<TextBuffer>(buffers->front()).text.ends_with("\n\nB4"));
}

TEST(RenderSongTest, TimeModesTakeTheTempo) {
    model::Song song("en_US");
    RenderSettings settings;
    settings.tempo = 120.0;
    const auto json = render_song(song, RenderMode::TAVRIJSON, settings);
    ASSERT_TRUE(json.has_value());
    EXPECT_NE(std::get<TextBuffer>(json->front()).text.find(R"("bpm": 120,)"), std::string::npos);

    const auto midi = render_song(song, RenderMode::MIDI, settings);
    ASSERT_TRUE(midi.has_value());
    const auto file = support::midi::read(std::get<ByteBuffer>(midi->front()).bytes);
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->tracks.at(1).events.at(0).tempo, 500000U);
}

TEST(RenderSongTest, SettingDefaults) {
    const RenderSettings none;
    EXPECT_DOUBLE_EQ(get_aspect_ratio_number(none), 16.0 / 9.0);
    EXPECT_EQ(get_theme(none), "light");
    EXPECT_DOUBLE_EQ(get_tempo(none), 220.0);

    RenderSettings given;
    given.aspect_ratio = model::AspectRatio::A4;
    given.theme = "dark";
    given.tempo = 90.0;
    EXPECT_DOUBLE_EQ(get_aspect_ratio_number(given), 70.0 / 99.0);
    EXPECT_EQ(get_theme(given), "dark");
    EXPECT_DOUBLE_EQ(get_tempo(given), 90.0);
}

}  // namespace
}  // namespace tavri::render
