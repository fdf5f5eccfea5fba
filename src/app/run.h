#pragma once

namespace tavri::app {

// Runs the program with the process's arguments; returns the exit status.
// Never lets an exception escape.
[[nodiscard]] int run(int argc, char** argv);

}  // namespace tavri::app
