// A key and a mouse button tapped on the X server for a few milliseconds, inside one frame of a
// level that takes 150 ms a frame: the module's callbacks see each press and each release
// exactly once, where a "down now" reading would see nothing.

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/engine_process.h"
#include "tests/support/engine_screen.h"

namespace {

namespace fs = std::filesystem;
using vptest::Contains;
using vptest::CountOf;
using vptest::EngineProcessC;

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
  vptest::EngineOnScreenC screen;
  ASSERT_TRUE(screen.Start("vp input ready", {"VORPANE_SAMPLE_FRAMES=20000"}))
      << screen.Process().Output();
  EngineProcessC& engine = screen.Process();
  vptest::EngineWindowC& keyboard = screen.Window();
  // A tap the server delivers before the window has the focus is lost: one that two frames did
  // not hear is tapped again (never sooner, so a slow frame cannot make one tap two).
  const auto tapUntilHeard = [&](const auto& tap, const std::string& heardLine) {
    for (int attempt = 0; attempt < 10; ++attempt) {
      keyboard.Focus(100, 100);
      const int frames = CountOf(engine.Output(), "vp frame\n");
      tap();
      engine.WaitUntil([&](const std::string& output) {
        return Contains(output, heardLine) || CountOf(output, "vp frame\n") >= frames + 2;
      });
      if (Contains(engine.Output(), heardLine)) return true;
    }
    return false;
  };
  ASSERT_TRUE(tapUntilHeard([&] { keyboard.TapKey(XK_a, std::chrono::milliseconds(5)); },
                            "vp key released a\n"))
      << engine.Output();
  ASSERT_TRUE(tapUntilHeard([&] { keyboard.TapButton(); }, "vp mouse released left\n"))
      << engine.Output();
  // Twenty more frames, in which nothing may be seen again.
  const int counts = CountOf(engine.Output(), "vp flat saw");
  ASSERT_TRUE(engine.WaitUntil([&](const std::string& output) {
    return CountOf(output, "vp flat saw") >= counts + 2;
  })) << engine.Output();
  const vptest::RunResult run = vptest::EndWithEscape(keyboard, engine);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(CountOf(run.output, "vp key pressed a\n"), 1) << run.output;
  EXPECT_EQ(CountOf(run.output, "vp key released a\n"), 1) << run.output;
  EXPECT_EQ(CountOf(run.output, "vp mouse pressed left in the world\n"), 1) << run.output;
  EXPECT_EQ(CountOf(run.output, "vp mouse released left\n"), 1) << run.output;
}

}  // namespace
