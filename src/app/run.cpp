#include "app/run.h"

#include <fmt/core.h>

#include <exception>

#include "app/config.h"
#include "support/output.h"

namespace tavri::app {

int run(int argc, char** argv) {
    try {
        const Configuration configuration = get_configuration(parse_args(argc, argv));
        static_cast<void>(configuration);
        return 0;
    } catch (const ConfigExit& exit) {
        support::print(exit.output());
        return exit.status();
    } catch (const std::exception& error) {
        support::print(fmt::format("***ERROR: {}\n", error.what()));
        return 1;
    } catch (...) {
        support::print("***ERROR: unknown error\n");
        return 1;
    }
}

}  // namespace tavri::app
