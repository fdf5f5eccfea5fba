/*
 * Pins down what callers of Regex may rely on: where each kind of match is anchored, what groups
 * report, how text is replaced, collected and split, and how bad patterns and bad bytes are
 * handled. The tests build their own patterns and share no state, so they can run in any order.
 * Results come back as optionals, which the tests check before reading groups out of them.
 */
#include "support/regex.h"

#include <gtest/gtest.h>

#include <stdexcept>

using tavri::support::Regex;
using tavri::support::RegexFlags;

TEST(Regex, MatchSearchAndFullMatchDifferInAnchoring) {
    const Regex re("([A-C])([1-5])");
    EXPECT_FALSE(re.match("xA1").has_value());
    ASSERT_TRUE(re.search("xA1").has_value());
    EXPECT_EQ(re.search("xA1")->str(), "A1");
    EXPECT_EQ(re.search("xA1")->str(2), "1");
    EXPECT_EQ(re.search("xA1")->begin(), 1U);
    EXPECT_TRUE(re.full_match("B5").has_value());
    EXPECT_FALSE(re.full_match("B5 ").has_value());
    // The anchor is the given offset, not the start of the subject: from 1 the text reads "A1".
    EXPECT_TRUE(re.match("xA1", 1).has_value());
}

TEST(Regex, UnicodeClassesAndCaseFolding) {
    EXPECT_TRUE(Regex("\\w+").full_match("chanté是").has_value());
    EXPECT_TRUE(Regex("\\s").full_match("\u3000").has_value());
    EXPECT_TRUE(Regex("été", RegexFlags::IGNORE_CASE).full_match("ÉTÉ").has_value());
}

TEST(Regex, UnmatchedGroupIsEmpty) {
    const auto m = Regex("(a)|(b)").search("b");
    ASSERT_TRUE(m.has_value());
    EXPECT_FALSE(m->matched(1));
    EXPECT_EQ(m->str(1), "");
    EXPECT_EQ(m->str(2), "b");
}

TEST(Regex, ManyGroupsKeepTheirOffsets) {
    const auto m = Regex("(a)(b)(c)(d)(e)(f)(g)(h)(i)?").full_match("abcdefgh");
    ASSERT_TRUE(m.has_value());
    // Nine groups plus the whole match make 10. Group 9 is optional and takes no part here, yet it
    // still counts, so 10 is the first index out of range.
    ASSERT_EQ(m->size(), 10U);
    EXPECT_EQ(m->str(1), "a");
    EXPECT_EQ(m->str(8), "h");
    EXPECT_EQ(m->begin(8), 7U);
    EXPECT_FALSE(m->matched(9));
    EXPECT_THROW(static_cast<void>(m->begin(10)), std::out_of_range);
    EXPECT_THROW(static_cast<void>(Regex("(a)").search("a")->end(2)), std::out_of_range);
}

TEST(Regex, ReplaceAllWithGroups) {
    // "1B" becomes " B" and "1A" becomes " A"; the rest is copied as it stands.
    EXPECT_EQ(Regex("(\\d)([A-C])").replace_all("01B05 1A", " \\2"), "0 B05  A");
    // The pattern matches nothing at offsets 0, 1 and 2, the end included, and each empty match is
    // replaced.
    EXPECT_EQ(Regex("x*").replace_all("ab", "-"), "-a-b-");
    EXPECT_EQ(Regex("(b)").replace_all("abc", "[\\g<1>]"), "a[b]c");
}

TEST(Regex, FindAllAndSplit) {
    EXPECT_EQ(Regex("[A-C][1-5]").find_all("A1 B2xC3").size(), 3U);
    // The leading comma leaves an empty first piece, while ", " and ";;" each count as one
    // separator.
    const std::vector<std::string> parts = Regex("[ ,;]+").split(",a, b;;c");
    EXPECT_EQ(parts, (std::vector<std::string>{"", "a", "b", "c"}));
}

TEST(Regex, InvalidUtf8SubjectDoesNotFail) {
    EXPECT_TRUE(Regex("b")
                    .search("a\xff"
                            "b")
                    .has_value());
}

TEST(Regex, BadPatternThrowsWithPattern) {
    try {
        Regex bad("(unclosed");
        FAIL() << "no exception";
    } catch (const std::invalid_argument& error) {
        EXPECT_NE(std::string(error.what()).find("(unclosed"), std::string::npos);
    }
}

TEST(Regex, EscapeMakesTextLiteral) {
    const std::string text = "a.b*c[d]-#$";
    EXPECT_TRUE(Regex(tavri::support::regex_escape(text)).full_match(text).has_value());
    EXPECT_FALSE(Regex(tavri::support::regex_escape("a.b")).full_match("axb").has_value());
}
