#pragma once

#include <string>

#include "serve/converter.h"
#include "serve/web_app.h"
#include "support/output.h"

// `tavrimusic serve`: the web page on a local HTTP server, until Ctrl-C or SIGTERM.
namespace tavri::serve {

inline constexpr std::string_view DEFAULT_HOST = "127.0.0.1";
inline constexpr int DEFAULT_PORT = 8080;

struct ServeSettings {
    std::string host{DEFAULT_HOST};
    int port = DEFAULT_PORT;  // 0: a free port, printed
    WebLimits limits;
    std::string locale = "en_US";  // of the lines printed
};

// Exit status when the address cannot be bound.
inline constexpr int BIND_FAILED_STATUS = 1;

// Serves the page until SIGINT or SIGTERM, then lets the requests in flight finish. Prints the
// address of the page (for a host open to the network, the address to open from a phone and
// its QR code, and that the page is open to that network) to `out`. Returns 0, or
// BIND_FAILED_STATUS, with the reason written to `errors`, when the address cannot be bound.
[[nodiscard]] int run_server(const ServeSettings& settings, const Converter& converter,
                             const support::MessageSink& out, const support::MessageSink& errors);

}  // namespace tavri::serve
