#include "parsers/html_song_parser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "parsers/song_importers.h"
#include "parsers/song_parser_error.h"

namespace tavri::parsers {
namespace {

using Lines = std::vector<std::string>;
using ::testing::HasSubstr;

const Lines PAGE{
    "<!DOCTYPE html>",
    "<html lang=\"en_US\">",
    "<head><title>T</title><style type=\"text/css\">div { color: red; }</style></head>",
    "<body>",
    "<h1>T</h1>",
    "<div id=\"ascii\" style=\"display:none;\" hidden>",
    "#$Title: &lt;script&gt;x&lt;/script&gt;",
    "#$Artist: Tom &amp; Jerry",
    "",
    "   A1 B2C3 .  ",
    "#&lt;b&gt;loud&lt;/b&gt; words",
    "</div>",
    "<div id=\"transcript\"><div class=\"line\">A5</div></div>",
    "</body>",
    "</html>",
};

TEST(HtmlSongParserTest, ReadsTheHiddenSongTextExactly) {
    HtmlSongParser parser;
    EXPECT_EQ(parser.parse_html(PAGE),
              (Lines{"#$Title: <script>x</script>", "#$Artist: Tom & Jerry", "A1 B2C3 .",
                     "#<b>loud</b> words"}));
}

TEST(HtmlSongParserTest, KeepsTagsOfOlderPagesWithoutAttributes) {
    HtmlSongParser parser;
    EXPECT_EQ(parser.parse_html({"<html><body>", "<div id=\"ascii\" hidden>", "#$Title: X",
                                 "#<span style=\"color:red\">red</span> <i>words</i>", "A1",
                                 "</div>", "<div>B1</div>"}),
              (Lines{"#$Title: X", "#<span>red</span> <i>words</i>", "A1"}));
}

TEST(HtmlSongParserTest, FindsTheDivisionByItsFirstAttributeOnly) {
    HtmlSongParser parser;
    EXPECT_THROW(static_cast<void>(parser.parse_html(
                     {"<html>", "<div hidden id=\"ascii\">", "A1", "</div>", "</html>"})),
                 SongParserError);
}

TEST(HtmlSongParserTest, RefusesPagesWithoutASongClearly) {
    const std::vector<std::pair<const char*, Lines>> pages{
        {"no hidden division", {"<!DOCTYPE html>", "<html><body><p>hello</p></body></html>"}},
        {"no markup at all", {"A1 B2 C3"}},
        {"nothing", {}},
    };
    for (const auto& [name, lines] : pages) {
        SCOPED_TRACE(name);
        HtmlSongParser parser;
        try {
            static_cast<void>(parser.parse_html(lines));
            ADD_FAILURE() << "no error";
        } catch (const UnreadableSongError& error) {
            EXPECT_EQ(error.reason_key(), "messages/html_no_song");
        }
    }
}

TEST(HtmlSongParserTest, HostilePagesEndInOrder) {
    // An unclosed division is read to the end of the page.
    HtmlSongParser parser;
    EXPECT_EQ(parser.parse_html({"<html>", "<div id=\"ascii\">", "A1", "<p>B1"}),
              (Lines{"A1", "<p>B1", "</p>"}));

    Lines deep{"<html>"};
    deep.insert(deep.end(), 50000, "<div><span>");
    deep.insert(deep.end(), {"<div id=\"ascii\">", "C1", "</div>"});
    EXPECT_NO_THROW(static_cast<void>(parser.parse_html(deep)));

    const Lines invalid_utf8{"<html>", "<div id=\"ascii\">", "A1 \xff\xfe", "\xc3\x28", "</div>"};
    EXPECT_NO_THROW(static_cast<void>(parser.parse_html(invalid_utf8)));

    const Lines huge{"<html>", std::string(HtmlSongParser::MAX_PAGE_SIZE, 'a')};
    try {
        static_cast<void>(parser.parse_html(huge));
        ADD_FAILURE() << "a page over the limit was read";
    } catch (const UnreadableSongError& error) {
        EXPECT_EQ(error.reason_key(), "messages/html_too_large");
    }
}

TEST(HtmlSongParserTest, DetectsPagesByTheirFirstElevenLines) {
    const std::vector<std::pair<Lines, bool>> cases{
        {{"<!doctype HTML>"}, true},
        {{"", "  <html>"}, true},
        {{"<!DOCTYPE svg>", "<body>"}, false},
        {{"A1 B2 C3", "#<b>html</b>"}, false},
        {Lines(11, "A1"), false},
    };
    for (const auto& [lines, expected] : cases) {
        SCOPED_TRACE(lines.front());
        EXPECT_EQ(HtmlSongParser().detect_html(lines), expected);
    }
    Lines late(10, "<!-- -->");
    late.push_back("<!DOCTYPE html>");
    EXPECT_TRUE(HtmlSongParser().detect_html(late));
    late.insert(late.begin(), "<!-- -->");
    EXPECT_FALSE(HtmlSongParser().detect_html(late));
}

TEST(HtmlSongParserTest, DetectionTellsMusicTheoryAboutHtml) {
    const ForeignSongReaders readers = default_song_readers();
    ASSERT_TRUE(readers.is_html);
    EXPECT_TRUE(readers.is_html(PAGE));
    EXPECT_FALSE(readers.is_html({"A1 B2 C3"}));
}

}  // namespace
}  // namespace tavri::parsers
