/*
 * Turns command-line arguments into options and checks the paths they name, ending in a ConfigExit
 * when either step fails. parse_args builds a CLI11 parser with make_parser, runs it and copies
 * the collected values into a ParsedOptions, with the path options still unchecked.
 * get_configuration then sends those paths through verify_path, which resolves one path, looks it
 * up and tests its kind. The parser writes into an options object and a vector of value slots that
 * its caller owns, so the slots are read only after the parse. verify_writable_folder is a
 * separate check that really makes a file.
 */
#include "app/config.h"

#include <fmt/core.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

#include "lang/lang.h"
#include "support/file_utils.h"

namespace tavri::app {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view PROGRAM_NAME = "tavrimusic";
// Printed ahead of the parser's message on a usage error. It is written by hand, not derived from
// the options make_parser adds, so a changed option has to be changed here too.
constexpr std::string_view USAGE =
    "usage: tavrimusic [-h] [-b | -u [API_KEY]] [--batch_dir [DIR]] [-p [FILE]] [--in_dir [DIR]] "
    "[--out_dir [DIR]]\n"
    "       tavrimusic [options] SONG... [--to FORMATS] [--out DIR] [-j N]\n"
    "       tavrimusic serve [--host ADDRESS] [--port PORT] [--threads N]";

// What a first run needs to know and the options do not say.
constexpr std::string_view HELP_FOOTER =
    "Without a SONG the program asks its questions one by one. With song files named on the\n"
    "command line (one-shot mode) it asks nothing: every question has its option above, whose\n"
    "default is the answer the questions recommend, and the songs are converted at once. The\n"
    "exit status is then 0 when every song was written, 1 when a song failed (the others are\n"
    "still written) and 2 for a bad option; messages go to standard error, and the path of\n"
    "each file written to standard output, one a line. Example:\n"
    "  tavrimusic --to html,midi --out sheets songs/*.txt\n"
    "\n"
    "tavrimusic serve serves a web page on which a song is typed or dropped and its sheet\n"
    "shown as it is typed, with every format to download (tavrimusic serve --help).\n"
    "\n"
    "Your files are in the folder tavrimusic of your home folder (~/tavrimusic), made on the\n"
    "first run: songs are read from ~/tavrimusic/test_songs, sheets are written to\n"
    "~/tavrimusic/songs_out, batch files are read from ~/tavrimusic/batch_songs, and answers\n"
    "given in advance from ~/tavrimusic/tavrimusic_preferences.yaml (it may be missing).\n"
    "\n"
    "The questions are asked in the language of the locale line of the preferences file\n"
    "(locale: fr_FR), else of the environment (LC_ALL, LC_CTYPE, LANG or LANGUAGE, as in\n"
    "LANG=fr_FR.UTF-8): English (en_US), French (fr_FR), Vietnamese (vi_VN) or Simplified\n"
    "Chinese (zh_HANS); English otherwise.";

// The parser writes into `options`, which must outlive it.
std::unique_ptr<CLI::App> make_parser(ParsedOptions& options, std::vector<std::string>& values) {
    // `values` must outlive the parser as well: the option callbacks below keep a reference to it
    // and write to it during the parse.
    auto app = std::make_unique<CLI::App>(
        "Turns songs into music sheets for the harp and the drum of Tavri.",
        std::string(PROGRAM_NAME));
    app->set_help_flag("-h,--help", "show this help message and exit");
    auto* batch =
        app->add_flag("-b,--batch_mode", options.batch_mode,
                      "enable batch processing of preference .yaml files in the batch_dir");
    // Options with an optional value collect into `values` (one slot each); the caller reads
    // them back once the parse is done, telling "given bare" from "not given" by the count.
    const auto optional_value = [&](std::string names, std::string help, std::string_view type_name,
                                    std::size_t slot) {
        return app
            ->add_option_function<std::vector<std::string>>(
                std::move(names),
                [&values, slot](const std::vector<std::string>& given) {
                    // An empty list must not reach front(), so a bare option stores "". With
                    // TakeLast a repeated option leaves its last value here: --in_dir first
                    // --in_dir last stores "last".
                    values[slot] = given.empty() ? "" : given.front();
                },
                std::move(help))
            ->expected(0, 1)
            // Without this, a vector option swallows every word after it, songs included.
            ->allow_extra_args(false)
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)
            ->type_name(fmt::format("[{}]", type_name));
    };
    // The callbacks index the vector without a check, so all five slots must exist before the
    // parse. The slot numbers 0 to 4 given below are the ones parse_args reads back.
    values.assign(5, "");
    auto* url = optional_value(
        "-u,--tavrijson_url",
        fmt::format("enable conversion of the song to a recording stored in JSON format "
                    "using the API key of {}",
                    SONG_SHARING_SERVICE),
        "API_KEY", 0);
    optional_value("--batch_dir",
                   "set the batch song preference processing directory, defaults to batch_songs",
                   "DIR", 1);
    optional_value(
        "-p,--pref_file",
        "set the default song preference file, defaults to `tavrimusic_preferences.yaml`", "FILE",
        2);
    optional_value("--in_dir",
                   "set the input directory for song processing, defaults to `test_songs`", "DIR",
                   3);
    optional_value("--out_dir",
                   "set the output directory for song processing, defaults to `songs_out`", "DIR",
                   4);
    // Makes -b together with -u a parse error whichever comes first; parse_args turns it into the
    // usage message.
    batch->excludes(url);
    add_one_shot_options(*app, options.one_shot);
    app->footer(std::string(HELP_FOOTER));
    return app;
}

// A bare option and an absent one both leave "" in their slot. The count separates them: --in_dir
// alone gives "", no --in_dir gives nullopt.
std::optional<std::string> value_if_given(const CLI::App& app, std::string_view name,
                                          const std::string& value) {
    if (app.get_option(std::string(name))->count() == 0) {
        return std::nullopt;
    }
    return value;
}

// lstat-based: a mount point lies on another device than its parent, or is its own parent.
bool is_mount(const fs::path& path) {
    struct stat own {};
    struct stat parent {};
    // lstat looks at the link itself, so a link that leads to a mount point does not count as one.
    if (lstat(path.c_str(), &own) != 0 || S_ISLNK(own.st_mode)) {
        return false;
    }
    if (lstat((path / "..").c_str(), &parent) != 0) {
        return false;
    }
    // The inode test is for the root folder, whose ".." is itself: the device is the same there,
    // but so is the inode. An ordinary subfolder has its parent's device and another inode, and
    // gives false.
    return own.st_dev != parent.st_dev || own.st_ino == parent.st_ino;
}

bool is_kind(const fs::path& path, PathKind kind) {
    switch (kind) {
        case PathKind::DIR:
            // These fs calls are the overloads that throw; verify_path catches the
            // filesystem_error and turns it into a ConfigExit.
            return fs::is_directory(path);
        case PathKind::FILE:
            return fs::is_regular_file(path);
        case PathKind::MOUNT:
            return is_mount(path);
        case PathKind::SYMLINK:
            return fs::is_symlink(path);
        case PathKind::BLOCK:
            return fs::is_block_file(path);
        case PathKind::CHAR:
            return fs::is_character_file(path);
    }
    return false;
}

// Absolute, symbolic links followed as far as the path exists, no trailing separator.
fs::path resolve(std::string_view text) {
    // Case is kept: this platform's file names are case-sensitive.
    const fs::path absolute = text.empty() ? fs::current_path() : fs::absolute(fs::path(text));
    std::error_code error;
    fs::path resolved = fs::weakly_canonical(absolute, error);
    if (error) {
        // Part of the path cannot be looked at (permissions): keep it as written, the
        // existence test then reports it.
        resolved = absolute.lexically_normal();
    }
    // A path ending in a separator has an empty file name, so /a/missing/ becomes /a/missing. The
    // root also has an empty file name and is kept as it is.
    if (resolved.filename().empty() && resolved != resolved.root_path()) {
        resolved = resolved.parent_path();
    }
    return resolved;
}

// Device names that no file may take exist on other platforms only.
bool is_reserved(const fs::path& /*path*/) {
    return false;
}

// Ends verify_path with a translated message. Being noreturn, it lets the caller's switch do
// without breaks. `kind` is filled in for messages/path_not_kind and stays empty for the other
// keys.
[[noreturn]] void path_error(const fs::path& path, std::string_view key,
                             std::string_view kind = {}) {
    const std::string locale = message_locale();
    const std::string text = lang::get_filled_string(
        key, locale, {{"path", support::display_path(path)}, {"kind", std::string(kind)}});
    throw ConfigExit(CONFIG_ERROR_STATUS, lang::error_line(text, locale));
}

// The option whose value CLI11 could not read or refused; its messages read, in English,
// "Could not convert: --bpm = abc" and "--pages: a sign".
std::optional<std::string> unconverted_option(const CLI::ParseError& error) {
    constexpr std::string_view CONVERSION = "Could not convert: ";
    const std::string_view message = error.what();
    if (dynamic_cast<const CLI::ConversionError*>(&error) != nullptr &&
        message.starts_with(CONVERSION)) {
        // From "Could not convert: --bpm = abc" this leaves "--bpm = abc", and the cut at " = "
        // gives "--bpm". Without a " = " the whole rest is returned, since find then gives npos.
        const std::string_view rest = message.substr(CONVERSION.size());
        return std::string(rest.substr(0, rest.find(" = ")));
    }
    if (dynamic_cast<const CLI::ValidationError*>(&error) != nullptr) {
        return std::string(message.substr(0, message.find(':')));
    }
    return std::nullopt;
}

}  // namespace

// A given code is used in place of the guessed one even when it is unknown: the substitute is then
// sought for the given code, not for the environment's. Both value_or arguments are computed on
// every call, needed or not.
std::string message_locale(const std::optional<std::string>& given) {
    const std::string code = given.value_or(lang::guess_locale());
    return lang::check_locale(code).value_or(lang::find_substitute(code));
}

std::string_view kind_word(PathKind kind) {
    switch (kind) {
        case PathKind::DIR:
            return "dir";
        case PathKind::FILE:
            return "file";
        case PathKind::MOUNT:
            return "mount";
        case PathKind::SYMLINK:
            return "symlink";
        case PathKind::BLOCK:
            return "block";
        case PathKind::CHAR:
            return "char";
    }
    // Reached only by a value that is none of the enumerators, which a cast could produce.
    return "";
}

// Parses first and reads the slots afterwards. The result is a HelpRequest or the options; any
// other parse error leaves as an exception.
CommandLine parse_args(const std::vector<std::string>& args) {
    ParsedOptions options;
    std::vector<std::string> values;
    const auto app = make_parser(options, values);
    try {
        // CLI11 takes the arguments last first.
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        app->parse(reversed);
    } catch (const CLI::CallForHelp&) {
        // CallForHelp derives from ParseError, so its handler has to stand first, or a request for
        // help would be reported as a usage error.
        return HelpRequest{app->help()};
    } catch (const CLI::ParseError& error) {
        // A value that could not be read gets a message of its own, in the language of the
        // --locale option if the parser had stored one by then. Other errors, such as an unknown
        // option, go on to the usage text below.
        if (const std::optional<std::string> option = unconverted_option(error)) {
            refuse_unreadable_number(*option, message_locale(options.one_shot.locale));
        }
        throw ConfigExit(
            CONFIG_ERROR_STATUS,
            fmt::format("{}\n{}: error: {}\n", USAGE, PROGRAM_NAME, error.what()),
            one_shot_requested(*app) ? Channel::STANDARD_ERROR : Channel::STANDARD_OUTPUT);
    }
    options.one_shot.requested = one_shot_requested(*app);
    // The count is tested before the slot because "" stands for both absent and bare. -u alone
    // gives true, -u KEY gives the string "KEY", and an empty value counts as bare.
    if (app->get_option("--tavrijson_url")->count() > 0) {
        options.tavrijson_url = values[0].empty() ? TavrijsonUrl{true} : TavrijsonUrl{values[0]};
    }
    options.batch_dir = value_if_given(*app, "--batch_dir", values[1]);
    options.pref_file = value_if_given(*app, "--pref_file", values[2]);
    options.in_dir = value_if_given(*app, "--in_dir", values[3]);
    options.out_dir = value_if_given(*app, "--out_dir", values[4]);
    return options;
}

CommandLine parse_args(int argc, const char* const* argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        args.emplace_back(argv[i]);
    }
    return parse_args(args);
}

// Members of a braced initializer are evaluated in order, so with several bad paths the one
// reported is the first of preferences, input, output and batch folder. The one-shot options are
// not carried over.
Configuration get_configuration(const ParsedOptions& options) {
    return Configuration{
        .pref_file = verify_path(options.pref_file, PathKind::FILE),
        .song_dir_in = verify_path(options.in_dir, PathKind::DIR),
        .song_dir_out = verify_path(options.out_dir, PathKind::DIR),
        .batch_mode = options.batch_mode,
        .batch_dir = verify_path(options.batch_dir, PathKind::DIR),
        .tavrijson_url = options.tavrijson_url,
    };
}

std::optional<std::string> verify_path(std::optional<std::string_view> path, PathKind kind) {
    if (!path) {
        return std::nullopt;
    }
    try {
        const fs::path resolved = resolve(*path);
        std::error_code error;
        // exists gives false for a missing path without setting the error, and sets it when the
        // lookup itself fails, as in a folder closed to the user. Both end in the same message.
        if (!fs::exists(resolved, error) || error) {
            path_error(resolved, "messages/path_missing");
        }
        if (is_reserved(resolved)) {
            path_error(resolved, "messages/path_reserved");
        }
        if (!is_kind(resolved, kind)) {
            // No case falls through, because path_error always throws.
            switch (kind) {
                case PathKind::DIR:
                    path_error(resolved, "messages/path_not_folder");
                case PathKind::FILE:
                    path_error(resolved, "messages/path_not_file");
                default:
                    path_error(resolved, "messages/path_not_kind", kind_word(kind));
            }
        }
        return resolved.string();
    } catch (const fs::filesystem_error& error) {
        // Only filesystem_error is caught, so a ConfigExit thrown by path_error above passes
        // through unchanged. What arrives here comes from resolve, for instance when the current
        // folder is gone, or from is_kind.
        throw ConfigExit(CONFIG_ERROR_STATUS, fmt::format("{}\n", error.what()));
    }
}

void verify_writable_folder(const fs::path& folder) {
    // Always throws, so the code after a call to it runs only when the check before it has passed.
    const auto refuse = [&folder](int error) {
        const std::string locale = message_locale();
        const std::string text =
            lang::get_filled_string("messages/folder_unwritable", locale,
                                    {{"path", support::display_path(folder)},
                                     {"reason", std::generic_category().message(error)}});
        throw ConfigExit(CONFIG_ERROR_STATUS, lang::error_line(text, locale));
    };
    fs::path existing = folder;
    std::error_code error;
    // Climbs to the nearest existing ancestor: with only /a present, /a/new/out goes to /a/new and
    // then /a. The has_relative_path test stops the climb at the root, which is its own parent.
    while (!fs::exists(existing, error) && existing.has_relative_path()) {
        existing = existing.parent_path();
    }
    // A file in the way ends the climb too, since it exists; it is refused here with ENOTDIR.
    if (!fs::is_directory(existing, error)) {
        refuse(ENOTDIR);
    }
    // Permission bits do not tell (root ignores them, a read-only mount does not show in
    // them): only making a file does.
    std::string probe = (existing / ".tavrimusic-write-test-XXXXXX").string();
    // mkstemp replaces the six X in place, hence the mutable string, and creates a file under a
    // name not yet in use, so no existing file is overwritten.
    const int descriptor = mkstemp(probe.data());
    if (descriptor < 0) {
        // errno is passed on at once, before the calls that build the message can change it.
        refuse(errno);
    }
    close(descriptor);
    unlink(probe.c_str());
}

// Builds a parser only to print it; nothing is parsed, so the two locals stay unused by the
// caller.
std::string help_text() {
    ParsedOptions options;
    std::vector<std::string> values;
    return make_parser(options, values)->help();
}

}  // namespace tavri::app
