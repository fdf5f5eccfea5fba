#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "serve/converter.h"
#include "support/http_server.h"

// The body of a request to /api/convert or /api/download: a JSON object or a multipart form,
// holding the song as typed text (`song`) or as a file (`file`, base64 with its `filename` in
// JSON), and the options by their one-shot names without dashes.
namespace tavri::serve {

// The request's song and options, and its locale: the body's `locale` option when it names a
// supported locale, else `locale`. Throws BadRequestError, with the reason in `locale`, for a
// body of another type, malformed JSON or form, a JSON value that is no text or number, a
// file that is not base64, or a request without a song.
[[nodiscard]] ConvertRequest read_convert_request(const support::http_server::Request& request,
                                                  std::string_view locale);

// The bytes of a base64 text (standard alphabet; padding optional; line breaks ignored);
// absent when the text is not base64.
[[nodiscard]] std::optional<std::string> decode_base64(std::string_view text);

// The supported locale of a language tag ("fr", "fr-CA", "zh-Hans", "vi_VN"); absent when the
// program has none of its language. Reads only the list of locales.
[[nodiscard]] std::optional<std::string> supported_locale(std::string_view tag);

// The supported locale the request asks for: its `locale` option when it is one, else the
// first language of its Accept-Language header the program has, else the default locale.
// Reads only the list of locales: safe from several threads.
[[nodiscard]] std::string request_locale(const support::http_server::Request& request);

}  // namespace tavri::serve
