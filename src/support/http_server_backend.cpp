/*
 * Translates between the HTTP library's types and the server's own, and hands the result out as a
 * Backend. The constructor puts the settings into the library's server; routes are then added,
 * bind() takes the port, and serve() blocks on it until stop() is called from another thread. A
 * request is copied into a Request, given to its handler, and the Response is copied back. Errors
 * meet in the settings' error_answer, which the two error callbacks share.
 */
#include "support/http_server_backend.h"

#include <httplib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

// Built into the module tavrimusic-http.so, not into the program (support/http_server.cpp).
namespace tavri::support::http_server {
namespace {

[[nodiscard]] Request read_request(const httplib::Request& req) {
    Request request{.method = req.method,
                    .path = req.path,
                    .body = req.body,
                    .content_type = req.get_header_value("Content-Type"),
                    .accept_language = req.get_header_value("Accept-Language"),
                    .query = {},
                    .form = {},
                    .multipart = req.is_multipart_form_data()};
    // A parameter given twice is kept as two pairs.
    for (const auto& [name, value] : req.params) {
        request.query.emplace_back(name, value);
    }
    // Parts that share a field name stay separate entries, so a field with several files keeps
    // them all.
    for (const auto& [name, file] : req.files) {
        request.form.push_back({.name = name,
                                .filename = file.filename,
                                .content_type = file.content_type,
                                .content = file.content});
    }
    return request;
}

void write_response(const Response& response, httplib::Response& res) {
    res.status = response.status;
    for (const auto& [name, value] : response.headers) {
        res.set_header(name, value);
    }
    res.set_content(response.body, response.content_type);
}

class HttpBackend final : public Backend {
public:
    explicit HttpBackend(Settings settings) : m_settings(std::move(settings)) {
        // A pool without threads would take connections and never serve them, so a setting of 0
        // becomes 1.
        const std::size_t threads = std::max<std::size_t>(1, m_settings.threads);
        // The library calls this when it starts listening and owns the pool it gets. The count is
        // captured by value because the local is gone by then.
        m_server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
        m_server.set_payload_max_length(m_settings.max_body);
        m_server.set_read_timeout(m_settings.read_timeout);
        // This setter takes a plain number of seconds, unlike the read timeout's, hence count().
        m_server.set_keep_alive_timeout(m_settings.read_timeout.count());
        httplib::Headers headers;
        for (const auto& [name, value] : m_settings.headers) {
            headers.emplace(name, value);
        }
        m_server.set_default_headers(headers);
        m_server.set_error_handler([this](const httplib::Request&, httplib::Response& res) {
            // Answers with a body of their own (a handler's 400) are kept as they are.
            if (res.body.empty() && m_settings.error_answer) {
                write_response(m_settings.error_answer(res.status), res);
            }
        });
        m_server.set_exception_handler(
            [this](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
                // Set before the error answer is asked for, so that the status is 500 even when
                // the settings give no such function.
                res.status = 500;
                if (m_settings.error_answer) {
                    write_response(m_settings.error_answer(500), res);
                }
            });
    }

    void route(std::string_view method, const std::string& path, Handler handler) override {
        // The path is matched as a regular expression by the library: ours are plain words.
        const auto serve = [handler = std::move(handler)](const httplib::Request& req,
                                                          httplib::Response& res) {
            // Runs on the pool's threads, so one handler may be called for several requests at
            // once.
            write_response(handler(read_request(req)), res);
        };
        // A method other than these two registers nothing.
        if (method == "GET") {
            m_server.Get(path, serve);
        } else if (method == "POST") {
            m_server.Post(path, serve);
        }
    }

    int bind(std::string& error) override {
        // The two library calls report differently: one returns the chosen port or -1, the other
        // only success. Both are brought to the port or -1.
        const int port =
            m_settings.port == 0
                ? m_server.bind_to_any_port(m_settings.host)
                : (m_server.bind_to_port(m_settings.host, m_settings.port) ? m_settings.port : -1);
        if (port < 0) {
            // Read at once, since later calls may overwrite errno.
            error = std::strerror(errno);
        }
        return port;
    }

    // Needs a successful bind() first.
    void serve() override { static_cast<void>(m_server.listen_after_bind()); }
    void stop() override { m_server.stop(); }

private:
    // Declared before the server, and so destroyed after it, because the server's callbacks read
    // the settings through `this`.
    Settings m_settings;
    httplib::Server m_server;
};

}  // namespace
}  // namespace tavri::support::http_server

// C linkage keeps the name unmangled, so that a lookup by the text in MAKE_BACKEND finds it; the
// visibility attribute exports it even when the module hides its symbols by default.
extern "C" __attribute__((visibility("default"))) tavri::support::http_server::Backend*
tavri_make_http_backend(const tavri::support::http_server::Settings& settings) {
    return new tavri::support::http_server::HttpBackend(settings);
}
