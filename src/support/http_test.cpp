/*
 * Checks the curl client against a server on the loopback interface, so that real requests and
 * answers cross a socket. The tests split results in two: whatever status a server sends is a
 * value, while a failure to get an answer is an error text. That text is checked for what a reader
 * needs, such as the time-out or the name of the library that did not load.
 */
#include "support/http.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/testing/loopback_http_server.h"

namespace tavri::support::http {
namespace {

using support::testing::LoopbackHttpServer;
using ::testing::HasSubstr;

// The common request of these tests. Its timeout of two seconds keeps a broken client from hanging
// the run.
Request request_to(std::string url) {
    return Request{.url = std::move(url),
                   .headers = {{"Content-type", "application/json"}, {"Accept", "text/plain"}},
                   .body = R"({"a": "b"})",
                   .timeout = std::chrono::milliseconds(2000)};
}

TEST(CurlClient, PostsHeadersAndBodyAndReturnsTheAnswer) {
    const LoopbackHttpServer server(200, "https://songs.example/s/42");
    CurlClient client;
    const auto response = client.post(request_to(server.url("/api/generateTempSong")));
    ASSERT_TRUE(response.has_value()) << response.error();
    EXPECT_EQ(response->status, 200);
    EXPECT_EQ(response->body, "https://songs.example/s/42");

    const auto requests = server.requests();
    // Exactly one request: a client that sent the post twice would fail here.
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_THAT(requests[0], ::testing::StartsWith("POST /api/generateTempSong HTTP/1.1\r\n"));
    EXPECT_THAT(requests[0], HasSubstr("\r\nContent-type: application/json\r\n"));
    EXPECT_THAT(requests[0], HasSubstr("\r\nAccept: text/plain\r\n"));
    // libcurl can announce a body with an Expect header and wait for the server's go-ahead; the
    // client must not send one.
    EXPECT_THAT(requests[0], ::testing::Not(HasSubstr("Expect:")));
    EXPECT_EQ(LoopbackHttpServer::body_of(requests[0]), R"({"a": "b"})");
}

// The 503 arrives as a value with its status, and is_success() is what tells it from a good
// answer.
TEST(CurlClient, AnErrorStatusIsAnAnswer) {
    const LoopbackHttpServer server(503, "busy");
    CurlClient client;
    const auto response = client.post(request_to(server.url("/")));
    ASSERT_TRUE(response.has_value()) << response.error();
    EXPECT_EQ(response->status, 503);
    EXPECT_FALSE(is_success(response->status));
}

TEST(CurlClient, FailuresToGetAnAnswerAreDescribed) {
    // A refused connection must come back as an error with some text, not as a response with an
    // odd status.
    const auto refused = CurlClient().post(
        request_to("http://127.0.0.1:" + std::to_string(LoopbackHttpServer::closed_port()) + "/"));
    ASSERT_FALSE(refused.has_value());
    EXPECT_FALSE(refused.error().empty());

    // A URL that is not HTTP must fail even though the file may exist, and the message must not
    // repeat the request's body.
    const auto other_protocol = CurlClient().post(request_to("file:///etc/hostname"));
    ASSERT_FALSE(other_protocol.has_value());
    EXPECT_THAT(other_protocol.error(), ::testing::Not(HasSubstr(R"({"a": "b"})")));
}

TEST(CurlClient, GivesUpOnAServerThatNeverAnswers) {
    const LoopbackHttpServer server(200, "", LoopbackHttpServer::Behaviour::NEVER_ANSWER);
    Request request = request_to(server.url("/"));
    // Shorter than the common timeout, so that the test ends quickly.
    request.timeout = std::chrono::milliseconds(200);
    const auto response = CurlClient().post(request);
    ASSERT_FALSE(response.has_value());
    // The first letter is left out so that both "Timed out" and "timed out" match.
    EXPECT_THAT(response.error(), HasSubstr("imed out"));
}

TEST(CurlClient, RefusesAnOversizedAnswer) {
    // One byte over the limit, the smallest answer that must be refused.
    const LoopbackHttpServer server(200, std::string(CurlClient::MAX_ANSWER_SIZE + 1, 'x'));
    const auto response = CurlClient().post(request_to(server.url("/")));
    ASSERT_FALSE(response.has_value());
    EXPECT_THAT(response.error(), HasSubstr("larger than"));
}

TEST(CurlClient, AMissingLibraryIsNamedInTheFailure) {
    // No server: the request must fail before any connection is tried.
    const auto response =
        CurlClient("libtavri-absent-http.so.0").post(request_to("http://127.0.0.1:9/"));
    // The failure is an error value: neither making the client nor posting may throw.
    ASSERT_FALSE(response.has_value());
    EXPECT_THAT(response.error(), HasSubstr("libtavri-absent-http.so.0"));
    EXPECT_THAT(response.error(), HasSubstr("could not be loaded"));
}

}  // namespace
}  // namespace tavri::support::http
