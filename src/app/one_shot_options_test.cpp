/*
 * Checks how command-line words become the choices of a one-shot conversion. The words go through
 * `parse_args`, which sorts them into songs, folders and options, and then through
 * `settle_conversion`, which turns the one-shot options into song choices or throws `ConfigExit`.
 * Tests about songs, folders and mode selection stop after the first step; those about values and
 * defaults run both. Expected texts are the en_US ones, so rewording a message or the help can
 * break a test here.
 */
#include "app/one_shot_options.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/config.h"
#include "dialogue/query_stock.h"
#include "model/song_questions.h"
#include "render/render_song.h"

namespace tavri::app {
namespace {

using model::RenderMode;

// The formats "all" renders mode by mode: every rendered one but the PDF booklet, which the
// one-shot settings ask for apart.
std::vector<RenderMode> rendered_modes_but_pdf() {
    std::vector<RenderMode> modes = render::get_rendered_modes();
    // Erasing keeps the order of the others, so comparing against this list checks the order of
    // the formats as well as their presence.
    std::erase(modes, RenderMode::PDF);
    return modes;
}

// For arguments that end in a help request the variant holds no `ParsedOptions`: `std::get` throws
// and the test fails.
ParsedOptions options_of(const std::vector<std::string>& args) {
    return std::get<ParsedOptions>(parse_args(args));
}

// Runs both steps, so a `ConfigExit` may come from either. The song goes last, after the options
// under test, which also shows that their values do not swallow it.
maker::SongChoices settle(std::vector<std::string> args) {
    args.emplace_back("song.txt");
    return settle_conversion(options_of(args).one_shot, "en_US", "out").choices;
}

TEST(OneShotOptions, SongsOrOneShotOptionsSelectTheMode) {
    // `--out_dir` alone leaves the mode off, since the dialogue takes it too. `--to html` turns it
    // on even without a song: parsing accepts that, and the run refuses it later with its own
    // message.
    const struct {
        std::vector<std::string> args;
        bool one_shot;
    } cases[] = {
        {{}, false},   {{"--out_dir", "."}, false}, {{"song.txt"}, true},
        {{"-"}, true}, {{"--to", "html"}, true},    {{"-j", "2"}, true},
    };
    for (const auto& [args, one_shot] : cases) {
        SCOPED_TRACE(testing::PrintToString(args));
        EXPECT_EQ(options_of(args).one_shot.requested, one_shot);
    }
}

TEST(OneShotOptions, SongsAreFoundWhateverTheOrderAndFormOfTheOptions) {
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> songs;
        std::optional<std::string> in_dir;
        std::optional<std::string> out_dir;
    } cases[] = {
        {{"--to", "html", "--out_dir", "sheets", "a.txt"}, {"a.txt"}, std::nullopt, "sheets"},
        {{"--out_dir=sheets", "a.txt", "b.txt"}, {"a.txt", "b.txt"}, std::nullopt, "sheets"},
        {{"a.txt", "--out_dir", "sheets", "b.txt"}, {"a.txt", "b.txt"}, std::nullopt, "sheets"},
        {{"--in_dir", ".", "a.txt"}, {"a.txt"}, ".", std::nullopt},
        {{"--in_dir=songs", "--out_dir", "x", "a.txt"}, {"a.txt"}, "songs", "x"},
        // Without a value, a path option is the current folder.
        {{"a.txt", "--out_dir"}, {"a.txt"}, std::nullopt, ""},
        {{"--in_dir", "--to", "html", "a.txt"}, {"a.txt"}, "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const ParsedOptions options = options_of(c.args);
        EXPECT_EQ(options.one_shot.songs, c.songs);
        // An option given without a value is an empty string, one not given is nullopt; the
        // comparison keeps the two apart.
        EXPECT_EQ(options.in_dir, c.in_dir);
        EXPECT_EQ(options.out_dir, c.out_dir);
    }
}

// Each message is compared whole, with its prefix and final newline. The `--layout` case names no
// platform, so it is judged against the default one, mobile.
TEST(OneShotOptions, RefusedValuesSayWhatIsTaken) {
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"-j", "0"}, "tavrimusic: error: -j takes 1 or more\n"},
        {{"--max-notes", "0"}, "tavrimusic: error: --max-notes takes 1 or more\n"},
        {{"--bpm", "11.5"}, "tavrimusic: error: --bpm takes 12 to 1200\n"},
        {{"--bpm", "1201"}, "tavrimusic: error: --bpm takes 12 to 1200\n"},
        // Values that are no number of the option's kind are told the same way.
        {{"--bpm", "abc"}, "tavrimusic: error: --bpm takes 12 to 1200\n"},
        {{"-j", "two"}, "tavrimusic: error: -j takes 1 or more\n"},
        {{"--pages", "-3"}, "tavrimusic: error: --pages takes 0 or more\n"},
        {{"--max-notes", "-5"}, "tavrimusic: error: --max-notes takes 1 or more\n"},
        {{"--layout", "ps2"},
         "tavrimusic: error: mobile has no gamepad layouts: --layout is for --platform "
         "playstation, --platform switch\n"},
        {{"--theme", "grey"},
         "tavrimusic: error: --theme cannot be 'grey': choose among light, "
         "dark\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        try {
            static_cast<void>(settle(c.args));
            // Reached only when nothing was thrown. The failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << "taken";
        } catch (const ConfigExit& exit) {
            EXPECT_EQ(exit.status(), CONFIG_ERROR_STATUS);
            EXPECT_EQ(exit.channel(), Channel::STANDARD_ERROR);
            EXPECT_EQ(exit.output(), c.message);
        }
    }
    // The other side of the bounds: 11.5 and 0 are refused above, while 12 and 1 themselves are
    // taken.
    EXPECT_EQ(settle({"--bpm", "12", "-j", "1"}).tempo, 12.0);
}

TEST(OneShotOptions, FormatsAreWrittenInTableOrderOnceEach) {
    // Three rules in one case: "midi,html" comes out as HTML then MIDI, whatever the order typed,
    // and the later "MIDI" matches in capitals without adding a second entry.
    EXPECT_EQ(settle({"--to", "midi,html", "--to", "MIDI"}).render_modes,
              (std::vector{RenderMode::HTML, RenderMode::MIDI}));
    // A format named beside "all" adds nothing to it, and giving no `--to` equals "all".
    EXPECT_EQ(settle({"--to", "grid,all"}).render_modes, rendered_modes_but_pdf());
    EXPECT_EQ(settle({}).render_modes, rendered_modes_but_pdf());
}

TEST(OneShotOptions, ThePdfBookletIsAFormatOfItsOwn) {
    // The booklet is a flag, never an entry of `render_modes`. With "pdf" alone the list is
    // therefore empty, which must not be taken for "no choice made": that case, the last one,
    // gives the booklet and every other format.
    const struct {
        std::vector<std::string> args;
        bool booklet;
        std::vector<RenderMode> modes;
    } cases[] = {
        {{"--to", "pdf"}, true, {}},
        {{"--to", "PDF,png"}, true, {RenderMode::PNG}},
        {{"--to", "png"}, false, {RenderMode::PNG}},
        {{}, true, rendered_modes_but_pdf()},
    };
    for (const auto& [args, booklet, modes] : cases) {
        SCOPED_TRACE(testing::PrintToString(args));
        const maker::SongChoices settings = settle(args);
        EXPECT_EQ(settings.pdf_booklet, booklet);
        EXPECT_EQ(settings.render_modes, modes);
    }
}

TEST(OneShotOptions, FormatsWithoutRenderingAreNeitherOfferedNorAccepted) {
    const std::vector<std::string_view> names = offered_format_names();
    for (const OutputFormat& format : OUTPUT_FORMATS) {
        SCOPED_TRACE(format.name);
        const bool offered = std::ranges::find(names, format.name) != names.end();
        // A format without a render mode needs no renderer and must be offered. The test for a
        // mode comes first because an empty optional cannot be dereferenced.
        EXPECT_EQ(offered, !format.mode || render::has_renderer(*format.mode));
        if (!offered) {
            EXPECT_THROW(static_cast<void>(settle({"--to", std::string(format.name)})), ConfigExit);
        }
    }
}

TEST(OneShotOptions, DefaultsAreTheDialogueRecommendations) {
    const maker::SongChoices settings = settle({});
    // A nullopt is a question left open rather than a value: for the tempo, the help text promises
    // the file's own, else 220.
    EXPECT_EQ(settings.notation, std::nullopt);
    EXPECT_EQ(settings.song_key, std::nullopt);
    EXPECT_EQ(settings.octave_shift, std::nullopt);
    EXPECT_EQ(settings.instrument, model::InstrumentType::HARP);
    EXPECT_EQ(settings.gamepad, std::nullopt);
    EXPECT_EQ(settings.aspect_ratio, model::AspectRatio::WIDESCREEN);
    EXPECT_EQ(settings.theme, "light");
    EXPECT_EQ(settings.tempo, std::nullopt);
}

TEST(OneShotOptions, ValuesInAnyCase) {
    const maker::SongChoices settings =
        settle({"--notation", "English", "--key", "Eb", "--octave", "+2", "--instrument", "DRUM",
                "--platform", "switch", "--aspect", "a4", "--theme", "Dark", "--bpm", "90"});
    EXPECT_EQ(settings.notation, model::InputMode::ENGLISH);
    EXPECT_EQ(settings.song_key, "Eb");
    EXPECT_EQ(settings.octave_shift, 2);
    EXPECT_EQ(settings.instrument, model::InstrumentType::DRUM);
    // No layout is given here: it follows from the platform and the instrument together, switch
    // and drum.
    EXPECT_EQ(settings.gamepad, model::GamepadLayout::SW1_DRUM);
    EXPECT_EQ(settings.aspect_ratio, model::AspectRatio::A4);
    EXPECT_EQ(settings.theme, "dark");
    EXPECT_EQ(settings.tempo, 90.0);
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
        const maker::SongChoices settings = settle(args);
        EXPECT_EQ(settings.fit, fit);
        // Unlike formats, parts keep the order and the case typed: "2,Bass" and then "1" give 2,
        // Bass, 1.
        EXPECT_EQ(settings.parts, parts);
    }
    EXPECT_THROW(static_cast<void>(settle({"--fit", "squeeze"})), ConfigExit);
    // The songs after the list are songs, not parts.
    const ParsedOptions options = options_of({"--parts", "1,2", "a.mid", "b.mid"});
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

// The number questions' bounds and defaults come from one table: the dialogue's question, the
// option's check and its help text must all hold the same numbers.
TEST(OneShotOptions, NumberQuestionsShareTheirBoundsWithTheDialogue) {
    namespace questions = model::questions;
    const std::vector<dialogue::StockQuery> stock = dialogue::QueryStock::load("en_US");
    const std::string help = help_text();
    for (const questions::NumberQuestion& question : {questions::TEMPO, questions::OCTAVE_SHIFT}) {
        SCOPED_TRACE(question.option);
        const auto query = std::ranges::find(stock, question.query, &dialogue::StockQuery::name);
        // Must be an ASSERT: the lines below dereference `query`, which is not allowed at the end
        // of the list.
        ASSERT_NE(query, stock.end());
        EXPECT_EQ(query->fields.limits,
                  dialogue::Value(dialogue::Value::List{dialogue::Value(question.low),
                                                        dialogue::Value(question.high)}));
        EXPECT_EQ(query->fields.default_answer, dialogue::Value(question.default_answer));
        const std::string option(question.option);
        // Both bounds are inclusive, and one step beyond either is refused. For the octave shift,
        // -6 is taken and -7 refused, so a value that starts with a dash must still be read as the
        // option's value.
        EXPECT_NO_THROW(static_cast<void>(settle({option, std::to_string(question.low)})));
        EXPECT_NO_THROW(static_cast<void>(settle({option, std::to_string(question.high)})));
        EXPECT_THROW(static_cast<void>(settle({option, std::to_string(question.high + 1)})),
                     ConfigExit);
        EXPECT_THROW(static_cast<void>(settle({option, std::to_string(question.low - 1)})),
                     ConfigExit);
    }
    // These numbers are written out, not taken from the table, so a changed bound or default must
    // be changed here too.
    EXPECT_THAT(help, testing::HasSubstr("from -6 to 6, or auto (default)"));
    EXPECT_THAT(help, testing::HasSubstr("(default: the file's, else 220)"));
    EXPECT_THAT(help, testing::HasSubstr("harp (default) or drum"));
    EXPECT_THAT(help, testing::HasSubstr("mobile (default, touch grid), playstation or switch"));
}

}  // namespace
}  // namespace tavri::app
