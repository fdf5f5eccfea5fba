/*
 * Plays the keyboard from a string to check that an empty line is an answer, while the end of
 * input is absent however often it is asked, and that each prompt is still shown.
 */
#include "support/console_input.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/output.h"

namespace tavri::support {
namespace {

TEST(StreamInputTest, ShowsThePromptAndEndsWithTheInput) {
    std::istringstream keyboard("first\n\nlast without line end");
    StreamInput input(keyboard);
    OutputCapture output;
    EXPECT_EQ(input.read_line("Title: "), "first");
    EXPECT_EQ(input.read_line("Artist: "), "");
    EXPECT_EQ(input.read_line("Writer: "), "last without line end");
    EXPECT_EQ(input.read_line("More: "), std::nullopt);
    EXPECT_EQ(input.read_line("More: "), std::nullopt);
    EXPECT_EQ(output.text(), "Title: Artist: Writer: More: More: ");
}

}  // namespace
}  // namespace tavri::support
