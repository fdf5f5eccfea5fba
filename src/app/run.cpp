#include "app/run.h"

#include <exception>

#include <fmt/core.h>

namespace tavri::app {

int run(int /*argc*/, char** /*argv*/) {
    try {
        return 0;
    } catch (const std::exception& error) {
        fmt::print("***ERROR: {}\n", error.what());
        return 1;
    }
}

}  // namespace tavri::app
