#pragma once
// The message queue of the os stand-in: one queue for the whole process, read by the host's
// main loop with PeekMessage / DispatchMessage. Window events (close button, minimise, restore,
// wheel) and control notifications from the gui stand-in arrive here as messages and reach the
// procedure of the window they name when they are dispatched.
//
// The queue is filled on the main thread, while PeekMessage runs: it first runs every registered
// event pump (the gui stand-in pumps its toolkit this way), then drains the window system's
// events into the queue, and only then hands out the oldest message. The quit message is not
// queued: PostQuitMessage raises a flag, and PeekMessage returns the quit message once no other
// message is waiting, so everything posted before the quit is still dispatched.
//
// PostMessage may be called from any thread.

#include <cstdint>
#include <functional>

namespace os {

// Identifies a window. It is never dereferenced and never reused within a run, so a message for
// a window that has gone is recognised and dropped. Null means "no window".
struct WindowTag;
using WindowHandle = WindowTag*;

using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;

// Message codes. Parameters:
//  kMsgDestroy     sent (not posted) by DestroyWindow just before the window goes; none.
//  kMsgSize        wParam kSizeRestored / kSizeMinimized / kSizeMaximized.
//  kMsgClose       the close button or an interrupt signal; DefWindowProc destroys the window.
//  kMsgCommand     wParam = MakeWParam(control id, notification code); lParam is the poster's.
//  kMsgMouseWheel  SignedHighWord(wParam) = wheel distance in kWheelDelta units per notch,
//                  positive away from the user.
//  kMsgQuit        window null, wParam = the exit code given to PostQuitMessage.
enum MessageCode : std::uint32_t {
  kMsgNull = 0,
  kMsgDestroy,
  kMsgSize,
  kMsgClose,
  kMsgCommand,
  kMsgMouseWheel,
  kMsgQuit,
};

inline constexpr WParam kSizeRestored = 0;
inline constexpr WParam kSizeMinimized = 1;
inline constexpr WParam kSizeMaximized = 2;
inline constexpr int kWheelDelta = 120;

struct MessageC {
  WindowHandle window = nullptr;
  std::uint32_t code = kMsgNull;
  WParam wParam = 0;
  LParam lParam = 0;
};

// A window procedure. The result is the message's answer; 0 means "handled" for every message
// this queue carries.
using WindowProcedure = LResult (*)(WindowHandle window, std::uint32_t code, WParam wParam,
                                    LParam lParam);

constexpr WParam MakeWParam(std::uint16_t low, std::uint16_t high) {
  return static_cast<WParam>(low) | (static_cast<WParam>(high) << 16);
}
constexpr std::uint16_t LowWord(WParam value) { return static_cast<std::uint16_t>(value & 0xFFFF); }
constexpr std::uint16_t HighWord(WParam value) {
  return static_cast<std::uint16_t>((value >> 16) & 0xFFFF);
}
constexpr std::int16_t SignedHighWord(WParam value) {
  return static_cast<std::int16_t>(HighWord(value));
}

// Appends a message for the window (null: a message for the thread, which dispatching ignores).
// Returns false when the window is not (or no longer) a live window.
bool PostMessage(WindowHandle window, std::uint32_t code, WParam wParam, LParam lParam);

// Asks the loop to end: PeekMessage returns kMsgQuit with this exit code once the queue is empty.
void PostQuitMessage(int exitCode);

// Takes the oldest waiting message. Returns false, leaving `message` as it was, when none waits.
// Never blocks.
bool PeekMessage(MessageC& message);

// Keyboard messages are not queued here (keys are read with GetAsyncKeyState), so there is
// nothing to translate; kept so the loop keeps its steps. Always returns false.
bool TranslateMessage(const MessageC& message);

// Calls the procedure of the message's window and returns its answer. Messages for a window that
// has gone, and the quit message, are dropped with the answer 0.
LResult DispatchMessage(const MessageC& message);

// Calls the window's procedure at once (no queueing); 0 for a window that has gone.
LResult SendMessage(WindowHandle window, std::uint32_t code, WParam wParam, LParam lParam);

// What a procedure falls back on: kMsgClose destroys the window; everything else is ignored.
LResult DefWindowProc(WindowHandle window, std::uint32_t code, WParam wParam, LParam lParam);

// Extra event sources, pumped at the start of every PeekMessage in the order they were added
// (the gui stand-in runs its toolkit's pending events here and posts kMsgCommand messages).
using EventPumpId = int;
EventPumpId AddEventPump(std::function<void()> pump);
void RemoveEventPump(EventPumpId id);

// Drops every waiting message, the quit flag and every event pump. For tests and shut-down.
void ClearMessageQueue();

}  // namespace os
