#include "dialogue/reply_type.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavri::dialogue {
namespace {

using R = ReplyType;

TEST(ReplyTypeTest, TypeListsFollowTheCategoriesInMemberOrder) {
    const struct {
        const char* label;
        std::vector<ReplyType> (*list)();
        std::vector<ReplyType> expected;
    } cases[] = {
        {"defined",
         &get_defined_types,
         {R::TEXT, R::NUMBER, R::NOTE, R::INPUTMODE, R::RENDERMODES, R::ASPECTRATIO, R::INSTRUMENT,
          R::GAMEPLATFORM, R::GAMEPADLAYOUT, R::FILEPATH}},
        {"string", &get_string_types, {R::TEXT, R::NOTE, R::FILEPATH}},
        {"number", &get_number_types, {R::NUMBER}},
        {"object",
         &get_object_types,
         {R::INPUTMODE, R::RENDERMODES, R::ASPECTRATIO, R::INSTRUMENT, R::GAMEPLATFORM,
          R::GAMEPADLAYOUT}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.list(), c.expected);
    }
}

}  // namespace
}  // namespace tavri::dialogue
