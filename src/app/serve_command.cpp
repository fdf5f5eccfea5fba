/*
 * Turns the arguments after "serve" into server settings and runs the web server with them. One
 * parser builder serves both the help text and the real run, so the two cannot drift apart. The
 * parser writes into a ServeOptions whose initial values are the defaults. A request for help or a
 * bad option leaves as ConfigExit before the converter is built or the server started.
 */
#include "app/serve_command.h"

#include <fmt/core.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <thread>

#include "app/config.h"
#include "app/serve_conversion.h"
#include "serve/web_server.h"

namespace tavri::app {
namespace {

constexpr std::string_view SERVE_FOOTER =
    "The page converts a song as the one-shot mode does, as you type it: open the address\n"
    "printed in a web browser. It binds to 127.0.0.1, so only this computer reaches it; with\n"
    "--host 0.0.0.0 it is open to your network, and the address to open from a phone on it is\n"
    "printed with its QR code. Nothing is written to disk. Ctrl-C stops the server once the\n"
    "requests in flight are answered. Example:\n"
    "  tavrimusic serve --host 0.0.0.0 --port 8080";

struct ServeOptions {
    std::string host{serve::DEFAULT_HOST};
    int port = serve::DEFAULT_PORT;
    // hardware_concurrency may return 0 when the number of cores is unknown; the lower bound of 1
    // keeps at least one worker.
    std::size_t threads = std::max(1U, std::thread::hardware_concurrency());
    std::size_t queue = serve::WebLimits{}.queue;
    double timeout = 10;
};

// The parser keeps references to the fields of `options`, so that object must outlive the parser.
// An option that is not given leaves its field at the default.
[[nodiscard]] std::unique_ptr<CLI::App> make_serve_parser(ServeOptions& options) {
    auto app = std::make_unique<CLI::App>(
        "Serves the web page of tavrimusic: type or drop a song, see its sheet.",
        "tavrimusic serve");
    app->set_help_flag("-h,--help", "show this help message and exit");
    app->add_option("--host", options.host,
                    "address to listen on (default: 127.0.0.1, this computer only; 0.0.0.0: "
                    "every network of this computer)")
        ->type_name("ADDRESS");
    app->add_option("--port", options.port, "port to listen on, 0 for any free one (default: 8080)")
        ->check(CLI::Range(0, 65535).description(""))
        ->type_name("PORT");
    app->add_option("--threads", options.threads,
                    "songs converted at once (default: the number of cores)")
        ->check(CLI::Range(1, 256).description(""))
        ->type_name("N");
    app->add_option("--queue", options.queue,
                    fmt::format("songs waiting for a thread; past them a request is answered "
                                "503, to be tried again (default: {})",
                                serve::WebLimits{}.queue))
        ->check(CLI::Range(0, 4096).description(""))
        ->type_name("N");
    // The lowest value, 0.001 seconds, is one millisecond, the unit run_serve converts to, so an
    // accepted timeout does not become zero.
    app->add_option("--timeout", options.timeout,
                    "seconds a conversion may take, waiting included, before it is answered 503 "
                    "(default: 10)")
        ->check(CLI::Range(0.001, 3600.0).description(""))
        ->type_name("SECONDS");
    app->footer(std::string(SERVE_FOOTER));
    return app;
}

// Flushed at once because stdout is fully buffered when it is a pipe or a file, and the text would
// otherwise wait there while the server runs.
void print_now(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void print_error(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace

std::string serve_help_text() {
    ServeOptions options;
    return make_serve_parser(options)->help();
}

int run_serve(const std::vector<std::string>& args) {
    ServeOptions options;
    const auto app = make_serve_parser(options);
    try {
        // CLI11 takes a vector of arguments last first: {"--port", "8080"} has to be passed as
        // {"8080", "--port"}.
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        app->parse(reversed);
    } catch (const CLI::CallForHelp&) {
        // CallForHelp derives from ParseError, so its handler has to come first or a help request
        // would be reported as an error.
        throw ConfigExit(0, app->help());
    } catch (const CLI::ParseError& error) {
        throw ConfigExit(
            CONFIG_ERROR_STATUS,
            fmt::format("{}\ntavrimusic serve: error: {}\n", app->help(), error.what()),
            Channel::STANDARD_ERROR);
    }
    // Built only after the options are accepted, since its constructor loads texts and theme
    // assets. It lives in this frame for the whole run_server call, which uses it for the
    // requests.
    const OneShotConverter converter;
    // The timeout is cut to whole milliseconds: 2.5 seconds gives 2500, 0.0015 gives 1. The body
    // limit has no option and stays at the default.
    const serve::ServeSettings settings{
        .host = options.host,
        .port = options.port,
        .limits = {.workers = options.threads,
                   .queue = options.queue,
                   .timeout = std::chrono::milliseconds(static_cast<long>(options.timeout * 1000)),
                   .max_body = serve::WebLimits{}.max_body},
        .locale = message_locale()};
    return serve::run_server(settings, converter, print_now, print_error);
}

}  // namespace tavri::app
