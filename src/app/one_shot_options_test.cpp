#include "app/one_shot_options.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/config.h"
#include "render/render_song.h"

namespace tavri::app {
namespace {

using model::RenderMode;

maker::ConversionSettings settle(std::vector<std::string> args) {
    args.emplace_back("song.txt");
    return settle_conversion(parse_args(args).one_shot, "en_US", "out");
}

TEST(OneShotOptions, SongsOrOneShotOptionsSelectTheMode) {
    const struct {
        std::vector<std::string> args;
        bool one_shot;
    } cases[] = {
        {{}, false},   {{"--out_dir", "."}, false}, {{"song.txt"}, true},
        {{"-"}, true}, {{"--to", "html"}, true},    {{"-j", "2"}, true},
    };
    for (const auto& [args, one_shot] : cases) {
        SCOPED_TRACE(testing::PrintToString(args));
        EXPECT_EQ(parse_args(args).one_shot.requested, one_shot);
    }
}

TEST(OneShotOptions, FormatsAreWrittenInTableOrderOnceEach) {
    EXPECT_EQ(settle({"--to", "midi,html", "--to", "MIDI"}).render_modes,
              (std::vector{RenderMode::HTML, RenderMode::MIDI}));
    EXPECT_EQ(settle({"--to", "grid,all"}).render_modes, render::get_rendered_modes());
    EXPECT_EQ(settle({}).render_modes, render::get_rendered_modes());
}

TEST(OneShotOptions, ThePdfBookletIsAFormatOfItsOwn) {
    const struct {
        std::vector<std::string> args;
        bool booklet;
        std::vector<RenderMode> modes;
    } cases[] = {
        {{"--to", "pdf"}, true, {}},
        {{"--to", "PDF,png"}, true, {RenderMode::PNG}},
        {{"--to", "png"}, false, {RenderMode::PNG}},
        {{}, true, render::get_rendered_modes()},
    };
    for (const auto& [args, booklet, modes] : cases) {
        SCOPED_TRACE(testing::PrintToString(args));
        const maker::ConversionSettings settings = settle(args);
        EXPECT_EQ(settings.pdf_booklet, booklet);
        EXPECT_EQ(settings.render_modes, modes);
    }
}

TEST(OneShotOptions, FormatsWithoutRenderingAreNeitherOfferedNorAccepted) {
    const std::vector<std::string_view> names = offered_format_names();
    for (const OutputFormat& format : OUTPUT_FORMATS) {
        SCOPED_TRACE(format.name);
        const bool offered = std::ranges::find(names, format.name) != names.end();
        EXPECT_EQ(offered, !format.mode || render::has_renderer(*format.mode));
        if (!offered) {
            EXPECT_THROW(static_cast<void>(settle({"--to", std::string(format.name)})), ConfigExit);
        }
    }
}

TEST(OneShotOptions, DefaultsAreTheDialogueRecommendations) {
    const maker::ConversionSettings settings = settle({});
    EXPECT_EQ(settings.input_mode, std::nullopt);
    EXPECT_EQ(settings.song_key, std::nullopt);
    EXPECT_EQ(settings.octave_shift, std::nullopt);
    EXPECT_EQ(settings.instrument, model::InstrumentType::HARP);
    EXPECT_EQ(settings.gamepad, std::nullopt);
    EXPECT_EQ(settings.aspect_ratio, model::AspectRatio::WIDESCREEN);
    EXPECT_EQ(settings.theme, "light");
    EXPECT_EQ(settings.bpm, std::nullopt);
}

TEST(OneShotOptions, ValuesInAnyCase) {
    const maker::ConversionSettings settings =
        settle({"--notation", "English", "--key", "Eb", "--octave", "+2", "--instrument", "DRUM",
                "--platform", "switch", "--aspect", "a4", "--theme", "Dark", "--bpm", "90"});
    EXPECT_EQ(settings.input_mode, model::InputMode::ENGLISH);
    EXPECT_EQ(settings.song_key, "Eb");
    EXPECT_EQ(settings.octave_shift, 2);
    EXPECT_EQ(settings.instrument, model::InstrumentType::DRUM);
    EXPECT_EQ(settings.gamepad, model::GamepadLayout::SW1_DRUM);
    EXPECT_EQ(settings.aspect_ratio, model::AspectRatio::A4);
    EXPECT_EQ(settings.theme, "dark");
    EXPECT_EQ(settings.bpm, 90.0);
}

TEST(OneShotOptions, NotesAreFoldedUnlessStrictAndPartsAreListed) {
    const struct {
        std::vector<std::string> args;
        notation::RangeFit fit;
        std::vector<std::string> parts;
    } cases[] = {
        {{}, notation::RangeFit::FOLD, {}},
        {{"--fit", "Strict"}, notation::RangeFit::STRICT, {}},
        {{"--fit", "fold", "--parts", "melody"}, notation::RangeFit::FOLD, {"melody"}},
        {{"--parts", "2,Bass", "--parts", "1"}, notation::RangeFit::FOLD, {"2", "Bass", "1"}},
    };
    for (const auto& [args, fit, parts] : cases) {
        SCOPED_TRACE(testing::PrintToString(args));
        const maker::ConversionSettings settings = settle(args);
        EXPECT_EQ(settings.fit, fit);
        EXPECT_EQ(settings.parts, parts);
    }
    EXPECT_THROW(static_cast<void>(settle({"--fit", "squeeze"})), ConfigExit);
    // The songs after the list are songs, not parts.
    const ParsedOptions options = parse_args({"--parts", "1,2", "a.mid", "b.mid"});
    EXPECT_EQ(options.one_shot.parts, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(options.one_shot.songs, (std::vector<std::string>{"a.mid", "b.mid"}));
}

TEST(OneShotOptions, ALayoutMustBelongToThePlatformAndInstrument) {
    EXPECT_EQ(settle({"--platform", "playstation", "--layout", "ps3"}).gamepad,
              model::GamepadLayout::PS3);
    const ConfigExit exit = [] {
        try {
            static_cast<void>(settle({"--platform", "playstation", "--layout", "sw1"}));
        } catch (const ConfigExit& error) {
            return error;
        }
        return ConfigExit(0, "");
    }();
    EXPECT_EQ(exit.status(), CONFIG_ERROR_STATUS);
    EXPECT_EQ(exit.channel(), Channel::STANDARD_ERROR);
    EXPECT_THAT(exit.output(), testing::HasSubstr("ps1, ps2, ps3, ps4"));
}

}  // namespace
}  // namespace tavri::app
