// The frame profiler through the executable: its key shows the bars in the bottom left corner of
// the window and hides them again; without "frameProfiler" the key does nothing.

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "tests/support/engine_process.h"
#include "tests/support/engine_screen.h"

namespace {

using vptest::CountOf;
using vptest::EngineOnScreenC;
using vptest::EngineRunTest;

// An empty area that says when each frame runs, and when its input is first read (the window
// system tells of the focus a while after it moved; a key before then is not the game's).
const char* const kAreaScript = R"(
local frames = 0
local focused = false
function OnLoad() end
function UpdateCamera(dt) end
function UpdateArea(dt)
  frames = frames + 1
  PrintLn("frame " .. frames)
  if not focused and CppGetInputEnabled() then
    focused = true
    PrintLn("input on")
  end
end
)";

// Frames that ran after `mark` was printed (all of them without a mark).
int FramesAfter(const std::string& output, const std::string& mark = "") {
  const std::size_t at = output.find(mark);
  return at == std::string::npos ? 0 : CountOf(output.substr(at), "frame ");
}

// Bar pixels in the profiler's box: the 480 x 150 pixels above the 8 at the bottom of the sample
// project's 800 x 600 window. Each part's bar has its own strong colour; the backdrop under them
// only dims this empty, grey area and the time lines are white, so nothing else in the box is
// that colourful.
int BarPixels(vptest::EngineWindowC& window) {
  return vptest::CountPixels(window.Capture(8, 600 - 8 - 150, 480, 150), [](const std::uint8_t* p) {
    return std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) >= 80;
  });
}

TEST_F(EngineRunTest, TheProfilersKeyShowsAndHidesItsBars) {
  const std::string config = vptest::ReadFile(dir_.Path() / "Config.lua");
  dir_.WriteFile("Scripts/Area_Sample.lua", kAreaScript);
  for (bool on : {true, false}) {
    SCOPED_TRACE(on);
    dir_.WriteFile("Config.lua", config + "frameProfiler = " + (on ? "true" : "false") + "\n");
    EngineOnScreenC screen;
    ASSERT_TRUE(screen.Start("frame 3\n")) << screen.Process().Output();
    vptest::EngineWindowC& window = screen.Window();
    // Frames 1 and 2 are on the screen.
    EXPECT_EQ(BarPixels(window), 0) << "shown before its key";
    vptest::EngineProcessC& engine = screen.Process();
    if (on) {
      EXPECT_TRUE(screen.HoldKeyUntil(XK_F8, [&] { return BarPixels(window) > 200; }));
      // The key is a toggle: a frame must see it up before the next press counts.
      const int frames = FramesAfter(engine.Output());
      ASSERT_TRUE(engine.WaitUntil(
          [&](const std::string& output) { return FramesAfter(output) >= frames + 2; }));
      EXPECT_TRUE(screen.HoldKeyUntil(XK_F8, [&] { return BarPixels(window) == 0; }));
    } else {
      // Held through a few frames that read input, the key does nothing.
      EXPECT_TRUE(screen.HoldKeyUntil(
          XK_F8, [&] { return FramesAfter(engine.Output(), "input on") >= 3; }));
      EXPECT_EQ(BarPixels(window), 0);
    }
    EXPECT_EQ(engine.End().exitCode, 0);
  }
}

}  // namespace
