/*
 * Exercises the upload of a rendered recording, both over real HTTP against a loopback server and
 * with a client that only stores requests. ServiceAddress points the program at the wanted address
 * through an environment variable, rendered_song supplies the recording, and generate_url returns
 * the link or nothing. Captured output shows that success is silent and that failure prints a
 * warning. The environment is shared by the whole process, so each address override is confined to
 * a scope.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "model/service_settings.h"
#include "render/json/tavrijson_song_renderer.h"
#include "render/testing/song_fixtures.h"
#include "support/output.h"
#include "support/testing/loopback_http_server.h"
#include "support/testing/temp_dir.h"

namespace tavri::render::json {
namespace {

namespace fs = std::filesystem;
using support::json::Value;
using support::testing::LoopbackHttpServer;
using ::testing::HasSubstr;
using ::testing::Not;

// A distinctive value, so that a search of the captured output would find it if it were ever
// printed.
constexpr const char* SECRET_KEY = "s3cr3t-k3y";
// No settings file: the address comes from the environment (ServiceAddress).
const model::service::ServiceSettings NO_SETTINGS{};
// Only the fixed start of the warning; the description of the particular failure follows it.
constexpr const char* WARNING_START =
    "tavrimusic: warning: the song-sharing service could not be reached, so no link was made: ";

// Points the program at another service address (none: the settings' address) for the life
// of the object.
class ServiceAddress {
public:
    // The old value is copied into a string before the variable changes, because setenv and
    // unsetenv may invalidate the pointer that getenv returned. Without a url the variable is
    // removed, not set to an empty text.
    explicit ServiceAddress(const std::optional<std::string>& url) {
        if (const char* old = std::getenv("TAVRIMUSIC_API_URL"); old != nullptr) {
            m_old = old;
        }
        if (url) {
            ::setenv("TAVRIMUSIC_API_URL", url->c_str(), 1);
        } else {
            ::unsetenv("TAVRIMUSIC_API_URL");
        }
    }
    // Puts back the state found at construction, including the variable being unset. Overrides
    // that overlap must therefore end in reverse order of creation, as scoped objects do.
    ~ServiceAddress() {
        if (m_old) {
            ::setenv("TAVRIMUSIC_API_URL", m_old->c_str(), 1);
        } else {
            ::unsetenv("TAVRIMUSIC_API_URL");
        }
    }
    // A copy would restore the environment a second time, when its own life ends.
    ServiceAddress(const ServiceAddress&) = delete;
    ServiceAddress& operator=(const ServiceAddress&) = delete;

private:
    // Absent when the variable was not set, which is different from set but empty.
    std::optional<std::string> m_old;
};

// The buffer is copied out of the temporary result before that is destroyed, and it holds text, so
// it does not depend on the local song.
RenderBuffer rendered_song() {
    model::Song song("en_US");
    song.add_line(render::testing::a1_b2c3());
    return TavrijsonSongRenderer("en_US", 220).write_buffers(song)->front();
}

// The server is created first because the address needs its url. The recording is rendered before
// the capture starts, so the empty output speaks for the upload alone.
TEST(TavrijsonUpload, PostsTheKeyAndTheRecordingAndReturnsTheLink) {
    const LoopbackHttpServer server(200, "https://songs.example/t/abc");
    const ServiceAddress address(server.url("/api/generateTempSong"));
    const RenderBuffer buffer = rendered_song();
    support::OutputCapture output;

    const auto link =
        TavrijsonSongRenderer("en_US", 220).generate_url(buffer, NO_SETTINGS, SECRET_KEY);

    EXPECT_EQ(link, "https://songs.example/t/abc");
    EXPECT_EQ(output.text(), "");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_THAT(requests[0], ::testing::StartsWith("POST /api/generateTempSong HTTP/1.1\r\n"));
    // The line breaks on both sides make this match a complete header line, not part of another
    // one.
    EXPECT_THAT(requests[0], HasSubstr("\r\nContent-type: application/json\r\n"));
    EXPECT_THAT(requests[0], HasSubstr("\r\nAccept: text/plain\r\n"));
    const Value body = Value::parse(LoopbackHttpServer::body_of(requests[0]));
    ASSERT_EQ(body.size(), 2U);
    EXPECT_EQ(body.begin().key(), "API_KEY");
    EXPECT_EQ(body["API_KEY"], SECRET_KEY);
    // The song member carries the whole recording, the enclosing one-element array included, as
    // JSON and not as a quoted string.
    EXPECT_EQ(body["song"], Value::parse(std::get<TextBuffer>(buffer).text));
}

// Covers the free function, which takes plain text with a locale and a message sink; the body sent
// must hold the same recording.
TEST(TavrijsonUpload, UploadOfARecordingHeldAsText) {
    const LoopbackHttpServer server(200, "https://songs.example/t/xyz");
    const ServiceAddress address(server.url("/api/generateTempSong"));
    const std::string json = std::get<TextBuffer>(rendered_song()).text;
    EXPECT_EQ(generate_url(json, NO_SETTINGS, SECRET_KEY, "en_US", support::print),
              "https://songs.example/t/xyz");
    ASSERT_EQ(server.requests().size(), 1U);
    EXPECT_EQ(Value::parse(LoopbackHttpServer::body_of(server.requests()[0]))["song"],
              Value::parse(json));
}

// The failures arise at different stages: a server that answers 500, a port where nothing listens,
// and a server that never answers. The text "imed out" leaves out its first letter so that either
// capitalisation matches.
TEST(TavrijsonUpload, FailuresWarnAndGiveNoLink) {
    struct Case {
        const char* name;
        std::optional<LoopbackHttpServer::Behaviour> server;  // absent: nothing listens
        int status;
        const char* description;
    };
    const std::vector<Case> cases{
        {"error status", LoopbackHttpServer::Behaviour::ANSWER, 500,
         "the service answered with the HTTP status 500"},
        {"refused", std::nullopt, 0, "127.0.0.1"},
        {"no answer", LoopbackHttpServer::Behaviour::NEVER_ANSWER, 200, "imed out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled only for cases with a server; otherwise the url keeps the closed port. It is
        // declared outside the if so that the server lives through the upload.
        std::optional<LoopbackHttpServer> server;
        std::string url = "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::closed_port()) +
                          "/api/generateTempSong";
        if (c.server) {
            server.emplace(c.status, "https://songs.example/t/abc", *c.server);
            url = server->url("/api/generateTempSong");
        }
        const ServiceAddress address(url);
        const RenderBuffer buffer = rendered_song();
        TavrijsonSongRenderer renderer("en_US", 220);
        // Keeps the case without an answer short; with the default it would wait the full five
        // seconds.
        renderer.set_upload_timeout(std::chrono::milliseconds(300));
        support::OutputCapture output;

        EXPECT_EQ(renderer.generate_url(buffer, NO_SETTINGS, SECRET_KEY), std::nullopt);
        EXPECT_THAT(output.text(), ::testing::StartsWith(WARNING_START));
        EXPECT_THAT(output.text(), HasSubstr(c.description));
        EXPECT_THAT(output.text(), Not(HasSubstr(SECRET_KEY)));
    }
}

// Records what it is asked to send, and answers with a link.
class RecordingClient : public support::http::Client {
public:
    // Keeps a copy of the request, so a test can inspect it after the call has returned.
    std::expected<support::http::Response, std::string> post(
        const support::http::Request& request) override {
        requests.push_back(request);
        return support::http::Response{200, "link"};
    }
    std::vector<support::http::Request> requests;
};

// The test keeps its own shared pointer to the client, so the requests can be read after the
// upload. No network is involved, and the time-out is read from the request instead of being
// waited for.
TEST(TavrijsonUpload, WaitsFiveSecondsByDefault) {
    const ServiceAddress address("https://songs.example/api/generateTempSong");
    auto client = std::make_shared<RecordingClient>();
    TavrijsonSongRenderer renderer("en_US", 220);
    renderer.set_http_client(client);
    EXPECT_EQ(renderer.generate_url(rendered_song(), NO_SETTINGS, SECRET_KEY), "link");
    ASSERT_EQ(client->requests.size(), 1U);
    EXPECT_EQ(client->requests[0].url, "https://songs.example/api/generateTempSong");
    EXPECT_EQ(client->requests[0].timeout, std::chrono::seconds(5));
}

// Each block spoils one input and leaves the other usable: first the text with a good address,
// then the address with a good recording. Both use the same client, so the final check covers
// both.
TEST(TavrijsonUpload, NothingIsSentWithoutARecordingOrAUsableAddress) {
    auto client = std::make_shared<RecordingClient>();
    TavrijsonSongRenderer renderer("en_US", 220);
    renderer.set_http_client(client);
    support::OutputCapture output;
    {
        const ServiceAddress address("https://songs.example/api/generateTempSong");
        EXPECT_EQ(renderer.generate_url(TextBuffer{"not a recording"}, NO_SETTINGS, SECRET_KEY),
                  std::nullopt);
        EXPECT_THAT(output.take(), ::testing::StartsWith(WARNING_START));
    }
    {
        // A settings file whose address is not https, and no override: no address at all.
        const support::testing::TempDir root("tavri_upload_");
        root.write("settings.yaml",
                   "tavrijson_api_url: http://songs.example/api/generateTempSong\n");
        const model::service::ServiceSettings settings =
            model::service::read_service_settings(root.path(), support::print, "en_US");
        // Removes the variable, since a value from the surrounding environment would take the
        // place of the settings' address.
        const ServiceAddress no_override(std::nullopt);
        const auto link = renderer.generate_url(rendered_song(), settings, SECRET_KEY);
        EXPECT_EQ(link, std::nullopt);
        // Text may come before the warning here, because reading the settings was given the same
        // print sink.
        EXPECT_THAT(output.take(), HasSubstr(WARNING_START));
    }
    EXPECT_TRUE(client->requests.empty());
}

}  // namespace
}  // namespace tavri::render::json
