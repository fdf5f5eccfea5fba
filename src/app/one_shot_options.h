#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "maker/song_choices.h"
#include "maker/song_conversion.h"
#include "model/constants.h"
#include "model/modes.h"
#include "model/song_questions.h"

namespace CLI {
class App;
}

// The options of the one-shot mode: songs named on the command line converted without a
// question, each option standing for one question of the dialogue.
namespace tavri::app {

// A word of --to and the rendering it stands for. The PDF booklet has no RenderMode: it is
// offered here alone, so the dialogue's numbered format choices stay as they are.
struct OutputFormat {
    std::string_view name;
    std::optional<model::RenderMode> mode;  // absent: the PDF booklet
};

// Every format --to knows, in the order "all" writes them. A format is offered once its
// rendering exists (render::has_renderer).
inline constexpr std::array<OutputFormat, 10> OUTPUT_FORMATS{{
    {"html", model::RenderMode::HTML},
    {"svg", model::RenderMode::SVG},
    {"png", model::RenderMode::PNG},
    {"midi", model::RenderMode::MIDI},
    {"json", model::RenderMode::TAVRIJSON},
    {"grid", model::RenderMode::TAVRIASCII},
    {"english", model::RenderMode::ENGLISHASCII},
    {"jianpu", model::RenderMode::JIANPUASCII},
    {"doremi", model::RenderMode::DOREMIASCII},
    {"pdf", std::nullopt},
}};

// The names of the formats offered now, in table order.
[[nodiscard]] std::vector<std::string_view> offered_format_names();

// The one-shot options as read; "auto" and absent values are settled later.
struct OneShotOptions {
    std::vector<std::string> songs;  // "-" is standard input
    std::vector<std::string> formats{"all"};
    std::string notation = "auto";
    std::string instrument =
        model::questions::option_word(model::questions::INSTRUMENT.default_answer);
    std::string key = "auto";
    std::string octave = "auto";
    std::string fit{model::questions::FIT.default_answer()};
    std::vector<std::string> parts;
    std::string platform = model::questions::option_word(model::questions::PLATFORM.default_answer);
    std::optional<std::string> layout;
    std::string aspect =
        model::questions::option_word(model::questions::ASPECT_RATIO.default_answer);
    std::string theme{model::questions::THEME.default_answer()};
    std::optional<double> bpm;
    std::optional<std::string> title;
    std::optional<std::string> artist;
    std::optional<std::string> transcript;
    std::optional<std::string> out;
    std::optional<std::string> locale;
    std::optional<int> jobs;
    std::size_t max_pages = static_cast<std::size_t>(model::constants::MAX_NUM_FILES);
    std::size_t max_notes = maker::DEFAULT_MAX_NOTES;
    // A song or a one-shot option was given.
    bool requested = false;
};

// Adds the options to the parser, which writes into `options`; both must outlive the parse.
void add_one_shot_options(CLI::App& app, OneShotOptions& options);
// Whether the parse just done met a song or a one-shot option (true even when it then failed).
[[nodiscard]] bool one_shot_requested(const CLI::App& app);

// For a number option (CLI11's name, "--jobs") given a value that is no number of its kind
// ("--bpm abc", "--pages -3"): throws ConfigExit (status 2) saying what the option takes, as for
// a number out of its range. Returns for other options.
void refuse_unreadable_number(std::string_view option, std::string_view locale);

// What the one-shot options settle: the run's settings and the choices of every song.
struct OneShotPlan {
    maker::ConversionSettings settings;
    maker::SongChoices choices;
};

// The plan of the options, the output folder and locale given. Throws ConfigExit (status 2)
// naming the first option whose value is not one of its choices.
[[nodiscard]] OneShotPlan settle_conversion(const OneShotOptions& options, std::string locale,
                                            std::filesystem::path song_out_dir);

}  // namespace tavri::app
