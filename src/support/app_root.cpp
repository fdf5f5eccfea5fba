/*
 * Finds the data folder from the environment or from the executable's real location, read through
 * Linux's /proc. The first call to app_root() settles the answer, so later changes to the variable
 * have no effect.
 */
#include "support/app_root.h"

#include <cstdlib>
#include <system_error>

namespace tavri::support {
namespace fs = std::filesystem;

fs::path executable_dir() {
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    if (error) {
        return fs::current_path();
    }
    return exe.parent_path();
}

const fs::path& app_root() {
    static const fs::path root = [] {
        if (const char* env = std::getenv("TAVRIMUSIC_DATA_DIR"); env != nullptr && *env != '\0') {
            return fs::path(env);
        }
        const fs::path exe_dir = executable_dir();
        const fs::path installed = exe_dir.parent_path() / TAVRI_INSTALL_DATADIR;
        const fs::path build_tree = exe_dir / "share" / "tavrimusic";
        std::error_code error;
        // A failed check counts as no folder, and the installed path is used.
        if (fs::is_directory(build_tree / "langs", error)) {
            return build_tree;
        }
        return installed;
    }();
    return root;
}

}  // namespace tavri::support
