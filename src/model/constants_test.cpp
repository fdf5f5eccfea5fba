/*
 * Checks that midi_pitch gives two spellings of one key the same pitch and that case matters.
 */
#include "model/constants.h"

#include <gtest/gtest.h>

namespace tavri::model::constants {
namespace {

TEST(Constants, MidiPitchesOfSpelledKeys) {
    EXPECT_EQ(midi_pitch("Db"), midi_pitch("C#"));
    EXPECT_EQ(midi_pitch("B"), 71);
    EXPECT_EQ(midi_pitch("c"), std::nullopt);
}

}  // namespace
}  // namespace tavri::model::constants
