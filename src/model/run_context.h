#pragma once

#include "model/service_settings.h"
#include "model/theme_assets.h"

// What every song of a run shares. app/ makes one before the first song and hands it down by
// const reference; the songs only read it (the theme assets lock themselves while they read a
// theme for the first time), so threads share it as it is.
namespace tavri::model {

struct RunContext {
    theme::ThemeAssets theme_assets;
    service::ServiceSettings service;
};

}  // namespace tavri::model
