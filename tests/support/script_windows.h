#pragma once
// What the tests of script-built windows share: the window registry made ready (once per
// process, as start-up does) and the host's message loop run until the queue is empty.

#include "host/editor_manager.h"
#include "platform/os/messages.h"

namespace vptest {

inline void InitializeScriptWindows() {
  EditorManagerC* registry = EditorManagerC::Instance();
  static int token = 0;
  if (!registry->IsInitialized()) registry->Initialize(&token, os::ShowCommand::kShowNormal);
}

// Dispatches every waiting message; true when it saw the quit message.
inline bool RunMessageLoop() {
  os::MessageC message;
  while (os::PeekMessage(message)) {
    if (message.code == os::kMsgQuit) return true;
    os::TranslateMessage(message);
    os::DispatchMessage(message);
  }
  return false;
}

}  // namespace vptest
