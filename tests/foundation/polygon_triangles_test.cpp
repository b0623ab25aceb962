// Cutting polygons into triangles: the triangles cover the polygon exactly (their areas add up to
// its own, and each lies inside it), wind counter-clockwise whichever way the ring does, and the
// work stays near linear in the points even for the largest polygons a map may hold.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "foundation/polygon_triangles.h"

namespace {

double SignedArea(const std::vector<Vector2>& ring) {
  double twice = 0;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const Vector2& p = ring[i];
    const Vector2& q = ring[(i + 1) % ring.size()];
    twice += double(p.x) * q.y - double(q.x) * p.y;
  }
  return twice / 2;
}

double TriangleArea(const Vector2& a, const Vector2& b, const Vector2& c) {
  return ((double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x)) /
         2;
}

// Even-odd test of a point strictly inside the ring.
bool Inside(const std::vector<Vector2>& ring, double x, double y) {
  bool inside = false;
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const Vector2 &p = ring[i], &q = ring[j];
    if ((p.y > y) != (q.y > y) && x < (q.x - p.x) * (y - p.y) / (double(q.y) - p.y) + p.x)
      inside = !inside;
  }
  return inside;
}

// The cut covers the ring: counter-clockwise triangles inside it whose areas add up to its own.
void ExpectCovers(const std::vector<Vector2>& ring, const PolygonCutC& cut) {
  EXPECT_TRUE(cut.whole);
  double total = 0;
  int outside = 0, negative = 0;
  // Some hundreds of the triangles are looked for inside the ring, each look a walk round it.
  const std::size_t every = cut.triangles.size() / 500 + 1;
  for (std::size_t i = 0; i < cut.triangles.size(); ++i) {
    const PolygonTriangleC& t = cut.triangles[i];
    const Vector2 &a = ring[t[0]], &b = ring[t[1]], &c = ring[t[2]];
    const double area = TriangleArea(a, b, c);
    negative += area <= 0;
    total += area;
    // A triangle flatter than a few float steps where it stands (three neighbouring corners of
    // a fine round edge) has its centre on the ring's edge, as far as floats can tell.
    const double longest = std::max({std::hypot(double(a.x) - b.x, double(a.y) - b.y),
                                     std::hypot(double(b.x) - c.x, double(b.y) - c.y),
                                     std::hypot(double(c.x) - a.x, double(c.y) - a.y)});
    const double step = std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(b.x), std::fabs(b.y),
                                  std::fabs(c.x), std::fabs(c.y)}) *
                        std::numeric_limits<float>::epsilon();
    const bool flat = 2 * area / longest < 8 * step;
    if (i % every == 0 && !flat &&
        !Inside(ring, (double(a.x) + b.x + c.x) / 3, (double(a.y) + b.y + c.y) / 3)) {
      ++outside;
    }
  }
  EXPECT_EQ(negative, 0);
  EXPECT_EQ(outside, 0);
  EXPECT_LE(cut.triangles.size(), ring.size() - 2);
  EXPECT_NEAR(total, std::fabs(SignedArea(ring)), 1e-6 * std::fabs(SignedArea(ring)));
}

std::vector<Vector2> Reversed(std::vector<Vector2> ring) {
  std::reverse(ring.begin(), ring.end());
  return ring;
}

// A comb of `teeth` teeth, each 1 wide, 50 long, 1 apart, on a back 2 high: 4 points a tooth.
std::vector<Vector2> Comb(int teeth) {
  std::vector<Vector2> ring;
  for (int t = 0; t < teeth; ++t) {
    const float x = 2.0f * t;
    ring.insert(ring.end(), {{x, 2}, {x, 52}, {x + 1, 52}, {x + 1, 2}});
  }
  ring.push_back({2.0f * teeth, 0});
  ring.push_back({-1, 0});
  return ring;
}

// A star of `points` points, every other one pulled in to a tenth of the radius.
std::vector<Vector2> Star(int points) {
  std::vector<Vector2> ring;
  for (int i = 0; i < points; ++i) {
    const double angle = 2 * std::numbers::pi * i / points;
    const double radius = i % 2 == 0 ? 1000 : 100;
    ring.push_back({float(radius * std::cos(angle)), float(radius * std::sin(angle))});
  }
  return ring;
}

// A spiral band a tenth of a unit wide, wound `turns` times: `points` corners in all, out along
// its outer side and back along its inner one. Its ears are thin and long.
std::vector<Vector2> Spiral(int points, double turns) {
  const int half = points / 2;
  std::vector<Vector2> ring;
  for (int side = 0; side < 2; ++side) {
    for (int k = 0; k < half; ++k) {
      const int i = side == 0 ? k : half - 1 - k;
      const double angle = turns * 2 * std::numbers::pi * i / half;
      const double radius = 1 + angle / std::numbers::pi + (side == 0 ? 0.1 : 0.0);
      ring.push_back({float(radius * std::cos(angle)), float(radius * std::sin(angle))});
    }
  }
  return ring;
}

TEST(PolygonTrianglesTest, SmallPolygonsAreCoveredExactly) {
  const struct {
    const char* name;
    std::vector<Vector2> ring;
  } cases[] = {
      {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
      {"square wound clockwise", {{0, 1}, {1, 1}, {1, 0}, {0, 0}}},
      // A notch in the top: the reflex corner (8, 4) must not fall inside an ear.
      {"notched", {{0, 0}, {16, 0}, {16, 16}, {8, 4}, {0, 16}}},
      // Points on the straight edges, a repeated corner and a spike of no width add nothing.
      {"L with points on its edges",
       {{0, 0}, {2, 0}, {4, 0}, {4, 2}, {2, 2}, {2, 4}, {0, 4}, {0, 2}}},
      {"repeated corner", {{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}}},
      {"spike", {{0, 0}, {2, 0}, {2, 1}, {3, 1}, {2, 1}, {2, 2}, {0, 2}}},
      {"comb", Comb(5)},
      {"star", Star(12)},
      {"spiral", Spiral(64, 2)},
  };
  for (const auto& c : cases) {
    for (const auto& ring : {c.ring, Reversed(c.ring)}) {
      SCOPED_TRACE(c.name);
      ExpectCovers(ring, CutPolygon(ring));
    }
  }
}

// Rings that are not polygons: nothing is cut, or (edges that cross) whatever is cut is made of
// the ring's own corners, wound the one way.
TEST(PolygonTrianglesTest, RingsThatAreNotPolygonsAreCutSafely) {
  const struct {
    const char* name;
    std::vector<Vector2> ring;
    int whole;  // 1, 0, or -1 for either
  } cases[] = {
      {"two points", {{0, 0}, {1, 0}}, 0},
      {"a line", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 1},  // no area, nothing to cut
      {"not a number", {{0, 0}, {1, 0}, {NAN, 1}}, 0},
      {"bow tie", {{0, 0}, {2, 2}, {2, 0}, {0, 2}}, -1},
      {"figure eight", {{0, 0}, {4, 4}, {4, 0}, {2, -1}, {0, 4}, {1, 2}}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PolygonCutC cut = CutPolygon(c.ring);
    if (c.whole >= 0) {
      EXPECT_EQ(cut.whole, c.whole == 1);
      EXPECT_TRUE(cut.triangles.empty());
    }
    for (const PolygonTriangleC& t : cut.triangles) {
      ASSERT_TRUE(t[0] < c.ring.size() && t[1] < c.ring.size() && t[2] < c.ring.size());
      EXPECT_GT(TriangleArea(c.ring[t[0]], c.ring[t[1]], c.ring[t[2]]), 0);
    }
  }
}

// 65,536 points, the most a map's polygon may have: cut whole in some tens of tests a point
// (boxes of the tree and corners in them; the log of the points, times a few). Testing every
// corner against every ear would make billions, and the shapes here are the ones that defeat a
// plain grid: dense reflex corners (the star's), long thin ears (the comb's), a thin band that
// winds round (the spiral).
TEST(PolygonTrianglesTest, LargePolygonsAreCutInNearLinearWork) {
  const struct {
    const char* name;
    std::vector<Vector2> ring;
  } cases[] = {
      {"comb", Comb(16383)},
      {"star", Star(65536)},
      {"spiral", Spiral(65536, 40)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PolygonCutC cut = CutPolygon(c.ring);
    ExpectCovers(c.ring, cut);
    EXPECT_LT(cut.pointTests, 128 * c.ring.size()) << cut.pointTests;
  }
}

// A round ring of 65,536 corners is cut into triangles of its own edges' scale, never into a
// fan of slivers each as long as the ring is wide: whoever files the triangles by their boxes
// (a rigid body's grid) covers about the ring's own area, not the ring's area for every corner.
TEST(PolygonTrianglesTest, ARoundRingIsCutIntoTrianglesOfItsOwnScale) {
  std::vector<Vector2> ring;
  for (int i = 0; i < 65536; ++i) {
    const double angle = 2 * std::numbers::pi * i / 65536;
    ring.push_back({float(1000 * std::cos(angle)), float(1000 * std::sin(angle))});
  }
  const PolygonCutC cut = CutPolygon(ring);
  ExpectCovers(ring, cut);
  double boxes = 0;
  for (const PolygonTriangleC& t : cut.triangles) {
    const Vector2 &a = ring[t[0]], &b = ring[t[1]], &c = ring[t[2]];
    boxes += (double(std::max({a.x, b.x, c.x})) - std::min({a.x, b.x, c.x})) *
             (double(std::max({a.y, b.y, c.y})) - std::min({a.y, b.y, c.y}));
  }
  EXPECT_LT(boxes, 4 * std::fabs(SignedArea(ring))) << boxes / std::fabs(SignedArea(ring));
}

}  // namespace
