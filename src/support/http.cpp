/*
 * Sends POST requests through a libcurl that is opened at run time, so each call goes through a
 * table of function pointers instead of linked symbols. A request first gets that table, then an
 * easy handle and a header list, sets its options, and runs the transfer while a callback gathers
 * the answer body up to a fixed limit. Failures come back as text in the unexpected value. Handle
 * and list are freed through the same table, which therefore has to outlive them.
 */
#include "support/http.h"

#include <curl/curl.h>
#include <dlfcn.h>
#include <fmt/core.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string_view>

namespace tavri::support::http {
namespace {

// The entry points of libcurl the client uses. The library is opened on the first request, so
// that a run that uploads nothing never loads it nor the TLS and network libraries it brings.
struct Curl {
    CURLcode (*global_init)(long) = nullptr;
    CURL* (*easy_init)() = nullptr;
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easy_perform)(CURL*) = nullptr;
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
    void (*easy_cleanup)(CURL*) = nullptr;
    const char* (*easy_strerror)(CURLcode) = nullptr;
    curl_slist* (*slist_append)(curl_slist*, const char*) = nullptr;
    void (*slist_free_all)(curl_slist*) = nullptr;
};

template <typename Function>
bool find(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

// Opens the library and sets it up once per process; neither is undone: the process keeps
// them until it ends. A failure is described in one line and tried again on the next request.
std::expected<const Curl*, std::string> load_curl(const std::string& soname) {
    // Keyed by library name, so clients given different names get separate tables. Only a table
    // that is complete and set up is stored, which is why a failure is tried again. Map nodes
    // don't move on insertion, so pointers handed out earlier stay valid.
    static std::map<std::string, Curl, std::less<>> loaded;
    if (const auto found = loaded.find(soname); found != loaded.end()) {
        return &found->second;
    }
    // RTLD_NOW resolves the library's own undefined functions here, so a broken installation fails
    // at this point with a message instead of in the middle of a request.
    void* library = dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* reason = dlerror();
        return std::unexpected(fmt::format(
            "the HTTP library {} could not be loaded ({}); installing the package that holds it "
            "(libcurl4 on Debian) makes uploads work",
            soname, reason != nullptr ? reason : "not found"));
    }
    Curl curl;
    // The chain stops at the first missing name and leaves the later pointers null, so an
    // incomplete table must not be used or stored.
    const bool complete = find(library, "curl_global_init", curl.global_init) &&
                          find(library, "curl_easy_init", curl.easy_init) &&
                          find(library, "curl_easy_setopt", curl.easy_setopt) &&
                          find(library, "curl_easy_perform", curl.easy_perform) &&
                          find(library, "curl_easy_getinfo", curl.easy_getinfo) &&
                          find(library, "curl_easy_cleanup", curl.easy_cleanup) &&
                          find(library, "curl_easy_strerror", curl.easy_strerror) &&
                          find(library, "curl_slist_append", curl.slist_append) &&
                          find(library, "curl_slist_free_all", curl.slist_free_all);
    if (!complete) {
        dlclose(library);
        return std::unexpected(
            fmt::format("the HTTP library {} lacks functions the program needs", soname));
    }
    if (curl.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        return std::unexpected(std::string("the HTTP library could not be set up"));
    }
    return &loaded.emplace(soname, curl).first->second;
}

// The deleters carry the table because the free functions are known only at run time. unique_ptr
// skips the deleter for a null pointer, so a failed easy_init or header list needs no special
// care.
struct EasyDeleter {
    const Curl* curl;
    void operator()(CURL* handle) const { curl->easy_cleanup(handle); }
};
struct ListDeleter {
    const Curl* curl;
    void operator()(curl_slist* list) const { curl->slist_free_all(list); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;

struct Answer {
    std::string body;
    bool too_large = false;
};

// Called by libcurl for each part of the body that arrives. The limit is tested before appending,
// so the body never grows past it: with 1,048,000 bytes held, a part of 576 reaches 1,048,576 and
// is accepted, while one of 577 is refused whole.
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

HeaderList make_headers(const Curl& curl, const Request& request) {
    curl_slist* list = nullptr;
    std::vector<std::string> lines;
    for (const auto& [name, value] : request.headers) {
        lines.push_back(name + ": " + value);
    }
    // Without this, libcurl asks for leave to send larger bodies and waits a second for a
    // server that does not answer such asks.
    lines.emplace_back("Expect:");
    for (const std::string& line : lines) {
        // slist_append copies the line, so the strings may go when this function returns. On
        // failure it returns null and leaves the old list untouched, which must then be freed
        // here. As "Expect:" is always added, a null result can only mean failure, never a request
        // without headers.
        curl_slist* extended = curl.slist_append(list, line.c_str());
        if (extended == nullptr) {
            curl.slist_free_all(list);
            return HeaderList(nullptr, ListDeleter{&curl});
        }
        list = extended;
    }
    return HeaderList(list, ListDeleter{&curl});
}

}  // namespace

std::expected<Response, std::string> CurlClient::post(const Request& request) {
    const auto loaded = load_curl(m_library);
    if (!loaded) {
        return std::unexpected(loaded.error());
    }
    const Curl& curl = **loaded;
    const Easy easy(curl.easy_init(), EasyDeleter{&curl});
    if (!easy) {
        return std::unexpected(std::string("the HTTP library could not be set up"));
    }
    CURL* handle = easy.get();
    const HeaderList headers = make_headers(curl, request);
    if (!headers) {
        return std::unexpected(std::string("out of memory for the request headers"));
    }
    // This string, the error buffer and the answer are locals of this function because libcurl
    // works with them, or with pointers to them, until easy_perform returns.
    const std::string no_proxy = no_proxy_list();
    // libcurl reads 0 as "no time-out": the shortest wait it takes is 1 ms.
    const long timeout_ms = std::max(1L, static_cast<long>(request.timeout.count()));
    char error_text[CURL_ERROR_SIZE] = {};
    Answer answer;

    curl.easy_setopt(handle, CURLOPT_URL, request.url.c_str());
    curl.easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https,http");
    // A redirect is thus returned to the caller as an ordinary response with its 3xx status.
    curl.easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl.easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 makes libcurl require that the certificate matches the host name; the peer check
    // alone only proves that the certificate chain is accepted.
    curl.easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    curl.easy_setopt(handle, CURLOPT_NOPROXY, no_proxy.c_str());
    // Keeps libcurl from using signals for its time-outs, which would affect the whole process and
    // its other threads.
    curl.easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl.easy_setopt(handle, CURLOPT_TIMEOUT_MS, timeout_ms);
    curl.easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, timeout_ms);
    curl.easy_setopt(handle, CURLOPT_POST, 1L);
    // libcurl keeps this pointer without copying the body, so the request must stay unchanged
    // until the transfer ends. The explicit size lets the body hold zero bytes, where libcurl
    // would otherwise stop at the first one.
    curl.easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.data());
    curl.easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(request.body.size()));
    curl.easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    curl.easy_setopt(handle, CURLOPT_WRITEFUNCTION, &collect);
    curl.easy_setopt(handle, CURLOPT_WRITEDATA, &answer);
    curl.easy_setopt(handle, CURLOPT_ERRORBUFFER, error_text);

    const CURLcode code = curl.easy_perform(handle);
    // Must come before the check of the code: when collect refuses a part, easy_perform reports a
    // plain write error, which would hide the real reason.
    if (answer.too_large) {
        return std::unexpected(fmt::format("the answer is larger than {} bytes", MAX_ANSWER_SIZE));
    }
    if (code != CURLE_OK) {
        // The buffer holds the more detailed message but can stay empty for some errors; the
        // general text for the code then takes its place.
        const std::string_view detail =
            error_text[0] != '\0' ? error_text : curl.easy_strerror(code);
        return std::unexpected(std::string(detail));
    }
    Response response;
    curl.easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &response.status);
    response.body = std::move(answer.body);
    return response;
}

}  // namespace tavri::support::http
