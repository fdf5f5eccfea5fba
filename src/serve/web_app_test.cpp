/*
 * Exercises the app's answers by calling convert() and download() directly, with no server or
 * socket, over a fake converter whose behaviour is chosen by the song's text. The pool is the real
 * one, so the conversions run on worker threads and the busy case needs two promises to put its
 * steps in order.
 */
#include "serve/web_app.h"

#include <gtest/gtest.h>

#include <future>

namespace tavri::serve {
namespace {

using namespace std::chrono_literals;
using support::http_server::Request;
using support::http_server::Response;

// Answers every song with its own text as the sheet; "refuse" is refused, "hold" waits for
// `release`.
class FakeConverter : public Converter {
public:
    Converted convert(const ConvertRequest& request) const override {
        if (request.song == "refuse") {
            // The locale is part of the reason so that a test can see which one reached the
            // converter.
            throw BadRequestError("refused: " + request.locale);
        }
        if (request.song == "hold") {
            // Tells the test that a worker is now occupied. A promise can be set only once, so
            // each converter can take a single "hold" song.
            m_held.set_value();
            m_released.wait();
        }
        return {.detected = {{"notes", 1}}, .warnings = {"careful"}, .html = request.song};
    }
    Download download(const ConvertRequest& request, std::string_view format) const override {
        return {.filename = "Première lumière." + std::string(format),
                .content_type = "text/plain",
                .body = request.song};
    }
    std::vector<std::string> formats() const override { return {"html"}; }

    // Mutable because convert() is const yet has to set it.
    mutable std::promise<void> m_held;
    std::promise<void> m_release;
    // Initialised from m_release, which must therefore stay declared above it.
    std::shared_future<void> m_released = m_release.get_future().share();
};

// The song is put into the JSON without escaping, so it must hold no quotes or backslashes.
Request song_request(const std::string& song, std::string path = "/api/convert") {
    return {.method = "POST",
            .path = std::move(path),
            .body = R"({"song": ")" + song + R"("})",
            .content_type = "application/json",
            .accept_language = "fr-FR,fr",
            .query = {},
            .form = {},
            .multipart = false};
}

nlohmann::json body_of(const Response& response) {
    return nlohmann::json::parse(response.body);
}

// Gives the first header whose name matches exactly, case included, or an empty string when there
// is none.
std::string header(const Response& response, std::string_view name) {
    for (const auto& [key, value] : response.headers) {
        if (key == name) {
            return value;
        }
    }
    return "";
}

TEST(WebApp, ConvertAnswersTheSheetWhatWasDetectedAndTheWarnings) {
    const FakeConverter converter;
    WebApp app(converter, {});
    const Response answer = app.convert(song_request("C4 D4"));
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(body_of(answer)["html"], "C4 D4");
    EXPECT_EQ(body_of(answer)["detected"]["notes"], 1);
    EXPECT_EQ(body_of(answer)["warnings"][0], "careful");
}

// The body names no locale, so "fr-FR,fr" from the browser decides, and reaches the converter as
// fr_FR. This also shows that an exception thrown on a worker comes back to the caller.
TEST(WebApp, ARefusedSongIsA400WithItsReasonInTheBrowsersLanguage) {
    const FakeConverter converter;
    WebApp app(converter, {});
    const Response answer = app.convert(song_request("refuse"));
    EXPECT_EQ(answer.status, 400);
    EXPECT_EQ(body_of(answer)["error"], "refused: fr_FR");
}

TEST(WebApp, ADownloadIsAnAttachmentNamedInUtf8) {
    const FakeConverter converter;
    WebApp app(converter, {});
    Request request = song_request("C4", "/api/download");
    request.query = {{"format", "html"}};
    const Response answer = app.download(request);
    EXPECT_EQ(answer.status, 200);
    // Each "è" is two bytes in UTF-8, hence two underscores in the fallback name and two escapes
    // in the other.
    EXPECT_EQ(header(answer, "Content-Disposition"),
              "attachment; filename=\"Premi__re lumi__re.html\"; "
              "filename*=UTF-8''Premi%C3%A8re%20lumi%C3%A8re.html");
    request.query.clear();
    EXPECT_EQ(app.download(request).status, 400) << "no format";
}

TEST(WebApp, BusyWorkersAndAFullQueueAnswer503WithRetryAfter) {
    FakeConverter converter;
    // One worker and no waiting places, so a single held song fills the app. The timeout is long
    // so that the held song is not cut off first.
    WebApp app(converter, {.workers = 1, .queue = 0, .timeout = 10s, .max_body = 1024});
    auto held =
        std::async(std::launch::async, [&app] { return app.convert(song_request("hold")); });
    // Without this wait the second song could reach the worker before the held one.
    converter.m_held.get_future().wait();
    const Response busy = app.convert(song_request("C4"));
    EXPECT_EQ(busy.status, 503);
    EXPECT_EQ(header(busy, "Retry-After"), std::to_string(RETRY_AFTER_SECONDS));
    // Must come before held.get(), which would otherwise block until the held conversion timed out
    // and then see a 503.
    converter.m_release.set_value();
    EXPECT_EQ(held.get().status, 200);
}

TEST(WebApp, EveryAnswerForbidsInlineScriptsAndSniffing) {
    std::string policy;
    std::string sniffing;
    for (const auto& [name, value] : security_headers()) {
        if (name == "Content-Security-Policy") {
            policy = value;
        } else if (name == "X-Content-Type-Options") {
            sniffing = value;
        }
    }
    // The semicolon matters: it shows that nothing, such as 'unsafe-inline', follows 'self'.
    // Searching the whole policy for 'unsafe-inline' would not do, as the styles allow it.
    EXPECT_NE(policy.find("script-src 'self';"), std::string::npos);
    EXPECT_EQ(policy.find("'unsafe-eval'"), std::string::npos);
    EXPECT_NE(policy.find("frame-ancestors 'none'"), std::string::npos);
    EXPECT_EQ(sniffing, "nosniff");
}

}  // namespace
}  // namespace tavri::serve
