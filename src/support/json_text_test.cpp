/*
 * Pins the exact text the JSON writer gives, since separators, member order and escapes are all
 * part of its form. One test covers structure, one runs a table of texts through the escaping,
 * valid and broken UTF-8 alike, and one parses the output back.
 */
#include "support/json_text.h"

#include <gtest/gtest.h>

namespace tavri::support::json {
namespace {

TEST(JsonText, CompactSeparatorsKeepMemberOrderAndNoFinalLineFeed) {
    Value song = Value::object();
    song["name"] = "x";
    song["bpm"] = 220;
    // A braced list whose items are all pairs starting with a string becomes an object.
    song["data"] = {{"isComposed", true}, {"appName", "Q"}};
    song["empty"] = Value::array();
    song["none"] = Value::object();
    song["nothing"] = nullptr;
    // Arrays are spelled out at each level, so that no braced list is left to the library's guess
    // between array and object.
    song["columns"] = Value::array({Value::array({0, Value::array({Value::array({6, "1"})})})});
    EXPECT_EQ(to_text(Value::array({song})),
              R"([{"name": "x", "bpm": 220, "data": {"isComposed": true, "appName": "Q"}, )"
              R"("empty": [], "none": {}, "nothing": null, "columns": [[0, [[6, "1"]]]]}])");
}

TEST(JsonText, EscapesTexts) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"plain", R"("plain")"},
        {"a\"b\\c", R"("a\"b\\c")"},
        {"l1\nl2\t\r\b\f", R"("l1\nl2\t\r\b\f")"},
        {"\x01\x1f\x7f", R"("\u0001\u001f\u007f")"},
        {"caf\xc3\xa9", R"("caf\u00e9")"},          // é
        {"\xe6\x9b\xb2", R"("\u66f2")"},            // 曲
        {"\xf0\x9f\x8e\xb5", R"("\ud83c\udfb5")"},  // U+1F3B5, a surrogate pair
        {"a\xff"
         "b",
         R"("a\ufffdb")"},                            // a byte that is not UTF-8
        {"\xc3", R"("\ufffd")"},                      // a truncated sequence
        {"\xc0\xaf", R"("\ufffd\ufffd")"},            // an overlong form
        {"\xed\xa0\x80", R"("\ufffd\ufffd\ufffd")"},  // an encoded surrogate
    };
    for (const Case& c : cases) {
        // All cases share one check, so the trace tells which one failed.
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(to_text(Value(c.text)), c.expected);
    }
}

TEST(JsonText, EscapedNamesAndNumbersReadBack) {
    Value object = Value::object();
    object["\xc3\xa9t\xc3\xa9"] = -3;
    object["half"] = 0.5;
    object["big"] = 1e100;
    const std::string text = to_text(object);
    EXPECT_EQ(text, R"({"\u00e9t\u00e9": -3, "half": 0.5, "big": 1e+100})");
    // Reading back proves that the escaped name and the number forms lose nothing.
    EXPECT_EQ(Value::parse(text), object);
}

}  // namespace
}  // namespace tavri::support::json
