// The debug library from Lua: shapes and texts queued on a real area's queues with their kinds,
// places and colours, one of them drawn by the frame pipeline and read back; console printing
// and colours; the counters and the clock.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "foundation/config.h"
#include "foundation/frame_counter.h"
#include "platform/os/console.h"
#include "platform/os/counter.h"
#include "scene/frame_pipeline.h"
#include "tests/support/render_fixture.h"
#include "tests/support/lua_fixture.h"
#include "world/area.h"

namespace {

// Expected RGBA components, written as a brace list in the calls below.
struct Colour {
  float r, g, b, a;
};

// `EXPECT_FLOAT_EQ` allows four ULPs. The colours used, such as 0.125 and 0.75, are exact in
// binary, so an exact match is expected in practice.
void ExpectColour(const DebugShapeC& shape, Colour want) {
  EXPECT_FLOAT_EQ(shape.r, want.r);
  EXPECT_FLOAT_EQ(shape.g, want.g);
  EXPECT_FLOAT_EQ(shape.b, want.b);
  EXPECT_FLOAT_EQ(shape.a, want.a);
}

// The search resumes one past the previous match start, so overlapping matches count: "aa" occurs
// twice in "aaa".
int CountOf(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

class DebugLibraryTest : public vptest::AreaWorldTest {
 protected:
  // Both areas' shape queues are cleared when the fixture is destroyed, so shapes queued by a
  // test, even one stopped by a failed ASSERT, do not outlive it.
  ~DebugLibraryTest() override {
    ClearDebugShapes(Area(0).GetDebugShapes());
    ClearDebugShapes(Area(1).GetDebugShapes());
  }
  // Drains the area's text queue front to back, copying each entry. The result is in push order
  // and the queue is left empty.
  std::vector<TextEntryC> TakeTexts(uint32_t id) {
    std::vector<TextEntryC> texts;
    TextDrawC& queue = Area(id).GetTextDraw();
    while (!queue.IsEmpty()) {
      texts.push_back(queue.Front());
      queue.PopFront();
    }
    return texts;
  }
};

TEST_F(DebugLibraryTest, ShapesAreQueuedOnTheirAreaWithTheirKindsAndColours) {
  // The first argument of each call is the area id. Position and size values follow, and the last
  // four are RGBA.
  Run(0,
      "CppDebugDrawPushLine(0, 1, 2, 3, 4, 0.5, 0.25, 0.75, 1)\n"
      "CppDebugDrawPushFilledCircle(0, 5, 6, 7, 1, 0, 0, 0.5)\n"
      "CppDebugDrawPushCircle(0, 0, 0, 2, 0, 1, 0, 1)\n"
      "CppDebugDrawPushArrow(0, 0, 0, 10, 0, 2, 3, 0, 0, 1, 1)\n"
      "CppDebugDrawPushQuad(0, 1, 2, 0.5, 3, 4, 0.25, 0.75, 0.5, 0.25, 0.125, 1)\n"
      "CppDebugDrawPushLine(1, 0, 0, 1, 1, 1, 1, 1, 1)\n");
  const DebugShapeQueueC& shapes = Area(0).GetDebugShapes();
  ASSERT_EQ(shapes.size(), 1u + 1u + 10u + 4u + 1u);
  EXPECT_EQ(Area(1).GetDebugShapes().size(), 1u) << "each area has its own queue";

  const auto& line = static_cast<const DebugLineC&>(*shapes[0]);
  ASSERT_EQ(line.kind, kDebugLine);
  EXPECT_EQ(std::vector<float>({line.x0, line.y0, line.x1, line.y1}),
            std::vector<float>({1, 2, 3, 4}));
  ExpectColour(line, {0.5f, 0.25f, 0.75f, 1});

  const auto& filled = static_cast<const DebugCircleC&>(*shapes[1]);
  ASSERT_EQ(filled.kind, kDebugCircle);
  EXPECT_EQ(std::vector<float>({filled.x, filled.y, filled.radius}), std::vector<float>({5, 6, 7}));
  ExpectColour(filled, {1, 0, 0, 0.5f});

  // The outline: ten green lines whose ends all lie on the circle.
  for (std::size_t i = 2; i < 12; ++i) {
    SCOPED_TRACE(i);
    const auto& segment = static_cast<const DebugLineC&>(*shapes[i]);
    ASSERT_EQ(segment.kind, kDebugLine);
    // The circle is centred at (0, 0) with radius 2, so every segment end lies at distance 2 from
    // the origin.
    EXPECT_NEAR(std::hypot(segment.x0, segment.y0), 2.0f, 1e-5f);
    EXPECT_NEAR(std::hypot(segment.x1, segment.y1), 2.0f, 1e-5f);
    ExpectColour(segment, {0, 1, 0, 1});
  }

  // The arrow: its shaft, and a head whose tip is the first point, its back corners head
  // length (3) behind it towards the second point and half the head width (1) to either side.
  std::vector<std::pair<float, float>> corners;
  // The order of the arrow's four segments and of their ends is not assumed. All eight ends are
  // collected and searched by `has`.
  for (std::size_t i = 12; i < 16; ++i) {
    const auto& segment = static_cast<const DebugLineC&>(*shapes[i]);
    ASSERT_EQ(segment.kind, kDebugLine);
    ExpectColour(segment, {0, 0, 1, 1});
    corners.push_back({segment.x0, segment.y0});
    corners.push_back({segment.x1, segment.y1});
  }
  auto has = [&](float x, float y) {
    for (const auto& [cx, cy] : corners)
      if (std::fabs(cx - x) < 1e-4f && std::fabs(cy - y) < 1e-4f) return true;
    return false;
  };
  // Traced with the arguments (0,0)→(10,0), width 2 and length 3: the tip is (0, 0), the shaft
  // ends at (10, 0), and the back corners are (3, 1) and (3, -1).
  EXPECT_TRUE(has(10, 0) && has(0, 0) && has(3, 1) && has(3, -1));

  const auto& quad = static_cast<const DebugQuadC&>(*shapes[16]);
  ASSERT_EQ(quad.kind, kDebugQuad);
  // The argument order is x, y, rotation, width, height, pivotX, pivotY, then RGBA.
  EXPECT_EQ(std::vector<float>(
                {quad.x, quad.y, quad.rotation, quad.width, quad.height, quad.pivotX, quad.pivotY}),
            std::vector<float>({1, 2, 0.5f, 3, 4, 0.25f, 0.75f}));
  ExpectColour(quad, {0.5f, 0.25f, 0.125f, 1});
  EXPECT_EQ(TakeConsole(), "");
}

// Values are matched from the top: with the colour left out, the five values are taken as
// a, b, g, r and y2, and the four reads that find nothing keep their defaults.
TEST_F(DebugLibraryTest, MissingValuesKeepTheirDefaultsAndAMissingAreaQueuesNothing) {
  // This runs in area 1's VM but queues on area 0, so the id argument, not the calling VM, picks
  // the queue. Traced from the top, the values (0,0,0,1,1) give a=1, b=1, g=0, r=0 and y2=0. The
  // area id, x0, y0 and x1 find nothing and stay 0.
  EXPECT_EQ(Run(1, "return select('#', CppDebugDrawPushLine(0, 0, 0, 1, 1))"), "0\n");
  ASSERT_EQ(Area(0).GetDebugShapes().size(), 1u);
  const auto& line = static_cast<const DebugLineC&>(*Area(0).GetDebugShapes()[0]);
  EXPECT_EQ(std::vector<float>({line.x0, line.y0, line.x1, line.y1}),
            std::vector<float>({0, 0, 0, 0}));
  ExpectColour(line, {0, 0, 1, 1});
  // Only checked builds report each of the four failed reads.
  if (kChecked) {
    EXPECT_EQ(CountOf(TakeConsole(), "ERROR: "), 4);
  }

  // Area 7 does not exist, so nothing is queued, nothing is returned, and area 0 still holds just
  // the earlier line.
  EXPECT_EQ(Run(0, "return select('#', CppDebugDrawPushCircle(7, 0, 0, 1, 1, 1, 1, 1))"), "0\n");
  EXPECT_NE(
      TakeConsole().find(" areaId was out of range in call to WorldC::GetArea(). Index was: 7"),
      std::string::npos);
  EXPECT_EQ(Area(0).GetDebugShapes().size(), 1u);
}

TEST_F(DebugLibraryTest, TextsAreQueuedWithTheirCountRectangleColourAndFont) {
  // In the first call, 0.5 of five characters gives 2, and 1.9 and -2.7 truncate towards zero to 1
  // and -2.
  Run(0,
      "CppDrawText(0, 'hello', 0.5, 1.9, -2.7, 100, 50, 'default', 0.5, 0.25, 0.125, 1)\n"
      "CppDrawTextWhite(0, 'abc', 1, 0, 0, 10, 10, 'small')\n"
      "CppDrawTextWhite(0, 'abc', 0, 0, 0, 10, 10, 'medium')\n"
      "CppDrawTextWhite(0, '', 0.5, 0, 0, 10, 10, 'default')\n"
      "CppDrawTextWhite(0, 'abc', 0/0, 0/0, 1e30, -1e30, 1/0, 'default')\n"
      "CppDrawTextWhite(0, 'abc', 1e30, 0, 0, 10, 10, 'default')\n"
      "CppDrawTextWhite(0, 'abc', -2, 0, 0, 10, 10, 'default')\n");
  const std::vector<TextEntryC> texts = TakeTexts(0);
  ASSERT_EQ(texts.size(), 7u);
  EXPECT_EQ(texts[0].text, "hello");
  EXPECT_EQ(texts[0].fontName, "default");
  EXPECT_NE(texts[0].font, nullptr);
  EXPECT_EQ(texts[0].count, 2) << "5 characters times 0.5, truncated";
  EXPECT_EQ(std::vector<int32_t>(
                {texts[0].rect.left, texts[0].rect.top, texts[0].rect.right, texts[0].rect.bottom}),
            std::vector<int32_t>({1, -2, 100, 50}));
  EXPECT_EQ(std::vector<float>(texts[0].colour, texts[0].colour + 4),
            std::vector<float>({0.5f, 0.25f, 0.125f, 1}));
  EXPECT_EQ(texts[1].count, 3);
  EXPECT_EQ(texts[1].fontName, "small");
  EXPECT_EQ(std::vector<float>(texts[1].colour, texts[1].colour + 4),
            std::vector<float>({1, 1, 1, 1}));
  EXPECT_EQ(texts[2].count, 0) << "fraction 0";
  EXPECT_EQ(texts[3].count, 0) << "empty text";
  // Values no integer holds stay defined: NaN is 0, the rest the nearest end of the range.
  EXPECT_EQ(texts[4].count, 0);
  // Here the fraction and left are NaN (0/0), top is 1e30, right is -1e30 and bottom is +inf
  // (1/0). These give 0, the int32 maximum, the int32 minimum and the int32 maximum.
  EXPECT_EQ(std::vector<int32_t>(
                {texts[4].rect.left, texts[4].rect.top, texts[4].rect.right, texts[4].rect.bottom}),
            std::vector<int32_t>({0, std::numeric_limits<int32_t>::max(),
                                  std::numeric_limits<int32_t>::min(),
                                  std::numeric_limits<int32_t>::max()}));
  EXPECT_EQ(texts[5].count, 3) << "never past the text";
  EXPECT_EQ(texts[6].count, 0) << "a negative fraction draws nothing";
  EXPECT_EQ(TakeConsole(), "");

  // An unknown font queues no text and prints a report instead.
  Run(0, "CppDrawTextWhite(0, 'abc', 1, 0, 0, 10, 10, 'huge')");
  EXPECT_TRUE(TakeTexts(0).empty());
  EXPECT_NE(TakeConsole().find(" could not find font type: huge in call to "
                               "TextDrawC::PushText() from function: Render"),
            std::string::npos);
}

TEST_F(DebugLibraryTest, ConsolePrintingAndColours) {
  // Numbers print as text, and no newline is added, so the two calls join into "abc12".
  Run(0, "CppPrintNoLine('abc') CppPrintNoLine(12)");
  EXPECT_EQ(TakeConsole(), "abc12");
  EXPECT_EQ(log_.Text().find("abc"), std::string::npos) << "not logged";
  // A table argument prints nothing and returns no value.
  EXPECT_EQ(Run(0, "return select('#', CppPrintNoLine({}))"), "0\n");
  if (kChecked) {
    EXPECT_EQ(TakeConsole().find("abc"), std::string::npos);
  }
  TakeConsole();

  struct Case {
    const char* arguments;
    const char* escape;
  };
  // Each case gives the eight flags to `CppSetConsoleColor` and the whole escape sequence expected
  // on the console. The last case yields only the reset code.
  const Case cases[] = {
      {"false, false, false, false, true, false, false, true", "\x1b[0;91;40m"},   // bright red
      {"true, true, true, false, false, true, true, true", "\x1b[0;37;47m"},       // white on white
      {"true, false, false, true, false, false, false, false", "\x1b[0;30;104m"},  // on bright blue
      {"false, false, false, false, false, true, true, true", "\x1b[0m"},  // the normal white
  };
  // Terminal detection is forced on, so escapes are written although the console is captured.
  // `std::nullopt` restores detection, and captured output is then not treated as a terminal.
  os::ForceStdoutTerminal(true);
  for (const Case& c : cases) {
    Run(0, std::string("CppSetConsoleColor(") + c.arguments + ")");
    EXPECT_EQ(TakeConsole(), c.escape) << c.arguments;
  }
  // Booleans that cannot be read count as false: black on black (the release build's readers
  // take any value).
  if (kChecked) {
    Run(0, "CppSetConsoleColor(1, 2, 3, 4, 5, 6, 7, 8)");
    EXPECT_NE(TakeConsole().find("\x1b[0;30;40m"), std::string::npos);
  }
  os::ForceStdoutTerminal(std::nullopt);
  Run(0, "CppSetConsoleColor(false, false, false, false, true, false, false, true)");
  EXPECT_EQ(TakeConsole(), "") << "no escapes into a pipe";
}

TEST_F(DebugLibraryTest, CountersAndTheClock) {
  // The frame counter is reset, then raised by 3, so the draw-call query returns exactly 3.
  ResetFrameCounter();
  AddToFrameCounter(3);
  EXPECT_EQ(Run(0,
                "return CppGetNumDrawCalls(0), CppGetNumActorDependencies(0), "
                "CppGetNumActorDependencies('x')"),
            "3\n-100\n-100\n");
  // `collectgarbage('count')` is in kilobytes, and allocation between the two reads can move it,
  // hence the tolerance of 64.
  EXPECT_EQ(Run(0, "return math.abs(CppGetVmMemoryUse(0) - collectgarbage('count')) < 64"),
            "true\n");
  // Area 9 does not exist, so the sprite query returns no values.
  EXPECT_EQ(Run(0, "return CppGetNumSprites(1), select('#', CppGetNumSprites(9))"), "0\n0\n");

  std::int64_t now = 5000;
  // The counter is set to 1000 ticks per second, so 5000 ticks read as 5 seconds and 16 more ticks
  // add 0.016.
  os::SetCounterSource({[&now] { return now; }, 1000});
  EXPECT_EQ(Run(0, "return CppGetHighPrecisionTime(0)"), "5\n");
  now += 16;
  EXPECT_EQ(Run(0, "return CppGetHighPrecisionTime(0)"), "5.016\n");
  // An empty source puts the default counter back for later tests.
  os::SetCounterSource({});
}

TEST_F(DebugLibraryTest, AQueuedShapeIsDrawnByTheFramePipeline) {
  // The test is skipped when no render device is available.
  VP_REQUIRE_DEVICE();
  Run(0, "CppDebugDrawPushFilledCircle(0, 10, 10, 5, 1, 0, 0, 1)");
  vptest::TestRenderAreaC view;
  view.drawFrame = false;
  view.camera = vptest::PlaneCamera();
  // Swapping moves the area's queued circle into the view and leaves the area's queue empty.
  std::swap(view.shapes, Area(0).GetDebugShapes());
  // The pipeline reads its files from the content folder; the area's test runs elsewhere.
  const std::filesystem::path here = std::filesystem::current_path();
  // The working directory is process-wide, so it is restored right after the frame.
  std::filesystem::current_path(VORPANE_CONTENT_DIR);
  RenderFrame(*vptest::RenderWorld().device, view);
  std::filesystem::current_path(here);
  const vptest::ReadBackC frame(GetRenderResources().frameTarget);
  // The red filled circle is centred at (10, 10) with radius 5. A point at (-10, 10) lies outside
  // it, so it does not read red.
  EXPECT_TRUE(vptest::Near(frame.At(vptest::Column(10), vptest::Row(10)), {1, 0, 0, 1}));
  EXPECT_TRUE(
      vptest::Near(frame.At(vptest::Column(-10), vptest::Row(10)), {0.09f, 0.09f, 0.2f, 1}));
  EXPECT_TRUE(view.shapes.empty()) << "drawn and released";
  // The view's sheets and the pipeline are released, so the device-side state of this frame does
  // not carry over.
  view.sheets.Release();
  ReleaseFramePipeline();
}

}  // namespace
