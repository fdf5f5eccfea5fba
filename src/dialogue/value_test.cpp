/*
 * Pins down how values print and when they are equal, with a table for the text forms and direct
 * comparisons for equality.
 */
#include "dialogue/value.h"

#include <gtest/gtest.h>

#include "dialogue/testing.h"
#include "model/modes.h"

namespace tavri::dialogue {
namespace {

class ValueTest : public testing::DialogueTest {};

TEST_F(ValueTest, TextForms) {
    // The nested list prints flat, because text_form adds no brackets: "a", 1 and a list holding
    // false give "a, 1, False".
    const struct {
        Value value;
        const char* text;
    } cases[] = {
        {Value(), ""},
        {Value(true), "True"},
        {Value(-6), "-6"},
        {Value(120.0), "120.0"},
        {Value(0.75), "0.75"},
        {Value(1e300), "1e+300"},
        {Value("text"), "text"},
        {Value(EnumValue::of(model::RenderMode::PNG)), "Picture"},
        {Value(Value::List{Value("a"), Value(1), Value(Value::List{Value(false)})}), "a, 1, False"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.value.text_form(), c.text);
    }
}

TEST_F(ValueTest, EqualityAcrossNumbersOnly) {
    EXPECT_EQ(Value(2), Value(2.0));
    EXPECT_NE(Value(1), Value(true));
    EXPECT_NE(Value("1"), Value(1));
    EXPECT_NE(Value(), Value(""));
    // Both sides hold the same variant alternative, so the enumeration members themselves have to
    // differ.
    EXPECT_NE(Value(EnumValue::of(model::RenderMode::PNG)),
              Value(EnumValue::of(model::InputMode::TAVRIJSON)));
    EXPECT_EQ(Value(Value::List{Value(1)}), Value(Value::List{Value(1.0)}));
    EXPECT_EQ(Value(EnumValue::of(model::GamePlatform::SWITCH)).kind().name(), "GamePlatform");
}

}  // namespace
}  // namespace tavri::dialogue
