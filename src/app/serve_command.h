#pragma once

#include <string>
#include <string_view>
#include <vector>

// The command `tavrimusic serve`: its options, then the web page served until Ctrl-C.
namespace tavri::app {

inline constexpr std::string_view SERVE_COMMAND = "serve";

// Serves the web page with the options that follow "serve". Returns the exit status. Throws
// ConfigExit: status 0 with the help text for -h/--help, status 2 for a bad option.
[[nodiscard]] int run_serve(const std::vector<std::string>& args);

// The help text of `tavrimusic serve`.
[[nodiscard]] std::string serve_help_text();

}  // namespace tavri::app
