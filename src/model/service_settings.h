#pragma once

#include <string>
#include <string_view>

// Where the song-sharing service is and which key a request carries.
namespace tavri::model::service {

// Read from "settings.yaml" in the resource folder (keys tavrijson_api_url and
// tavrijson_api_key); the environment variable TAVRIMUSIC_API_URL overrides the address.
// Only https addresses are used, and plain http to the local machine (127.0.0.1, localhost,
// [::1]); another address prints a warning and is ignored.

inline constexpr std::string_view API_URL_VARIABLE = "TAVRIMUSIC_API_URL";
inline constexpr std::string_view API_PATH = "/api/generateTempSong";

// The service address; the empty text when no usable address is set.
[[nodiscard]] std::string tavrijson_api_url();
// The key sent when the user asked for a link without giving one; empty by default.
[[nodiscard]] std::string tavrijson_api_key();

}  // namespace tavri::model::service
