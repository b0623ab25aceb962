// A Lua error made in the game's frames is drawn over the frame, in the top left corner, until
// its key closes it; without "showErrorsOnScreen" nothing is drawn, and the console carries the
// same lines either way.

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "tests/support/engine_process.h"
#include "tests/support/engine_screen.h"

namespace {

using vptest::Contains;
using vptest::EngineOnScreenC;
using vptest::EngineRunTest;

// An error in three frames: the overlay shows it once, with its count, until its key. By frame 8
// the overlay would have been drawn over several frames.
const char* const kAreaScript = R"(
local frames = 0
function OnLoad() end
function UpdateCamera(dt) end
function UpdateArea(dt)
  frames = frames + 1
  if frames == 2 then PrintLn("about to fail") end
  if frames >= 3 and frames <= 5 then error("the area script went wrong") end
  if frames == 8 then PrintLn("frame 8") end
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
    EngineOnScreenC screen;
    ASSERT_TRUE(screen.Start("the area script went wrong")) << screen.Process().Output();
    if (on) {
      EXPECT_GT(screen.WaitForPixels(OverlayPixels, [](int shown) { return shown > 50; }), 50);
      EXPECT_TRUE(screen.HoldKeyUntil(XK_F6, [&] { return OverlayPixels(screen.Window()) == 0; }));
    } else {
      ASSERT_TRUE(screen.Process().WaitForOutput("frame 8")) << screen.Process().Output();
      EXPECT_EQ(OverlayPixels(screen.Window()), 0);
    }
    const vptest::RunResult run = screen.Process().End();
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
  EngineOnScreenC screen;
  ASSERT_TRUE(screen.Start("Area_Sample.lua:1:")) << screen.Process().Output();
  EXPECT_GT(screen.WaitForPixels(OverlayPixels, [](int shown) { return shown > 50; }), 50)
      << screen.Process().Output();

  std::ofstream(dir_.Path() / "Scripts/Area_Sample.lua", std::ios::trunc)
      << "function OnLoad() PrintLn('the good script') end\n"
         "function UpdateCamera(dt) end\nfunction UpdateArea(dt) end\n";
  ASSERT_TRUE(screen.Process().WaitForOutput("the good script")) << screen.Process().Output();
  EXPECT_EQ(screen.WaitForPixels(OverlayPixels, [](int shown) { return shown == 0; }), 0);
  EXPECT_EQ(screen.Process().End().exitCode, 0);
}

}  // namespace
