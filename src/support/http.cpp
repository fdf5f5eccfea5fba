#include "support/http.h"

#include <curl/curl.h>
#include <fmt/core.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace tavri::support::http {
namespace {

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;

// libcurl wants its global set-up once, before any handle, and it is not undone: the
// process keeps it until it ends.
bool global_init() {
    static const bool done = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return done;
}

struct Answer {
    std::string body;
    bool too_large = false;
};

std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
    auto* answer = static_cast<Answer*>(user);
    const std::size_t length = size * count;
    if (answer->body.size() + length > CurlClient::MAX_ANSWER_SIZE) {
        answer->too_large = true;
        return 0;  // makes libcurl stop with a write error
    }
    answer->body.append(data, length);
    return length;
}

// Loopback addresses go straight to the local machine even when a proxy is configured; the
// user's own exceptions are kept.
std::string no_proxy_list() {
    std::string list = "localhost,127.0.0.1,::1";
    for (const char* name : {"no_proxy", "NO_PROXY"}) {
        if (const char* value = std::getenv(name); value != nullptr && *value != '\0') {
            list += ',';
            list += value;
            break;
        }
    }
    return list;
}

HeaderList make_headers(const Request& request) {
    curl_slist* list = nullptr;
    std::vector<std::string> lines;
    for (const auto& [name, value] : request.headers) {
        lines.push_back(name + ": " + value);
    }
    // Without this, libcurl asks for leave to send larger bodies and waits a second for a
    // server that does not answer such asks.
    lines.emplace_back("Expect:");
    for (const std::string& line : lines) {
        curl_slist* extended = curl_slist_append(list, line.c_str());
        if (extended == nullptr) {
            curl_slist_free_all(list);
            return HeaderList(nullptr);
        }
        list = extended;
    }
    return HeaderList(list);
}

}  // namespace

std::expected<Response, std::string> CurlClient::post(const Request& request) {
    if (!global_init()) {
        return std::unexpected(std::string("the HTTP library could not be set up"));
    }
    const Easy easy(curl_easy_init());
    if (!easy) {
        return std::unexpected(std::string("the HTTP library could not be set up"));
    }
    CURL* handle = easy.get();
    const HeaderList headers = make_headers(request);
    if (!headers) {
        return std::unexpected(std::string("out of memory for the request headers"));
    }
    const std::string no_proxy = no_proxy_list();
    // libcurl reads 0 as "no time-out": the shortest wait it takes is 1 ms.
    const long timeout_ms = std::max(1L, static_cast<long>(request.timeout.count()));
    char error_text[CURL_ERROR_SIZE] = {};
    Answer answer;

    curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https,http");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(handle, CURLOPT_NOPROXY, no_proxy.c_str());
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, timeout_ms);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, timeout_ms);
    curl_easy_setopt(handle, CURLOPT_POST, 1L);
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &answer);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error_text);

    const CURLcode code = curl_easy_perform(handle);
    if (answer.too_large) {
        return std::unexpected(fmt::format("the answer is larger than {} bytes", MAX_ANSWER_SIZE));
    }
    if (code != CURLE_OK) {
        const std::string_view detail =
            error_text[0] != '\0' ? error_text : curl_easy_strerror(code);
        return std::unexpected(std::string(detail));
    }
    Response response;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &response.status);
    response.body = std::move(answer.body);
    return response;
}

}  // namespace tavri::support::http
