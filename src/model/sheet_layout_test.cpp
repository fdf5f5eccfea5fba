/*
 * Checks rulers and layer marks on their own: the codes each kind accepts, the cutting, trimming
 * and markup of heading texts, and the answers to the LineElement queries.
 */
#include "model/sheet_layout.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tavri::model {
namespace {

TEST(RulerTest, CodesAreCheckedPerKind) {
    Ruler ruler("--");
    // Caught by hand because EXPECT_THROW would not compare the message.
    try {
        ruler.set_code("==");
        FAIL() << "expected std::out_of_range";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "Invalid ruler code:'=='. Valid codes are: --,__");
    }
    EXPECT_EQ(ruler.get_code(), "--");
    EXPECT_EQ(ruler.set_code("__"), "__");

    Layer layer;
    EXPECT_EQ(layer.get_code(), std::nullopt);
    EXPECT_EQ(layer.set_code("=="), "==");
    EXPECT_THROW(layer.set_code("--"), std::out_of_range);
    // The constructor goes through set_code, so it refuses a wrong code too.
    EXPECT_THROW(Layer("__"), std::out_of_range);
}

TEST(RulerTest, TextMarkup) {
    struct Case {
        std::string text;
        std::string expected;
        std::string emphasis;
    };
    // Two blanks and 62 letters fill the 64 characters, and trimming leaves the letters. Trimming
    // first would keep the two inner blanks as characters 63 and 64.
    const std::string seventy = "  " + std::string(62, 'a') + "  bcdef";
    // In the last case 63 letters and one é make 64 characters but 65 bytes; a cut by bytes would
    // split the é.
    const Case cases[] = {
        {"**Chorus**", "Chorus", "b"},
        {"*soft*", "soft", "i"},
        {"## Bridge", "Bridge", "h2"},
        {"#\t Coda", "Coda", "h1"},
        {"  Verse  ", "Verse", ""},
        // Cut to 64 characters first, then trimmed.
        {seventy, std::string(62, 'a'), ""},
        {std::string(63, 'x') + "éé", std::string(63, 'x') + "é", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Ruler ruler("--");
        ruler.set_text(c.text);
        EXPECT_EQ(ruler.get_text(), c.expected);
        EXPECT_EQ(ruler.get_emphasis(), c.emphasis);
    }
}

TEST(RulerTest, LineElementAnswers) {
    Ruler ruler("__");
    EXPECT_EQ(ruler.get_type(), "ruler");
    EXPECT_TRUE(ruler.get_is_decorative());
    EXPECT_FALSE(ruler.get_is_textual());
    EXPECT_FALSE(ruler.get_is_tonal());
    EXPECT_EQ(ruler.text_form(), "__");
    EXPECT_EQ(ruler.length(), 2U);
    ruler.set_text("Coda");
    EXPECT_TRUE(ruler.get_is_textual());

    const Layer layer("==");
    EXPECT_EQ(layer.get_type(), "layer");
    EXPECT_EQ(layer.get_repeat(), 0);
    EXPECT_TRUE(layer.get_is_decorative());
}

}  // namespace
}  // namespace tavri::model
