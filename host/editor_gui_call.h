#pragma once
// A pending call of a script function caused by a control of a script-built window, and the
// queue such calls go to: the master area's (area 0), which runs them in its next script phase
// through "SafeGuiCall". The world installs area 0's queue here when that area exists.

#include <string>

struct GuiCallC {
  GuiCallC(std::string functionName, std::string controlName, std::string controlText)
      : functionName(std::move(functionName)),
        controlName(std::move(controlName)),
        controlText(std::move(controlText)) {}

  std::string functionName;
  std::string controlName;
  std::string controlText;  // read when the call was queued
};

class GuiCallQueueC {
 public:
  virtual ~GuiCallQueueC() = default;
  virtual void AddGuiCall(const GuiCallC& call) = 0;
};

// Area 0's queue, or null while there is no area 0.
void SetMasterGuiCallQueue(GuiCallQueueC* queue);
GuiCallQueueC* MasterGuiCallQueue();
