// A Lua error made in the game's frames is drawn over the frame, in the top left corner, until
// its key closes it; without "showErrorsOnScreen" nothing is drawn, and the console carries the
// same lines either way.

#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/engine_process.h"
#include "tests/support/x11_window.h"

namespace {

using vptest::Contains;
using vptest::EngineProcessC;
using vptest::EngineRunTest;
using namespace std::chrono_literals;

// An error in three frames: the overlay shows it once, with its count, until its key.
const char* const kAreaScript = R"(
local frames = 0
function OnLoad() end
function UpdateCamera(dt) end
function UpdateArea(dt)
  frames = frames + 1
  if frames == 2 then PrintLn("about to fail") end
  if frames >= 3 and frames <= 5 then error("the area script went wrong") end
end
)";

// Pixels of the overlay's reddish text in the box where its first lines stand.
int OverlayPixels(vptest::EngineWindowC& window) {
  return vptest::CountPixels(window.Capture(0, 0, 400, 100), [](const std::uint8_t* p) {
    return p[0] > 160 && p[1] < 120 && p[2] < 120;
  });
}

TEST_F(EngineRunTest, LuaErrorsShowOverTheFrameUntilTheirKey) {
  const std::string config = vptest::ReadFile(dir_.Path() / "Config.lua");
  dir_.WriteFile("Scripts/Area_Sample.lua", kAreaScript);
  for (bool on : {false, true}) {
    SCOPED_TRACE(on);
    dir_.WriteFile("Config.lua", config + "showErrorsOnScreen = " + (on ? "true" : "false") + "\n");
    EngineProcessC engine;
    ASSERT_TRUE(engine.Start({"SDL_VIDEODRIVER=x11"}));
    ASSERT_TRUE(engine.WaitForOutput("the area script went wrong", 60s)) << engine.Output();
    std::this_thread::sleep_for(700ms);
    vptest::EngineWindowC screen;
    ASSERT_TRUE(screen.Find(engine.Pid()));
    const int shown = OverlayPixels(screen);
    if (on) {
      EXPECT_GT(shown, 50);
      screen.Press(XK_F6);
      std::this_thread::sleep_for(500ms);
      EXPECT_EQ(OverlayPixels(screen), 0);
    } else {
      EXPECT_EQ(shown, 0);
    }
    kill(engine.Pid(), SIGTERM);
    const vptest::RunResult run = engine.Wait(60s);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(Contains(run.output, "the area script went wrong")) << run.output;
  }
}

// A script saved with a syntax error shows its error over the (now empty) frame; the next good
// save reloads the area and the error goes with the old script.
TEST_F(EngineRunTest, ASyntaxErrorStaysOnScreenUntilTheNextGoodSave) {
  const std::string config = vptest::ReadFile(dir_.Path() / "Config.lua");
  dir_.WriteFile("Config.lua", config + "showErrorsOnScreen = true\nreloadOnSave = true\n");
  dir_.WriteFile("Scripts/Area_Sample.lua", "function OnLoad( end\n");
  EngineProcessC engine;
  ASSERT_TRUE(engine.Start({"SDL_VIDEODRIVER=x11"}));
  ASSERT_TRUE(engine.WaitForOutput("Area_Sample.lua:1:", 60s)) << engine.Output();
  std::this_thread::sleep_for(700ms);
  vptest::EngineWindowC screen;
  ASSERT_TRUE(screen.Find(engine.Pid()));
  EXPECT_GT(OverlayPixels(screen), 50) << engine.Output();

  std::ofstream(dir_.Path() / "Scripts/Area_Sample.lua", std::ios::trunc)
      << "function OnLoad() PrintLn('the good script') end\n"
         "function UpdateCamera(dt) end\nfunction UpdateArea(dt) end\n";
  ASSERT_TRUE(engine.WaitForOutput("the good script", 30s)) << engine.Output();
  std::this_thread::sleep_for(700ms);
  EXPECT_EQ(OverlayPixels(screen), 0);
  kill(engine.Pid(), SIGTERM);
  EXPECT_EQ(engine.Wait(60s).exitCode, 0);
}

}  // namespace
