#include "app/one_shot_run.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "lang/lang.h"
#include "maker/song_conversion.h"
#include "model/run_context.h"
#include "support/output.h"
#include "support/unicode.h"

namespace tavri::app {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view STANDARD_INPUT = "-";

[[noreturn]] void refuse_text(std::string_view locale, std::string_view text) {
    throw ConfigExit(CONFIG_ERROR_STATUS, lang::error_line(text, locale), Channel::STANDARD_ERROR);
}

[[noreturn]] void refuse(std::string_view locale, std::string_view key,
                         const lang::NamedValues& values = {}) {
    refuse_text(locale, lang::get_filled_string(key, locale, values));
}

// Options of the dialogue that mean nothing to a run without questions. --in_dir is the
// folder the songs named are looked for in.
void check_combination(const ParsedOptions& options, std::string_view locale) {
    const OneShotOptions& one_shot = options.one_shot;
    if (one_shot.songs.empty()) {
        refuse(locale, "messages/need_song");
    }
    const std::vector<std::pair<bool, std::string_view>> dialogue_only{
        {options.batch_mode, "-b/--batch_mode"},
        {options.batch_dir.has_value(), "--batch_dir"},
        {options.pref_file.has_value(), "-p/--pref_file"},
        {options.tavrijson_url.has_value(), "-u/--tavrijson_url"},
    };
    for (const auto& [given, name] : dialogue_only) {
        if (given) {
            refuse(locale, "messages/dialogue_only", {{"option", std::string(name)}});
        }
    }
    if (one_shot.out && options.out_dir) {
        refuse(locale, "messages/out_twice");
    }
    if (std::ranges::count(one_shot.songs, STANDARD_INPUT) > 1) {
        refuse(locale, "messages/stdin_twice");
    }
}

// The output folder, once it is known that it can be made or written in.
[[nodiscard]] fs::path settle_song_out(const ParsedOptions& options,
                                       const std::function<fs::path()>& default_song_out,
                                       std::string_view locale) {
    try {
        fs::path folder;
        if (options.one_shot.out) {
            folder = options.one_shot.out->empty() ? fs::current_path()
                                                   : fs::path(*options.one_shot.out);
        } else if (options.out_dir && !options.out_dir->empty()) {
            // Beside SONG files, --out_dir names the output folder as --out does.
            folder = fs::path(*options.out_dir);
        } else {
            folder = default_song_out();
        }
        verify_writable_folder(fs::absolute(folder));
        return folder;
    } catch (const ConfigExit& exit) {
        throw ConfigExit(exit.status(), exit.output(), Channel::STANDARD_ERROR);
    } catch (const fs::filesystem_error& error) {
        refuse_text(locale, error.what());
    }
}

// The language texts every song reads are filled on first use and then only read: filled
// here, before the songs are shared out among threads. The HTML library sets itself up when the
// first page is read, whichever thread reads it.
void fill_shared_tables(const OneShotPlan& plan) {
    static_cast<void>(lang::load(plan.settings.locale));
    static_cast<void>(lang::load(lang::DEFAULT_LOCALE));
}

// The theme the songs are drawn in is read now, so that what it lacks is told once for the
// run rather than in a song's messages.
void read_theme(const model::RunContext& context, const maker::SongChoices& choices) {
    const model::theme::ThemeAssets& assets = context.theme_assets;
    static_cast<void>(assets.files(choices.theme, model::GamePlatform::MOBILE, context.messages));
    if (choices.gamepad) {
        static_cast<void>(
            assets.files(choices.theme, model::get_platform(*choices.gamepad), context.messages));
    }
}

// Songs named by a relative path are looked for in `in_dir` when it is given.
[[nodiscard]] std::vector<maker::SongSource> song_sources(const std::vector<std::string>& songs,
                                                          const std::optional<fs::path>& in_dir,
                                                          std::istream& song_input) {
    std::vector<maker::SongSource> sources;
    for (const std::string& song : songs) {
        if (song == STANDARD_INPUT) {
            // Read by the song's conversion, which stops at the song limits.
            sources.push_back({.name = song, .path = std::nullopt, .input = &song_input});
        } else {
            const fs::path path(song);
            sources.push_back({.name = song,
                               .path = in_dir && path.is_relative() ? *in_dir / path : path,
                               .input = nullptr});
        }
    }
    return sources;
}

// What the threads share: the streams, behind one lock, and the counts of the progress line.
class Reporter {
public:
    Reporter(const OneShotStreams& streams, std::size_t total)
        : m_streams(streams), m_total(total), m_progress(isatty(fileno(streams.messages)) != 0) {}

    void message(std::string_view text) {
        const std::lock_guard lock(m_mutex);
        clear_progress();
        write(m_streams.messages, support::unicode::escape_for_terminal(text));
        show_progress();
    }
    void file_written(const fs::path& path) {
        const std::lock_guard lock(m_mutex);
        // Standard output may share the terminal with the progress line. A script reads these
        // paths: they keep the form of the output folder given (never "~").
        clear_progress();
        write(m_streams.files, path.string() + "\n");
        show_progress();
    }
    void song_done(bool failed) {
        const std::lock_guard lock(m_mutex);
        ++m_done;
        m_failed += failed ? 1 : 0;
        show_progress();
    }
    void finish() {
        const std::lock_guard lock(m_mutex);
        if (m_progress && m_done > 0) {
            write(m_streams.messages, "\n");
        }
    }
    [[nodiscard]] std::size_t failed() const { return m_failed; }

private:
    static void write(std::FILE* stream, std::string_view text) {
        std::fwrite(text.data(), 1, text.size(), stream);
        std::fflush(stream);
    }
    void clear_progress() {
        if (m_progress && m_done > 0) {
            write(m_streams.messages, "\r\x1b[K");
        }
    }
    void show_progress() {
        if (m_progress && m_done > 0) {
            write(m_streams.messages,
                  fmt::format("\r{}/{} songs, {} failed", m_done, m_total, m_failed));
        }
    }

    OneShotStreams m_streams;
    std::size_t m_total;
    bool m_progress;
    std::mutex m_mutex;
    std::size_t m_done = 0;
    std::size_t m_failed = 0;
};

// The song's messages are kept until it ends, so that the messages of songs converted at the
// same time do not mix.
void convert_one(const model::RunContext& context, const maker::SongSource& source,
                 const OneShotPlan& plan, maker::RunFileNames::Turn& turn, Reporter& reporter) {
    const maker::ConversionSettings& settings = plan.settings;
    std::string kept;
    const support::MessageSink messages = [&kept](std::string_view text) { kept.append(text); };
    const auto finish = [&](bool failed) {
        if (!kept.empty()) {
            reporter.message(kept);
        }
        reporter.song_done(failed);
    };
    const auto error = [&](std::string_view text) {
        messages(lang::error_line(fmt::format("{}: {}", source.name, text), settings.locale));
    };
    try {
        const std::size_t failed_formats = maker::convert_song(
            context, source, plan.choices, settings, messages,
            [&](const maker::StemRequest& request) {
                return turn.claim(request, settings.locale, messages);
            },
            [&reporter](const fs::path& path) { reporter.file_written(path); });
        finish(failed_formats > 0);
    } catch (const maker::SongTooLargeError& too_large) {
        // The message names the song itself.
        messages(lang::error_line(too_large.what(), settings.locale));
        finish(true);
    } catch (const std::exception& failure) {
        error(failure.what());
        finish(true);
    } catch (...) {
        // A worker thread must not let anything escape: the process would end.
        error(lang::get_string("messages/unknown_error", settings.locale));
        finish(true);
    }
}

// Each song is converted by one thread from start to end, with its own parser, song and
// renderers: the songs share nothing but the run context, the tables filled beforehand, the
// reporter and the file names of the run. Songs are taken in command-line order and claim their
// file names in that order, so that which song keeps a name never depends on which thread was
// faster.
void convert_all(const model::RunContext& context, const std::vector<maker::SongSource>& sources,
                 const OneShotPlan& plan, std::size_t jobs, Reporter& reporter) {
    maker::RunFileNames file_names;
    std::atomic<std::size_t> next = 0;
    const auto work = [&] {
        for (std::size_t i = next++; i < sources.size(); i = next++) {
            maker::RunFileNames::Turn turn(file_names, i);
            convert_one(context, sources[i], plan, turn, reporter);
        }
    };
    if (jobs <= 1) {
        work();
        return;
    }
    std::vector<std::jthread> workers;
    for (std::size_t i = 0; i < jobs; ++i) {
        workers.emplace_back(work);
    }
}

}  // namespace

int run_one_shot(const ParsedOptions& options, const std::function<fs::path()>& default_song_out,
                 const OneShotStreams& streams) {
    const std::size_t total = options.one_shot.songs.size();
    Reporter reporter(streams, total);
    // Whatever the program prints on the way (warnings of the language files, of the theme)
    // is a message: standard output carries file names only.
    const support::OutputRedirect redirect(
        [&reporter](std::string_view text) { reporter.message(text); });
    const std::string locale = message_locale(options.one_shot.locale);
    check_combination(options, locale);
    std::optional<fs::path> in_dir;
    try {
        if (options.in_dir) {
            in_dir = fs::path(*verify_path(*options.in_dir, PathKind::DIR));
        }
    } catch (const ConfigExit& exit) {
        throw ConfigExit(exit.status(), exit.output(), Channel::STANDARD_ERROR);
    }
    const fs::path song_out = settle_song_out(options, default_song_out, locale);
    const OneShotPlan plan = settle_conversion(options.one_shot, locale, song_out);
    const std::vector<maker::SongSource> sources =
        song_sources(options.one_shot.songs, in_dir, streams.song_input);
    try {
        fs::create_directories(song_out);
    } catch (const fs::filesystem_error& error) {
        refuse_text(locale, error.what());
    }
    fill_shared_tables(plan);
    // The run's own lines are messages too (the workers' reach the reporter through it).
    const support::MessageSink run_messages = [&reporter](std::string_view text) {
        reporter.message(text);
    };
    // A missing font is told after what the theme lacks.
    std::string font_told;
    const model::RunContext context{
        .theme_assets{model::theme::default_resource_root(),
                      [&font_told](std::string_view text) { font_told += text; }, locale},
        .service = {},
        .messages = run_messages,
        .locale = locale};
    read_theme(context, plan.choices);
    if (!font_told.empty()) {
        run_messages(font_told);
    }

    const std::size_t cores = std::max(1U, std::thread::hardware_concurrency());
    const auto jobs = static_cast<std::size_t>(options.one_shot.jobs.value_or(cores));
    convert_all(context, sources, plan, std::min(jobs, total), reporter);
    reporter.finish();
    return reporter.failed() == 0 ? 0 : SONG_FAILED_STATUS;
}

}  // namespace tavri::app
