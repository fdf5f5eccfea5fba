/*
 * Forwards a small server interface to a backend that lives in a separately loaded module.
 * Creating a server finds the module and asks its entry point for a backend; routes, binding,
 * serving and stopping are then passed straight to that object. Failures to load or to bind
 * surface as ServerError.
 */
#include "support/http_server.h"

#include <dlfcn.h>
#include <fmt/core.h>

#include <algorithm>
#include <filesystem>

#include "support/app_root.h"
#include "support/http_server_backend.h"

namespace tavri::support::http_server {
namespace {

// The module's entry point, opened once; the process keeps the module until it ends. Looked
// for beside the program, then in the installed library folder. Throws ServerError when it
// cannot be opened.
MakeBackend backend_maker() {
    // If the lambda throws, the static stays uninitialised, so the next server created searches
    // again. Reasons from both places are gathered, so the final message explains each failed
    // attempt.
    static const MakeBackend maker = [] {
        const std::filesystem::path here = executable_dir();
        std::string reasons;
        for (const std::filesystem::path& path :
             {here / BACKEND_FILE, here.parent_path() / TAVRI_INSTALL_LIBDIR / BACKEND_FILE}) {
            void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (module == nullptr) {
                const char* reason = dlerror();
                reasons += fmt::format("; {}", reason != nullptr ? reason : path.string());
                continue;
            }
            if (void* entry = dlsym(module, MAKE_BACKEND)) {
                return reinterpret_cast<MakeBackend>(entry);
            }
            dlclose(module);
            reasons += fmt::format("; {} lacks {}", path.string(), MAKE_BACKEND);
        }
        throw ServerError(fmt::format("the web server module could not be loaded{}", reasons));
    }();
    return maker;
}

}  // namespace

// With a repeated name the first entry wins: for a=1 and a=2, "a" gives "1". A name present with
// an empty value gives an empty string, not nullopt.
std::optional<std::string> Request::param(std::string_view name) const {
    const auto found = std::ranges::find(query, name, &Headers::value_type::first);
    if (found == query.end()) {
        return std::nullopt;
    }
    return found->second;
}

class Server::Impl {
public:
    std::unique_ptr<Backend> backend;
};

// The entry point returns a raw pointer, which the unique_ptr takes over at once.
Server::Server(Settings settings)
    : m_impl(std::make_unique<Impl>(Impl{std::unique_ptr<Backend>(backend_maker()(settings))})) {}
// Defined here, where Impl is a complete type, as its unique_ptr needs for deletion.
Server::~Server() = default;

void Server::route(std::string_view method, const std::string& path, Handler handler) {
    m_impl->backend->route(method, path, std::move(handler));
}
int Server::bind() {
    std::string error;
    const int port = m_impl->backend->bind(error);
    // A negative port signals failure, with the reason in error.
    if (port < 0) {
        throw ServerError(error);
    }
    return port;
}
void Server::serve() {
    m_impl->backend->serve();
}
void Server::stop() {
    m_impl->backend->stop();
}

}  // namespace tavri::support::http_server
