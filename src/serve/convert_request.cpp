/*
 * Turns an HTTP request into a ConvertRequest and works out which language to answer in.
 * read_convert_request hands the body to read_form or read_json, then checks that there is
 * something to convert and settles the locale. request_locale stands apart: it looks at the query
 * and the Accept-Language header, not at the body. Both rely on supported_locale to map a language
 * tag to a locale the program has. Refusals go through refuse, which throws BadRequestError with
 * its text in the locale passed in, since the body's own locale is not settled yet.
 */
#include "serve/convert_request.h"

#include <algorithm>
#include <array>

#include "lang/lang.h"
#include "support/unicode.h"

namespace tavri::serve {
namespace {

using support::http_server::Request;

constexpr std::string_view SONG_FIELD = "song";
constexpr std::string_view FILE_FIELD = "file";
constexpr std::string_view FILENAME_FIELD = "filename";

// `key` is a path in the language files, not the message. Being noreturn, it can end a function
// that returns a value, as in option_text.
[[noreturn]] void refuse(std::string_view key, std::string_view locale) {
    throw BadRequestError(lang::get_string(key, locale));
}

// The supported locale a `locale` option among `options` names, when one does.
[[nodiscard]] std::optional<std::string> locale_option(
    const std::vector<std::pair<std::string, std::string>>& options) {
    for (const auto& [name, value] : options) {
        if (name == "locale") {
            // An unsupported value does not end the search: with "xx" and then "fr" given as
            // `locale`, the second one counts.
            if (auto locale = supported_locale(value)) {
                return locale;
            }
        }
    }
    return std::nullopt;
}

// An option value as text: JSON numbers and booleans as written, lists (parts) with commas.
[[nodiscard]] std::string option_text(const nlohmann::json& value, std::string_view locale) {
    if (value.is_string()) {
        return value.get<std::string>();
    }
    if (value.is_number() || value.is_boolean()) {
        return value.dump();
    }
    if (value.is_array()) {
        std::string joined;
        for (const nlohmann::json& item : value) {
            // Each item goes through the same rules, so a nested list is flattened: [1, [2, "a"]]
            // gives "1,2,a".
            joined += (joined.empty() ? "" : ",") + option_text(item, locale);
        }
        return joined;
    }
    // Null and objects end up here, also when they are items of a list.
    refuse("serve/errors/bad_value", locale);
}

[[nodiscard]] ConvertRequest read_json(std::string_view body, std::string_view locale) {
    // With exceptions turned off, malformed text gives a discarded value, which the next check
    // turns into a refusal the player can read.
    const nlohmann::json parsed = nlohmann::json::parse(body, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        refuse("serve/errors/bad_json", locale);
    }
    ConvertRequest request;
    std::optional<std::string> file_text;
    // nlohmann::json keeps the members of an object sorted by name, so the options come in that
    // order and not in the order of the body.
    for (const auto& [name, value] : parsed.items()) {
        if (name == SONG_FIELD || name == FILE_FIELD || name == FILENAME_FIELD) {
            if (!value.is_string()) {
                refuse("serve/errors/bad_value", locale);
            }
            const std::string text = value.get<std::string>();
            if (name == SONG_FIELD) {
                request.song = text;
            } else if (name == FILE_FIELD) {
                file_text = text;
            } else {
                request.filename = text;
            }
            continue;
        }
        // Other names are passed on unchecked, `locale` among them, which read_convert_request
        // looks up afterwards.
        request.options.emplace_back(name, option_text(value, locale));
    }
    if (file_text) {
        request.file = decode_base64(*file_text);
        if (!request.file) {
            refuse("serve/errors/bad_base64", locale);
        }
    }
    return request;
}

[[nodiscard]] ConvertRequest read_form(const Request& http) {
    ConvertRequest request;
    for (const support::http_server::FormPart& part : http.form) {
        // A song sent as a file (curl -F song=@file) is read as that file, name and all.
        if (part.name == FILE_FIELD || (part.name == SONG_FIELD && !part.filename.empty())) {
            // A file button left empty sends a part without a name and content.
            if (!part.filename.empty() || !part.content.empty()) {
                // A form carries the bytes as they are; base64 is expected in JSON alone.
                request.file = part.content;
                // A `filename` part further on in the form replaces this name, and one before it
                // is overwritten here: the last one counts.
                request.filename = part.filename;
            }
        } else if (part.name == SONG_FIELD) {
            request.song = part.content;
        } else if (part.name == FILENAME_FIELD) {
            request.filename = part.content;
        } else {
            request.options.emplace_back(part.name, part.content);
        }
    }
    return request;
}

// The six bits a character stands for: 0 to 25 for capitals, 26 to 51 for small letters, 52 to 61
// for digits. Both the standard and the URL alphabet are taken, even mixed; -1 marks anything
// else.
[[nodiscard]] int base64_value(char c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    if (c == '+' || c == '-') {
        return 62;
    }
    if (c == '/' || c == '_') {
        return 63;
    }
    return -1;
}

}  // namespace

// Looks for the whole tag first and for its language second, so an exact match wins over an
// earlier locale of the same language. "fr-CA" becomes "fr_ca"; if no locale is called that, "fr"
// finds the first that starts with "fr_".
std::optional<std::string> supported_locale(std::string_view tag) {
    std::string wanted = support::unicode::to_lower(tag);
    std::ranges::replace(wanted, '-', '_');
    for (const std::string& locale : lang::locales()) {
        if (support::unicode::to_lower(locale) == wanted) {
            return locale;
        }
    }
    const std::string radix = wanted.substr(0, wanted.find('_'));
    for (const std::string& locale : lang::locales()) {
        // The added underscore keeps a shorter code from matching a longer one: "f" does not find
        // "fr_FR". An empty tag matches nothing here.
        if (!radix.empty() && support::unicode::to_lower(locale).starts_with(radix + "_")) {
            return locale;
        }
    }
    return std::nullopt;
}

std::optional<std::string> decode_base64(std::string_view text) {
    std::string bytes;
    unsigned int buffer = 0;
    int bits = 0;
    bool padded = false;
    for (const char c : text) {
        if (c == '\n' || c == '\r' || c == ' ') {
            continue;
        }
        if (c == '=') {
            padded = true;
            continue;
        }
        const int value = base64_value(c);
        // Once padding has begun, line breaks, spaces and further "=" may follow, but no more
        // data.
        if (value < 0 || padded) {
            return std::nullopt;
        }
        buffer = (buffer << 6U) | static_cast<unsigned int>(value);
        bits += 6;
        // At most one byte is ready per character. After "TV" (19, 21) the buffer holds 1237 in 12
        // bits; shifting out the lower 4 leaves 77, "M", and those 4 bits wait for the next
        // character.
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<char>((buffer >> static_cast<unsigned int>(bits)) & 0xFFU));
        }
    }
    // A single character left over holds less than a byte: the text was cut.
    if (bits >= 6) {
        return std::nullopt;
    }
    return bytes;
}

std::string request_locale(const Request& request) {
    if (auto locale = locale_option(request.query)) {
        return std::move(*locale);
    }
    // "fr-CA,fr;q=0.9,en;q=0.8": the first the program has, in the order given.
    std::string_view header = request.accept_language;
    while (!header.empty()) {
        const std::size_t comma = header.find(',');
        std::string_view item = header.substr(0, comma);
        // Cuts off the weight, which is not used: languages count in the order they are written.
        item = item.substr(0, item.find(';'));
        while (!item.empty() && item.front() == ' ') {
            item.remove_prefix(1);
        }
        if (const auto locale = supported_locale(item)) {
            return *locale;
        }
        // After the last item the header becomes empty, which ends the loop.
        header = comma == std::string_view::npos ? "" : header.substr(comma + 1);
    }
    return std::string(lang::DEFAULT_LOCALE);
}

ConvertRequest read_convert_request(const Request& http, std::string_view locale) {
    ConvertRequest request;
    const std::string type = support::unicode::to_lower(http.content_type);
    // The multipart flag is tried first and decides without the content type. For JSON the type is
    // compared by its start, so "application/json; charset=utf-8" is accepted.
    if (http.multipart) {
        request = read_form(http);
    } else if (type.starts_with("application/json")) {
        request = read_json(http.body, locale);
    } else {
        refuse("serve/errors/bad_type", locale);
    }
    // A song of blanks counts as none, unless a file came with it.
    if (!request.file && request.song.find_first_not_of(" \t\r\n") == std::string::npos) {
        refuse("serve/errors/no_song", locale);
    }
    request.locale = locale_option(request.options).value_or(std::string(locale));
    return request;
}

}  // namespace tavri::serve
