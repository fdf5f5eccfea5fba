#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "maker/song_bundle.h"
#include "model/service_settings.h"
#include "support/output.h"

// Sharing a song: its JSON recording is sent to the song-sharing service, which answers with
// a temporary link.
namespace tavri::maker {

// The upload setting: true to upload with the built-in API key, or the API key itself.
// A secret: it is never printed.
using UploadSetting = std::variant<bool, std::string>;

// Uploads a JSON song recording with an API key and returns the temporary link, or absent
// when the upload failed (the uploader reports why).
using JsonUrlGenerator = std::function<std::optional<std::string>(
    std::string_view json, std::string_view api_key, std::string_view locale)>;

class SongUpload {
public:
    // By default the JSON output's client of the song-sharing service uploads, to the service
    // of `service` (whose key is sent when the setting gives none), telling its failures to
    // `messages`.
    SongUpload(UploadSetting setting, model::service::ServiceSettings service,
               support::MessageSink messages, JsonUrlGenerator generator = {});

    // The link to the bundle's JSON recording; absent when the bundle has no JSON render, when
    // no uploader is installed, or when the upload gave no link.
    [[nodiscard]] std::optional<std::string> upload(const SongBundle& bundle,
                                                    std::string_view locale) const;

private:
    UploadSetting m_setting;
    std::string m_service_key;
    JsonUrlGenerator m_generator;
};

}  // namespace tavri::maker
