/*
 * Settles the service address and key in two steps. read_service_settings starts from built-in
 * values and lets the YAML file replace them; tavrijson_api_url then lets the environment variable
 * override the resulting address. A refused address in the file leaves the address empty rather
 * than built-in, while a refused one in the environment falls back to the settings.
 */
#include "model/service_settings.h"

#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "lang/lang.h"
#include "support/output.h"
#include "support/yaml.h"

namespace tavri::model::service {
namespace fs = std::filesystem;

namespace {

inline constexpr std::string_view SETTINGS_FILE = "settings.yaml";
inline constexpr std::string_view FALLBACK_API_URL =
    "https://tavrimusic.example/api/generateTempSong";

// Plain http is only good for a server on this machine (tests); everything else must use
// https, since the request may carry the user's key.
bool is_usable_url(std::string_view url) {
    constexpr std::string_view HTTPS = "https://";
    constexpr std::string_view HTTP = "http://";
    if (url.starts_with(HTTPS)) {
        // Something other than a slash must follow the scheme, so a bare scheme or an empty host
        // is refused.
        return url.size() > HTTPS.size() && url[HTTPS.size()] != '/';
    }
    if (!url.starts_with(HTTP)) {
        return false;
    }
    std::string_view authority = url.substr(HTTP.size());
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (authority.find('@') != std::string_view::npos) {
        return false;
    }
    std::string_view host = authority;
    // An IPv6 literal has colons of its own, so it is cut after its bracket ([::1]:80 gives
    // [::1]); other hosts end at the first colon.
    if (host.starts_with('[')) {
        host = host.substr(
            0, host.find(']') == std::string_view::npos ? host.size() : host.find(']') + 1);
    } else {
        host = host.substr(0, host.find(':'));
    }
    // The whole host must match, so 127.0.0.1.songs.example does not count as local.
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

// The address itself is not shown: it may hold a user name and password.
void warn_unusable_url(std::string_view source, const support::MessageSink& messages,
                       std::string_view locale) {
    messages(lang::warning_line(lang::get_filled_string("messages/service_address", locale,
                                                        {{"source", std::string(source)}}),
                                locale));
}

}  // namespace

ServiceSettings read_service_settings(const fs::path& resource_root,
                                      const support::MessageSink& messages,
                                      std::string_view locale) {
    ServiceSettings settings{std::string(FALLBACK_API_URL), ""};
    const fs::path file = resource_root / SETTINGS_FILE;
    std::error_code error;
    // The error_code overload returns false instead of throwing, so a missing file gives the
    // built-in values without a warning.
    if (!fs::is_regular_file(file, error)) {
        return settings;
    }
    try {
        const support::yaml::Node root = support::yaml::load_file(file);
        if (const support::yaml::Node* url = root.find("tavrijson_api_url"); url != nullptr) {
            settings.url = url->text_form();
        }
        if (const support::yaml::Node* key = root.find("tavrijson_api_key"); key != nullptr) {
            settings.key = key->text_form();
        }
    } catch (const support::yaml::YamlError& yaml_error) {
        messages(lang::warning_line(yaml_error.what(), locale));
    }
    // An empty address skips the check and so gives no warning.
    if (!settings.url.empty() && !is_usable_url(settings.url)) {
        warn_unusable_url(SETTINGS_FILE, messages, locale);
        settings.url.clear();
    }
    return settings;
}

std::string tavrijson_api_url(const ServiceSettings& settings, const support::MessageSink& messages,
                              std::string_view locale) {
    // getenv needs a terminated string, which a string_view does not promise, hence the temporary.
    // An empty variable counts as unset.
    if (const char* env = std::getenv(std::string(API_URL_VARIABLE).c_str());
        env != nullptr && *env != '\0') {
        if (is_usable_url(env)) {
            return env;
        }
        warn_unusable_url(API_URL_VARIABLE, messages, locale);
    }
    return settings.url;
}

}  // namespace tavri::model::service
