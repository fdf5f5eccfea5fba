/*
 * Checks the UTF-8 helpers on accented and Chinese text, on bytes that do not decode and on
 * invisible characters. The larger tests run tables of inputs and expected results through one or
 * two functions. A trace on each row tells which one failed. The inputs mix characters of one, two
 * and three bytes, so slips in byte counting show up.
 */
#include "support/unicode.h"

#include <gtest/gtest.h>

namespace unicode = tavri::support::unicode;

TEST(Unicode, CaseMappingCoversAccentedLetters) {
    EXPECT_EQ(unicode::to_lower("ÉTÉ Abc"), "été abc");
    EXPECT_EQ(unicode::to_upper("été"), "ÉTÉ");
    EXPECT_EQ(unicode::to_upper("zh_hans"), "ZH_HANS");
}

TEST(Unicode, InvalidBytesAreDropped) {
    // 0xff never occurs in UTF-8, and 0xc3 begins a two-byte character that the text cuts off. The
    // literal is split because "b" would otherwise be read as part of the hex escape.
    EXPECT_EQ(unicode::drop_invalid("a\xff"
                                    "b\xc3"),
              "ab");
    // A continuation byte without a start is skipped alone, and the two-byte letter after it
    // survives.
    EXPECT_EQ(unicode::to_u32("a\x80"
                              "é"),
              U"aé");
    EXPECT_EQ(unicode::to_lower("A\xfe"), "a");
}

TEST(Unicode, EscapesLeaveOnlyVisibleText) {
    // The two expectations differ just in the row with a tab and a line feed; the carriage return
    // is escaped in both modes.
    const struct {
        const char* given;
        const char* one_line;  // escape_controls
        const char* lines;     // escape_for_terminal
    } cases[] = {
        {"C4 été 是", "C4 été 是", "C4 été 是"},
        {"\x1b[2J", "\\x1b[2J", "\\x1b[2J"},
        {"\x1b]0;title\x07", "\\x1b]0;title\\x07", "\\x1b]0;title\\x07"},
        {"a\tb\n\r", "a\\x09b\\x0a\\x0d", "a\tb\n\\x0d"},
        {"\x7f\xc2\x9b", "\\x7f\\u009b", "\\x7f\\u009b"},  // DEL, and the one-character C1 escape
        {"x\xff\xc3", "x\\xff\\xc3", "x\\xff\\xc3"},       // bytes that do not decode
        // A right-to-left override, a zero-width space, a byte-order mark, a soft hyphen.
        {"A\u202eB\u200bC\ufeffD\u00adE", "A\\u202eB\\u200bC\\ufeffD\\u00adE",
         "A\\u202eB\\u200bC\\ufeffD\\u00adE"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.one_line);
        EXPECT_EQ(unicode::escape_controls(c.given), c.one_line);
        EXPECT_EQ(unicode::escape_for_terminal(c.given), c.lines);
    }
}

TEST(Unicode, DropXmlForbiddenKeepsWhatXmlAllows) {
    // DEL and the right-to-left override stay: XML allows them, invisible or not.
    const struct {
        const char* given;
        const char* kept;
    } cases[] = {
        {"a\tb\nc\rd", "a\tb\nc\rd"},
        {"\x01\x1b[2J\x07x", "[2Jx"},
        {"\xef\xbf\xbe\xef\xbf\xbfy", "y"},  // U+FFFE and U+FFFF
        {"\x7f\u202e\u00e9\xff", "\x7f\u202e\u00e9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kept);
        EXPECT_EQ(unicode::drop_xml_forbidden(c.given), c.kept);
    }
}

TEST(Unicode, LengthCountsCodePoints) {
    // These take 5 and 6 bytes, so a count of bytes would fail.
    EXPECT_EQ(unicode::length("été"), 3U);
    EXPECT_EQ(unicode::length("是否"), 2U);
    EXPECT_EQ(unicode::length(""), 0U);
}

TEST(Unicode, TrimRemovesUnicodeBlanks) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Blanks of two and three bytes stand at the ends, which makes trim_right step back over
    // continuation bytes.
    const Case cases[] = {
        {"  a b \t\n", "a b"}, {"\u3000是\u00a0", "是"}, {"   ", ""}, {"é", "é"}, {"x\u2028", "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(unicode::trim(c.in), c.out);
    }
    EXPECT_TRUE(unicode::is_blank(std::string_view(" \t\u3000")));
    EXPECT_FALSE(unicode::is_blank(std::string_view(" x ")));
}

TEST(Unicode, WordAndBlankClasses) {
    EXPECT_TRUE(unicode::is_word(U'é'));
    EXPECT_TRUE(unicode::is_word(U'是'));
    EXPECT_TRUE(unicode::is_word(U'_'));
    // An Arabic-Indic digit, accepted through its category Nd rather than as a letter.
    EXPECT_TRUE(unicode::is_word(U'٣'));
    EXPECT_FALSE(unicode::is_word(U'-'));
    EXPECT_FALSE(unicode::is_word(U' '));
    EXPECT_TRUE(unicode::is_blank(U'\u00a0'));
    EXPECT_FALSE(unicode::is_blank(U'a'));
}
