#pragma once

#include "model/run_context.h"
#include "model/theme_assets.h"
#include "support/output.h"

namespace tavri::model::testing {

// A run context as the program makes it: the theme assets beside the built program, read when
// first asked for, and the settings of the song-sharing service found there; the run's lines
// are printed, in English.
[[nodiscard]] inline RunContext shipped_run_context() {
    const std::filesystem::path root = theme::default_resource_root();
    return RunContext{.theme_assets{root, support::print, "en_US"},
                      .service = service::read_service_settings(root, support::print, "en_US"),
                      .messages = support::print,
                      .locale = "en_US"};
}

}  // namespace tavri::model::testing
