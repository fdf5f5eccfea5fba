#pragma once

#include "model/theme_assets.h"
#include "support/output.h"

namespace tavri::render::testing {

// The theme assets beside the built program, read when first asked for.
[[nodiscard]] inline model::theme::ThemeAssets shipped_assets() {
    return model::theme::ThemeAssets(model::theme::default_resource_root(), support::print,
                                     "en_US");
}

}  // namespace tavri::render::testing
