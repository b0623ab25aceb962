/*
 * Keeps one process-wide message queue behind a mutex, plus a list of event pumps that has no
 * lock. PeekMessage runs the pumps, drains the window system into the queue, then pops the oldest
 * message. The quit message is held as a flag and handed out only once the queue is empty.
 * Dispatching and sending both reach the window's procedure through one lookup, which answers 0
 * for a window that has gone.
 */
#include "platform/os/messages.h"

#include <deque>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/os/os_internal.h"
#include "platform/os/window.h"

namespace os {
namespace {

// A second PostQuitMessage before the quit is taken only replaces quitCode; one quit message comes
// out.
struct QueueC {
  std::mutex mutex;
  std::deque<MessageC> messages;
  bool quitPosted = false;
  int quitCode = 0;
};

// A function-local static is built on first use with thread-safe initialisation, so a PostMessage
// from another thread finds a ready queue.
QueueC& Queue() {
  static QueueC queue;
  return queue;
}

struct PumpC {
  EventPumpId id;
  std::function<void()> pump;
};
std::vector<PumpC> gPumps;
EventPumpId gNextPumpId = 1;
bool gPumping = false;

// A pump may add or remove pumps, or (through a procedure it calls) peek again; it runs over a
// copy and never re-enters itself.
void RunEventPumps() {
  if (gPumping) return;
  gPumping = true;
  // Iterating a copy keeps the loop valid when a pump edits gPumps; a pump removed mid-run still
  // runs this round.
  std::vector<PumpC> pumps = gPumps;
  for (PumpC& entry : pumps) entry.pump();
  gPumping = false;
}

}  // namespace

bool PostMessage(WindowHandle window, std::uint32_t code, WParam wParam, LParam lParam) {
  // A null window is accepted as a thread message; only a non-null window that is not live is
  // refused.
  if (window != nullptr && !detail::IsLiveWindow(window)) {
    detail::SetLastError(kErrorInvalidWindow);
    return false;
  }
  QueueC& queue = Queue();
  std::lock_guard lock(queue.mutex);
  queue.messages.push_back(MessageC{window, code, wParam, lParam});
  return true;
}

void PostQuitMessage(int exitCode) {
  QueueC& queue = Queue();
  std::lock_guard lock(queue.mutex);
  queue.quitPosted = true;
  queue.quitCode = exitCode;
}

bool PeekMessage(MessageC& message) {
  RunEventPumps();
  detail::PumpWindowSystem();
  QueueC& queue = Queue();
  std::lock_guard lock(queue.mutex);
  if (!queue.messages.empty()) {
    message = queue.messages.front();
    queue.messages.pop_front();
    return true;
  }
  if (queue.quitPosted) {
    queue.quitPosted = false;
    // After PostQuitMessage(3) this yields window null, wParam 3; the flag is cleared, so the next
    // peek returns false.
    message = MessageC{nullptr, kMsgQuit, static_cast<WParam>(queue.quitCode), 0};
    return true;
  }
  return false;
}

bool TranslateMessage(const MessageC&) { return false; }

LResult DispatchMessage(const MessageC& message) {
  if (message.window == nullptr) return 0;
  return detail::CallProcedure(message.window, message.code, message.wParam, message.lParam);
}

LResult SendMessage(WindowHandle window, std::uint32_t code, WParam wParam, LParam lParam) {
  return detail::CallProcedure(window, code, wParam, lParam);
}

LResult DefWindowProc(WindowHandle window, std::uint32_t code, WParam, LParam) {
  if (code == kMsgClose) DestroyWindow(window);
  return 0;
}

EventPumpId AddEventPump(std::function<void()> pump) {
  EventPumpId id = gNextPumpId++;
  gPumps.push_back(PumpC{id, std::move(pump)});
  return id;
}

void RemoveEventPump(EventPumpId id) {
  std::erase_if(gPumps, [id](const PumpC& entry) { return entry.id == id; });
}

void ClearMessageQueue() {
  gPumps.clear();
  QueueC& queue = Queue();
  std::lock_guard lock(queue.mutex);
  queue.messages.clear();
  queue.quitPosted = false;
  queue.quitCode = 0;
}

}  // namespace os
