// Tracks time the ground paths and curves shape the jumps; the path code leans on the exact
// answers at node times (strictly-after lookup, capped progress) and on bad input being refused.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/curve.h"
#include "foundation/track.h"
#include "tests/support/report_text.h"
#include "tests/support/test_support.h"

using Track = TrackC<unsigned int, unsigned int>;
using vptest::ErrorLogCapture;
using vptest::ErrorText;
using vptest::StdoutCapture;

namespace {

// Builds a track from the times in order, with node data 100, 101, 102 and so on, so tests can
// tell nodes apart by their data.
Track Timed(std::initializer_list<double> times) {
  Track track;
  unsigned int value = 100;
  for (double t : times) track.AddNode(value++, t);
  return track;
}

// Keeps each debug line as eight floats: x1, y1, x2, y2, then red, green, blue and alpha. Elements
// 0 and 2 are a segment's x ends and element 5 is its green.
struct LineRecorderC : DebugLineSinkC {
  std::vector<std::vector<float>> lines;
  void PushDebugLine(float x1, float y1, float x2, float y2, float r, float g, float b,
                     float a) override {
    lines.push_back({x1, y1, x2, y2, r, g, b, a});
  }
};

}  // namespace

TEST(Track, AddNodeChainsNodes) {
  Track track = Timed({0, 1, 1, 3});
  EXPECT_EQ(track.NodeCount(), 4u);
  // AddNode links each node to the previous one by an edge with data 0, and the repeated time 1 is
  // accepted.
  for (unsigned int i = 1; i < 4; ++i) EXPECT_EQ(track.GetEdgeData(i - 1, i), 0u);
  EXPECT_EQ(track.GetNodeMap().at(2).outEdges.size(), 1u);
  EXPECT_EQ(track.GetNode(3).data, 103u);
  ErrorLogCapture log;
  StdoutCapture out;
  // 2.5 is below the last time 3, and an empty track also refuses -1 and NaN; none of the three
  // adds a node.
  track.AddNode(7, 2.5);
  Track empty;
  empty.AddNode(7, -1.0);
  empty.AddNode(7, NAN);
  EXPECT_EQ(out.Text(),
            "ERROR: cannot add new node with time: 2.5 time must be greater than all previously "
            "added nodes\n"
            "ERROR: cannot add new node with time: -1 time must be greater than all previously "
            "added nodes\n"
            "ERROR: cannot add new node with time: nan time must be greater than all previously "
            "added nodes\n");
  EXPECT_EQ(track.NodeCount(), 4u);
  EXPECT_EQ(empty.NodeCount(), 0u);
  empty.AddNode(7, 0.0);
  EXPECT_EQ(empty.NodeCount(), 1u);
  EXPECT_TRUE(empty.GetNode(0).outEdges.empty());
}

TEST(Track, BeginAndEnd) {
  const Track one = Timed({2.5});
  EXPECT_EQ(one.Begin(), one.End());
  // Iterators compare as track, time, node and next. End sits at the last node's time with both
  // indices equal to the node count, so a one-node track begins at its end.
  EXPECT_EQ(one.End(), (Track::Itr{&one, 2.5, 1, 1}));
  const Track three = Timed({0, 2, 4});
  EXPECT_EQ(three.Begin(), (Track::Itr{&three, 0.0, 0, 1}));
  EXPECT_EQ(three.End(), (Track::Itr{&three, 4.0, 3, 3}));
}

TEST(Track, FindNextNode) {
  const Track track = Timed({0, 2, 4});
  struct Case {
    double t;
    unsigned int from, expected;
  };
  // The answer is the first node, from the start index on, whose time is strictly after t: at t =
  // 2 it is node 2 (time 4), and with no later node it is the count 3.
  const Case cases[] = {{1.0, 0, 1}, {2.0, 0, 2}, {4.0, 0, 3},
                        {9.0, 0, 3}, {0.0, 2, 2}, {9.0, 7, 3},  // past the end: no range test
                        {NAN, 0, 3}};
  for (const Case& c : cases) EXPECT_EQ(track.FindNextNode(c.t, c.from), c.expected) << c.t;
  ErrorLogCapture log;
  StdoutCapture out;
  // With a time inside the track, a start index past the nodes is reported and answered with
  // 0xFFFFFFFF.
  EXPECT_EQ(track.FindNextNode(1.0, 7), 0xFFFFFFFFu);
  EXPECT_EQ(out.Text(), ErrorText("TrackC<unsigned int,unsigned int>::FindNextNode",
                                  " node was out of range 7"));
}

TEST(Track, NodeProgress) {
  const Track track = Timed({0, 2, 4});
  struct Case {
    double time;
    unsigned int node, next;
    double expected;
  };
  // Progress is the node plus the elapsed share of its edge: t = 3 between times 2 and 4 gives 1 +
  // 0.5 = 1.5, and t = 5 would give 2.5 but is capped to 2.
  const Case cases[] = {{3.0, 1, 2, 1.5},
                        {5.0, 1, 2, 2.0},    // capped at node + 1
                        {-2.0, 1, 2, -1.0},  // not limited below
                        {4.0, 3, 3, 3.0}};   // the end: fraction 0
  for (const Case& c : cases)
    EXPECT_EQ(track.GetNodeProgress({&track, c.time, c.node, c.next}), c.expected) << c.time;
  const Track flat = Timed({0, 0});
  EXPECT_EQ(flat.GetNodeProgress({&flat, 0.0, 0, 1}), 1.0);  // 0/0, then the cap
  ErrorLogCapture log;
  StdoutCapture out;
  const Track empty;
  // An empty track has no node 0, so the range check reports it and the progress is 0.
  EXPECT_EQ(empty.GetNodeProgress({&empty, 1.0, 0, 1}), 0.0);
  EXPECT_EQ(out.Text(), ErrorText("TrackC<unsigned int,unsigned int>::QuickAssertNodeInRange",
                                  " node id out of range: 0"));
}

TEST(Curve, ThroughThreePoints) {
  const Curve curve(4.0, {0, 0}, {1, 1}, {2, 0});
  EXPECT_DOUBLE_EQ(curve.A, -1.0);
  EXPECT_DOUBLE_EQ(curve.B, 2.0);
  EXPECT_DOUBLE_EQ(curve.C, 0.0);
  // The speed is the x span over the given time, 2 over 4, so at t = 2 the position has x = 1 and
  // y = -1 + 2 + 0 = 1 from A, B and C.
  EXPECT_EQ(curve.speed, 0.5);
  EXPECT_EQ(curve.PositionAt(2.0), (Vector2{1, 1}));
  EXPECT_EQ(curve.PositionAt(4.0), (Vector2{2, 0}));
  // Right to left works too, and each point is hit.
  const Curve back(1.0, {3, -2}, {1, 4}, {-1, 0.5f});
  for (Vector2 p : {Vector2{3, -2}, Vector2{1, 4}, Vector2{-1, 0.5f}})
    EXPECT_NEAR(back.A * p.x * p.x + back.B * p.x + back.C, p.y, 1e-9);
}

TEST(Curve, BadPointsAreReported) {
  ErrorLogCapture log;
  StdoutCapture out;
  // In the first call a and c share x = 0; in the second, b at x = 3 lies past c at x = 2. Both
  // are reported only when kChecked is set.
  Curve(1.0, {0, 0}, {1, 1}, {0, 2});
  Curve(1.0, {0, 0}, {3, 1}, {2, 0});
  EXPECT_EQ(out.Text(), kChecked ? "ERROR: points given are not distinct: \na = 0 0  \nb = 1 1  "
                                   "\nc = 0 2 \n"
                                   "ERROR: points given out of order: \na = 0 0  \nb = 3 1  "
                                   "\nc = 2 0 \n"
                                 : "");
}

TEST(Curve, DebugDrawInHalfUnitSegments) {
  const Curve curve(1.2, {0, 0}, {0.6f, 1}, {1.2f, 0});  // speed 1: x equals t
  LineRecorderC sink;
  Curve::DebugDraw(sink, curve, 1, 0.5f, 0.25f, 1);
  // Half-unit steps over a time of 1.2 give three segments, the last cut short at 1.2.
  ASSERT_EQ(sink.lines.size(), 3u);
  const float ends[][2] = {{0, 0.5f}, {0.5f, 1.0f}, {1.0f, 1.2f}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(sink.lines[i][0], ends[i][0]);
    EXPECT_FLOAT_EQ(sink.lines[i][2], ends[i][1]);
    EXPECT_EQ(sink.lines[i][5], 0.5f);
  }
  EXPECT_EQ(sink.lines[1][0], sink.lines[0][2]);  // segments join
  LineRecorderC none;
  // With an infinite time, nothing is drawn.
  Curve::DebugDraw(none, Curve(INFINITY, {0, 0}, {1, 1}, {2, 0}), 1, 1, 1, 1);
  EXPECT_TRUE(none.lines.empty());
}
