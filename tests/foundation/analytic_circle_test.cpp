// Analytic circles: the area beyond a line against the closed chord formula, the side rule, and
// the circle wrapper; the reversal of segment crossings into exits.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/analytic_circle.h"
#include "foundation/reverse_orientation.h"
#include "tests/support/report_text.h"
#include "tests/support/test_support.h"

using vptest::ErrorText;
using vptest::StdoutCapture;

namespace {

constexpr double kPiD = 3.14159265358979323846;

// The circular segment cut off by a chord at distance d from the centre.
double ChordSegment(double r, double d) {
  return r * r * std::acos(d / r) - d * std::sqrt(r * r - d * d);
}

float PortionOverHorizontalLine(float r, float lineY, int side, const Vector2& centre = {}) {
  const float full = 3.1415927f * r * r;
  const Vector2 scale{1, 1};
  const float rotation = 0.0f;
  return GetCirclePortionOverLine(&scale, {0, 0}, {5.0f, lineY}, centre, r, full, &rotation,
                                  {-5.0f, lineY}, side);
}

TEST(CirclePortion, AgainstTheChordFormula) {
  // Line A=(-5, d) -> B=(5, d): side 1 puts the origin beyond it (for d > 0), side -1 not.
  const float r = 2.0f;
  const double full = kPiD * r * r;
  for (const float d : {0.25f, 0.5f, 1.0f, 1.5f, 1.9f, 1.99f}) {
    SCOPED_TRACE(d);
    const double segment = ChordSegment(r, d);
    EXPECT_NEAR(PortionOverHorizontalLine(r, d, -1), segment, 2e-4 * full);
    EXPECT_NEAR(PortionOverHorizontalLine(r, d, 1), full - segment, 2e-4 * full);
    // Mirrored line: the centre lies on the other side.
    EXPECT_NEAR(PortionOverHorizontalLine(r, -d, 1), segment, 2e-4 * full);
  }
}

TEST(CirclePortion, SpecialPositions) {
  const float r = 2.0f;
  const float full = 3.1415927f * r * r;
  struct Row {
    const char* name;
    float r, lineY;
    int side;
    float expected;
  } rows[] = {
      {"centre on the line", r, 0.0f, 1, full * 0.5f},
      {"centre on the line, other side", r, 0.0f, -1, full * 0.5f},
      {"line misses, centre beyond", r, 3.0f, 1, full},
      {"line misses, centre near", r, 3.0f, -1, 0.0f},
      {"tangent, centre beyond", r, 2.0f, 1, full},
      {"tangent, centre near", r, 2.0f, -1, 0.0f},
      {"radius 0 beyond", 0.0f, 1.0f, 1, 0.0f},  // full area of a point circle
      {"radius 0 near", 0.0f, 1.0f, -1, 0.0f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_NEAR(PortionOverHorizontalLine(row.r, row.lineY, row.side), row.expected, 1e-4f);
  }
  // A radius-0 circle with a made-up area shows which branch answered.
  const float rotation = 0.0f;
  EXPECT_EQ(GetCirclePortionOverLine(nullptr, {}, {5, 1}, {}, 0.0f, 7.0f, &rotation, {-5, 1}, 1),
            7.0f);
  EXPECT_EQ(GetCirclePortionOverLine(nullptr, {}, {5, 1}, {}, 0.0f, 7.0f, &rotation, {-5, 1}, -1),
            0.0f);
}

TEST(CirclePortion, NearTangentLinesNeverGiveNaN) {
  // Chords so short that the two unit vectors' dot product can round past 1.
  const float r = 3.0f;
  const float full = 3.1415927f * r * r;
  for (int i = 0; i < 720; ++i) {
    const float angle = static_cast<float>(i) * 0.00872665f;
    const Vector2 n{std::cos(angle), std::sin(angle)};
    const Vector2 foot = n * (r * 0.9999999f);
    const Vector2 a = foot + Vector2{-n.y, n.x} * 10.0f;
    const Vector2 b = foot - Vector2{-n.y, n.x} * 10.0f;
    for (const int side : {1, -1}) {
      const float rotation = 0.0f;
      const float v = GetCirclePortionOverLine(nullptr, {}, b, {}, r, full, &rotation, a, side);
      ASSERT_FALSE(std::isnan(v)) << i;
      EXPECT_GE(v, 0.0f);
      EXPECT_LE(v, full);
    }
  }
}

TEST(CirclePortion, OffsetTurnsWithTheRotationAndNegativeResultsAreFlagged) {
  // Offset (1, 0) turned a quarter: the centre sits at (0, 1), on the line y = 1.
  const float rotation = 1.5707964f;
  const float half =
      GetCirclePortionOverLine(nullptr, {1, 0}, {5, 1}, {0, 0}, 0.5f, 10.0f, &rotation, {-5, 1}, 1);
  EXPECT_NEAR(half, 5.0f, 1e-4f);

  StdoutCapture out;
  // An area too small for the radius: the part beyond comes out negative and is kept.
  const float none = 0.0f;
  const float negative =
      GetCirclePortionOverLine(nullptr, {}, {5, 1}, {}, 2.0f, 0.0f, &none, {-5, 1}, 1);
  EXPECT_LT(negative, 0.0f);
  EXPECT_EQ(out.Text(), "wut\n");
}

TEST(AnalyticCircle, AreaSidesAndPortion) {
  const AnalyticCircleC circle(2.0f);
  EXPECT_EQ(circle.area, 3.1415927f * 2.0f * 2.0f);
  EXPECT_EQ(circle.GetOffset(), Vector2(0.0f, 0.0f));
  const Vector2 a{-5.0f, 1.0f}, b{5.0f, 1.0f};
  struct Row {
    const char* name;
    ShapeTransformC transform;
    int side;
    float point;
  } rows[] = {
      {"below the line, side 1", {0, 0, 0, 0, 1, 1}, 1, 1.0f},
      {"below the line, side -1", {0, 0, 0, 0, 1, 1}, -1, 0.0f},
      {"above the line, side 1", {0, 3, 0, 0, 1, 1}, 1, 0.0f},
      {"on the line is not beyond", {0, 1, 0, 0, 1, 1}, 1, 0.0f},
      {"on the line, other side", {0, 1, 0, 0, 1, 1}, -1, 0.0f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(circle.GetPointPortionOverLine(row.transform, a, b, row.side), row.point);
    const float expected =
        GetCirclePortionOverLine(nullptr, {}, b, {row.transform.x, row.transform.y}, 2.0f,
                                 circle.area, &row.transform.rotation, a, row.side);
    EXPECT_EQ(circle.GetPortionOverLine(row.transform, a, b, row.side), expected);
  }
  // The wrapper measures from the transform's position, whatever its turn, mirror and scale:
  // a line 1 below the centre leaves the small segment beyond.
  EXPECT_NEAR(circle.GetPortionOverLine({0, 2, 0.7f, 1, 3, 3}, a, b, 1), ChordSegment(2.0, 1.0),
              1e-3);
}

struct CrossingC {
  bool entry = true;
  float distance = 0.0f;
};

TEST(ReverseOrientation, TurnsEntriesIntoExitsFromTheTail) {
  std::vector<CrossingC> crossings{{true, 2.0f}, {true, 12.0f}, {true, 10.0f}};
  StdoutCapture out;
  const ReverseOrientationFO used =
      std::for_each(crossings.begin(), crossings.end(), ReverseOrientationFO(10.0f));
  EXPECT_EQ(used.length, 10.0f);
  const float expected[] = {8.0f, -2.0f, 0.0f};
  for (std::size_t i = 0; i < crossings.size(); ++i) {
    EXPECT_FALSE(crossings[i].entry);
    EXPECT_EQ(crossings[i].distance, expected[i]);
  }
  // Only the crossing past the end is reported, and the walk went on after it.
  EXPECT_EQ(out.Text(), ErrorText("ReverseOrientationFO::operator ()", " distance was negative!"));
}

}  // namespace
