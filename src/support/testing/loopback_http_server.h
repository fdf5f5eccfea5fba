#pragma once

// Test helper, header only (built into the tests that include it): a tiny HTTP server on
// 127.0.0.1 at a port the system picks, serving one canned answer to every request in a
// thread of its own, and keeping what it was sent. It can also take requests and never answer.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tavri::support::testing {

class LoopbackHttpServer {
public:
    enum class Behaviour { ANSWER, NEVER_ANSWER };

    LoopbackHttpServer(int status, std::string body, Behaviour behaviour = Behaviour::ANSWER)
        : m_status(status), m_body(std::move(body)), m_behaviour(behaviour) {
        m_listener = open_listener(m_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~LoopbackHttpServer() {
        m_stop = true;
        m_thread.join();
        ::close(m_listener);
    }
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    [[nodiscard]] int port() const { return m_port; }
    [[nodiscard]] std::string url(std::string_view path) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + std::string(path);
    }
    // The raw requests received so far (request line, headers and body).
    [[nodiscard]] std::vector<std::string> requests() const {
        const std::lock_guard lock(m_mutex);
        return m_requests;
    }

    // A port of 127.0.0.1 on which nothing listens (it was free a moment ago).
    [[nodiscard]] static int closed_port() {
        int port = 0;
        const int socket = open_listener(port);
        ::close(socket);
        return port;
    }

    // The body of a raw request: what follows the blank line after the headers.
    [[nodiscard]] static std::string body_of(const std::string& request) {
        const std::size_t end = request.find("\r\n\r\n");
        return end == std::string::npos ? std::string() : request.substr(end + 4);
    }

private:
    static int open_listener(int& port) {
        const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
        if (socket < 0) {
            throw std::runtime_error("socket() failed");
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t length = sizeof(address);
        if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::listen(socket, 8) != 0 ||
            ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ::close(socket);
            throw std::runtime_error("cannot listen on 127.0.0.1");
        }
        port = ntohs(address.sin_port);
        return socket;
    }

    // Waits for `fd` to be readable, checking every 20 ms whether the server is stopping.
    bool wait_readable(int fd) const {
        while (!m_stop) {
            pollfd entry{fd, POLLIN, 0};
            if (::poll(&entry, 1, 20) > 0) {
                return true;
            }
        }
        return false;
    }

    void serve() {
        while (wait_readable(m_listener)) {
            const int connection = ::accept(m_listener, nullptr, nullptr);
            if (connection < 0) {
                continue;
            }
            const std::string request = read_request(connection);
            {
                const std::lock_guard lock(m_mutex);
                m_requests.push_back(request);
            }
            if (m_behaviour == Behaviour::ANSWER) {
                const std::string answer =
                    "HTTP/1.1 " + std::to_string(m_status) +
                    " Canned\r\nContent-Type: text/plain\r\nContent-Length: " +
                    std::to_string(m_body.size()) + "\r\nConnection: close\r\n\r\n" + m_body;
                (void)::send(connection, answer.data(), answer.size(), MSG_NOSIGNAL);
            } else {
                while (!m_stop) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
            }
            ::close(connection);
        }
    }

    // Reads the headers and as much body as Content-Length announces.
    std::string read_request(int connection) const {
        std::string request;
        std::size_t wanted = std::string::npos;
        char chunk[4096];
        while (request.size() < wanted && wait_readable(connection)) {
            const ssize_t got = ::recv(connection, chunk, sizeof(chunk), 0);
            if (got <= 0) {
                break;
            }
            request.append(chunk, static_cast<std::size_t>(got));
            const std::size_t end = request.find("\r\n\r\n");
            if (end != std::string::npos && wanted == std::string::npos) {
                wanted = end + 4 + content_length(request.substr(0, end));
            }
        }
        return request;
    }

    static std::size_t content_length(const std::string& headers) {
        std::string lower;
        for (const char c : headers) {
            lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
        const std::size_t at = lower.find("\r\ncontent-length:");
        if (at == std::string::npos) {
            return 0;
        }
        return static_cast<std::size_t>(std::stoul(lower.substr(at + 17)));
    }

    int m_status;
    std::string m_body;
    Behaviour m_behaviour;
    int m_port = 0;
    int m_listener = -1;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};

}  // namespace tavri::support::testing
