#include "app/run.h"

#include <fmt/core.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <variant>

#include "app/command_line_player.h"
#include "app/config.h"
#include "app/one_shot_run.h"
#include "app/serve_command.h"
#include "dialogue/communicator.h"
#include "dialogue/query_memory.h"
#include "lang/lang.h"
#include "maker/music_sheet_maker.h"
#include "maker/song_bundle_payload.h"
#include "maker/song_limits.h"
#include "model/run_context.h"
#include "parsers/song_parser_error.h"
#include "render/song_renderer_error.h"
#include "support/app_root.h"
#include "support/output.h"
#include "support/unicode.h"

namespace tavri::app {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view USER_FILES_FOLDER = "tavrimusic";
constexpr std::string_view SONG_IN_FOLDER = "test_songs";
constexpr std::string_view SONG_OUT_FOLDER = "songs_out";
constexpr std::string_view BATCH_FOLDER = "batch_songs";
constexpr std::string_view PREFERENCES_FILE = "tavrimusic_preferences.yaml";

struct Folders {
    fs::path song_in;
    fs::path song_out;
    fs::path batch;
    fs::path preferences;
};

[[nodiscard]] fs::path home_folder() {
    const char* home = std::getenv("HOME");
    return home != nullptr && *home != '\0' ? fs::path(home) : fs::current_path();
}

// "tavrimusic" in the home folder, created with its parents when missing.
[[nodiscard]] fs::path settle_user_files_root() {
    fs::path root = home_folder() / USER_FILES_FOLDER;
    fs::create_directories(root);
    return root;
}

[[nodiscard]] fs::path chosen_or(const std::optional<std::string>& chosen,
                                 const fs::path& fallback) {
    return chosen ? fs::path(*chosen) : fallback;
}

[[nodiscard]] Folders settle_folders(const Configuration& configuration,
                                     const fs::path& user_root) {
    return {.song_in = chosen_or(configuration.song_dir_in, user_root / SONG_IN_FOLDER),
            .song_out = chosen_or(configuration.song_dir_out, user_root / SONG_OUT_FOLDER),
            .batch = chosen_or(configuration.batch_dir, user_root / BATCH_FOLDER),
            .preferences = chosen_or(configuration.pref_file, user_root / PREFERENCES_FILE)};
}

enum class SongEnd { MADE, DECLINED };

// The player asks the maker for a song; the maker's questions come back to the player. A "no"
// of the player is shown.
SongEnd make_song(CommandLinePlayer& player, maker::MusicSheetMaker& maker) {
    const dialogue::QueryPtr query = player.communicator().send_stock_query("create_song", maker);
    maker.execute_queries(query);
    if (const maker::SongDeclinedPayload* declined = maker::declined_answer(query)) {
        support::print(fmt::format("\n{}\n", declined->explanation()));
        return SongEnd::DECLINED;
    }
    return SongEnd::MADE;
}

void report_error(std::string_view text, std::string_view locale) {
    support::print("\n" + lang::error_line(text, locale));
}

// A batch song that cannot be read or written, named by its answer file.
void report_song_error(const fs::path& song, const std::exception& error, std::string_view locale) {
    report_error(fmt::format("{}: {}", song.filename().string(), error.what()), locale);
}

// One song per batch file. A song whose answers run out, that is larger than the song limits, or
// whose file cannot be read as a song, is abandoned and the next file goes on; a format that cannot
// be made or written (a full disk) is reported and the song's other formats go on. The run then
// ends with ERROR_STATUS. A "no" of the player ends the batch there, as it ends a dialogue: absent
// then.
[[nodiscard]] std::optional<int> run_batch(CommandLinePlayer& player, maker::MusicSheetMaker& maker,
                                           const fs::path& batch_folder) {
    int status = 0;
    const std::vector<fs::path> songs = player.fetch_yaml_songs(batch_folder);
    for (const fs::path& song : songs) {
        static_cast<void>(player.load_yaml_song(song));
        try {
            if (make_song(player, maker) == SongEnd::DECLINED) {
                return std::nullopt;
            }
            if (maker.take_failed_formats() > 0) {
                status = ERROR_STATUS;
            }
        } catch (const InputEndedError& error) {
            report_error(error.worded(player.get_locale()), player.get_locale());
            status = ERROR_STATUS;
        } catch (const maker::SongTooLargeError& error) {
            report_error(error.what(), player.get_locale());
            status = ERROR_STATUS;
        } catch (const render::SongRendererError& error) {
            report_song_error(song, error, player.get_locale());
            status = ERROR_STATUS;
        } catch (const parsers::SongParserError& error) {
            report_song_error(song, error, player.get_locale());
            status = ERROR_STATUS;
        } catch (const fs::filesystem_error& error) {
            report_song_error(song, error, player.get_locale());
            status = ERROR_STATUS;
        }
        maker.communicator().memory().flush();
        player.communicator().memory().flush();
        // The song's answers have gone where they are used: its queries leave the memories,
        // so that a long batch holds the queries of one song at a time.
        maker.communicator().memory().erase_all();
        player.communicator().memory().erase_all();
    }
    return status;
}

[[nodiscard]] int run_dialogue(const Configuration& configuration,
                               std::unique_ptr<support::ConsoleInput> input) {
    const fs::path user_root = settle_user_files_root();
    const Folders folders = settle_folders(configuration, user_root);
    // Found now, not after every question has been answered.
    verify_writable_folder(folders.song_out);
    std::optional<maker::UploadSetting> upload;
    if (!configuration.batch_mode && configuration.tavrijson_url) {
        upload = *configuration.tavrijson_url;
    }
    // Each theme is read when a song first asks for it; the service's settings only matter
    // to a run that uploads.
    const fs::path resources = model::theme::default_resource_root();
    const std::string locale = message_locale();
    const model::RunContext context{
        .theme_assets{resources, support::print, locale},
        .service = upload ? model::service::read_service_settings(resources, support::print, locale)
                          : model::service::ServiceSettings{},
        .messages = support::print,
        .locale = locale};

    CommandLinePlayer player(std::nullopt, folders.preferences, std::move(input));
    maker::MusicSheetMaker maker(context,
                                 {.locale = player.get_locale(),
                                  .application_root = support::app_root(),
                                  .song_in_dir = folders.song_in,
                                  .song_out_dir = folders.song_out,
                                  .tavrijson_url_api = std::move(upload),
                                  .json_url_generator = {},
                                  // One session or batch: its songs never share a file name.
                                  .file_names = std::make_shared<maker::RunFileNames>()});
    try {
        if (configuration.batch_mode) {
            const std::optional<int> status = run_batch(player, maker, folders.batch);
            if (!status) {
                return 0;
            }
            support::print("\n");
            return *status;
        }
        if (make_song(player, maker) == SongEnd::DECLINED) {
            return 0;
        }
        support::print("\n");
        // A format that failed was reported; the others were written.
        return maker.take_failed_formats() > 0 ? ERROR_STATUS : 0;
    } catch (const InputEndedError& error) {
        report_error(error.worded(player.get_locale()), player.get_locale());
        return ERROR_STATUS;
    }
}

}  // namespace

int run(const std::vector<std::string>& args, std::unique_ptr<support::ConsoleInput> input) {
    try {
        if (!args.empty() && args.front() == SERVE_COMMAND) {
            return run_serve({args.begin() + 1, args.end()});
        }
        const CommandLine command_line = parse_args(args);
        if (const auto* help = std::get_if<HelpRequest>(&command_line)) {
            support::print(help->text);
            return 0;
        }
        const auto& options = std::get<ParsedOptions>(command_line);
        if (options.one_shot.requested) {
            return run_one_shot(options, [] { return settle_user_files_root() / SONG_OUT_FOLDER; },
                                {.song_input = std::cin, .files = stdout, .messages = stderr});
        }
        return run_dialogue(get_configuration(options), std::move(input));
    } catch (const ConfigExit& exit) {
        if (exit.channel() == Channel::STANDARD_ERROR) {
            const std::string shown = support::unicode::escape_for_terminal(exit.output());
            std::fwrite(shown.data(), 1, shown.size(), stderr);
        } else {
            support::print(exit.output());
        }
        return exit.status();
    } catch (const std::exception& error) {
        report_error(error.what(), message_locale());
        return ERROR_STATUS;
    } catch (...) {
        const std::string locale = message_locale();
        report_error(lang::get_string("messages/unknown_error", locale), locale);
        return ERROR_STATUS;
    }
}

int run(int argc, char** argv) {
    // A file-size limit then fails the write that passes it, which is reported and leaves the
    // earlier file, instead of ending the program halfway through a file.
    static_cast<void>(std::signal(SIGXFSZ, SIG_IGN));
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        args.emplace_back(argv[i]);
    }
    return run(args, support::make_console_input());
}

}  // namespace tavri::app
