// The input library from Lua: keys, buttons, cursor and wheel made by synthetic window-system
// events on the offscreen video driver, passed through the driver as the main loop polls it, and
// read by scripts of a real area; console words from a stream in place of standard input.

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "foundation/config.h"
#include "host/input_driver.h"
#include "host/window.h"
#include "platform/os/console.h"
#include "platform/os/counter.h"
#include "platform/os/input.h"
#include "tests/support/lua_fixture.h"
#include "world/area.h"
#include "tests/support/os_fixture.h"

namespace {

// The driver is made once per process, so its clock is too: a hand-driven counter in
// milliseconds, started well after zero, which the tests only move forward.
std::int64_t& Now() {
  static std::int64_t now = 1000000;
  return now;
}

void InstallClock() {
  static const bool installed = [] {
    os::SetCounterSource({[] { return Now(); }, 1000});
    return true;
  }();
  (void)installed;
}

// The fixture's event makers, without a test of their own.
struct SdlEvents : ostest::OsTest {
  using OsTest::DrainQueue;
  using OsTest::PushButton;
  using OsTest::PushKey;
  using OsTest::PushMotion;
  using OsTest::PushWheel;
};

constexpr int kKeyW = os::vk::kA + ('W' - 'A');

class InputLibraryTest : public vptest::AreaWorldTest {
 protected:
  static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "offscreen", 1); }

  InputLibraryTest() {
    InstallClock();
    os::RegisterWindowClass({"ScriptInputGame", MainWndProc, os::SurfaceKind::kGame});
    window_ = os::CreateWindow({"ScriptInputGame", "input", 10, 20, 320, 240});
    EXPECT_NE(window_, nullptr);
    Pass();
    TakeConsole();
  }
  ~InputLibraryTest() override {
    SdlEvents::PushKey(SDL_SCANCODE_W, false);
    SdlEvents::PushButton(SDL_BUTTON_LEFT, false);
    SdlEvents::PushButton(SDL_BUTTON_RIGHT, false);
    SdlEvents::PushButton(SDL_BUTTON_MIDDLE, false);
    Pass();
    os::ShutdownWindows();
  }

  // One pass of the main loop as far as input goes: 16 ms later, the window's messages
  // dispatched (the wheel), the active flag set from the focus, the devices polled.
  void Pass(bool focused = true) {
    Now() += 16;
    SdlEvents::DrainQueue();
    InputDriverC::Instance().SetActive(focused);
    InputDriverC::Instance().RunDevices(window_);
  }
  // The loop's end of pass: the wheel step lasts one pass.
  static void EndPass() { InputDriverC::Instance().SetWheel(0.0f); }

  os::WindowHandle window_ = nullptr;
};

TEST_F(InputLibraryTest, KeyHeldIsDownEveryPassAndClickedOncePerPress) {
  const std::string ask = "return CppGetKeyClicked(0, " + std::to_string(kKeyW) +
                          "), CppGetKeyDown(0, " + std::to_string(kKeyW) + ")";
  Now() += 1000;
  SdlEvents::PushKey(SDL_SCANCODE_W, true);
  Pass();
  EXPECT_EQ(Run(0, ask), "true\ntrue\n") << "the press";
  for (int pass = 0; pass < 3; ++pass) {
    Pass();
    EXPECT_EQ(Run(0, ask), "false\ntrue\n") << "held, pass " << pass;
  }
  SdlEvents::PushKey(SDL_SCANCODE_W, false);
  Pass();
  EXPECT_EQ(Run(0, ask), "false\nfalse\n") << "released";

  // The key test restamps the key, so a click test after it in the same pass never answers.
  Now() += 1000;
  SdlEvents::PushKey(SDL_SCANCODE_W, true);
  Pass();
  EXPECT_EQ(Run(0, "return CppGetKeyDown(0, " + std::to_string(kKeyW) + "), CppGetKeyClicked(0, " +
                       std::to_string(kKeyW) + ")"),
            "true\nfalse\n");
  EXPECT_EQ(TakeConsole(), "");
}

TEST_F(InputLibraryTest, ButtonsClickOncePerPressAndStayDownWhileHeld) {
  const char* ask =
      "return CppGetMouseLeftClick(0), CppGetMouseLeftDown(0), CppGetMouseRightClick(0), "
      "CppGetMouseRightDown(0), CppGetMouseMiddleDown(0)";
  SdlEvents::PushButton(SDL_BUTTON_LEFT, true);
  SdlEvents::PushButton(SDL_BUTTON_MIDDLE, true);
  Pass();
  EXPECT_EQ(Run(0, ask), "true\ntrue\nfalse\nfalse\ntrue\n");
  SdlEvents::PushButton(SDL_BUTTON_RIGHT, true);
  Pass();
  EXPECT_EQ(Run(0, ask), "false\ntrue\ntrue\ntrue\ntrue\n");
  Pass();
  EXPECT_EQ(Run(0, ask), "false\ntrue\nfalse\ntrue\ntrue\n");
  SdlEvents::PushButton(SDL_BUTTON_LEFT, false);
  SdlEvents::PushButton(SDL_BUTTON_RIGHT, false);
  SdlEvents::PushButton(SDL_BUTTON_MIDDLE, false);
  Pass();
  EXPECT_EQ(Run(0, ask), "false\nfalse\nfalse\nfalse\nfalse\n");
}

TEST_F(InputLibraryTest, CursorWorldPositionAndWheel) {
  SdlEvents::PushMotion(window_, 5, 7);
  Pass();
  EXPECT_EQ(Run(0, "return CppGetMouseScreenCoords(0)"), "5\n7\n");
  const std::string velocity = Run(0, "return CppGetMouseWorldVelocity(0)");
  EXPECT_NE(velocity, "0\n0\n") << "the cursor moved";

  // The main loop writes the point under the cursor on area 0's camera.
  InputDriverC::Instance().SetWorldMousePosition(Vector3(12.5f, -3.0f, 0.0f));
  EXPECT_EQ(Run(0, "return CppGetMouseWorldCoords(0)"), "12.5\n-3\n");

  SdlEvents::PushWheel(window_, 2);
  Pass();
  EXPECT_EQ(Run(0, "return CppGetMouseWheelSpeed()"), "2\n");
  EndPass();
  Pass();
  EXPECT_EQ(Run(0, "return CppGetMouseWheelSpeed()"), "0\n") << "cleared at the end of the pass";
}

// An area without its input flag gets the placeholders; an inactive driver (no focus) answers
// false until a script overrides the flag for the rest of the pass.
TEST_F(InputLibraryTest, InputFlagOffAndLostFocus) {
  const std::string ask = "return CppGetKeyDown(1, " + std::to_string(kKeyW) +
                          "), CppGetMouseLeftDown(1), CppGetMouseMiddleDown(1)";
  SdlEvents::PushKey(SDL_SCANCODE_W, true);
  SdlEvents::PushButton(SDL_BUTTON_LEFT, true);
  SdlEvents::PushButton(SDL_BUTTON_MIDDLE, true);
  InputDriverC::Instance().SetWorldMousePosition(Vector3(4.0f, 5.0f, 0.0f));
  Pass();
  EXPECT_EQ(Run(1, ask), "true\ntrue\ntrue\n");

  Run(1, "LuaSetEnvironmentEnableInput(1, false)");
  EXPECT_EQ(Run(1, ask), "false\nfalse\nfalse\n");
  EXPECT_EQ(Run(1, "return CppGetMouseWorldCoords(1)"), "0\n0\n");
  EXPECT_EQ(Run(1, "return CppGetMouseScreenCoords(1)"), "0\n0\n");
  EXPECT_EQ(Run(1, "return CppGetMouseWorldVelocity(1)"), "0\n0\n");
  EXPECT_EQ(Run(1,
                "return CppGetMouseLeftClick(1), CppGetMouseRightClick(1), "
                "CppGetMouseRightDown(1), CppGetConsoleInput(1)"),
            "false\nfalse\nfalse\n\n");
  EXPECT_EQ(Run(1, "return CppGetInputEnabled()"), "true\n") << "not the area's";
  EXPECT_EQ(Run(0, "return CppGetMouseWorldCoords(0)"), "4\n5\n") << "area 0 keeps its flag";
  Run(1, "LuaSetEnvironmentEnableInput(1, true)");

  Pass(/*focused=*/false);
  EXPECT_EQ(Run(1, ask), "false\nfalse\nfalse\n");
  EXPECT_EQ(Run(1, "return CppGetInputEnabled()"), "false\n");
  EXPECT_EQ(Run(1, "CppOverrideInputEnable(true) return CppGetInputEnabled()"), "true\n");
  EXPECT_EQ(Run(1, ask), "true\ntrue\ntrue\n") << "overridden for the rest of the pass";
  // The release build's readers take any value, so only the checked one refuses the text.
  if (kChecked) {
    EXPECT_EQ(Run(1, "CppOverrideInputEnable('yes') return CppGetInputEnabled()"), "false\n")
        << "a failed read clears the flag";
  }
  Pass(/*focused=*/true);
  EXPECT_EQ(Run(1, "return CppGetInputEnabled()"), "true\n") << "the next pass sets it again";
}

TEST_F(InputLibraryTest, MissingAreasAndKeyCodesOutsideTheTableAnswerNothing) {
  struct Case {
    const char* call;
    const char* report;
  };
  const Case cases[] = {
      {"CppGetMouseWorldCoords(3)",
       " areaId was out of range in call to WorldC::GetArea(). Index was: 3"},
      {"CppGetKeyDown(3, 65)",
       " areaId was out of range in call to WorldC::GetArea(). Index was: 3"},
      {"CppGetConsoleInput(49)",
       " areaId was out of range in call to WorldC::GetArea(). Index was: 49"},
      {"CppGetKeyDown(0, 512)", " key code outside 0 to 511 in call to: LuaGetKeyDown key: 512"},
      {"CppGetKeyClicked(0, -1)",
       " key code outside 0 to 511 in call to: LuaGetKeyClicked key: -1"},
      {"CppGetKeyDown(0, 1e9)",
       " key code outside 0 to 511 in call to: LuaGetKeyDown key: 1000000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_EQ(Run(0, std::string("return select('#', ") + c.call + ")"), "0\n");
    if (kChecked) {
      EXPECT_NE(TakeConsole().find(c.report), std::string::npos);
    }
  }
  EXPECT_EQ(Run(0, "return CppGetKeyDown(0, 511), CppGetKeyClicked(0, 0)"), "false\nfalse\n");
}

TEST_F(InputLibraryTest, ConsoleInputReadsOneWordAtATimeAndAnswersEmptyAtTheEnd) {
  const std::string longWord = std::string(5000, 'a') + "\xC3\xA9" + std::string(5000, 'b');
  std::istringstream input("first   second\n\t" + longWord + "\n  ");
  os::SetConsoleInput(&input);
  EXPECT_EQ(Run(0, "return CppGetConsoleInput(0)"), "first\n");
  EXPECT_EQ(Run(0, "return CppGetConsoleInput(0)"), "second\n");
  EXPECT_EQ(Run(0, "local w = CppGetConsoleInput(0) return #w"),
            std::to_string(longWord.size()) + "\n");
  EXPECT_EQ(Run(0, "return CppGetConsoleInput(0), CppGetConsoleInput(0)"), "\n\n")
      << "the end of input answers at once, every time";
  os::SetConsoleInput(nullptr);
}

}  // namespace
