// The game window on a real X display: it must open at the configured size on a surface a GL
// context can use, and its procedure must turn close, minimise, restore and the wheel into what
// the main loop acts on.

#include "host/window.h"

#include "foundation/host_settings.h"
#include "host/input_driver.h"
#include "tests/support/os_fixture.h"
#include "tests/support/test_support.h"

namespace {

using namespace os;

class GameWindowTest : public ostest::OsTest {
 protected:
  GameWindowTest() : OsTest(/*realDisplay=*/true) {}
  void SetUp() override {
    OsTest::SetUp();
    gHostSettings = HostSettingsC{};
    gHostSettings.screenWidth = 640;
    gHostSettings.screenHeight = 480;
    gGameWindow = WindowC{};
    gGameWindow.Create("DxWindow", "zorvelic engine", nullptr, ShowCommand::kShowNormal,
                       MainWndProc);
    ASSERT_NE(gGameWindow.handle, nullptr) << SDL_GetError();
  }
  WindowHandle Window() const { return gGameWindow.handle; }
};

TEST_F(GameWindowTest, OpensAtScreenSizeOnAGlSurfaceAndCloseEndsTheLoop) {
  SDL_Window* sdl = SdlWindowOf(Window());
  ASSERT_NE(sdl, nullptr);
  EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
  EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_OPENGL);
  EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_SHOWN);
  RectC rect;
  ASSERT_TRUE(GetWindowRect(Window(), rect));
  EXPECT_EQ(rect.right - rect.left, 640);
  EXPECT_EQ(rect.bottom - rect.top, 480);

  PushWindowEvent(Window(), SDL_WINDOWEVENT_CLOSE);
  // The close destroys the window; its procedure's answer to the destruction is the quit.
  EXPECT_EQ(DrainQueue(), (std::vector<std::uint32_t>{kMsgClose, kMsgQuit}));
  EXPECT_FALSE(IsWindow(Window()));
}

TEST_F(GameWindowTest, MinimiseAndRestoreAreAnnouncedAndFlagged) {
  struct Row {
    SDL_WindowEventID event;
    const char* text;
    bool minimized;
  };
  const Row rows[] = {
      {SDL_WINDOWEVENT_MINIMIZED, "minimized \n", true},
      {SDL_WINDOWEVENT_RESTORED, "restored \n", false},
      {SDL_WINDOWEVENT_MINIMIZED, "minimized \n", true},
      {SDL_WINDOWEVENT_MAXIMIZED, "", true},  // any other size change says and changes nothing
  };
  for (const Row& row : rows) {
    vptest::StdoutCapture out;
    PushWindowEvent(Window(), row.event);
    DrainQueue();
    EXPECT_EQ(out.Text(), row.text);
    EXPECT_EQ(gHostSettings.minimized, row.minimized);
  }
}

TEST_F(GameWindowTest, WheelNotchesReachTheDriver) {
  for (int notches : {1, -1, 2}) {
    PushWheel(Window(), notches);
    DrainQueue();
    EXPECT_EQ(InputDriverC::Instance().GetWheel(), static_cast<float>(notches));
  }
}

// Windows of any other procedure are tool windows: no SDL window, but their messages arrive.
TEST_F(GameWindowTest, OtherWindowsAreToolWindowsWithTheirProcedure) {
  SetScriptWindowProcedure(ostest::RecordingProc);
  WindowC tools;
  tools.Create("Tools", "Tools", nullptr, ShowCommand::kShowNormal, nullptr);
  SetScriptWindowProcedure(nullptr);
  ASSERT_NE(tools.handle, nullptr);
  EXPECT_EQ(SdlWindowOf(tools.handle), nullptr);
  PostMessage(tools.handle, kMsgCommand, MakeWParam(3, 0), 0);
  DrainQueue();
  ASSERT_EQ(ostest::Received().size(), 1u);
  EXPECT_EQ(ostest::Received()[0].window, tools.handle);
}

}  // namespace
