/*
 * Checks that an inner capture keeps its output from the outer one, which resumes once it ends.
 */
#include "support/output.h"

#include <gtest/gtest.h>

using tavri::support::OutputCapture;
using tavri::support::print;

TEST(Output, CapturesNest) {
    OutputCapture outer;
    print("a");
    {
        OutputCapture inner;
        print("b");
        EXPECT_EQ(inner.take(), "b");
    }
    print("c");
    EXPECT_EQ(outer.text(), "ac");
}
