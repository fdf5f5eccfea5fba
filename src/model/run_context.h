#pragma once

#include <string>

#include "model/service_settings.h"
#include "model/theme_assets.h"
#include "support/output.h"

// What every song of a run shares. app/ makes one before the first song and hands it down by
// const reference; the songs only read it (the theme assets lock themselves while they read a
// theme for the first time), so threads share it as it is. The sink must then accept calls
// from several threads.
namespace tavri::model {

struct RunContext {
    theme::ThemeAssets theme_assets;
    // The song-sharing service; read only by a run that uploads, empty otherwise.
    service::ServiceSettings service;
    // Where the run's own lines go (a song's warnings go to the sink of its conversion).
    support::MessageSink messages;
    // The locale of the run's own lines.
    std::string locale;
};

}  // namespace tavri::model
