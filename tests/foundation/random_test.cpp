// Scripts and engine share one rand() stream; the helpers must stay inside their documented
// ranges for any stream, including where float rounding would land on the excluded end.

#include <gtest/gtest.h>

#include <cstdlib>

#include "foundation/random.h"

TEST(Random, FloatStaysInHalfOpenRange) {
  std::srand(12345);
  struct Range {
    float a, b;
  };
  // The last range is 8 floats wide at 1e8: a + (b - a) * t rounds up to b for large t.
  const Range ranges[] = {{0, 1}, {-3, 7}, {5, 5.0001f}, {1e8f, 1e8f + 64}};
  for (const Range& r : ranges) {
    float low = r.b, high = r.a;
    for (int i = 0; i < 200000; ++i) {
      const float v = RandomFloat(r.a, r.b);
      ASSERT_GE(v, r.a);
      ASSERT_LT(v, r.b);
      low = std::min(low, v);
      high = std::max(high, v);
    }
    EXPECT_EQ(low, r.a);  // 200000 draws of 32768 values include 0
    EXPECT_GT(high, r.a);
  }
}

TEST(Random, DrawsAreFifteenBits) {
  std::srand(7);
  int maxDraw = 0;
  for (int i = 0; i < 500000; ++i) {
    const int d = RandomDraw();
    ASSERT_GE(d, 0);
    ASSERT_LE(d, kRandomMax);
    maxDraw = std::max(maxDraw, d);
  }
  EXPECT_EQ(maxDraw, kRandomMax);
}

TEST(Random, InclusiveReachesBothEnds) {
  EXPECT_EQ(RandomFloatInclusive(3, 3), 3.0f);
  std::srand(99);
  bool sawHigh = false, sawLow = false;
  for (int i = 0; i < 500000; ++i) {
    const float v = RandomFloatInclusive(-1, 2);
    ASSERT_GE(v, -1.0f);
    ASSERT_LE(v, 2.0f);
    sawHigh |= v == 2.0f;
    sawLow |= v == -1.0f;
  }
  EXPECT_TRUE(sawHigh);
  EXPECT_TRUE(sawLow);
}

TEST(Random, EqualBoundsDoNotDraw) {
  std::srand(5);
  const int first = std::rand();
  std::srand(5);
  RandomFloatInclusive(4, 4);
  EXPECT_EQ(std::rand(), first);
}
