#include "serve/web_server.h"

#include <arpa/inet.h>
#include <fmt/core.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <pthread.h>
#include <signal.h>

#include <array>
#include <atomic>
#include <csignal>
#include <cstring>
#include <optional>
#include <thread>

#include "lang/lang.h"
#include "support/http_server.h"
#include "support/qr_code.h"

namespace tavri::serve {
namespace {

namespace http = support::http_server;

// Hosts that listen on every address of the machine.
[[nodiscard]] bool open_to_network(std::string_view host) {
    return host == "0.0.0.0" || host == "::";
}

// The first IPv4 address of the machine that is not a loopback one: the address a phone on
// the same network opens.
[[nodiscard]] std::optional<std::string> network_address() {
    ifaddrs* addresses = nullptr;
    if (getifaddrs(&addresses) != 0) {
        return std::nullopt;
    }
    std::optional<std::string> found;
    for (const ifaddrs* entry = addresses; entry != nullptr && !found; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) {
            continue;
        }
        sockaddr_in address{};
        std::memcpy(&address, entry->ifa_addr, sizeof address);
        if ((ntohl(address.sin_addr.s_addr) >> 24U) == 127U) {
            continue;
        }
        std::array<char, INET_ADDRSTRLEN> text{};
        if (inet_ntop(AF_INET, &address.sin_addr, text.data(), text.size()) != nullptr) {
            found = std::string(text.data());
        }
    }
    freeifaddrs(addresses);
    return found;
}

void tell_addresses(const ServeSettings& settings, int port, const support::MessageSink& out) {
    const std::string& locale = settings.locale;
    const std::string host = open_to_network(settings.host) ? "127.0.0.1" : settings.host;
    out(lang::get_filled_string("serve/console/listening", locale,
                                {{"url", fmt::format("http://{}:{}/", host, port)}}) +
        "\n");
    if (!open_to_network(settings.host)) {
        return;
    }
    out(lang::get_string("serve/console/network_open", locale) + "\n");
    if (const std::optional<std::string> address = network_address()) {
        const std::string url = fmt::format("http://{}:{}/", *address, port);
        out(lang::get_filled_string("serve/console/phone_address", locale, {{"url", url}}) + "\n");
        try {
            out(support::qr::terminal_picture(support::qr::encode(url)));
        } catch (const support::qr::QrError&) {
            // The address is printed above: the picture is only a shortcut to it.
        }
    }
}

// Ctrl-C and SIGTERM are taken by one thread, which stops the server; every other thread
// (the server's, the workers') is started with both blocked.
class StopSignals {
public:
    StopSignals() {
        sigemptyset(&m_signals);
        sigaddset(&m_signals, SIGINT);
        sigaddset(&m_signals, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &m_signals, &m_previous);
    }
    ~StopSignals() { pthread_sigmask(SIG_SETMASK, &m_previous, nullptr); }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Waits for a signal, then stops the server.
    void watch(http::Server& server) {
        m_watcher = std::jthread([this, &server] {
            int signal = 0;
            sigwait(&m_signals, &signal);
            m_signalled = true;
            server.stop();
        });
    }
    // After serve() has returned: ends the watcher if no signal came.
    void release() {
        if (!m_watcher.joinable()) {
            return;
        }
        if (!m_signalled) {
            pthread_kill(m_watcher.native_handle(), SIGTERM);
        }
        m_watcher.join();
    }

private:
    sigset_t m_signals{};
    sigset_t m_previous{};
    std::atomic<bool> m_signalled = false;
    std::jthread m_watcher;
};

}  // namespace

int run_server(const ServeSettings& settings, const Converter& converter,
               const support::MessageSink& out, const support::MessageSink& errors) {
    StopSignals signals;
    const std::string locale = settings.locale;
    WebApp app(converter, settings.limits);
    http::Server server(
        {.host = settings.host,
         .port = settings.port,
         // Connections wait in a thread of their own while their conversion waits for a
         // worker, so that a full queue is answered at once.
         .threads = settings.limits.workers + settings.limits.queue + 2,
         .max_body = settings.limits.max_body,
         .read_timeout = std::chrono::seconds(10),
         .headers = security_headers(),
         .error_answer = [locale](int status) { return WebApp::error_answer(status, locale); }});
    app.add_routes(server);
    int port = 0;
    try {
        port = server.bind();
    } catch (const http::ServerError& error) {
        errors(lang::error_line(lang::get_filled_string("serve/console/bind_failed", locale,
                                                        {{"host", settings.host},
                                                         {"port", std::to_string(settings.port)},
                                                         {"reason", error.what()}}),
                                locale));
        return BIND_FAILED_STATUS;
    }
    tell_addresses(settings, port, out);
    signals.watch(server);
    server.serve();
    signals.release();
    out(lang::get_string("serve/console/stopped", locale) + "\n");
    return 0;
}

}  // namespace tavri::serve
