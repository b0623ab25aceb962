// However a run is ended (the close message, SIGINT, SIGTERM, SIGHUP, a closed output pipe, a
// script), shut-down releases every GPU object while the GL context still exists and the
// process exits with 0 (a process stuck in its shut-down still ends by a later signal); an area
// killed while it loads is replaced without the frame waiting for workers that have left.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/engine_process.h"
#include "tests/support/x11_window.h"

namespace {

using vptest::Contains;
using vptest::EngineProcessC;
using vptest::EngineRunTest;
using vptest::FindWindowOf;
using vptest::RunEngine;
using vptest::RunResult;
using namespace std::chrono_literals;

const char* const kFirstFrame = "sample area first frame";

// What a window manager sends when the close button is pressed.
bool SendCloseTo(pid_t pid) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  const Window window = FindWindowOf(display, DefaultRootWindow(display), pid);
  if (window != 0) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
  }
  XCloseDisplay(display);
  return window != 0;
}

void ExpectCleanEnd(const RunResult& run) {
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_FALSE(Contains(run.output, "Sanitizer")) << run.output;
  EXPECT_FALSE(Contains(run.output, "runtime error")) << run.output;
  EXPECT_FALSE(Contains(run.output, "LUA")) << run.output;
}

// Whether `signalNumber` is still waiting to be taken by process `pid`.
bool SignalPending(pid_t pid, int signalNumber) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("ShdPnd:", 0) == 0)
      return (std::stoull(line.substr(7), nullptr, 16) >> (signalNumber - 1) & 1) != 0;
  }
  return false;
}

// As `timeout` sends a signal: to the process, then to its process group, which holds the process
// again. The second comes once the first was taken (two waiting at once would be one).
void SendTwice(pid_t pid, int signalNumber) {
  kill(pid, signalNumber);
  const auto deadline = std::chrono::steady_clock::now() + vptest::kEngineLimit;
  while (SignalPending(pid, signalNumber) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  kill(pid, signalNumber);
}

TEST_F(EngineRunTest, InterruptSignalsEndTheRunThroughShutDown) {
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signalNumber);
    EngineProcessC engine;
    ASSERT_TRUE(engine.Start({}));
    ASSERT_TRUE(engine.WaitForOutput(kFirstFrame)) << engine.Output();
    SendTwice(engine.Pid(), signalNumber);
    ExpectCleanEnd(engine.Wait());
  }
}

// A shut-down that never ends (here a finalizer that loops, run when the area's Lua state is
// closed) is still ended by a signal that comes a second or more after the first.
TEST_F(EngineRunTest, ALaterSignalEndsAShutDownThatHangs) {
  dir_.WriteFile("Scripts/Area_Sample.lua", R"(
stuck = setmetatable({}, {__gc = function()
  io.stdout:write("shut-down hangs\n")
  io.stdout:flush()
  while true do end
end})
function OnLoad() end
function UpdateCamera(dt) end
function UpdateArea(dt) PrintLn("frame") end
)");
  EngineProcessC engine;
  ASSERT_TRUE(engine.Start({}));
  ASSERT_TRUE(engine.WaitForOutput("frame")) << engine.Output();
  SendTwice(engine.Pid(), SIGTERM);
  const auto first = std::chrono::steady_clock::now();
  ASSERT_TRUE(engine.WaitForOutput("shut-down hangs")) << engine.Output();
  // The gap between the two signals is what is tested, not a wait for the engine.
  std::this_thread::sleep_until(first + 2s);
  const RunResult run = engine.End(SIGTERM);
  EXPECT_EQ(run.endedBySignal, SIGTERM) << run.output;
}

// Standard output into a pipe whose reader goes away (`Vorpane | head`): the failed write ends the
// run through shut-down, with 0, where SIGPIPE would kill it.
TEST_F(EngineRunTest, OutputToAClosedPipeEndsTheRunThroughShutDown) {
  dir_.WriteFile("Scripts/Area_Sample.lua", R"(
function OnLoad() end
function UpdateCamera(dt) end
function UpdateArea(dt) PrintLn("frame") end
)");
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  EngineProcessC engine;
  const bool started = engine.Start({}, {}, ends[1]);
  close(ends[1]);
  ASSERT_TRUE(started);
  // What `head` reads before it goes: until the frames have begun.
  std::string read;
  const auto deadline = std::chrono::steady_clock::now() + vptest::kEngineLimit;
  while (!Contains(read, "frame\n") && std::chrono::steady_clock::now() < deadline) {
    pollfd pipeEnd{ends[0], POLLIN, 0};
    if (poll(&pipeEnd, 1, 100) != 1) continue;
    char buffer[4096];
    const ssize_t count = ::read(ends[0], buffer, sizeof buffer);
    if (count <= 0) break;
    read.append(buffer, static_cast<std::size_t>(count));
  }
  close(ends[0]);
  ASSERT_TRUE(Contains(read, "frame\n")) << read;
  const RunResult run = engine.Wait();
  EXPECT_EQ(run.endedBySignal, 0);
  EXPECT_EQ(run.exitCode, 0);
}

// A signal at the very start, before the window exists (here while "Config.lua" runs, held
// there until the signal was sent), is kept until the window is up and then ends the run like
// any other: after loading, through shut-down, with 0.
TEST_F(EngineRunTest, InterruptBeforeTheWindowExistsEndsTheRunAfterStartUp) {
  const std::string config = vptest::ReadFile(dir_.Path() / "Config.lua");
  for (int signalNumber : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signalNumber);
    std::filesystem::remove(dir_.Path() / "signalled");
    dir_.WriteFile("Config.lua",
                   "print('config runs')\n"
                   "local start = os.time()\n"
                   "while not io.open('signalled') and os.time() - start < 60 do end\n" +
                       config);
    EngineProcessC engine;
    ASSERT_TRUE(engine.Start({}));
    ASSERT_TRUE(engine.WaitForOutput("config runs")) << engine.Output();
    kill(engine.Pid(), signalNumber);
    dir_.WriteFile("signalled", "");
    const RunResult run = engine.Wait();
    ExpectCleanEnd(run);
    EXPECT_TRUE(Contains(run.output, "DEBUG: done initializing game")) << run.output;
  }
}

TEST_F(EngineRunTest, CloseMessageEndsTheRunThroughShutDown) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') GTEST_SKIP() << "needs an X display";
  EngineProcessC engine;
  ASSERT_TRUE(engine.Start({"SDL_VIDEODRIVER=x11"}));
  ASSERT_TRUE(engine.WaitForOutput(kFirstFrame)) << engine.Output();
  EXPECT_TRUE(SendCloseTo(engine.Pid()));
  ExpectCleanEnd(engine.Wait());
}

TEST_F(EngineRunTest, AreaKilledWhileLoadingIsReplacedWithinAFewFrames) {
  // Every load runs this script in a fresh state; the file counts the loads. The first two kill
  // their area in OnLoad (the second is the replacement doing the same); the third runs.
  dir_.WriteFile("Scripts/Area_Sample.lua", R"(
local file = io.open("loads.txt", "r")
local load = 1
if file then load = tonumber(file:read("*l")) + 1; file:close() end
file = io.open("loads.txt", "w"); file:write(tostring(load)); file:close()
local frames = 0
function OnLoad()
  PrintLn("area load " .. load)
  if load <= 2 then CppEnvironmentKill(0) end
end
function UpdateCamera(dt) end
function UpdateArea(dt)
  frames = frames + 1
  if load <= 2 then PrintLn("killed area updated") end
  if frames == 3 then
    PrintLn("area load " .. load .. " ran 3 frames")
    CppGlobalShutdownHACK()
  end
end
)");
  const RunResult run = RunEngine({});
  ExpectCleanEnd(run);
  size_t at = 0;
  for (const char* line :
       {"area load 1\n", "area load 2\n", "area load 3\n", "area load 3 ran 3 frames\n"}) {
    at = run.output.find(line, at);
    ASSERT_NE(at, std::string::npos) << "missing or out of order: " << line << run.output;
  }
  // A killed area gets at most the one update that notices its kill.
  size_t updates = 0;
  for (size_t pos = run.output.find("killed area updated"); pos != std::string::npos;
       pos = run.output.find("killed area updated", pos + 1))
    ++updates;
  EXPECT_LE(updates, 2u) << run.output;
}

}  // namespace
