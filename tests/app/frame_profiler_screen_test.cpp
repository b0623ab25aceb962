// The frame profiler through the executable: its key shows the bars in the bottom left corner of
// the window and hides them again; without "frameProfiler" the key does nothing.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/support/engine_process.h"
#include "tests/support/x11_window.h"

namespace {

using vptest::EngineProcessC;
using vptest::EngineRunTest;
using namespace std::chrono_literals;

// The bars' colours: each part's, as the back buffer holds them.
const unsigned char kPartColours[][3] = {{255, 217, 51},  {77, 204, 255}, {89, 255, 89},
                                         {255, 115, 230}, {255, 128, 38}, {128, 128, 255},
                                         {153, 153, 153}};

bool IsPartColour(unsigned long r, unsigned long g, unsigned long b) {
  for (const auto& c : kPartColours) {
    if (std::abs(static_cast<int>(r) - c[0]) <= 3 && std::abs(static_cast<int>(g) - c[1]) <= 3 &&
        std::abs(static_cast<int>(b) - c[2]) <= 3)
      return true;
  }
  return false;
}

class OnScreen {
 public:
  OnScreen() : display_(XOpenDisplay(nullptr)) {}
  ~OnScreen() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  bool Find(pid_t pid) {
    if (display_ == nullptr) return false;
    window_ = vptest::FindWindowOf(display_, DefaultRootWindow(display_), pid);
    return window_ != 0;
  }
  // Bar pixels in the profiler's box: the 480 x 150 pixels above the 8 at the bottom of the
  // sample project's 800 x 600 window.
  int BarPixels() {
    XImage* image = XGetImage(display_, window_, 8, 600 - 8 - 150, 480, 150, AllPlanes, ZPixmap);
    if (image == nullptr) return -1;
    int count = 0;
    for (int y = 0; y < image->height; ++y) {
      for (int x = 0; x < image->width; ++x) {
        const unsigned long pixel = XGetPixel(image, x, y);
        if (IsPartColour((pixel & image->red_mask) >> 16, (pixel & image->green_mask) >> 8,
                         pixel & image->blue_mask))
          ++count;
      }
    }
    XDestroyImage(image);
    return count;
  }
  void TapF8() {
    XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
    XSync(display_, False);
    std::this_thread::sleep_for(100ms);
    const KeyCode key = XKeysymToKeycode(display_, XK_F8);
    XTestFakeKeyEvent(display_, key, True, CurrentTime);
    XSync(display_, False);
    std::this_thread::sleep_for(200ms);
    XTestFakeKeyEvent(display_, key, False, CurrentTime);
    XSync(display_, False);
  }

 private:
  Display* display_;
  Window window_ = 0;
};

TEST_F(EngineRunTest, TheProfilersKeyShowsAndHidesItsBars) {
  const std::string config = vptest::ReadFile(dir_.Path() / "Config.lua");
  for (bool on : {true, false}) {
    SCOPED_TRACE(on);
    dir_.WriteFile("Config.lua", config + "frameProfiler = " + (on ? "true" : "false") + "\n");
    EngineProcessC engine;
    ASSERT_TRUE(engine.Start({"SDL_VIDEODRIVER=x11"}));
    ASSERT_TRUE(engine.WaitForOutput("sample area first frame", 60s)) << engine.Output();
    std::this_thread::sleep_for(500ms);
    OnScreen screen;
    ASSERT_TRUE(screen.Find(engine.Pid()));
    EXPECT_EQ(screen.BarPixels(), 0) << "shown before its key";
    screen.TapF8();
    std::this_thread::sleep_for(1s);
    if (on) {
      EXPECT_GT(screen.BarPixels(), 200);
      screen.TapF8();
      std::this_thread::sleep_for(500ms);
    }
    EXPECT_EQ(screen.BarPixels(), 0);
    kill(engine.Pid(), SIGTERM);
    EXPECT_EQ(engine.Wait(60s).exitCode, 0);
  }
}

}  // namespace
