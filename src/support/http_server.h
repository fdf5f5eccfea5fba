#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A small HTTP server: exact routes, a request body limit, headers added to every answer, and
// a pool of threads that each serve one connection at a time. Requests in flight finish when
// the server stops.
namespace tavri::support::http_server {

using Headers = std::vector<std::pair<std::string, std::string>>;

// One part of a multipart form.
struct FormPart {
    std::string name;
    std::string filename;  // empty for a plain field
    std::string content_type;
    std::string content;
};

struct Request {
    std::string method;
    std::string path;  // without the query
    std::string body;
    std::string content_type;
    std::string accept_language;
    Headers query;               // the query's parameters, in order
    std::vector<FormPart> form;  // the parts of a multipart/form-data body, else empty
    bool multipart = false;      // the body was a multipart form (the parts are in `form`)

    // The first query parameter of that name; absent when there is none.
    [[nodiscard]] std::optional<std::string> param(std::string_view name) const;
};

struct Response {
    int status = 200;
    std::string content_type = "text/plain; charset=utf-8";
    std::string body;
    Headers headers;
};

using Handler = std::function<Response(const Request&)>;

struct Settings {
    std::string host = "127.0.0.1";
    int port = 8080;  // 0: any free port
    // Connections served at once; later ones wait for a free thread.
    std::size_t threads = 8;
    std::size_t max_body = 2 * 1024 * 1024;
    // How long a request may take to arrive, and a kept-alive connection may stay idle.
    std::chrono::seconds read_timeout{10};
    Headers headers;  // added to every answer, errors included
    // The answer to a request over max_body (status 413), to a request of no route (404) and to
    // a request that could not be read (400): its status is kept.
    std::function<Response(int status)> error_answer;
};

// The server could not bind its address (in use, not an address of this machine).
class ServerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Server {
public:
    explicit Server(Settings settings);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Answers `method` requests for exactly `path` with the handler. A handler that throws is
    // answered with the error answer of status 500.
    void route(std::string_view method, const std::string& path, Handler handler);

    // Binds the address; returns the port bound (the one chosen for port 0). Throws ServerError.
    [[nodiscard]] int bind();
    // Serves until stop(); returns once the requests in flight are answered.
    void serve();
    // Stops serve() from another thread.
    void stop();

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace tavri::support::http_server
