// Debug-shape and text queues: what each push function leaves in the queue, in order, and that
// draining gives everything back in push order and frees it.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/report_text.h"
#include "tests/support/test_support.h"
#include "space/debug_shapes.h"
#include "space/subsystem.h"
#include "space/text_draw.h"

using vptest::ErrorText;
using vptest::StdoutCapture;

namespace {

// Dereferences entry i as a line, so callers use it only where the test has just pushed lines at
// that index and checked the queue size.
const DebugLineC& LineAt(const DebugShapeQueueC& queue, size_t i) {
  return *queue.at(i).CastPtr<DebugLineC>();
}

// Euclidean length between the line's end points, for example (0,0) to (3,4) gives 5.
float Length(const DebugLineC& line) { return std::hypot(line.x1 - line.x0, line.y1 - line.y0); }

// Clearing in the destructor frees whatever a test pushed, even when an ASSERT stops it before its
// own ClearDebugShapes call.
struct QueueFixture : ::testing::Test {
  ~QueueFixture() override { ClearDebugShapes(queue); }
  DebugShapeQueueC queue;
};

TEST_F(QueueFixture, PrimitivesKeepPushOrderKindAndColour) {
  PushDebugFilledCircle(queue, 1, 2, 3, 0.1f, 0.2f, 0.3f, 0.4f);
  PushDebugLine(queue, 4, 5, 6, 7, 1, 0, 0, 1);
  // Arguments as the asserts read them: position 8,9, then 0.5, width 10, height 11, pivot
  // 0.25,0.75, and colour 0,1,0 with alpha 0.5.
  PushDebugQuad(queue, 8, 9, 0.5f, 10, 11, 0.25f, 0.75f, 0, 1, 0, 0.5f);
  ASSERT_EQ(queue.size(), 3u);
  const auto* circle = queue[0].CastPtr<DebugCircleC>();
  ASSERT_NE(circle, nullptr);
  EXPECT_EQ(circle->kind, kDebugCircle);
  EXPECT_FLOAT_EQ(circle->radius, 3);
  EXPECT_FLOAT_EQ(circle->a, 0.4f);
  EXPECT_EQ(queue[1]->kind, kDebugLine);
  const auto* quad = queue[2].CastPtr<DebugQuadC>();
  ASSERT_NE(quad, nullptr);
  EXPECT_EQ(quad->kind, kDebugQuad);
  // The constructor takes width before height and pivot; the fields must not swap them.
  EXPECT_FLOAT_EQ(quad->width, 10);
  EXPECT_FLOAT_EQ(quad->height, 11);
  EXPECT_FLOAT_EQ(quad->pivotX, 0.25f);
  EXPECT_FLOAT_EQ(quad->pivotY, 0.75f);
  EXPECT_FLOAT_EQ(quad->g, 1);
  ClearDebugShapes(queue);
  EXPECT_TRUE(queue.empty());
}

// Centre (5,-5) and radius 2 put the point at angle 0 at (7,-5); each chord ends where the one
// before it starts.
TEST_F(QueueFixture, CircleOutlineIsTenClosedChords) {
  PushDebugCircle(queue, 5, -5, 2, 1, 1, 1, 1);
  ASSERT_EQ(queue.size(), 10u);
  // The first chord ends at angle 0, the last starts at angle 2 pi: the outline closes.
  EXPECT_FLOAT_EQ(LineAt(queue, 0).x1, 7);
  EXPECT_FLOAT_EQ(LineAt(queue, 0).y1, -5);
  EXPECT_NEAR(LineAt(queue, 9).x0, 7, 1e-5);
  EXPECT_NEAR(LineAt(queue, 9).y0, -5, 1e-5);
  for (size_t i = 1; i < 10; ++i) EXPECT_FLOAT_EQ(LineAt(queue, i).x1, LineAt(queue, i - 1).x0);
  ClearDebugShapes(queue);
  // A zero radius still yields all ten chords, each of length zero, rather than an empty queue.
  PushDebugCircle(queue, 1, 1, 0, 1, 1, 1, 1);
  ASSERT_EQ(queue.size(), 10u);
  for (size_t i = 0; i < 10; ++i) EXPECT_EQ(Length(LineAt(queue, i)), 0.0f);
}

TEST_F(QueueFixture, ArrowHeadSitsAtTheStartPointingAway) {
  // Start (0,0), end (10,0) and head size 2: the head's two sides run from (0,0) to (1,±1), and
  // the fourth line joins their ends, so its length is 2.
  PushDebugArrow(queue, 0, 0, 10, 0, 2, 1, 1, 0, 0, 1);
  ASSERT_EQ(queue.size(), 4u);
  const DebugLineC& shaft = LineAt(queue, 0);
  EXPECT_FLOAT_EQ(shaft.x1, 10);
  // Pointing away from (10, 0): the head's base lies at x = +1, beside the shaft.
  for (size_t i = 1; i <= 2; ++i) {
    EXPECT_FLOAT_EQ(LineAt(queue, i).x0, 0);
    EXPECT_NEAR(LineAt(queue, i).x1, 1, 1e-5);
    EXPECT_NEAR(std::fabs(LineAt(queue, i).y1), 1, 1e-5);
  }
  EXPECT_NEAR(Length(LineAt(queue, 3)), 2, 1e-5);
}

TEST_F(QueueFixture, SpringLinesFollowTurnsAndSegments) {
  // Start (0,0), end (10,0), 0 turns and 4 segments give 5 lines; the later call with 1 turn and 2
  // segments also gives 5, and both fit (turns+1)*segments+1.
  PushDebugSpring(queue, 0, 0, 10, 0, 0, 1, 1, 1, 1, 1, 4);
  ASSERT_EQ(queue.size(), 5u);  // one wave, five segments, six points
  EXPECT_FLOAT_EQ(LineAt(queue, 4).x0, 10);
  EXPECT_NEAR(LineAt(queue, 4).y0, 0, 1e-5);
  ClearDebugShapes(queue);
  // A spring without length stays finite instead of dividing by zero.
  PushDebugSpring(queue, 3, 3, 3, 3, 1, 1, 1, 1, 1, 1, 2);
  ASSERT_EQ(queue.size(), 5u);
  for (size_t i = 0; i < queue.size(); ++i) EXPECT_TRUE(std::isfinite(LineAt(queue, i).x0));
  ClearDebugShapes(queue);
  // Negative turns push nothing at all.
  PushDebugSpring(queue, 0, 0, 1, 0, -5, 1, 1, 1, 1, 1, 4);
  EXPECT_TRUE(queue.empty());
}

// A spring's turns come from its rest length, which a script may set to anything: the drawing
// stays a bounded zig-zag along the spring, and no count overflows an int.
TEST_F(QueueFixture, SpringOfAnyLengthDrawsABoundedNumberOfLines) {
  // Every finite or infinite large turn count hits the same 1001-line cap; NaN and negative
  // infinity push no lines.
  const struct {
    float turns;
    size_t lines;
  } cases[] = {{1e5f, 1001}, {2147483648.0f, 1001}, {1e30f, 1001}, {INFINITY, 1001},
               {NAN, 0},     {-INFINITY, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.turns);
    // Five segments a turn here, so the cap applies to the turns alone.
    PushDebugSpring(queue, 0, 0, 10, 0, c.turns, 1, 1, 1, 1, 1, 5);
    ASSERT_EQ(queue.size(), c.lines);
    if (c.lines > 0) {
      EXPECT_NEAR(LineAt(queue, c.lines - 1).x0, 10, 1e-4);
    }
    for (size_t i = 0; i < queue.size(); ++i) EXPECT_TRUE(std::isfinite(LineAt(queue, i).y0));
    ClearDebugShapes(queue);
  }
  // Many segments a turn are bounded too.
  PushDebugSpring(queue, 0, 0, 10, 0, 3, 1, 1, 1, 1, 1, 1e9f);
  // Three turns with a huge segment count stop at 1024 lines, a separate bound from the 1001
  // above.
  EXPECT_EQ(queue.size(), 1024u);
}

TEST_F(QueueFixture, BodyMarkerIsACircleAndAnArrowToTheDirection) {
  // The line already in the queue checks that the marker appends after existing shapes instead of
  // replacing them.
  PushDebugLine(queue, 0, 0, 0, 0, 1, 1, 1, 1);
  // The body is at (2,3) facing (1,0): one circle of radius 0.25 and four arrow lines, with the
  // arrow's tip at 2+1 = 3.
  DebugDrawBodyMarker(queue, {2, 3, 1, 0}, 0.5f, 0.6f, 0.7f);
  ASSERT_EQ(queue.size(), 6u);
  const auto* circle = queue[1].CastPtr<DebugCircleC>();
  ASSERT_NE(circle, nullptr);
  EXPECT_FLOAT_EQ(circle->radius, 0.25f);
  EXPECT_FLOAT_EQ(circle->a, 0.5f);
  EXPECT_FLOAT_EQ(LineAt(queue, 2).x0, 3);  // the arrow's tip
  EXPECT_FLOAT_EQ(LineAt(queue, 2).b, 1);
}

TEST_F(QueueFixture, ClearReportsANullEntryAndGoesOn) {
  PushDebugLine(queue, 0, 0, 1, 1, 1, 1, 1, 1);
  // A default entry holds no shape, and clearing must warn about it yet still free the lines on
  // both sides.
  queue.emplace_back();
  PushDebugLine(queue, 0, 0, 1, 1, 1, 1, 1, 1);
  StdoutCapture capture;
  ClearDebugShapes(queue);
  EXPECT_TRUE(queue.empty());
  EXPECT_EQ(capture.Text(), vptest::CheckedOnly("WARNING:RefC<class DebugShapeC>::Delete\n"
                                                " attempting to delete NULL reference\n"));
}

TEST(DebugLineSinkTest, FoundationLinesLandInTheQueue) {
  // The area index given here comes back from GetAreaIndex unchanged.
  MinimalSubsystemC space(3);
  DebugShapeLineSinkC sink(space.debugShapes);
  // Pushing through the base reference checks that the sink's override, not some other path, fills
  // the subsystem's queue.
  DebugLineSinkC& asFoundationSees = sink;
  asFoundationSees.PushDebugLine(1, 2, 3, 4, 1, 0, 0, 1);
  ASSERT_EQ(space.debugShapes.size(), 1u);
  EXPECT_FLOAT_EQ(LineAt(space.debugShapes, 0).y1, 4);
  EXPECT_TRUE(space.debugDraw);
  EXPECT_EQ(space.GetAreaIndex(), 3u);
}

// Only the name, text and count are set; PushText is left to find the font, which the drain loop
// later expects to be non-null.
TextEntryC Entry(const std::string& font, const std::string& text, int32_t count) {
  TextEntryC entry;
  entry.fontName = font;
  entry.text = text;
  entry.count = count;
  return entry;
}

TEST(TextDrawTest, FontsAreTheThreeNamedDescriptions) {
  const TextDrawC texts;
  ASSERT_EQ(texts.GetFonts().size(), 3u);
  const FontDescC& small = texts.GetFonts().at("small");
  // Font lookup is by exact key, and each of the three keys maps to a fixed description.
  EXPECT_EQ(small.face, "Consolas");
  EXPECT_EQ(small.height, 15);
  EXPECT_EQ(small.weight, 400u);
  EXPECT_EQ(small.pitchAndFamily, 1u);
  EXPECT_EQ(texts.GetFonts().at("medium").weight, 700u);
  EXPECT_EQ(texts.GetFonts().at("default").height, 30);
}

TEST(TextDrawTest, QueueFillsAndDrainsInPushOrderWithCountsKeptInsideTheText) {
  TextDrawC texts;
  StdoutCapture capture;
  texts.PushText(Entry("small", "first", 5));
  // Font names match case-sensitively: "Small" is dropped with one error naming it, and the other
  // entries still go in.
  texts.PushText(Entry("Small", "dropped", 7));
  texts.PushText(Entry("default", "second", 99));
  texts.PushText(Entry("medium", "third", -1));
  texts.PushText(Entry("medium", "fourth", 0));
  EXPECT_EQ(capture.Text(),
            ErrorText("TextDrawC::PushText",
                      " could not find font type: Small in call to TextDrawC::PushText() from "
                      "function: Render"));
  struct Expected {
    const char* text;
    int32_t count;
    const char* face;
  };
  // Counts are clamped to the text length: 99 on "second" becomes 6, -1 on "third" becomes its
  // full 5, and 0 stays 0.
  const Expected expected[] = {{"first", 5, "Consolas"},
                               {"second", 6, "Arial"},
                               {"third", 5, "Arial"},
                               {"fourth", 0, "Arial"}};
  ASSERT_EQ(texts.Size(), 4u);
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.text);
    ASSERT_FALSE(texts.IsEmpty());
    EXPECT_EQ(texts.Front().text, e.text);
    EXPECT_EQ(texts.Front().count, e.count);
    ASSERT_NE(texts.Front().font, nullptr);
    EXPECT_EQ(texts.Front().font->face, e.face);
    // Popping after each check drains the queue in push order and ends empty.
    texts.PopFront();
  }
  EXPECT_TRUE(texts.IsEmpty());
}

}  // namespace
