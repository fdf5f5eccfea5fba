#pragma once

#include <chrono>
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// HTTP requests, behind a small interface so that tests can give a fake in place of the
// network.
namespace tavri::support::http {

struct Request {
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;  // name, value
    std::string body;
    // For the whole exchange, connecting included.
    std::chrono::milliseconds timeout{5000};
};

struct Response {
    long status = 0;
    std::string body;
};

class Client {
public:
    virtual ~Client() = default;
    // POSTs the request. Any answer, whatever its status, is a Response; a failure to get
    // one (no connection, time-out, TLS failure, a refused address) is a one-line
    // description of what went wrong. The description never holds the request body.
    [[nodiscard]] virtual std::expected<Response, std::string> post(const Request& request) = 0;
};

// The client over libcurl: https (peer and host name verified) and http only, no redirects
// followed, answers larger than MAX_ANSWER_SIZE refused, loopback addresses never sent
// through a proxy. The library is loaded on the first request, not at start-up; when it
// cannot be loaded, every request fails with a message that names it.
class CurlClient final : public Client {
public:
    static constexpr std::size_t MAX_ANSWER_SIZE = 1024U * 1024U;
    static constexpr std::string_view LIBRARY = "libcurl.so.4";

    explicit CurlClient(std::string library = std::string(LIBRARY))
        : m_library(std::move(library)) {}

    [[nodiscard]] std::expected<Response, std::string> post(const Request& request) override;

private:
    std::string m_library;
};

// Whether the status is a success (2xx).
[[nodiscard]] constexpr bool is_success(long status) {
    return status >= 200 && status < 300;
}

}  // namespace tavri::support::http
