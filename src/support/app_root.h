#pragma once

#include <filesystem>

namespace tavri::support {

// The folder holding the program's data (langs/ and resources/): share/tavrimusic next to
// the executable's folder when installed (bin/../share/tavrimusic), or share/tavrimusic
// inside the build folder. The environment variable TAVRIMUSIC_DATA_DIR overrides both.
// Computed once; when nothing is found, the installed location is returned anyway.
[[nodiscard]] const std::filesystem::path& app_root();

// The folder of the running executable.
[[nodiscard]] std::filesystem::path executable_dir();

}  // namespace tavri::support
