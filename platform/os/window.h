#pragma once
// Windows of the os stand-in. A window belongs to a class, which fixes its procedure and what
// shows it on screen:
//  - kSurfaceGame: an SDL window made so that an OpenGL context can be created on it (the GPU
//    stand-in reaches it through platform/os/sdl_window.h). Its close button, minimise and
//    restore, focus changes and wheel become messages for its procedure.
//  - kSurfaceTool: a window whose on-screen part is made by the gui stand-in, through the
//    ToolSurfaceC it installs. Without one, such a window exists for messages only.
//
// SIGINT, SIGTERM and SIGHUP, once caught (CatchInterruptSignals, or the first window created),
// reach every live window as kMsgClose; the default handling of a close destroys the window (the
// game window's procedure then ends the loop). One that comes before any window exists waits for
// the first window. SIGPIPE is ignored then, and standard output whose reader has gone (seen
// after a write to it failed) is taken as such a signal.
//
// Every function here is for the main thread.

#include <climits>
#include <functional>
#include <string>

#include "platform/os/messages.h"

namespace os {

enum class SurfaceKind { kGame, kTool };

// Takes SIGINT, SIGTERM, SIGHUP and SIGPIPE from their default action (which ends the process at
// once), as described above. Signals that come together are one request; a signal at least a
// second after the first, or a third one, takes the default action, so a process stuck in its
// shut-down can still be stopped. Creating a window does this too; a program calls it first
// thing so that no moment of its start-up ends by the default action.
void CatchInterruptSignals();

struct WindowClassC {
  std::string name;
  WindowProcedure procedure = nullptr;  // null: DefWindowProc handles everything
  SurfaceKind surface = SurfaceKind::kGame;
};

// Registers a class. A name that is already registered keeps its first record and the call
// returns false, so later windows of that class share the first procedure.
bool RegisterWindowClass(const WindowClassC& windowClass);

inline constexpr int kUseDefault = INT_MIN;  // position chosen by the window system

struct WindowDescC {
  std::string className;
  std::string caption;
  int x = kUseDefault;
  int y = kUseDefault;
  int width = 0;  // client area
  int height = 0;
};

// Creates a hidden window of a registered class. Null when the class is unknown or the window
// system refuses (GetLastError tells which).
WindowHandle CreateWindow(const WindowDescC& desc);

// Sends kMsgDestroy to the window's procedure, then removes the window. Messages still queued
// for it are dropped when dispatched. False for a window that is not live. A game window whose
// SDL window carries the current GL context only hides it (platform/os/sdl_window.h).
bool DestroyWindow(WindowHandle window);

bool IsWindow(WindowHandle window);

enum class ShowCommand { kHide, kShowNormal, kShow, kShowMinimized, kMinimize, kRestore };

// Returns whether the window was visible before the call.
bool ShowWindow(WindowHandle window, ShowCommand command);
// Nothing is painted by this layer; true for a live window.
bool UpdateWindow(WindowHandle window);
// Moves the window and sets its client size. False for a window that is not live.
bool SetWindowPos(WindowHandle window, int x, int y, int width, int height);

struct RectC {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// The window's client area in screen coordinates.
bool GetWindowRect(WindowHandle window, RectC& rect);

// The window with the keyboard focus, null when none of ours has it.
WindowHandle GetFocus();

// Error codes for GetLastError, set by the call that failed.
enum : unsigned long {
  kErrorNone = 0,
  kErrorInvalidWindow = 1,
  kErrorUnknownClass = 2,
  kErrorWindowSystem = 3,
};
unsigned long GetLastError();

// What the gui stand-in provides for tool windows. Every member may be empty.
struct ToolSurfaceC {
  std::function<bool(WindowHandle, const WindowDescC&)> create;
  std::function<void(WindowHandle)> destroy;
  std::function<void(WindowHandle, ShowCommand)> show;
  std::function<bool(WindowHandle, int x, int y, int width, int height)> move;
  std::function<bool(WindowHandle, RectC&)> rect;
};
void SetToolSurface(ToolSurfaceC surface);

// Removes every window without sending messages, forgets the classes and the tool surface,
// clears the message queue and the input state, restores the signal handlers and closes SDL's
// video. For tests and process end.
void ShutdownWindows();

}  // namespace os
