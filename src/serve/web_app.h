#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "serve/conversion_pool.h"
#include "serve/converter.h"
#include "support/http_server.h"

// The routes of the web page: its own assets, its texts, /api/convert and /api/download. The
// app keeps nothing between requests, so any number of servers can share the load.
namespace tavri::serve {

// The limits every request is held to.
struct WebLimits {
    std::size_t workers = 2;                    // conversions at once
    std::size_t queue = 64;                     // conversions waiting for a worker
    std::chrono::milliseconds timeout{10'000};  // for one conversion, waiting included
    std::size_t max_body = 2 * 1024 * 1024;
};

// Seconds a client is told to wait when every worker is busy.
inline constexpr int RETRY_AFTER_SECONDS = 2;

// The headers of every answer: a Content-Security-Policy that allows no inline script, no
// type sniffing, no framing of the page by others, no referrer.
[[nodiscard]] support::http_server::Headers security_headers();

class WebApp {
public:
    WebApp(const Converter& converter, const WebLimits& limits);

    // Adds every route to the server.
    void add_routes(support::http_server::Server& server);

    // The answers, callable without a server (tests).
    [[nodiscard]] support::http_server::Response convert(
        const support::http_server::Request& request);
    [[nodiscard]] support::http_server::Response download(
        const support::http_server::Request& request);
    // The answer to an error the server found itself (413, 404, 400, 500): a JSON reason.
    [[nodiscard]] static support::http_server::Response error_answer(int status,
                                                                     std::string_view locale);

private:
    // Reads the request and makes a `Result` of it with `work(converter, request)` on a worker
    // within the time limit, answered by `answer`; a full queue, a conversion past its time and
    // a bad request get their status.
    template <class Result, class Work, class Answer>
    [[nodiscard]] support::http_server::Response run_conversion(
        const support::http_server::Request& http, Work work, Answer answer);

    const Converter& m_converter;
    WebLimits m_limits;
    std::string m_texts;  // the page's texts, read once
    ConversionPool m_pool;
};

}  // namespace tavri::serve
