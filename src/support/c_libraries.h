#pragma once

// The C libraries that keep process-wide state of their own and whose set-up is not safe to
// run from two threads at once.
namespace tavri::support {

// Runs the global set-up of those libraries that the program opens for any song (the HTML
// library), so that threads started afterwards can use them at once. Harmless to call again. A
// library that cannot be opened is left alone: its first use reports the failure as usual.
void start_c_libraries();

}  // namespace tavri::support
