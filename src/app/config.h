#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/one_shot_options.h"

// The command line: options, their values and the checks of the paths they name.
namespace tavri::app {

// Named at the end of the help text of -u.
inline constexpr std::string_view SONG_SHARING_SERVICE = "tavrimusic song sharing";

// Exit status after a bad option or path.
inline constexpr int CONFIG_ERROR_STATUS = 2;

// Where the text of a ConfigExit is printed: the dialogue prints everything on standard
// output; the one-shot mode keeps standard output for the names of the files it writes.
enum class Channel { STANDARD_OUTPUT, STANDARD_ERROR };

// Ends the program before any dialogue: what to print and the exit status
// (CONFIG_ERROR_STATUS after a bad option or path). Thrown instead of exiting so that app::run
// decides, and tests can look.
class ConfigExit : public std::runtime_error {
public:
    ConfigExit(int status, std::string output, Channel channel = Channel::STANDARD_OUTPUT)
        : std::runtime_error(output),
          m_status(status),
          m_output(std::move(output)),
          m_channel(channel) {}
    [[nodiscard]] int status() const { return m_status; }
    [[nodiscard]] Channel channel() const { return m_channel; }
    // The full text to print, line feeds included.
    [[nodiscard]] const std::string& output() const { return m_output; }

private:
    int m_status;
    std::string m_output;
    Channel m_channel;
};

// The value of -u: true when the option stood alone (upload with the built-in API key), or
// the API key given with it. The key is a secret: nothing in the program prints it.
using TavrijsonUrl = std::variant<bool, std::string>;

// Options as read, before any path is checked. Path options given without a value hold "".
struct ParsedOptions {
    std::optional<std::string> pref_file;
    std::optional<std::string> in_dir;
    std::optional<std::string> out_dir;
    bool batch_mode = false;
    std::optional<std::string> batch_dir;
    std::optional<TavrijsonUrl> tavrijson_url;
    OneShotOptions one_shot;
};

// The configuration of a run. Paths are absolute, resolved and verified; absent when the
// option was not given.
struct Configuration {
    std::optional<std::string> pref_file;
    std::optional<std::string> song_dir_in;
    std::optional<std::string> song_dir_out;
    bool batch_mode = false;
    std::optional<std::string> batch_dir;
    std::optional<TavrijsonUrl> tavrijson_url;
};

// -h/--help: the program prints the text and ends with status 0; no other option was read.
struct HelpRequest {
    std::string text;
};

// What the command line asks for: a run with its options, or the help text alone.
using CommandLine = std::variant<ParsedOptions, HelpRequest>;

// The language of messages: `given` (a one-shot --locale) when known, else the environment's,
// or the nearest locale the program has.
[[nodiscard]] std::string message_locale(const std::optional<std::string>& given = std::nullopt);

enum class PathKind { DIR, FILE, MOUNT, SYMLINK, BLOCK, CHAR };
// "dir", "file", "mount", "symlink", "block", "char".
[[nodiscard]] std::string_view kind_word(PathKind kind);

// Parses the arguments that follow the program name: the help request for -h/--help, the
// options otherwise. Throws ConfigExit, status 2 with the usage and the error, for a usage
// error (an unknown option, -b with -u, an option value out of its range). Arguments that are
// no option are the songs of the one-shot mode.
[[nodiscard]] CommandLine parse_args(const std::vector<std::string>& args);
// The same for a process's argument vector (argv[0] is the program name).
[[nodiscard]] CommandLine parse_args(int argc, const char* const* argv);

// Verifies every path (pref_file a file, the folders folders). Throws ConfigExit (status 2)
// with the message of the first bad path.
[[nodiscard]] Configuration get_configuration(const ParsedOptions& options);

// Absent for an absent path; otherwise the absolute path with symbolic links followed ("" is
// the current folder). Throws ConfigExit (status 2) when it does not exist, cannot be reached
// or is not of `kind`.
[[nodiscard]] std::optional<std::string> verify_path(std::optional<std::string_view> path,
                                                     PathKind kind = PathKind::DIR);

// Makes sure files can be made in `folder`, or in its nearest existing parent when it does
// not exist yet (it is made when the first file is written), by making and removing a file
// there. Throws ConfigExit (status 2) with the system's reason when that fails.
void verify_writable_folder(const std::filesystem::path& folder);

// The help text of the options.
[[nodiscard]] std::string help_text();

}  // namespace tavri::app
