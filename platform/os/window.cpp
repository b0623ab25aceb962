#include "platform/os/window.h"

#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <map>
#include <mutex>
#include <vector>

#include "platform/os/os_internal.h"
#include "platform/os/sdl_window.h"

namespace os {
namespace {

struct WindowRecordC {
  WindowProcedure procedure = nullptr;
  SurfaceKind surface = SurfaceKind::kGame;
  SDL_Window* sdl = nullptr;
  Uint32 sdlId = 0;
  bool visible = false;
  bool destroying = false;
};

// The registry is written on the main thread; PostMessage reads it from any thread.
std::mutex gRegistryMutex;
std::map<std::uintptr_t, WindowRecordC> gWindows;  // ordered by creation
std::uintptr_t gNextWindowId = 1;

std::map<std::string, WindowClassC> gClasses;
ToolSurfaceC gToolSurface;
WindowHandle gFocus = nullptr;
bool gVideoUp = false;
thread_local unsigned long gLastError = kErrorNone;

std::uintptr_t IdOf(WindowHandle window) { return reinterpret_cast<std::uintptr_t>(window); }
WindowHandle HandleOf(std::uintptr_t id) { return reinterpret_cast<WindowHandle>(id); }

// Copy of a live record, so no lock is held while SDL or a procedure runs.
bool FindRecord(WindowHandle window, WindowRecordC& out) {
  std::lock_guard lock(gRegistryMutex);
  auto it = gWindows.find(IdOf(window));
  if (it == gWindows.end()) return false;
  out = it->second;
  return true;
}

bool FindLive(WindowHandle window, WindowRecordC& out) {
  if (FindRecord(window, out)) return true;
  detail::SetLastError(kErrorInvalidWindow);
  return false;
}

WindowHandle HandleOfSdlId(Uint32 sdlId) {
  std::lock_guard lock(gRegistryMutex);
  for (const auto& [id, record] : gWindows) {
    if (record.sdl != nullptr && record.sdlId == sdlId) return HandleOf(id);
  }
  return nullptr;
}

std::vector<WindowHandle> LiveWindows() {
  std::lock_guard lock(gRegistryMutex);
  std::vector<WindowHandle> handles;
  for (const auto& [id, record] : gWindows) handles.push_back(HandleOf(id));
  return handles;
}

// --- interrupt signals ----------------------------------------------------------------------
// SIGINT, SIGTERM and SIGHUP all ask the run to end through shut-down. Signals that come together
// are one request: `timeout` sends its signal to the process and then to the process group, so
// two arrive within microseconds. A stuck run can still be stopped: a signal at least a second
// after the first, or a third one, takes the default action. SIGPIPE is ignored; a write to a
// closed pipe fails instead, and a console that has gone ends the run like a signal.

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr std::int64_t kForceAfterNanoseconds = 1'000'000'000;

std::atomic<bool> gInterrupted{false};  // a request the windows were not yet told of
std::atomic<int> gSignalsSeen{0};
std::atomic<std::int64_t> gFirstSignalAt{0};  // 0 while the first is still being taken
bool gConsoleGoneSeen = false;
bool gSignalsInstalled = false;
struct sigaction gSavedEnd[std::size(kEndSignals)], gSavedPipe;

std::int64_t MonotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Async-signal-safe: atomics, clock_gettime, signal and raise only.
void OnEndSignal(int signalNumber) {
  const int savedErrno = errno;
  const std::int64_t now = MonotonicNanoseconds();
  const int before = gSignalsSeen.fetch_add(1);
  if (before == 0) {
    gFirstSignalAt.store(now);
    gInterrupted.store(true);
  } else {
    const std::int64_t first = gFirstSignalAt.load();
    if (before >= 2 || (first != 0 && now - first >= kForceAfterNanoseconds)) {
      signal(signalNumber, SIG_DFL);
      raise(signalNumber);
    }
  }
  errno = savedErrno;
}

void InstallSignalHandlers() {
  if (gSignalsInstalled) return;
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = OnEndSignal;
  // One handler at a time on a thread, so the first signal is recorded whole before the next.
  sigemptyset(&action.sa_mask);
  for (int signalNumber : kEndSignals) sigaddset(&action.sa_mask, signalNumber);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < std::size(kEndSignals); ++i)
    sigaction(kEndSignals[i], &action, &gSavedEnd[i]);
  struct sigaction ignore;
  std::memset(&ignore, 0, sizeof ignore);
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &gSavedPipe);
  gSignalsInstalled = true;
}

void RestoreSignalHandlers() {
  if (!gSignalsInstalled) return;
  for (std::size_t i = 0; i < std::size(kEndSignals); ++i)
    sigaction(kEndSignals[i], &gSavedEnd[i], nullptr);
  sigaction(SIGPIPE, &gSavedPipe, nullptr);
  gSignalsInstalled = false;
  gInterrupted = false;
  gSignalsSeen = 0;
  gFirstSignalAt = 0;
  gConsoleGoneSeen = false;
}

// Whether a write to standard output has failed because nobody reads it any more (the reader of
// its pipe or socket has gone, or its terminal was hung up). Only looked at once a write failed,
// so a healthy console costs nothing.
bool ConsoleGone() {
  if (!std::cout.bad() && std::ferror(stdout) == 0) return false;
  pollfd console{STDOUT_FILENO, 0, 0};
  return poll(&console, 1, 0) == 1 && (console.revents & (POLLERR | POLLHUP)) != 0;
}

// --- SDL ------------------------------------------------------------------------------------

bool NoDisplay() {
  const char* x11 = SDL_getenv("DISPLAY");
  const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
  return (x11 == nullptr || *x11 == '\0') && (wayland == nullptr || *wayland == '\0');
}

bool EnsureVideo() {
  if (gVideoUp) return true;
  // Interrupts are ours (they close windows), and closing the last window must not invent a
  // quit: only the window procedures decide that.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
  bool driverChosen = chosen != nullptr && *chosen != '\0';
  // Without a display run headless, rather than let SDL try to take over a console.
  if (!driverChosen && NoDisplay()) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (driverChosen) return false;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  }
  gVideoUp = true;
  return true;
}

SDL_Window* CreateSdlWindow(const WindowDescC& desc) {
  int x = desc.x == kUseDefault ? SDL_WINDOWPOS_UNDEFINED : desc.x;
  int y = desc.y == kUseDefault ? SDL_WINDOWPOS_UNDEFINED : desc.y;
  Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL;
  return SDL_CreateWindow(desc.caption.c_str(), x, y, std::max(desc.width, 1),
                          std::max(desc.height, 1), flags);
}

void PostSize(WindowHandle window, SDL_Window* sdl, WParam kind) {
  int width = 0, height = 0;
  SDL_GetWindowSize(sdl, &width, &height);
  PostMessage(window, kMsgSize, kind,
              static_cast<LParam>(MakeWParam(static_cast<std::uint16_t>(width),
                                             static_cast<std::uint16_t>(height))));
}

void HandleWindowEvent(const SDL_WindowEvent& event) {
  WindowHandle window = HandleOfSdlId(event.windowID);
  if (window == nullptr) return;
  SDL_Window* sdl = SDL_GetWindowFromID(event.windowID);
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE: PostMessage(window, kMsgClose, 0, 0); break;
    case SDL_WINDOWEVENT_MINIMIZED: PostSize(window, sdl, kSizeMinimized); break;
    case SDL_WINDOWEVENT_RESTORED: PostSize(window, sdl, kSizeRestored); break;
    case SDL_WINDOWEVENT_MAXIMIZED: PostSize(window, sdl, kSizeMaximized); break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: gFocus = window; break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      if (gFocus == window) gFocus = nullptr;
      break;
    default: break;
  }
}

// The wheel goes to the window under the cursor, else to the window with the focus.
void HandleWheel(const SDL_MouseWheelEvent& event) {
  WindowHandle window = HandleOfSdlId(event.windowID);
  if (window == nullptr) window = gFocus;
  if (window == nullptr) return;
  int notches = event.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.y : event.y;
  int delta = std::clamp(notches * kWheelDelta, -32768, 32767);
  PostMessage(window, kMsgMouseWheel,
              MakeWParam(0, static_cast<std::uint16_t>(static_cast<std::int16_t>(delta))), 0);
}

// SDL windows that carried the current GL context when their window was destroyed.
std::vector<SDL_Window*> gRetiredSurfaces;

void DestroySurface(WindowHandle window, const WindowRecordC& record) {
  if (record.sdl != nullptr) {
    // Destroying the SDL window would take the GL context with it while the GPU layer still
    // has objects to release (a close ends the loop, then shut-down releases them): the
    // window is only hidden, and destroyed once the context is gone.
    if (SDL_GL_GetCurrentWindow() == record.sdl) {
      SDL_HideWindow(record.sdl);
      gRetiredSurfaces.push_back(record.sdl);
    } else {
      SDL_DestroyWindow(record.sdl);
    }
  } else if (gToolSurface.destroy) {
    gToolSurface.destroy(window);
  }
}

}  // namespace

namespace detail {

void SetLastError(unsigned long code) { gLastError = code; }

bool IsLiveWindow(WindowHandle window) {
  std::lock_guard lock(gRegistryMutex);
  return gWindows.count(IdOf(window)) != 0;
}

LResult CallProcedure(WindowHandle window, std::uint32_t code, WParam wParam, LParam lParam) {
  WindowRecordC record;
  if (!FindRecord(window, record)) return 0;
  if (record.procedure == nullptr) return DefWindowProc(window, code, wParam, lParam);
  return record.procedure(window, code, wParam, lParam);
}

void PumpWindowSystem() {
  // Kept until there is a window to tell: a signal caught early in start-up is acted on once
  // the game window exists, not dropped.
  if (gSignalsInstalled && !gConsoleGoneSeen && ConsoleGone()) {
    gConsoleGoneSeen = true;
    gInterrupted = true;
  }
  if (gInterrupted.load()) {
    const std::vector<WindowHandle> windows = LiveWindows();
    if (!windows.empty() && gInterrupted.exchange(false)) {
      for (WindowHandle window : windows) PostMessage(window, kMsgClose, 0, 0);
    }
  }
  if (!gVideoUp) return;
  SDL_Event event;
  while (SDL_PollEvent(&event) == 1) {
    switch (event.type) {
      case SDL_WINDOWEVENT: HandleWindowEvent(event.window); break;
      case SDL_MOUSEWHEEL: HandleWheel(event.wheel); break;
      default: HandleInputEvent(event); break;
    }
  }
}

}  // namespace detail

void CatchInterruptSignals() { InstallSignalHandlers(); }

bool RegisterWindowClass(const WindowClassC& windowClass) {
  return gClasses.emplace(windowClass.name, windowClass).second;
}

WindowHandle CreateWindow(const WindowDescC& desc) {
  auto found = gClasses.find(desc.className);
  if (found == gClasses.end()) {
    detail::SetLastError(kErrorUnknownClass);
    return nullptr;
  }
  const WindowClassC& windowClass = found->second;
  WindowRecordC record;
  record.procedure = windowClass.procedure;
  record.surface = windowClass.surface;
  WindowHandle window;
  {
    std::lock_guard lock(gRegistryMutex);
    window = HandleOf(gNextWindowId++);
  }
  if (record.surface == SurfaceKind::kGame) {
    if (!EnsureVideo() || (record.sdl = CreateSdlWindow(desc)) == nullptr) {
      detail::SetLastError(kErrorWindowSystem);
      return nullptr;
    }
    record.sdlId = SDL_GetWindowID(record.sdl);
  }
  {
    std::lock_guard lock(gRegistryMutex);
    gWindows.emplace(IdOf(window), record);
  }
  if (record.surface == SurfaceKind::kTool && gToolSurface.create &&
      !gToolSurface.create(window, desc)) {
    std::lock_guard lock(gRegistryMutex);
    gWindows.erase(IdOf(window));
    detail::SetLastError(kErrorWindowSystem);
    return nullptr;
  }
  InstallSignalHandlers();
  return window;
}

namespace {

// Takes the window's record out of the registry, then destroys its surface outside the lock,
// since a tool surface's teardown is GUI code that may call back into these functions.
void TakeOutAndDestroy(WindowHandle window) {
  WindowRecordC record;
  {
    std::lock_guard lock(gRegistryMutex);
    auto it = gWindows.find(IdOf(window));
    if (it == gWindows.end()) return;
    record = it->second;
    gWindows.erase(it);
  }
  DestroySurface(window, record);
}

}  // namespace

bool DestroyWindow(WindowHandle window) {
  {
    std::lock_guard lock(gRegistryMutex);
    auto it = gWindows.find(IdOf(window));
    if (it == gWindows.end() || it->second.destroying) {
      detail::SetLastError(kErrorInvalidWindow);
      return false;
    }
    it->second.destroying = true;
  }
  SendMessage(window, kMsgDestroy, 0, 0);
  TakeOutAndDestroy(window);
  if (gFocus == window) gFocus = nullptr;
  return true;
}

bool IsWindow(WindowHandle window) { return detail::IsLiveWindow(window); }

bool ShowWindow(WindowHandle window, ShowCommand command) {
  WindowRecordC record;
  if (!FindLive(window, record)) return false;
  bool wasVisible = record.visible;
  if (record.sdl != nullptr) {
    wasVisible = (SDL_GetWindowFlags(record.sdl) & SDL_WINDOW_SHOWN) != 0;
    switch (command) {
      case ShowCommand::kHide: SDL_HideWindow(record.sdl); break;
      case ShowCommand::kShow: SDL_ShowWindow(record.sdl); break;
      case ShowCommand::kShowNormal:
      case ShowCommand::kRestore:
        SDL_ShowWindow(record.sdl);
        SDL_RestoreWindow(record.sdl);
        break;
      case ShowCommand::kShowMinimized:
      case ShowCommand::kMinimize:
        SDL_ShowWindow(record.sdl);
        SDL_MinimizeWindow(record.sdl);
        break;
    }
  } else if (gToolSurface.show) {
    gToolSurface.show(window, command);
  }
  std::lock_guard lock(gRegistryMutex);
  auto it = gWindows.find(IdOf(window));
  if (it != gWindows.end()) it->second.visible = command != ShowCommand::kHide;
  return wasVisible;
}

bool UpdateWindow(WindowHandle window) {
  if (IsWindow(window)) return true;
  detail::SetLastError(kErrorInvalidWindow);
  return false;
}

bool SetWindowPos(WindowHandle window, int x, int y, int width, int height) {
  WindowRecordC record;
  if (!FindLive(window, record)) return false;
  if (record.sdl != nullptr) {
    SDL_SetWindowPosition(record.sdl, x, y);
    SDL_SetWindowSize(record.sdl, std::max(width, 1), std::max(height, 1));
    return true;
  }
  return gToolSurface.move && gToolSurface.move(window, x, y, width, height);
}

bool GetWindowRect(WindowHandle window, RectC& rect) {
  WindowRecordC record;
  if (!FindLive(window, record)) return false;
  if (record.sdl != nullptr) {
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(record.sdl, &x, &y);
    SDL_GetWindowSize(record.sdl, &width, &height);
    rect = RectC{x, y, x + width, y + height};
    return true;
  }
  if (gToolSurface.rect && gToolSurface.rect(window, rect)) return true;
  detail::SetLastError(kErrorWindowSystem);
  return false;
}

WindowHandle GetFocus() { return gFocus; }

unsigned long GetLastError() { return gLastError; }

void SetToolSurface(ToolSurfaceC surface) { gToolSurface = std::move(surface); }

void DestroyRetiredSurfaces() {
  std::erase_if(gRetiredSurfaces, [](SDL_Window* sdl) {
    if (SDL_GL_GetCurrentWindow() == sdl) return false;
    SDL_DestroyWindow(sdl);
    return true;
  });
}

SDL_Window* SdlWindowOf(WindowHandle window) {
  WindowRecordC record;
  if (!FindRecord(window, record)) return nullptr;
  return record.sdl;
}

void ShutdownWindows() {
  for (WindowHandle window : LiveWindows()) {
    TakeOutAndDestroy(window);
  }
  for (SDL_Window* sdl : gRetiredSurfaces) SDL_DestroyWindow(sdl);
  gRetiredSurfaces.clear();
  gClasses.clear();
  gToolSurface = ToolSurfaceC{};
  gFocus = nullptr;
  RestoreSignalHandlers();
  ClearMessageQueue();
  detail::ResetInputState();
  if (gVideoUp) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    gVideoUp = false;
  }
}

}  // namespace os
