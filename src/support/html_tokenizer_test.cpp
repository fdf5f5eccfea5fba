/*
 * Checks the tokenizer from the outside: a page is fed as a list of pieces, the tokens from each
 * feed and from finish are gathered in order, and the result is turned into short strings that can
 * be compared with a literal list. The cases cover ordinary markup, text with no tags around it,
 * and broken or extreme input.
 */
#include "support/html_tokenizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tavri::support::html {
namespace {

// Tokens written back as short texts: "<div id=ascii hidden=>", "</p>", "'text'", "!DOCTYPE html".
std::vector<std::string> describe(const std::vector<Token>& tokens) {
    std::vector<std::string> out;
    for (const Token& token : tokens) {
        if (const auto* start = std::get_if<StartTag>(&token)) {
            std::string text = "<" + start->name;
            for (const auto& [name, value] : start->attributes) {
                text += " " + name + "=" + value;
            }
            out.push_back(text + ">");
        } else if (const auto* end = std::get_if<EndTag>(&token)) {
            out.push_back("</" + end->name + ">");
        } else if (const auto* text = std::get_if<Text>(&token)) {
            out.push_back("'" + text->text + "'");
        } else {
            out.push_back("!" + std::get<Declaration>(token).text);
        }
    }
    return out;
}

// Text at the end of a piece can be held back, so the tokens finish returns must be appended after
// those of the feeds; without them a page ending in text would lose its last token.
std::vector<std::string> tokenize(const std::vector<std::string>& pieces) {
    Tokenizer tokenizer;
    std::vector<Token> tokens;
    for (const std::string& piece : pieces) {
        auto more = tokenizer.feed(piece);
        tokens.insert(tokens.end(), more.begin(), more.end());
    }
    auto rest = tokenizer.finish();
    tokens.insert(tokens.end(), rest.begin(), rest.end());
    return describe(tokens);
}

TEST(HtmlTokenizerTest, ReportsTagsAttributesTextAndDeclarations) {
    // The text token after the div spans three pieces: the line break ending the second, the whole
    // third and the "d" opening the fourth. It comes out once, when the closing div tag flushes
    // it.
    EXPECT_EQ(tokenize({"<!DOCTYPE html>\n<HTML lang=\"en\">\n", "<div ID=\"ascii\" hidden>\n",
                        "a &lt;b&gt; &amp; c\n", "d</div></html>\n"}),
              (std::vector<std::string>{"!DOCTYPE html", "<html lang=en>", "'\n'",
                                        "<div id=ascii hidden=>", "'\na <b> & c\nd'", "</div>",
                                        "</html>", "'\n'"}));
}

TEST(HtmlTokenizerTest, InventsNoPageAroundBareText) {
    const std::vector<std::string> tokens = tokenize({"A1 B2 C3\n"});
    EXPECT_EQ(std::ranges::count(tokens, "<html>"), 0);
    EXPECT_EQ(std::ranges::count(tokens, "<body>"), 0);
    EXPECT_EQ(std::ranges::count(tokens, "'A1 B2 C3\n'"), 1);
}

TEST(HtmlTokenizerTest, SurvivesHostileMarkup) {
    const std::string nested = [] {
        std::string text;
        for (int i = 0; i < 100000; ++i) {
            text += "<div>";
        }
        return text;
    }();
    // The second page holds bytes that are not valid UTF-8, then a tag that never closes. Only the
    // absence of an exception is checked, not the tokens.
    const std::vector<std::vector<std::string>> pages{
        {nested},
        {"<div id=\"ascii\">\xff\xfe\xc3\x28 text\n", "<p <<< \"unclosed"},
        {"<![CDATA[", "<!--", "<script>", std::string(1000, '<')},
    };
    for (const auto& page : pages) {
        EXPECT_NO_THROW(static_cast<void>(tokenize(page)));
    }
}

}  // namespace
}  // namespace tavri::support::html
