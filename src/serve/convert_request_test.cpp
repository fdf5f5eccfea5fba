/*
 * Tests the reading of requests on Request values built in memory, with no server running. Most
 * tests walk a table of inputs and expected results, with SCOPED_TRACE naming the row that failed.
 * The expected locales depend on the list the program ships with: adding a German locale, for
 * instance, would change rows of the RequestLocale table.
 */
#include "serve/convert_request.h"

#include <gtest/gtest.h>

namespace tavri::serve {
namespace {

using support::http_server::FormPart;
using support::http_server::Request;

// A JSON request with nothing but a body. Tests of forms, languages and other types start from it
// and overwrite the fields they need.
Request json_request(std::string body) {
    return {.method = "POST",
            .path = "/api/convert",
            .body = std::move(body),
            .content_type = "application/json",
            .accept_language = "",
            .query = {},
            .form = {},
            .multipart = false};
}

TEST(DecodeBase64, DecodesWithOrWithoutPaddingAndRefusesOtherText) {
    // "/+8=" has the values 63, 62 and 60, or 18 bits: 0xff, 0xef and two bits left over, which
    // are dropped. "TVRoZ" ends on a lone character with 6 bits, too few for a byte, and is
    // refused.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
        {"", ""},
        {"TVRoZA==", "MThd"},
        {"TVRoZA", "MThd"},
        {"TVRo\nZA==", "MThd"},
        {"/+8=", "\xff\xef"},
        {"_-8", "\xff\xef"},  // the URL alphabet
        {"TVRoZA=x", std::nullopt},
        {"TV*o", std::nullopt},
        {"TVRoZ", std::nullopt},  // a character short of a byte
    };
    for (const auto& [text, bytes] : cases) {
        SCOPED_TRACE(text);
        // Compares optionals, so the empty text must give an empty string that is present, not an
        // absent one.
        EXPECT_EQ(decode_base64(text), bytes);
    }
}

TEST(RequestLocale, TheQueryThenTheBrowserLanguagesThenEnglish) {
    // "zh-Hans-CN" is no locale by itself and is found through its language, "zh". The query "xx"
    // names nothing supported, so the header decides.
    const std::vector<std::tuple<std::string, std::string, std::string>> cases{
        {"", "fr-CA,fr;q=0.9,en;q=0.8", "fr_FR"},
        {"", "de-DE, zh-Hans-CN;q=0.8", "zh_HANS"},
        {"", "de-DE", "en_US"},
        {"", "", "en_US"},
        {"vi", "fr", "vi_VN"},
        {"xx", "fr", "fr_FR"},
    };
    for (const auto& [query, header, locale] : cases) {
        SCOPED_TRACE(query + " / " + header);
        Request request = json_request("{}");
        request.accept_language = header;
        // An empty first column means no `locale` in the query at all, rather than one with an
        // empty value.
        if (!query.empty()) {
            request.query = {{"locale", query}};
        }
        EXPECT_EQ(request_locale(request), locale);
    }
}

TEST(ReadConvertRequest, JsonGivesTheSongTheFileAndTheOptionsAsText) {
    // The number 120 and the mixed list have to come out as plain text, "120" and "1,Flute", since
    // options are held as strings.
    const ConvertRequest typed = read_convert_request(
        json_request(R"({"song": "C4 D4", "bpm": 120, "parts": [1, "Flute"], "title": "x"})"),
        "en_US");
    EXPECT_EQ(typed.song, "C4 D4");
    EXPECT_FALSE(typed.file);
    const std::vector<std::pair<std::string, std::string>> options{
        {"bpm", "120"}, {"parts", "1,Flute"}, {"title", "x"}};
    // The order is compared too. It is the order of the names, which in this body is also the
    // order they are written in.
    EXPECT_EQ(typed.options, options);

    const ConvertRequest file =
        read_convert_request(json_request(R"({"file": "TVRoZA==", "filename": "a.mid"})"), "en_US");
    EXPECT_EQ(file.file, "MThd");
    EXPECT_EQ(file.filename, "a.mid");
}

TEST(ReadConvertRequest, AFormGivesItsFieldsAndItsFile) {
    // The multipart flag is what sends this request to read_form; the content type is set just to
    // match.
    Request request = json_request("");
    request.content_type = "multipart/form-data; boundary=x";
    request.multipart = true;
    request.form = {{.name = "song", .filename = "", .content_type = "", .content = "C4"},
                    {.name = "file", .filename = "", .content_type = "", .content = ""},
                    {.name = "theme", .filename = "", .content_type = "", .content = "dark"}};
    const ConvertRequest typed = read_convert_request(request, "en_US");
    EXPECT_EQ(typed.song, "C4");
    EXPECT_FALSE(typed.file) << "an empty file button sends no file";
    EXPECT_EQ(typed.options.size(), 1U);

    // The typed song is still in the form, so a request may carry both a song and a file.
    request.form[1] = {.name = "file", .filename = "b.mid", .content_type = "", .content = "MThd"};
    EXPECT_EQ(read_convert_request(request, "en_US").file, "MThd");

    // A song part that carries a file name is a file.
    request.form = {{.name = "song", .filename = "c.txt", .content_type = "", .content = "C4"}};
    // Here `song` stays empty, and the request is accepted because the file is there.
    const ConvertRequest sent = read_convert_request(request, "en_US");
    EXPECT_EQ(sent.file, "C4");
    EXPECT_EQ(sent.filename, "c.txt");
}

TEST(ReadConvertRequest, RefusesWhatCannotBeRead) {
    // The rows reach different checks: the first two fail on parsing, the next two on the final
    // look for a song, then two on the type of a value and the last on decoding. The row with the
    // object option shows that a good song does not make up for a bad option.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"malformed JSON", R"({"song": "C4)"},
        {"not an object", R"(["C4"])"},
        {"no song", R"({"theme": "dark"})"},
        {"a blank song", R"({"song": " \n "})"},
        {"a song that is no text", R"({"song": 4})"},
        {"an option that is an object", R"({"song": "C4", "key": {}})"},
        {"a file not in base64", R"({"file": "%%", "filename": "a.mid"})"},
    };
    for (const auto& [what, body] : cases) {
        SCOPED_TRACE(what);
        EXPECT_THROW(static_cast<void>(read_convert_request(json_request(body), "en_US")),
                     BadRequestError);
    }
    // Neither multipart nor JSON, so it is refused for its type before the body is read.
    Request text = json_request("song=C4");
    text.content_type = "text/plain";
    EXPECT_THROW(static_cast<void>(read_convert_request(text, "en_US")), BadRequestError);
}

}  // namespace
}  // namespace tavri::serve
