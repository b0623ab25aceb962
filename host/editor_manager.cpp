/*
 * Holds the script windows and passes their control events to the scripts. EditorManagerC is a
 * registry created once, on first use, that maps window names to GenericEditorC values. Each
 * GenericEditorC maps control names to GUIComponentC values and gives its controls ids from the
 * world-wide counter. Initialize must come before CreateWindow, because CreateWindow passes on the
 * stored instance and show command; earlier calls are reported and go on. On a command message,
 * EditorWndProc looks up the control by id across all windows. For click and focus-loss
 * notifications it queues the control's event function, with the control's name and current text,
 * on the queue installed through SetMasterGuiCallQueue.
 */
#include "host/editor_manager.h"

#include <iostream>
#include <new>

#include "foundation/streams.h"
#include "foundation/unique_id.h"
#include "host/editor_gui_call.h"
#include "platform/gui/tool_surface.h"

namespace {

// Not owned by this file. While it is null, QueueGuiCall reports the event instead of queueing it.
GuiCallQueueC* gMasterGuiCalls = nullptr;

// Control ids come from the world-wide id counter, so they are unique across all script windows.
int NextControlId() { return static_cast<int>(GetNewUniqueId(0)); }

}  // namespace

void SetMasterGuiCallQueue(GuiCallQueueC* queue) { gMasterGuiCalls = queue; }
GuiCallQueueC* MasterGuiCallQueue() { return gMasterGuiCalls; }

// GenericEditorC ---------------------------------------------------------------------------------

bool GenericEditorC::Create(InstanceHandle newInstance, const std::string& newName,
                            const std::string& caption, int x, int y, int width, int height,
                            os::ShowCommand showCommand) {
  gui::InstallToolSurface();
  // The window's name is its class name; a second window of a name shares the first's class.
  window.Create(newName, caption, newInstance, showCommand, EditorWndProc);
  // The window is created first, then moved and sized to the clamped placement.
  const GuiPlacementC place = GuiPlacementC{x, y, width, height}.Clamped();
  os::SetWindowPos(window.handle, place.x, place.y, place.width, place.height);
  instance = newInstance;
  name = newName;
  // The instance and name are recorded even when no window handle came back.
  return window.handle != nullptr;
}

bool GenericEditorC::Insert(const std::string& controlName, const GUIComponentC& component) {
  // emplace keeps an existing entry: a duplicate control name returns false and drops the new
  // record, though its toolkit control has already been made under the window.
  return controls.emplace(controlName, component).second;
}

bool GenericEditorC::AddLabel(const std::string& controlName, const std::string& caption, int x,
                              int y, int width, int height) {
  // Each Add method ignores the control's own Create result, so its return value only says whether
  // the name was new.
  GUIComponentC component;
  component.CreateLabel(controlName, caption, window.handle, x, y, width, height, NextControlId(),
                        instance);
  return Insert(controlName, component);
}

bool GenericEditorC::AddTextBox(const std::string& controlName, int x, int y, int width,
                                int height) {
  GUIComponentC component;
  component.CreateTextBox(controlName, "", window.handle, x, y, width, height, NextControlId(),
                          instance);
  return Insert(controlName, component);
}

bool GenericEditorC::AddButton(const std::string& controlName, const std::string& caption, int x,
                               int y, int width, int height, const std::string& bitmapPath) {
  GUIComponentC component;
  component.CreateButton(controlName, caption, window.handle, x, y, width, height, NextControlId(),
                         instance, bitmapPath);
  return Insert(controlName, component);
}

bool GenericEditorC::AddComboBox(const std::string& controlName, const std::string& caption, int x,
                                 int y, int width, int height) {
  GUIComponentC component;
  component.CreateComboBox(controlName, caption, window.handle, x, y, width, height,
                           NextControlId(), instance);
  return Insert(controlName, component);
}

bool GenericEditorC::AddLabelTextBoxPair(const std::string& controlName, const std::string& caption,
                                         int x, int y, int labelWidth, int textWidth, int height) {
  // The text box starts where the label ends, both clamped first so the sum stays in range.
  const GuiPlacementC labelPlace = GuiPlacementC{x, y, labelWidth, height}.Clamped();
  // The label is stored as controlName + "Label" and the text box under controlName itself; both
  // are attempted even if the first fails. For example, x = 40000 with labelWidth = 200 puts the
  // label at 32767 and the text box at 32967, which the text box's own clamp brings back to 32767.
  const bool label = AddLabel(controlName + "Label", caption, x, y, labelWidth, height);
  const bool text = AddTextBox(controlName, labelPlace.x + labelPlace.width, y, textWidth, height);
  return label && text;
}

void GenericEditorC::SetVisible(bool visible) {
  if (visible) {
    os::ShowWindow(window.handle, os::ShowCommand::kShow);
    os::UpdateWindow(window.handle);
  } else {
    os::ShowWindow(window.handle, os::ShowCommand::kHide);
  }
}

bool GenericEditorC::HasComponent(const std::string& controlName) const {
  return controls.count(controlName) != 0;
}

RefC<GUIComponentC> GenericEditorC::GetComponent(const std::string& controlName,
                                                 const std::string& caller) {
  auto found = controls.find(controlName);
  if (found != controls.end()) return RefC<GUIComponentC>(&found->second);
  // On a miss the report names the control, the window and the caller, and a null reference is
  // returned.
  ReportError(VP_METHOD("GenericEditorC::GetComponent"),
              " cannot find GUI component: ", controlName, " in window: ", name,
              " in call to method: ", caller);
  return {};
}

RefC<GUIComponentC> GenericEditorC::GetComponentById(unsigned int id) {
  for (auto& [controlName, component] : controls) {
    // The id is compared as unsigned to match the command id passed in. This is a linear scan of
    // this window's controls only.
    if (static_cast<unsigned int>(component.GetId()) == id) return RefC<GUIComponentC>(&component);
  }
  return {};
}

// EditorManagerC ---------------------------------------------------------------------------------

EditorManagerC* EditorManagerC::Instance() {
  // Runs once, on the first call, and registers the script window procedure in the same step. With
  // nothrow new, a failed allocation leaves null for every later call, and EditorWndProc checks
  // for that.
  static EditorManagerC* registry = [] {
    SetScriptWindowProcedure(EditorWndProc);
    return new (std::nothrow) EditorManagerC();
  }();
  return registry;
}

bool EditorManagerC::ReportInitialized() const {
  ReportIllegalOperation("EditorManagerC", "initialized");
  return false;
}

bool EditorManagerC::ReportUninitialized() const {
  ReportIllegalOperation("EditorManagerC", "uninitialized");
  return false;
}

void EditorManagerC::Initialize(InstanceHandle newInstance, os::ShowCommand newShowCommand) {
  // A second Initialize is reported and still overwrites the instance and show command.
  if (IsInitialized()) ReportInitialized();
  instance = newInstance;
  showCommand = newShowCommand;
}

GenericEditorC* EditorManagerC::CreateWindow(const std::string& name, const std::string& caption,
                                             int x, int y, int width, int height) {
  if (!IsInitialized()) ReportUninitialized();
  GenericEditorC window;
  // The window is built before its name is checked. Because the name is always in the map after
  // emplace, whether new or taken, the GetWindow call below never misses.
  window.Create(instance, name, caption, x, y, width, height, showCommand);
  // A taken name keeps its first window; the new one stays on screen, unregistered.
  windows.emplace(name, window);
  return GetWindow(name, "EditorManagerC::CreateWindow");
}

GenericEditorC* EditorManagerC::GetWindow(const std::string& name, const std::string& caller) {
  if (!IsInitialized()) ReportUninitialized();
  auto found = windows.find(name);
  if (found != windows.end()) return &found->second;
  ReportError(VP_METHOD("EditorManagerC::GetWindow"),
              " cannot find GenericEditorC component: ", name, " in call to method: ", caller);
  return nullptr;
}

bool EditorManagerC::HasWindow(const std::string& name) {
  if (!IsInitialized()) ReportUninitialized();
  return windows.count(name) != 0;
}

RefC<GUIComponentC> EditorManagerC::GetComponentRefById(unsigned int id,
                                                        const std::string& caller) {
  if (!IsInitialized()) ReportUninitialized();
  // Windows are searched in map order and the first control with the id is returned. A miss is
  // reported with the caller's name, which for window messages is "WndProc".
  for (auto& [name, window] : windows) {
    RefC<GUIComponentC> component = window.GetComponentById(id);
    if (!component.IsNull()) return component;
  }
  ReportError(VP_METHOD("EditorManagerC::GetComponentRefById"),
              " coount not find winGui component with id: ", id, " in call to method: ", caller);
  return {};
}

// EditorWndProc ----------------------------------------------------------------------------------

namespace {

// The call carries the control's text as it is now, so the script sees what was typed.
void QueueGuiCall(const GUIComponentC& component) {
  const std::string function = component.GetEventName();
  // A control with an empty event name queues nothing and reports nothing.
  if (function.empty()) return;
  GuiCallQueueC* queue = MasterGuiCallQueue();
  if (queue == nullptr) {
    ReportError(VP_METHOD("EditorWndProc"), " no master area to call: ", function,
                " for gui component: ", component.GetName());
    return;
  }
  queue->AddGuiCall(GuiCallC(function, component.GetName(), component.GetText()));
}

// What each control notification prints, and whether it queues the control's call. A combo
// box's choice is not reported to the scripts; its focus loss is.
struct NotificationC {
  int code;
  const char* text;
  bool queuesCall;
};
// The loop below does not stop at the first match, so a code listed twice would print and queue
// twice.
constexpr NotificationC kNotifications[] = {
    {gui::kButtonClicked, "Button Clicked", true},
    {gui::kComboLostFocus, "Lost Focus", true},
    {gui::kEditLostFocus, "kill Focus", true},
    {gui::kComboSelectionChanged, "BM_CLICK ", false},
};

}  // namespace

os::LResult EditorWndProc(os::WindowHandle window, std::uint32_t message, os::WParam wParam,
                          os::LParam lParam) {
  // Closing any script window ends the main loop, and with it the program.
  if (message == os::kMsgDestroy) {
    os::PostQuitMessage(0);
    return 0;
  }
  // Only command messages are examined; every other message goes straight to the default
  // procedure.
  if (message != os::kMsgCommand) return os::DefWindowProc(window, message, wParam, lParam);
  const unsigned int id = gui::CommandId(wParam);
  const int code = os::HighWord(wParam);
  EditorManagerC* registry = EditorManagerC::Instance();
  RefC<GUIComponentC> component;
  // The registry is null only if its allocation failed. In that case no control is found and the
  // message falls through to the default procedure.
  if (registry != nullptr) component = registry->GetComponentRefById(id, "WndProc");
  if (!component.IsNull()) {
    for (const NotificationC& notification : kNotifications) {
      if (notification.code != code) continue;
      std::cout << notification.text << std::endl;
      if (notification.queuesCall) QueueGuiCall(*component);
    }
  }
  // Commands are passed on to the default procedure even after a call has been queued.
  return os::DefWindowProc(window, message, wParam, lParam);
}
