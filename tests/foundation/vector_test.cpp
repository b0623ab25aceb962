// Vector helpers feed steering, debug drawing and the outlines; the cases that matter are the
// degenerate ones (zero length) that would otherwise divide by zero, and the exact clamp boundary.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "foundation/color_hash.h"
#include "foundation/scalar.h"
#include "foundation/sort_compare.h"
#include "foundation/vector.h"

TEST(Vector, NormalizeLeavesZeroAlone) {
  Vector2 zero2;
  Vector2Normalize(zero2);
  EXPECT_EQ(zero2, (Vector2{0, 0}));
  Vector3 zero3;
  Vector3Normalize(zero3);
  EXPECT_EQ(zero3, (Vector3{0, 0, 0}));
  Vector2 v{3, 4};
  Vector2Normalize(v);
  EXPECT_FLOAT_EQ(v.x, 0.6f);
  EXPECT_FLOAT_EQ(v.y, 0.8f);
  Vector3 w{0, 0, -2};
  Vector3Normalize(w);
  EXPECT_EQ(w, (Vector3{0, 0, -1}));
}

TEST(Vector, ClampLength) {
  struct Case {
    Vector2 v;
    float max;
    Vector2 expected;
  };
  const Case cases[] = {
      {{3, 4}, 5.0f, {3, 4}},     // exactly the maximum: untouched
      {{3, 4}, 2.5f, {1.5f, 2}},  // longer: scaled down
      {{0, 0}, 0.0f, {0, 0}},     // nothing to clamp
      {{0, -9}, 1.0f, {0, -1}},
  };
  for (const Case& c : cases) {
    Vector2 v = c.v;
    Vector2ClampLength(v, c.max);
    EXPECT_FLOAT_EQ(v.x, c.expected.x);
    EXPECT_FLOAT_EQ(v.y, c.expected.y);
  }
}

TEST(Vector, ProductsAndProjections) {
  EXPECT_EQ(Vector2ProjectOnto({0, 0}, {5, 7}), (Vector2{0, 0}));
  EXPECT_EQ(Vector2ProjectOnto({2, 0}, {5, 7}), (Vector2{5, 0}));
  EXPECT_EQ(Dot2({1, 2}, {3, 4}), 11.0f);
  EXPECT_EQ(Dot3({1, 2, 3}, {4, 5, 6}), 32.0f);
  EXPECT_EQ(Cross3({1, 0, 0}, {0, 1, 0}), (Vector3{0, 0, 1}));
  EXPECT_EQ(Cross3({0, 1, 0}, {1, 0, 0}), (Vector3{0, 0, -1}));
  const auto [r, s] = ProjectPairOntoDirection({1, 1}, {1, 5}, {3, 2}, {0, -4});
  EXPECT_EQ(r, 2.0f);
  EXPECT_EQ(s, -4.0f);
}

TEST(Scalar, RoundToInt) {
  struct Case {
    float x;
    int expected;
  };
  const Case cases[] = {{2.5f, 3},
                        {-2.5f, -3},
                        {-0.4f, 0},
                        {0.0f, 0},
                        {1.49f, 1},
                        // No value outside the int range reaches the conversion.
                        {NAN, 0},
                        {INFINITY, 2147483647},
                        {-INFINITY, -2147483647 - 1},
                        {3e9f, 2147483647},
                        {-3e9f, -2147483647 - 1}};
  for (const Case& c : cases) EXPECT_EQ(RoundToInt(c.x), c.expected) << c.x;
  EXPECT_EQ(MaxDouble(1.0, 2.0), 2.0);
  EXPECT_EQ(MaxDouble(2.0, 1.0), 2.0);
  EXPECT_FLOAT_EQ(TangentFloat(0.78539816f), 1.0f);
}

// Every narrowing of a script number to an int goes through this one test, so its edges are the
// readers', the address fast path's, the text rectangle's and the shape-part query's.
TEST(Scalar, TruncateToInt) {
  constexpr int kMax = 2147483647;
  constexpr int kMin = -2147483647 - 1;
  struct Case {
    double x;
    bool fits;
    int truncated;  // when it fits
    int clamped;
  };
  const Case cases[] = {{0.0, true, 0, 0},
                        {-0.0, true, 0, 0},
                        {2.9, true, 2, 2},
                        {-2.9, true, -2, -2},
                        {-0.5, true, 0, 0},
                        {2147483647.0, true, kMax, kMax},
                        {2147483647.9, true, kMax, kMax},
                        {2147483648.0, false, 0, kMax},
                        {-2147483648.0, true, kMin, kMin},
                        {-2147483648.9, true, kMin, kMin},
                        {-2147483649.0, false, 0, kMin},
                        {1e300, false, 0, kMax},
                        {-1e300, false, 0, kMin},
                        {INFINITY, false, 0, kMax},
                        {-INFINITY, false, 0, kMin},
                        {NAN, false, 0, 0},
                        // The largest float below 2^31, as a script number reaches the readers.
                        {static_cast<double>(2147483520.0f), true, 2147483520, 2147483520}};
  for (const Case& c : cases) {
    int out = 12345;
    EXPECT_EQ(TruncateToInt(c.x, out), c.fits) << c.x;
    EXPECT_EQ(out, c.fits ? c.truncated : 12345) << c.x << ": a failed conversion stores nothing";
    EXPECT_EQ(TruncateToIntClamped(c.x), c.clamped) << c.x;
  }
}

TEST(ColorHash, StrongestComponentIsOne) {
  for (unsigned int value = 0; value < 2000; ++value) {
    const auto c = HashIntegerToColor(value);
    int ones = 0;
    for (double component : c) {
      EXPECT_GE(component, 0.0);
      EXPECT_LE(component, 1.0);
      ones += component == 1.0;
    }
    EXPECT_GE(ones, 1) << value;
  }
  // Stable across runs and builds: the same number always gives the same colour.
  const auto a = HashIntegerToColor(12345);
  const auto b = HashIntegerToColor(12345);
  EXPECT_EQ(a, b);
  // Golden values of the integer mix (low, middle and high byte, scaled by the largest).
  EXPECT_EQ(HashIntegerToColor(0), (std::array<double, 3>{39.0 / 217, 1.0, 78.0 / 217}));
  EXPECT_EQ(HashIntegerToColor(1), (std::array<double, 3>{1.0, 129.0 / 182, 134.0 / 182}));
}

TEST(SortCompare, OrdersForTheCLibrarySort) {
  const Vector3 records[] = {{5, 0, 0}, {-1, 9, 9}, {2, 0, 0}};
  unsigned int indices[] = {0, 1, 2};
  qsort_r(indices, 3, sizeof(unsigned int), CompareIndicesByFirstFloat,
          const_cast<Vector3*>(records));
  EXPECT_EQ(std::vector<unsigned int>(indices, indices + 3), (std::vector<unsigned int>{1, 2, 0}));

  // Six-byte records: keys at bytes 0, 2 and 4.
  struct Record {
    std::uint16_t k0, k2, k4;
  };
  using Compare = int (*)(const void*, const void*);
  const std::pair<Compare, std::uint16_t Record::*> keys[] = {{CompareByKeyAtByte0, &Record::k0},
                                                              {CompareByKeyAtByte2, &Record::k2},
                                                              {CompareByKeyAtByte4, &Record::k4}};
  for (const auto& [compare, key] : keys) {
    Record list[] = {{3, 60000, 1}, {1, 2, 65535}, {2, 7, 0}};
    std::qsort(list, 3, sizeof(Record), compare);
    EXPECT_LE(list[0].*key, list[1].*key);
    EXPECT_LE(list[1].*key, list[2].*key);
    const Record same{4, 4, 4};
    EXPECT_EQ(compare(&same, &same), 0);
  }
}
