// The cursor position on a real X server: a script that follows the mouse reads it every frame,
// so pointer motion alone has to move it, with no button pressed in between.

#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/os/input.h"
#include "tests/support/os_fixture.h"

namespace {

using namespace os;

class CursorOnXTest : public ostest::OsTest {
 protected:
  CursorOnXTest() : OsTest(/*realDisplay=*/true) {}

  void SetUp() override {
    OsTest::SetUp();
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') GTEST_SKIP() << "needs an X display";
    setenv("SDL_VIDEODRIVER", "x11", 1);
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr);
    window_ = MakeWindow();
    ASSERT_NE(window_, nullptr);
    ShowWindow(window_, ShowCommand::kShow);
    ASSERT_TRUE(GetWindowRect(window_, rect_));
  }

  void TearDown() override {
    if (display_ != nullptr) XCloseDisplay(display_);
    OsTest::TearDown();
  }

  // Puts the pointer at (x, y) of the window's client area: motion only, no button.
  void MovePointer(int x, int y) {
    XWarpPointer(display_, None, DefaultRootWindow(display_), 0, 0, 0, 0, rect_.left + x,
                 rect_.top + y);
    XFlush(display_);
  }

  // The cursor once it reads the expected point, or what it read last when time ran out (the
  // motion reaches the window through the X server, so it may take a few reads).
  static PointC CursorOnceAt(const PointC& expected) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    PointC point;
    do {
      EXPECT_TRUE(GetCursorPos(point));
      if (point.x == expected.x && point.y == expected.y) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < deadline);
    return point;
  }

  Display* display_ = nullptr;
  WindowHandle window_ = nullptr;
  RectC rect_;
};

TEST_F(CursorOnXTest, PointerMotionAloneMovesTheCursor) {
  const PointC stops[] = {{5, 7}, {100, 50}, {300, 200}, {40, 230}};
  for (const PointC& stop : stops) {
    SCOPED_TRACE(testing::Message() << "pointer at " << stop.x << ", " << stop.y);
    MovePointer(stop.x, stop.y);
    const PointC expected{rect_.left + stop.x, rect_.top + stop.y};
    const PointC point = CursorOnceAt(expected);
    EXPECT_EQ(point.x, expected.x);
    EXPECT_EQ(point.y, expected.y);
  }
}

}  // namespace
