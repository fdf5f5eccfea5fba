#pragma once

// Test helper, header only: checks what a note parser made of one note.

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "notation/note_parser.h"

namespace tavri::notation::testing {

// The coordinate is `expected` when one is given; otherwise there is none and the error says
// `message`. Call it within ASSERT_NO_FATAL_FAILURE to stop the test at a missing result.
inline void expect_coordinate(const CoordResult& result, const std::optional<Coord>& expected,
                              std::string_view message) {
    if (expected) {
        ASSERT_TRUE(result.has_value()) << result.error().message();
        EXPECT_EQ(*result, *expected);
    } else {
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().message(), message);
    }
}

}  // namespace tavri::notation::testing
