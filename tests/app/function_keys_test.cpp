// The engine's own keys (F6 closes the errors, F7 reloads, F8 shows the profiler) act once for each
// press the frame's poll saw: a tap released before the frame reads it still counts, and a key
// held over several frames counts once.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/error_overlay.h"
#include "app/frame_profiler.h"
#include "app/reload_on_save.h"
#include "foundation/streams.h"
#include "host/input_driver.h"
#include "tests/support/os_fixture.h"
#include "tests/support/test_support.h"

namespace {

class FunctionKeysTest : public ostest::OsTest {
 protected:
  void SetUp() override {
    OsTest::SetUp();
    window_ = MakeWindow();
    Poll();
  }
  // A frame: the poll, then what the key does.
  void Frame(const std::function<void(InputDriverC&)>& run) {
    Poll();
    run(driver_);
  }
  void Poll() { driver_.RunDevices(window_); }

  os::WindowHandle window_ = nullptr;
  InputDriverC driver_;
};

TEST_F(FunctionKeysTest, F6ClosesTheErrorsOncePerPress) {
  vptest::ErrorLogCapture log;
  vptest::StdoutCapture out;
  SetErrorOverlayEnabled(true);
  const auto run = [](InputDriverC& input) { RunErrorOverlay(input, nullptr, 800, 600); };
  ReportError("M", " first");
  PushKey(SDL_SCANCODE_F6, true);
  PushKey(SDL_SCANCODE_F6, false);
  Frame(run);
  EXPECT_FALSE(GetErrorOverlay().IsOpen()) << "a tap within one frame";

  PushKey(SDL_SCANCODE_F6, true);
  ReportError("M", " second");
  Frame(run);
  EXPECT_FALSE(GetErrorOverlay().IsOpen());
  ReportError("M", " while the key is held");
  Frame(run);
  EXPECT_TRUE(GetErrorOverlay().IsOpen()) << "a held key closed twice";
  PushKey(SDL_SCANCODE_F6, false);
  SetErrorOverlayEnabled(false);
}

TEST_F(FunctionKeysTest, F7ReloadsOncePerTap) {
  vptest::TempWorkDir dir;  // no Config.lua: the default area's load only reports
  vptest::StdoutCapture out;
  SetReloadOnSave(true);
  const auto run = [](InputDriverC& input) { RunReloadOnSave(input); };
  PushKey(SDL_SCANCODE_F7, true);
  PushKey(SDL_SCANCODE_F7, false);
  Frame(run);
  Frame(run);
  SetReloadOnSave(false);
  const std::string text = out.Text();
  const std::string reload = "RELOAD: F7";
  const size_t first = text.find(reload);
  ASSERT_NE(first, std::string::npos) << text;
  EXPECT_EQ(text.find(reload, first + 1), std::string::npos) << text;
}

TEST_F(FunctionKeysTest, F8TogglesTheProfilerPerTap) {
  SetFrameProfilerEnabled(true);
  const auto run = [](InputDriverC& input) { EndProfiledFrame(input, nullptr); };
  for (bool shown : {true, false}) {
    PushKey(SDL_SCANCODE_F8, true);
    PushKey(SDL_SCANCODE_F8, false);
    Frame(run);
    EXPECT_EQ(GetFrameProfilerShown(), shown);
    Frame(run);
    EXPECT_EQ(GetFrameProfilerShown(), shown) << "one tap toggled twice";
  }
  SetFrameProfilerEnabled(false);
}

}  // namespace
