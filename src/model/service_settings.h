#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "support/output.h"

// Where the song-sharing service is and which key a request carries.
namespace tavri::model::service {

// Read from "settings.yaml" in the resource folder (keys tavrijson_api_url and
// tavrijson_api_key); the environment variable TAVRIMUSIC_API_URL overrides the address.
// Only https addresses are used, and plain http to the local machine (127.0.0.1, localhost,
// [::1]); another address is told as a warning and ignored.

inline constexpr std::string_view API_URL_VARIABLE = "TAVRIMUSIC_API_URL";
inline constexpr std::string_view API_PATH = "/api/generateTempSong";

struct ServiceSettings {
    std::string url;  // the settings file's address; empty when it is not usable
    std::string key;  // sent when the user asked for a link without giving one; empty by default
};

// The settings of the resource folder: the built-in address and no key when it holds no
// settings file. A file that cannot be read, or an address that is not usable, is told to
// `messages` as a warning in the language of `locale`.
[[nodiscard]] ServiceSettings read_service_settings(const std::filesystem::path& resource_root,
                                                    const support::MessageSink& messages,
                                                    std::string_view locale);

// The service address: TAVRIMUSIC_API_URL when it is set and usable (when it is set but not
// usable, a warning to `messages`), else the settings' address; the empty text when no usable
// address is set.
[[nodiscard]] std::string tavrijson_api_url(const ServiceSettings& settings,
                                            const support::MessageSink& messages,
                                            std::string_view locale);

}  // namespace tavri::model::service
