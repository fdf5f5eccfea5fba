#include "app/run.h"

#include <gtest/gtest.h>

TEST(Run, NoOptionsExitsZero) {
    char name[] = "tavrimusic";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(tavri::app::run(1, argv), 0);
}
