#pragma once

#include <string>
#include <string_view>

#include "support/http_server.h"

// The server proper lives in a module of its own, opened when a server is made: the HTTP
// library brings TLS, compression and their set-up, which a run that serves no page should not
// load. The module is built with the program by the same compiler, so C++ types cross freely.
namespace tavri::support::http_server {

class Backend {
public:
    virtual ~Backend() = default;
    virtual void route(std::string_view method, const std::string& path, Handler handler) = 0;
    // The port bound, or -1 with the reason in `error`.
    [[nodiscard]] virtual int bind(std::string& error) = 0;
    virtual void serve() = 0;
    virtual void stop() = 0;
};

// The module's one entry point, found by this name; the caller owns the backend.
using MakeBackend = Backend* (*)(const Settings& settings);
inline constexpr const char* MAKE_BACKEND = "tavri_make_http_backend";
// The module's file name, beside the program (the build folder) or in its library folder.
inline constexpr const char* BACKEND_FILE = "tavrimusic-http.so";

}  // namespace tavri::support::http_server
