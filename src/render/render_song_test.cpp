/*
 * Checks render_song as a caller sees it: which modes give buffers, whether the settings show in
 * the output, and where warnings go. The tests build a small song, empty or with one harp key,
 * render it with the shipped theme assets and take the buffer out by its type, text or bytes. PNG
 * and MIDI bytes are decoded again first, so the assertions rest on pixels and tempo events. An
 * ASSERT_ check stands before an optional is dereferenced, because an EXPECT_ would let the test
 * run on into undefined behaviour.
 */
#include "render/render_song.h"

#include <gtest/gtest.h>

#include <functional>

#include "model/instruments.h"
#include "render/json/tavrijson_song_renderer.h"
#include "render/testing/theme.h"
#include "render/text/ascii_instrument_renderer.h"
#include "render/text/ascii_song_renderer.h"
#include "support/midi_file.h"
#include "support/output.h"
#include "support/raster/picture.h"

namespace tavri::render {
namespace {

using model::RenderMode;

// A song of one line: a harp sounding one key.
model::Song one_key_song(model::Coord key) {
    model::Song song("en_US");
    model::Line line;
    auto harp = std::make_unique<model::Harp>();
    // Frame 0 makes the key part of a chord, not of a quick run, so it has no frame number to
    // draw.
    harp->set_note(key, 0);
    harp->set_is_silent(false);
    // The harp passes to the line and the line to the song; neither local may be used after its
    // move.
    line.push_back(std::move(harp));
    song.add_line(std::move(line));
    return song;
}

class RenderSongTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so shipped_assets() runs again each time and
    // no test shares its assets with another.
    const model::theme::ThemeAssets m_assets = testing::shipped_assets();
};

TEST_F(RenderSongTest, EveryModeHasARenderer) {
    // Vector equality also compares the order, so adding a renderer or reordering the modes means
    // changing this list.
    const std::vector<RenderMode> rendered_modes{RenderMode::HTML,         RenderMode::SVG,
                                                 RenderMode::PNG,          RenderMode::MIDI,
                                                 RenderMode::TAVRIJSON,    RenderMode::TAVRIASCII,
                                                 RenderMode::ENGLISHASCII, RenderMode::JIANPUASCII,
                                                 RenderMode::DOREMIASCII,  RenderMode::PDF};
    EXPECT_EQ(get_rendered_modes(), rendered_modes);
    for (RenderMode mode : model::all_members<RenderMode>()) {
        SCOPED_TRACE(model::member_name(mode));
        // A song without lines is enough. Since render_song is also absent when a renderer gives
        // no buffers, the equality below demands output even for this empty song.
        model::Song song("en_US");
        const auto buffers = render_song(song, mode, {}, m_assets, support::print);
        EXPECT_EQ(buffers.has_value(), has_renderer(mode));
    }
}

TEST_F(RenderSongTest, TextModeGivesOneTextBuffer) {
    model::Song song = one_key_song({1, 1});

    const auto buffers = render_song(song, RenderMode::ENGLISHASCII, {}, m_assets, support::print);
    ASSERT_TRUE(buffers.has_value());
    ASSERT_EQ(buffers->size(), 1U);
    // Only the end is compared: the key {1, 1} reads B4 in English notation, after a blank line.
    EXPECT_TRUE(std::get<TextBuffer>(buffers->front()).text.ends_with("\n\nB4"));
}

TEST_F(RenderSongTest, TimeModesTakeTheTempo) {
    model::Song song("en_US");
    RenderSettings settings;
    settings.tempo = 120.0;
    const auto json = render_song(song, RenderMode::TAVRIJSON, settings, m_assets, support::print);
    ASSERT_TRUE(json.has_value());
    // The comma in the pattern ends the number, so 1200 or 120.5 would not match.
    EXPECT_NE(std::get<TextBuffer>(json->front()).text.find(R"("bpm": 120,)"), std::string::npos);

    const auto midi = render_song(song, RenderMode::MIDI, settings, m_assets, support::print);
    ASSERT_TRUE(midi.has_value());
    const auto file = support::midi::read(std::get<ByteBuffer>(midi->front()).bytes);
    ASSERT_TRUE(file.has_value());
    // MIDI stores microseconds per quarter note: 60,000,000 / 120 = 500,000. A missing track or
    // event makes at() throw, which fails the test instead of reading out of bounds.
    EXPECT_EQ(file->tracks.at(1).events.at(0).tempo, 500000U);
}

// Every warning of a renderer reaches the sink it was given, and none is printed past it.
TEST_F(RenderSongTest, WarningsGoToTheSinkGiven) {
    const struct {
        const char* label;
        std::function<void(const support::MessageSink&)> run;
        // Compared as a prefix, so the rest of a message may vary. The MIDI case also fixes the
        // order: key warning first, then tempo.
        std::string expected_start;
    } cases[] = {
        {"MIDI key and tempo",
         [this](const support::MessageSink& sink) {
             model::Song song("en_US", "Z");
             RenderSettings settings;
             settings.tempo = -1.0;
             (void)render_song(song, RenderMode::MIDI, settings, m_assets, sink);
         },
         "tavrimusic: warning: the key 'Z' has no key signature: the MIDI file is written in C\n"
         "tavrimusic: warning: a tempo of -1 bpm cannot be written in a MIDI file: 220 bpm is "
         "used\n"},
        {"song renderer without locale",
         [](const support::MessageSink& sink) {
             // Constructing the renderer is enough to cause the warning; nothing needs to be
             // rendered.
             const text::AsciiSongRenderer renderer(std::nullopt, sink);
         },
         "tavrimusic: warning: no language was given: "},
        {"instrument renderer without locale",
         [](const support::MessageSink& sink) {
             const text::AsciiInstrumentRenderer renderer(std::nullopt, sink);
         },
         "tavrimusic: warning: no language was given: "},
        {"upload",
         [](const support::MessageSink& sink) {
             (void)json::generate_url("not a recording", model::service::ServiceSettings{}, "key",
                                      "en_US", sink);
         },
         "tavrimusic: warning: the song-sharing service could not be reached"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::string received;
        // The capture must exist before the run, or text printed past the sink would go unnoticed.
        support::OutputCapture capture;
        c.run([&](std::string_view text) { received += text; });
        EXPECT_TRUE(received.starts_with(c.expected_start)) << received;
        EXPECT_EQ(capture.text(), "");
    }
}

TEST_F(RenderSongTest, SvgPagesTakeTheShapeGamepadAndCssMode) {
    model::Song song = one_key_song({0, 0});
    RenderSettings settings;
    settings.aspect_ratio = model::AspectRatio::SQUARE;
    settings.gamepad = model::GamepadLayout::SW1;
    settings.css_mode = model::CSSMode::XML;

    const auto pages = render_song(song, RenderMode::SVG, settings, m_assets, support::print);
    ASSERT_TRUE(pages.has_value());
    ASSERT_EQ(pages->size(), 1U);
    // A reference into `pages`, which must outlive it.
    const std::string& page = std::get<TextBuffer>(pages->front()).text;
    EXPECT_NE(page.find(R"(viewBox="0.00 0.00 750.00 750.00")"), std::string::npos);
    EXPECT_NE(page.find("<?xml-stylesheet"), std::string::npos);
    EXPECT_NE(page.find(R"(<use xlink:href="#sw)"), std::string::npos);
}

TEST_F(RenderSongTest, PngPagesTakeTheShapeAndTheme) {
    model::Song song = one_key_song({0, 0});
    RenderSettings settings;
    settings.aspect_ratio = model::AspectRatio::SQUARE;
    settings.theme = "dark";

    const auto pages = render_song(song, RenderMode::PNG, settings, m_assets, support::print);
    ASSERT_TRUE(pages.has_value());
    ASSERT_EQ(pages->size(), 1U);
    const auto picture =
        support::raster::Picture::decode_png(std::get<ByteBuffer>(pages->front()).bytes);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->size(), (support::raster::Size{1500, 1500}));
    // The last pixel of a 1500-pixel square, indices counting from 0; its colour shows that the
    // dark theme was used.
    EXPECT_EQ(picture->pixel(1499, 1499), (support::raster::Rgba{54, 57, 63, 255}));
}

TEST_F(RenderSongTest, SettingDefaults) {
    const RenderSettings none;
    EXPECT_DOUBLE_EQ(get_aspect_ratio_number(none), 16.0 / 9.0);
    EXPECT_EQ(get_theme(none), "light");
    EXPECT_DOUBLE_EQ(get_tempo(none), 220.0);

    RenderSettings given;
    given.aspect_ratio = model::AspectRatio::A4;
    given.theme = "dark";
    given.tempo = 90.0;
    // A4 is upright, so width / height is below 1: 70 / 99 is about 0.707.
    EXPECT_DOUBLE_EQ(get_aspect_ratio_number(given), 70.0 / 99.0);
    EXPECT_EQ(get_theme(given), "dark");
    EXPECT_DOUBLE_EQ(get_tempo(given), 90.0);
}

}  // namespace
}  // namespace tavri::render
