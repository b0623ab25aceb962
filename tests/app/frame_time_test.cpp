// The frame step's time rule: the measured seconds up to 0.9 are simulated, anything longer
// (or not a number) is dropped.

#include <gtest/gtest.h>

#include <cmath>

#include "app/main_loop.h"

TEST(FrameTime, LongOrInvalidFramesAreNotSimulated) {
  const struct {
    double elapsed;
    double expected;
  } cases[] = {{0.0, 0.0},       {0.016, 0.016}, {0.9, 0.9},
               {0.9000001, 0.0}, {12.0, 0.0},    {std::nan(""), 0.0}};
  for (const auto& c : cases) EXPECT_EQ(FrameTimeFromElapsed(c.elapsed), c.expected) << c.elapsed;
}
