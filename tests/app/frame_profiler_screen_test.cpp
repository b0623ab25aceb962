// The frame profiler through the executable: its key shows the bars in the bottom left corner of
// the window and hides them again; without "frameProfiler" the key does nothing.

#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdint>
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

bool IsPartColour(const std::uint8_t* p) {
  for (const auto& c : kPartColours) {
    if (std::abs(p[0] - c[0]) <= 3 && std::abs(p[1] - c[1]) <= 3 && std::abs(p[2] - c[2]) <= 3)
      return true;
  }
  return false;
}

// Bar pixels in the profiler's box: the 480 x 150 pixels above the 8 at the bottom of the sample
// project's 800 x 600 window.
int BarPixels(vptest::EngineWindowC& window) {
  return vptest::CountPixels(window.Capture(8, 600 - 8 - 150, 480, 150), IsPartColour);
}

TEST_F(EngineRunTest, TheProfilersKeyShowsAndHidesItsBars) {
  const std::string config = vptest::ReadFile(dir_.Path() / "Config.lua");
  for (bool on : {true, false}) {
    SCOPED_TRACE(on);
    dir_.WriteFile("Config.lua", config + "frameProfiler = " + (on ? "true" : "false") + "\n");
    EngineProcessC engine;
    ASSERT_TRUE(engine.Start({"SDL_VIDEODRIVER=x11"}));
    ASSERT_TRUE(engine.WaitForOutput("sample area first frame", 60s)) << engine.Output();
    std::this_thread::sleep_for(500ms);
    vptest::EngineWindowC screen;
    ASSERT_TRUE(screen.Find(engine.Pid()));
    EXPECT_EQ(BarPixels(screen), 0) << "shown before its key";
    screen.Press(XK_F8);
    std::this_thread::sleep_for(1s);
    if (on) {
      EXPECT_GT(BarPixels(screen), 200);
      screen.Press(XK_F8);
      std::this_thread::sleep_for(500ms);
    }
    EXPECT_EQ(BarPixels(screen), 0);
    kill(engine.Pid(), SIGTERM);
    EXPECT_EQ(engine.Wait(60s).exitCode, 0);
  }
}

}  // namespace
