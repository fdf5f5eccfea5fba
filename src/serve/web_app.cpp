/*
 * Answers the page's requests: assets and texts are handed out as they stand, while the two POST
 * routes share one path, run_conversion(). That path reads the request on the calling thread,
 * hands the work to the pool, waits for its outcome and builds the answer back on the calling
 * thread. The texts are turned into JSON once, in the constructor, and only read afterwards, so
 * handlers can copy them from several threads. Errors leave as a JSON object with the status and a
 * reason in the reader's language.
 */
#include "serve/web_app.h"

#include <fmt/core.h>

#include <memory>
#include <optional>

#include "lang/lang.h"
#include "serve/convert_request.h"
#include "serve/page_assets.h"
#include "serve/page_texts.h"

namespace tavri::serve {
namespace {

using support::http_server::Request;
using support::http_server::Response;

constexpr std::string_view JSON_TYPE = "application/json; charset=utf-8";

// Text that is not valid UTF-8 gets replacement characters; with the default error handler dump()
// would throw instead, and the request would lose its answer.
[[nodiscard]] Response json_answer(int status, const nlohmann::ordered_json& body) {
    return {.status = status,
            .content_type = std::string(JSON_TYPE),
            .body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
            .headers = {{"Cache-Control", "no-store"}}};
}

[[nodiscard]] Response reason_answer(int status, const std::string& reason) {
    return json_answer(status, {{"status", status}, {"error", reason}});
}

// The text key of each status the server answers by itself.
[[nodiscard]] std::string_view status_key(int status) {
    switch (status) {
        case 400:
            return "serve/errors/malformed";
        case 404:
            return "serve/errors/not_found";
        case 413:
            return "serve/errors/too_large";
        case 503:
            return "serve/errors/busy";
        // 500 lands here, as does a status with no text of its own.
        default:
            return "serve/errors/internal";
    }
}

// An RFC 6266 attachment: an ASCII fallback name and the UTF-8 name.
[[nodiscard]] std::string attachment(std::string_view filename) {
    std::string plain;
    std::string encoded;
    for (const char c : filename) {
        // A plain char may be negative for the bytes of UTF-8 text, and std::isalnum is undefined
        // for such values.
        const auto byte = static_cast<unsigned char>(c);
        const bool safe = std::isalnum(byte) != 0 || c == '.' || c == '-' || c == '_';
        // Works byte by byte, so a two-byte letter gives two underscores: "è" (C3 A8) becomes "__"
        // here and "%C3%A8" in the encoded name. Quotes, backslashes and line breaks become
        // underscores too, so they cannot end the quoted name or the header. A space stays in the
        // fallback but is written %20 in the encoded name.
        plain += safe || c == ' ' ? c : '_';
        encoded += safe ? std::string(1, c) : fmt::format("%{:02X}", byte);
    }
    return fmt::format("attachment; filename=\"{}\"; filename*=UTF-8''{}", plain, encoded);
}

}  // namespace

// The policy starts from 'none', so a kind of resource without a directive of its own, such as
// media, is not loaded.
support::http_server::Headers security_headers() {
    // The sheet is shown from a sandboxed frame in which no script runs; its styles are
    // written in the sheet itself, hence inline styles (never inline scripts).
    return {{"Content-Security-Policy",
             "default-src 'none'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
             "img-src 'self' data: blob:; font-src 'self' data:; connect-src 'self'; "
             "frame-src 'self' blob: data:; form-action 'none'; base-uri 'none'; "
             "frame-ancestors 'none'"},
            {"X-Content-Type-Options", "nosniff"},
            {"Referrer-Policy", "no-referrer"},
            {"Cross-Origin-Opener-Policy", "same-origin"}};
}

// Build the app before requests are served, since page_texts() reads the language files here. The
// converter is kept by reference and must outlive the app and the conversions still running in its
// pool.
WebApp::WebApp(const Converter& converter, const WebLimits& limits)
    : m_converter(converter),
      m_limits(limits),
      m_texts(page_texts(converter.formats()).dump()),
      m_pool(limits.workers, limits.queue) {}

Response WebApp::error_answer(int status, std::string_view locale) {
    Response answer = reason_answer(status, lang::get_string(status_key(status), locale));
    // Retry-After goes with this 503 only. A conversion past its time is also a 503, but
    // run_conversion() answers it through reason_answer(), without the header.
    if (status == 503) {
        answer.headers.emplace_back("Retry-After", std::to_string(RETRY_AFTER_SECONDS));
    }
    return answer;
}

// Result must be default-constructible and assignable, because an empty one is made first and the
// worker fills it. A BadRequestError becomes a 400 whether it comes from reading the request or
// from the work.
template <class Result, class Work, class Answer>
Response WebApp::run_conversion(const Request& http, Work work, Answer answer) {
    std::string locale = request_locale(http);
    try {
        ConvertRequest read = read_convert_request(http, locale);
        // Errors from here on use the locale the request was read with. It is copied before the
        // next line moves `read` away.
        locale = read.locale;
        const auto request = std::make_shared<const ConvertRequest>(std::move(read));
        // The work owns what it reads: a conversion past its deadline still runs to its end.
        const auto result = std::make_shared<Result>();
        // The work captures the converter itself rather than `this`, and shares ownership of
        // request and result, so nothing it uses lives in this call's frame.
        const Converter& converter = m_converter;
        switch (m_pool.run([request, result, &converter,
                            work = std::move(work)] { *result = work(converter, *request); },
                           m_limits.timeout)) {
            case Outcome::QUEUE_FULL:
                return error_answer(503, locale);
            case Outcome::TIMED_OUT:
                // The worker may still be writing to the result, so it must not be read on this
                // path.
                return reason_answer(503, lang::get_string("serve/errors/too_long", locale));
            case Outcome::DONE:
                break;
        }
        // The work has ended, so nothing else uses the result and it can be moved out.
        return answer(std::move(*result));
    } catch (const BadRequestError& error) {
        return reason_answer(400, error.what());
    }
}

Response WebApp::convert(const Request& http) {
    return run_conversion<Converted>(
        http,
        [](const Converter& converter, const ConvertRequest& request) {
            return converter.convert(request);
        },
        [](Converted result) {
            return json_answer(200, {{"detected", result.detected},
                                     {"warnings", result.warnings},
                                     {"html", result.html}});
        });
}

// The format is checked before the body is read, so a request without one gets its 400 without
// taking a worker.
Response WebApp::download(const Request& http) {
    const std::optional<std::string> format = http.param("format");
    if (!format) {
        return reason_answer(400, lang::get_string("serve/errors/no_format", request_locale(http)));
    }
    // `chosen` is a copy held by the work: `format` is gone once this call returns, which a
    // timeout can bring about before the work ends.
    return run_conversion<Download>(
        http,
        [chosen = *format](const Converter& converter, const ConvertRequest& request) {
            return converter.download(request, chosen);
        },
        [](Download result) {
            return Response{.status = 200,
                            .content_type = result.content_type,
                            .body = std::move(result.body),
                            .headers = {{"Content-Disposition", attachment(result.filename)},
                                        {"Cache-Control", "no-store"}}};
        });
}

// The handlers keep `this` and references to the assets, so the app and the asset table must
// outlive the server's use of them. "no-cache" lets a browser store these answers but makes it
// check with the server before using them again.
void WebApp::add_routes(support::http_server::Server& server) {
    for (const PageAsset& asset : page_assets()) {
        server.route("GET", std::string(asset.path), [&asset](const Request&) {
            return Response{.status = 200,
                            .content_type = std::string(asset.content_type),
                            .body = std::string(asset.body),
                            .headers = {{"Cache-Control", "no-cache"}}};
        });
    }
    server.route("GET", "/api/texts", [this](const Request&) {
        return Response{.status = 200,
                        .content_type = std::string(JSON_TYPE),
                        .body = m_texts,
                        .headers = {{"Cache-Control", "no-cache"}}};
    });
    server.route("POST", "/api/convert",
                 [this](const Request& request) { return convert(request); });
    server.route("POST", "/api/download",
                 [this](const Request& request) { return download(request); });
}

}  // namespace tavri::serve
