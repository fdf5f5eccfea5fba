#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/console_input.h"

namespace tavri::app {

// Exit status after an error of the dialogue, or after the console input ended before a song
// was complete.
inline constexpr int ERROR_STATUS = 1;

// Runs the program with the process's arguments; returns the exit status.
// Never lets an exception escape.
[[nodiscard]] int run(int argc, char** argv);
// The same with the arguments that follow the program name, keyboard answers read from `input`.
[[nodiscard]] int run(const std::vector<std::string>& args,
                      std::unique_ptr<support::ConsoleInput> input);

}  // namespace tavri::app
