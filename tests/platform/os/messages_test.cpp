// The host's loop only sees the world through this queue: order, the quit rule and the routing
// to procedures are what it relies on.

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>
#include <vector>

#include "platform/os/messages.h"
#include "tests/support/os_fixture.h"

namespace {

using namespace os;
using ostest::OsTest;
using ostest::Received;
using namespace std::chrono_literals;

// Ends the loop when destroyed, as the game window's procedure does.
LResult QuittingProc(WindowHandle window, std::uint32_t code, WParam wParam, LParam lParam) {
  ostest::RecordingProc(window, code, wParam, lParam);
  if (code == kMsgDestroy) PostQuitMessage(7);
  return code == kMsgDestroy ? 0 : DefWindowProc(window, code, wParam, lParam);
}

using MessagesTest = OsTest;

TEST_F(MessagesTest, PostedMessagesKeepOrderAndQuitComesLast) {
  WindowHandle window = MakeWindow();
  MessageC message;
  EXPECT_FALSE(PeekMessage(message));
  PostQuitMessage(3);  // raised first, still delivered after everything posted
  ASSERT_TRUE(PostMessage(window, kMsgCommand, MakeWParam(12, 0x200), 99));
  ASSERT_TRUE(PostMessage(window, kMsgSize, kSizeMinimized, 0));

  ASSERT_TRUE(PeekMessage(message));
  EXPECT_EQ(message.window, window);
  EXPECT_EQ(message.code, kMsgCommand);
  EXPECT_EQ(LowWord(message.wParam), 12);
  EXPECT_EQ(HighWord(message.wParam), 0x200);
  EXPECT_EQ(message.lParam, 99);
  ASSERT_TRUE(PeekMessage(message));
  EXPECT_EQ(message.code, kMsgSize);
  ASSERT_TRUE(PeekMessage(message));
  EXPECT_EQ(message.code, kMsgQuit);
  EXPECT_EQ(message.window, nullptr);
  EXPECT_EQ(message.wParam, 3u);
  EXPECT_FALSE(PeekMessage(message));  // the quit is handed out once
}

TEST_F(MessagesTest, DispatchReachesTheWindowsOwnProcedure) {
  WindowHandle first = MakeWindow("First");
  WindowHandle second = MakeWindow("Second");
  PostMessage(second, kMsgCommand, MakeWParam(4, 0), 0);
  PostMessage(first, kMsgMouseWheel, MakeWParam(0, static_cast<std::uint16_t>(-120)), 0);
  DrainQueue();
  ASSERT_EQ(Received().size(), 2u);
  EXPECT_EQ(Received()[0].window, second);
  EXPECT_EQ(Received()[1].window, first);
  EXPECT_EQ(SignedHighWord(Received()[1].wParam), -120);
}

TEST_F(MessagesTest, ASecondClassOfTheSameNameKeepsTheFirstProcedure) {
  ASSERT_TRUE(RegisterWindowClass({"Shared", ostest::RecordingProc, SurfaceKind::kGame}));
  EXPECT_FALSE(RegisterWindowClass({"Shared", nullptr, SurfaceKind::kGame}));
  WindowHandle window = CreateWindow({"Shared", "x", 0, 0, 50, 50});
  SendMessage(window, kMsgCommand, 0, 0);
  EXPECT_EQ(Received().size(), 1u);
}

TEST_F(MessagesTest, UnknownClassAndDeadWindowsFailCleanly) {
  EXPECT_EQ(CreateWindow({"Nobody", "x", 0, 0, 50, 50}), nullptr);
  EXPECT_EQ(GetLastError(), kErrorUnknownClass);

  WindowHandle window = MakeWindow();
  PostMessage(window, kMsgCommand, 0, 0);  // still queued when the window goes
  ASSERT_TRUE(DestroyWindow(window));
  Received().clear();
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(DestroyWindow(window));
  EXPECT_FALSE(PostMessage(window, kMsgCommand, 0, 0));
  EXPECT_EQ(GetLastError(), kErrorInvalidWindow);
  EXPECT_EQ(DrainQueue(), std::vector<std::uint32_t>{kMsgCommand});
  EXPECT_TRUE(Received().empty());  // dropped, not delivered to a window that has gone
  EXPECT_EQ(SdlWindowOf(window), nullptr);
}

// The close button and an interrupt both end in a close that destroys the window; the game
// window's procedure then posts the quit that ends the loop. Signals come in a burst of two, as
// `timeout` sends them (to the process, then to its group): together they are one request.
class CloseTest : public OsTest, public ::testing::WithParamInterface<int> {};

TEST_P(CloseTest, CloseDestroysThenQuits) {
  WindowHandle window = MakeWindow("Quitting", QuittingProc);
  if (GetParam() == 0) {
    PushWindowEvent(window, SDL_WINDOWEVENT_CLOSE);
  } else {
    raise(GetParam());
    raise(GetParam());
  }
  EXPECT_EQ(DrainQueue(), (std::vector<std::uint32_t>{kMsgClose, kMsgQuit}));
  EXPECT_EQ(ReceivedCodes(), (std::vector<std::uint32_t>{kMsgClose, kMsgDestroy}));
  EXPECT_FALSE(IsWindow(window));
}

INSTANTIATE_TEST_SUITE_P(CloseButtonAndSignals, CloseTest,
                         ::testing::Values(0, SIGINT, SIGTERM, SIGHUP));

// A run stuck in its shut-down (the windows were told, nothing ends) can still be stopped: by a
// signal a second or more after the first, or by a third one however soon.
TEST_F(MessagesTest, ALaterOrAThirdSignalStopsAStuckProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    int signalNumber;
    int count;
    std::chrono::milliseconds gap;
  };
  for (const Case& c : {Case{SIGTERM, 2, 1100ms}, Case{SIGINT, 3, 0ms}, Case{SIGHUP, 3, 0ms}}) {
    SCOPED_TRACE(c.signalNumber);
    EXPECT_EXIT(
        {
          MakeWindow();
          raise(c.signalNumber);
          DrainQueue();
          for (int i = 1; i < c.count; ++i) {
            std::this_thread::sleep_for(c.gap);  // the pause between the signals is the case
            raise(c.signalNumber);
          }
          std::exit(0);
        },
        ::testing::KilledBySignal(c.signalNumber), "");
  }
}

// Standard output piped into a reader that has gone (`Vorpane ... | head`): the failed write
// neither kills the process with SIGPIPE nor goes unseen, it closes the windows.
TEST_F(MessagesTest, AConsoleWhoseReaderHasGoneClosesTheWindows) {
  WindowHandle window = MakeWindow("Quitting", QuittingProc);
  EXPECT_EQ(DrainQueue(), std::vector<std::uint32_t>{});
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  std::cout.flush();
  const int savedOut = dup(STDOUT_FILENO);
  dup2(ends[1], STDOUT_FILENO);
  close(ends[1]);
  close(ends[0]);
  std::cout << "nobody reads this" << std::endl;
  const std::vector<std::uint32_t> codes = DrainQueue();
  dup2(savedOut, STDOUT_FILENO);
  close(savedOut);
  std::cout.clear();
  std::clearerr(stdout);
  EXPECT_EQ(codes, (std::vector<std::uint32_t>{kMsgClose, kMsgQuit}));
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(MessagesTest, WindowEventsBecomeMessages) {
  WindowHandle window = MakeWindow();
  PushWindowEvent(window, SDL_WINDOWEVENT_MINIMIZED);
  PushWindowEvent(window, SDL_WINDOWEVENT_RESTORED);
  PushWheel(window, 1);
  PushWheel(window, -1);
  DrainQueue();
  ASSERT_EQ(Received().size(), 4u);
  EXPECT_EQ(Received()[0].code, kMsgSize);
  EXPECT_EQ(Received()[0].wParam, kSizeMinimized);
  EXPECT_EQ(Received()[1].code, kMsgSize);
  EXPECT_EQ(Received()[1].wParam, kSizeRestored);
  EXPECT_EQ(Received()[2].code, kMsgMouseWheel);
  EXPECT_EQ(SignedHighWord(Received()[2].wParam), kWheelDelta);
  EXPECT_EQ(SignedHighWord(Received()[3].wParam), -kWheelDelta);
}

// Started without any display and without a chosen driver, the engine still gets its window.
TEST_F(MessagesTest, NoDisplayMeansHeadless) {
  unsetenv("SDL_VIDEODRIVER");
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  WindowHandle window = MakeWindow();
  ASSERT_NE(SdlWindowOf(window), nullptr);
  EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "offscreen");
}

TEST_F(MessagesTest, FocusFollowsWindowEvents) {
  WindowHandle window = MakeWindow();
  PushWindowEvent(window, SDL_WINDOWEVENT_FOCUS_GAINED);
  DrainQueue();
  EXPECT_EQ(GetFocus(), window);
  PushWindowEvent(window, SDL_WINDOWEVENT_FOCUS_LOST);
  DrainQueue();
  EXPECT_EQ(GetFocus(), nullptr);
}

// The gui stand-in feeds its toolkit's events through a pump; what the pump posts must be seen
// by the same peek, and a removed pump must not run again.
TEST_F(MessagesTest, EventPumpsRunAtEveryPeek) {
  WindowHandle window = MakeWindow();
  int runs = 0;
  EventPumpId id = AddEventPump([&] {
    ++runs;
    PostMessage(window, kMsgCommand, MakeWParam(5, 0), 0);
  });
  MessageC message;
  ASSERT_TRUE(PeekMessage(message));
  EXPECT_EQ(message.code, kMsgCommand);
  EXPECT_EQ(runs, 1);
  RemoveEventPump(id);
  EXPECT_FALSE(PeekMessage(message));
  EXPECT_EQ(runs, 1);
}

}  // namespace
