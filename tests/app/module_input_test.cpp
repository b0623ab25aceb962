// A key and a mouse button tapped on the X server for a few milliseconds, inside one frame of a
// level that takes 150 ms a frame: the module's callbacks see each press and each release
// exactly once, where a "down now" reading would see nothing.

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/engine_process.h"
#include "tests/support/x11_window.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vptest::EngineProcessC;

std::size_t CountOf(const std::string& text, const std::string& line) {
  std::size_t count = 0;
  for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
    ++count;
  return count;
}

class ModuleInputTest : public vptest::EngineRunTest {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') GTEST_SKIP() << "needs an X display";
    EngineRunTest::SetUp();
    fs::remove_all(dir_.Path() / "lua");
    dir_.WriteFile("Scripts/Area_Sample.lua",
                   vptest::ReadFile(std::string(VORPANE_MODULE_TEST_LUA) + "/module_input.lua"));
  }
};

TEST_F(ModuleInputTest, TapShorterThanAFrameIsSeenOnce) {
  EngineProcessC engine;
  ASSERT_TRUE(engine.Start({"SDL_VIDEODRIVER=x11", "VORPANE_SAMPLE_FRAMES=20000"}));
  ASSERT_TRUE(engine.WaitForOutput("vp input ready", 240s)) << engine.Output();
  vptest::EngineWindowC keyboard;
  ASSERT_TRUE(keyboard.Find(engine.Pid()));
  // A tap the server delivers before the window has the focus is lost: tap again until the
  // level hears one.
  bool heard = false;
  for (int attempt = 0; attempt < 10 && !heard; ++attempt) {
    keyboard.Focus(100, 100);
    keyboard.TapKey(XK_a, 5ms);
    heard = engine.WaitForOutput("vp key released a\n", 3s);
  }
  ASSERT_TRUE(heard) << engine.Output();
  keyboard.TapButton();
  ASSERT_TRUE(engine.WaitForOutput("vp mouse released left\n", 5s)) << engine.Output();
  // A few more frames, in which nothing may be seen again.
  std::this_thread::sleep_for(1s);
  keyboard.TapKey(XK_Escape, 400ms);
  const vptest::RunResult run = engine.Wait(120s);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(CountOf(run.output, "vp key pressed a\n"), 1u) << run.output;
  EXPECT_EQ(CountOf(run.output, "vp key released a\n"), 1u) << run.output;
  EXPECT_EQ(CountOf(run.output, "vp mouse pressed left in the world\n"), 1u) << run.output;
  EXPECT_EQ(CountOf(run.output, "vp mouse released left\n"), 1u) << run.output;
}

}  // namespace
