#include "render/run_label.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "model/instruments.h"

namespace tavri::render {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(RunLabelTest, EveryFrameOfAKeyInOrder) {
    const struct {
        std::vector<int> frames;
        std::string label;
    } cases[] = {
        {{0}, ""},  // a chord
        {{}, ""},      {{2}, "2"},          {{3, 1}, "1·3"},
        {{7}, "7"},    {{16, 10}, "10·16"}, {{1, 3, 5, 7, 9, 11, 13, 15}, "1·3·5·7·9·11·13·15"},
        {{0, 2}, "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        model::Harp harp;
        for (const int frame : c.frames) {
            harp.set_note({1, 1}, frame);
        }
        EXPECT_EQ(get_frame_label(harp.get_note_from_coord({1, 1})), c.label);
    }
}

TEST(RunLabelTest, WidthCountsCharactersNotBytesAndDotsHalf) {
    EXPECT_DOUBLE_EQ(label_em_width(""), 0);
    EXPECT_DOUBLE_EQ(label_em_width("16"), 2 * 0.59);
    EXPECT_DOUBLE_EQ(label_em_width("1·3"), 2 * 0.59 + 0.30);
    EXPECT_DOUBLE_EQ(label_em_width("é"), 0.6);
}

// Whatever its length, a label stays clear of the mark, inside its key's room, and readable.
TEST(RunLabelTest, LabelsKeepClearOfTheMarkAndOfTheNextKeys) {
    const struct {
        std::string label;
        bool on_tag;
    } cases[] = {
        {"1", false},
        {"7", false},
        {"16", false},
        {"1·3", true},
        {"9·11", true},
        {"1·3·5", true},
        {"1·2·3·4", true},
        {"10·12·14·16", true},
        {"1·3·5·7·9·11·13·15", true},
        {"1·2·3·4·5·6·7·8·9·10·11·12·13·14·15·16", true},
    };
    double previous_font = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const double ems = label_em_width(c.label);
        const RunLabelLayout layout = layout_run_label(c.label);
        EXPECT_EQ(layout.on_tag, c.on_tag);
        EXPECT_LE(layout.font_size, previous_font) << "a longer label got a larger font";
        previous_font = layout.font_size;
        EXPECT_NEAR(layout.baseline - layout.digits_top, DIGIT_HEIGHT * layout.font_size, 1e-9);
        EXPECT_LE(layout.text_width, ems * layout.font_size + 1e-9);
        // Squeezed to no less than 0.6 of its width.
        EXPECT_NEAR(layout.text_width, layout.squeeze * ems * layout.font_size, 1e-9);
        EXPECT_GE(layout.squeeze, 0.6 - 1e-9);
        // The pieces side by side, the dots half as wide as a digit, about the middle.
        ASSERT_FALSE(layout.pieces.empty());
        const double natural = layout.text_width / layout.squeeze;
        for (std::size_t i = 0; i < layout.pieces.size(); ++i) {
            EXPECT_GT(layout.pieces[i].centre_x, layout.centre_x - natural / 2);
            EXPECT_LT(layout.pieces[i].centre_x, layout.centre_x + natural / 2);
            if (i > 0) {
                EXPECT_GT(layout.pieces[i].centre_x, layout.pieces[i - 1].centre_x);
            }
        }
        std::string joined;
        for (const LabelPiece& piece : layout.pieces) {
            joined += piece.text;
        }
        EXPECT_EQ(joined, c.label);
        const double half_width = layout.text_width / 2;
        if (!layout.on_tag) {
            // Centred on the key; the corners of the digits inside the diamond and the root's
            // circle, clear of their inner edges (|x| + |y| = 0.32 and a radius of 0.235 in the
            // theme's drawings) by a margin that shows on a key a few pixels wide.
            EXPECT_DOUBLE_EQ(layout.centre_x, 0.5);
            const double half_height = 0.5 - layout.digits_top;
            EXPECT_NEAR(layout.baseline - 0.5, half_height, 1e-9);
            EXPECT_LE(half_width + half_height, 0.32 - 0.06 + 1e-9);
            EXPECT_LE(std::hypot(half_width, half_height), 0.235 - 0.035 + 1e-9);
            EXPECT_GE(layout.font_size, 0.26);
            EXPECT_LE(layout.font_size, 0.41);
            continue;
        }
        // Under the key's rounded square, before the next row and the instrument's edge, and
        // narrower than the distance between two keys.
        EXPECT_GE(layout.tag_y, 0.95);
        EXPECT_LE(layout.tag_y + layout.tag_height, 1.26 + 1e-9);
        EXPECT_LE(layout.tag_width, 1.16 + 1e-9);
        EXPECT_NEAR(layout.tag_x + layout.tag_width / 2, 0.5, 1e-9);
        EXPECT_GE(layout.centre_x - half_width, layout.tag_x);
        EXPECT_LE(layout.centre_x + half_width, layout.tag_x + layout.tag_width + 1e-9);
        EXPECT_GE(layout.digits_top, layout.tag_y);
        EXPECT_LE(layout.baseline, layout.tag_y + layout.tag_height);
    }
}

TEST(RunLabelTest, SvgMarkupInTheKeysUnits) {
    const std::string inside = run_label_svg(layout_run_label("7"));
    EXPECT_THAT(inside, ::testing::StartsWith(R"(<text class="qn" y=")"));
    EXPECT_THAT(inside,
                ::testing::EndsWith(R"(text-anchor="middle"><tspan x="50.00">7</tspan></text>)"));
    EXPECT_THAT(run_label_svg(layout_run_label("1·3")),
                ::testing::MatchesRegex(R"(<rect class="qtag" .*text-anchor="middle">)"
                                        R"(<tspan x="[0-9.]+">1</tspan><tspan x="50.00">·</tspan>)"
                                        R"(<tspan x="[0-9.]+">3</tspan></text>)"));
    EXPECT_THAT(inside, Not(HasSubstr("qtag")));
    EXPECT_THAT(inside, Not(HasSubstr("transform")));
    const std::string tagged = run_label_svg(layout_run_label("1·3·5·7"));
    EXPECT_THAT(tagged, ::testing::StartsWith(R"(<rect class="qtag" )"));
    EXPECT_THAT(tagged, HasSubstr(R"( y="95.00" )"));
    EXPECT_THAT(tagged, HasSubstr(">7</tspan></text>"));
    // A label too long for its tag is narrowed about the key's middle.
    EXPECT_THAT(
        run_label_svg(layout_run_label("10·12·14·16")),
        HasSubstr(R"x(transform="translate(50.00 0) scale(0.740 1) translate(-50.00 0)")x"));
}

}  // namespace
}  // namespace tavri::render
