// Tool windows for editor-mode scripts: named windows with labels, text boxes, buttons and combo
// boxes whose events call script functions, the file and yes/no/cancel dialogs, and two path
// queries. The windows belong to the script-window registry; these functions read their
// arguments and call it. None has a failure result: a missing window or control is reported by
// the registry and the call ends without touching any window.

#include "host/editor_dialogs.h"
#include "host/editor_manager.h"
#include "script_api/manifest.h"

namespace {

// The registry's window, or null after its report (or when the registry could not be made).
GenericEditorC* FindWindow(const std::string& window, const char* label) {
  EditorManagerC* registry = EditorManagerC::Instance();
  return registry == nullptr ? nullptr : registry->GetWindow(window, label);
}

RefC<GUIComponentC> FindControl(const std::string& window, const std::string& name,
                                const char* label) {
  GenericEditorC* editor = FindWindow(window, label);
  return editor == nullptr ? RefC<GUIComponentC>() : editor->GetComponent(name, label);
}

// A new control's event: the window and the control are looked up again by name, so a name
// that was already taken gets the event on the control that kept it.
void SetEventName(const std::string& window, const std::string& name, const std::string& event,
                  const char* label) {
  const RefC<GUIComponentC> control = FindControl(window, name, label);
  if (!control.IsNull()) control->eventName = event;
}

int YesNoCancel(lua_State* state, const char* label) {
  std::string caption, text;
  ReadArgs(state, label, caption, text);
  const int answer = GetYesNoCancelFromDialouge(caption, text);
  return Push(state, std::string(answer > 0 ? "yes" : answer == 0 ? "no" : "cancel"));
}

int EngineDirectory(lua_State* state, const char*) {
  return Push(state, GetCurrentDirectoryString());
}

int EnginePath(lua_State* state, const char*) { return Push(state, GetEnginePath()); }

int OpenBrowser(lua_State* state, const char*) {
  return PushStringList(state, GetFileFromOpenBrowser());
}

int SaveBrowser(lua_State* state, const char* label) {
  std::string text;
  ReadArgs(state, label, text);
  return Push(state, GetFileFromSaveBrowser(text));
}

int CreateWindow(lua_State* state, const char* label) {
  std::string name, caption;
  int x = 0, y = 0, width = 0, height = 0;
  ReadArgs(state, label, name, caption, x, y, width, height);
  EditorManagerC* registry = EditorManagerC::Instance();
  if (registry == nullptr) return kScriptFailure;
  registry->CreateWindow(name, caption, x, y, width, height);
  return 0;
}

int CreateLabelTextBoxPair(lua_State* state, const char* label) {
  std::string window, name, caption, enterEvent;
  int x = 0, y = 0, labelWidth = 0, textWidth = 0, height = 0;
  ReadArgs(state, label, window, name, caption, x, y, labelWidth, textWidth, height, enterEvent);
  GenericEditorC* editor = FindWindow(window, label);
  if (editor == nullptr) return kScriptFailure;
  editor->AddLabelTextBoxPair(name, caption, x, y, labelWidth, textWidth, height);
  SetEventName(window, name, enterEvent, label);
  return 0;
}

int CreateButton(lua_State* state, const char* label) {
  std::string window, name, caption, clickEvent, icon;
  int x = 0, y = 0, width = 0, height = 0;
  ReadArgs(state, label, window, name, caption, x, y, width, height, clickEvent, icon);
  GenericEditorC* editor = FindWindow(window, label);
  if (editor == nullptr) return kScriptFailure;
  editor->AddButton(name, caption, x, y, width, height, icon);
  SetEventName(window, name, clickEvent, label);
  return 0;
}

int CreateComboBox(lua_State* state, const char* label) {
  std::string window, name, caption, selectEvent;
  int x = 0, y = 0, width = 0, height = 0;
  ReadArgs(state, label, window, name, caption, x, y, width, height, selectEvent);
  GenericEditorC* editor = FindWindow(window, label);
  if (editor == nullptr) return kScriptFailure;
  editor->AddComboBox(name, caption, x, y, width, height);
  SetEventName(window, name, selectEvent, label);
  return 0;
}

int CreateLabel(lua_State* state, const char* label) {
  std::string window, name, caption;
  int x = 0, y = 0, width = 0, height = 0;
  ReadArgs(state, label, window, name, caption, x, y, width, height);
  GenericEditorC* editor = FindWindow(window, label);
  if (editor == nullptr) return kScriptFailure;
  editor->AddLabel(name, caption, x, y, width, height);
  return 0;
}

int SetWindowEnabled(lua_State* state, const char* label) {
  std::string window;
  bool enabled = false;
  ReadArgs(state, label, window, enabled);
  GenericEditorC* editor = FindWindow(window, label);
  if (editor == nullptr) return kScriptFailure;
  editor->SetVisible(enabled);
  return 0;
}

int SetComponentEnabled(lua_State* state, const char* label) {
  std::string window, name;
  bool enabled = false;
  ReadArgs(state, label, window, name, enabled);
  const RefC<GUIComponentC> control = FindControl(window, name, label);
  if (control.IsNull()) return kScriptFailure;
  control->SetEnabled(enabled);
  return 0;
}

int SetComponentText(lua_State* state, const char* label) {
  std::string window, name, text;
  ReadArgs(state, label, window, name, text);
  const RefC<GUIComponentC> control = FindControl(window, name, label);
  if (control.IsNull()) return kScriptFailure;
  control->SetText(text);
  return 0;
}

int GetComponentText(lua_State* state, const char* label) {
  std::string window, name;
  ReadArgs(state, label, window, name);
  const RefC<GUIComponentC> control = FindControl(window, name, label);
  return Push(state, control.IsNull() ? std::string() : control->GetText());
}

// Asks without the lookups' reports: a missing window is an answer here, not a fault.
int GetComponentExists(lua_State* state, const char* label) {
  std::string window, name;
  ReadArgs(state, label, window, name);
  EditorManagerC* registry = EditorManagerC::Instance();
  const bool exists = registry != nullptr && registry->HasWindow(window) &&
                      registry->GetWindow(window, label)->HasComponent(name);
  return Push(state, exists);
}

int AddStringComponent(lua_State* state, const char* label) {
  std::string window, name, text;
  ReadArgs(state, label, window, name, text);
  const RefC<GUIComponentC> control = FindControl(window, name, label);
  if (control.IsNull()) return kScriptFailure;
  control->AddString(text);
  return 0;
}

int ClearStringComponents(lua_State* state, const char* label) {
  std::string window, name;
  ReadArgs(state, label, window, name);
  const RefC<GUIComponentC> control = FindControl(window, name, label);
  if (control.IsNull()) return kScriptFailure;
  control->ClearStrings();
  return 0;
}

constexpr ScriptFamilyE kNoFailure = ScriptFamilyE::kNoFailure;
constexpr ScriptFamilyE kSilentAction = ScriptFamilyE::kSilentAction;

constexpr ScriptFunctionRowC kFunctions[] = {
    {"CppGetYesNoCancelFromDialogue", YesNoCancel, kNoFailure, "caption string, text string",
     "answer string",
     "Shows a yes/no/cancel message box and waits; answers \"yes\", \"no\" or \"cancel\"."},
    {"CppGetEngineDirectory", EngineDirectory, kNoFailure, "", "directory string",
     "Answers the process's current directory (the project folder it was started in)."},
    {"CppGetEnginePath", EnginePath, kNoFailure, "", "path string",
     "Answers the full path of the running executable."},
    {"CppGetFileFromOpenBrowser", OpenBrowser, kNoFailure, "", "paths table",
     "Shows a file-open dialog and waits; answers the chosen paths as a {list} (empty when "
     "cancelled)."},
    {"CppGetFileFromSaveBrowser", SaveBrowser, kNoFailure, "text string", "path string",
     "Shows a file-save dialog and waits; answers the chosen path, \"\" when cancelled (the "
     "argument is not used)."},
    {"CppCreateWindow", CreateWindow, kSilentAction,
     "name string, caption string, x integer, y integer, width integer, height integer", "",
     "Creates and shows a tool window named `name` at (x, y), `width` by `height` pixels; its "
     "controls are then added by that name."},
    {"CppCreateLabelTextBoxPair", CreateLabelTextBoxPair, kSilentAction,
     "window string, name string, caption string, x integer, y integer, labelWidth integer, "
     "textWidth integer, height integer, enterEvent string",
     "",
     "Adds a label and a text box at (x, y) pixels in the window; pressing return in the box "
     "queues the event `enterEvent` for `SafeGuiCall`."},
    {"CppCreateButton", CreateButton, kSilentAction,
     "window string, name string, caption string, x integer, y integer, width integer, "
     "height integer, clickEventName string, icon string",
     "",
     "Adds a button at (x, y), `width` by `height` pixels (with the bitmap `icon` when not \"\"); "
     "a click queues the event `clickEventName` for `SafeGuiCall`."},
    {"CppCreateComboBox", CreateComboBox, kSilentAction,
     "window string, name string, caption string, x integer, y integer, width integer, "
     "height integer, selectEventName string",
     "",
     "Adds a drop-down list at (x, y), `width` by `height` pixels; choosing an entry queues "
     "`selectEventName` for `SafeGuiCall`."},
    {"CppSetWindowEnabled", SetWindowEnabled, kSilentAction, "window string, enabled boolean", "",
     "Shows the window when true, hides it when false."},
    {"CppSetComponentEnabled", SetComponentEnabled, kSilentAction,
     "window string, name string, enabled boolean", "",
     "Shows or hides the window's control `name`."},
    {"CppSetComponentText", SetComponentText, kSilentAction,
     "window string, name string, text string", "",
     "Sets the text of the window's control `name`."},
    {"CppGetComponentText", GetComponentText, kNoFailure, "window string, name string",
     "text string", "Answers the text of the window's control `name`."},
    {"CppGetComponentExists", GetComponentExists, kNoFailure, "window string, name string",
     "exists boolean", "Answers whether the window exists and has a control named `name`."},
    {"CppCreateLabel", CreateLabel, kSilentAction,
     "window string, name string, caption string, x integer, y integer, width integer, "
     "height integer",
     "", "Adds a text label at (x, y), `width` by `height` pixels, to the window."},
    {"CppAddStringComponent", AddStringComponent, kSilentAction,
     "window string, name string, text string", "",
     "Appends `text` to the entries of the drop-down list `name`."},
    {"CppClearStringComponents", ClearStringComponents, kSilentAction, "window string, name string",
     "", "Empties the drop-down list `name`."},
};

// Each wrapper forwards its parameters unchanged; only the two getters return.
constexpr ScriptWrapperRowC kWrappers[] = {
    {"CreateWindow", "name, caption, x, y, width, height", "CppCreateWindow", false,
     "Creates and shows the tool window `name` (sizes in pixels)."},
    {"CreateLabelTextBoxPair",
     "window, name, caption, x, y, labelWidth, textWidth, height, enterEvent",
     "CppCreateLabelTextBoxPair", false,
     "Adds a label and text box to the window; return in the box queues `enterEvent`."},
    {"CreateLabel", "window, name, caption, x, y, width, height", "CppCreateLabel", false,
     "Adds a text label to the window."},
    {"CreateButton", "window, name, caption, x, y, width, height, clickEventName, icon",
     "CppCreateButton(window, name, caption, x, y, width, height, clickEventName, icon or \"\")",
     false, "Adds a button to the window; `icon` may be left out."},
    {"CreateComboBox", "window, name, caption, x, y, width, height, selectEventName",
     "CppCreateComboBox", false, "Adds a drop-down list to the window."},
    {"EnableWindow", "window", "CppSetWindowEnabled(window, true)", false, "Shows the window."},
    {"DisableWindow", "window", "CppSetWindowEnabled(window, false)", false, "Hides the window."},
    {"EnableComponent", "window, name", "CppSetComponentEnabled(window, name, true)", false,
     "Shows the window's control `name`."},
    {"DisableComponent", "window, name", "CppSetComponentEnabled(window, name, false)", false,
     "Hides the window's control `name`."},
    {"SetComponentText", "window, name, text", "CppSetComponentText", false,
     "Sets the text of the window's control `name`."},
    {"GetComponentText", "window, name", "CppGetComponentText", true,
     "Answers the text of the window's control `name`."},
    {"GetComponentExists", "window, name", "CppGetComponentExists", true,
     "Answers whether the window has a control named `name`."},
    {"AddStringComponent", "window, name, text", "CppAddStringComponent", false,
     "Appends `text` to the drop-down list `name`."},
    {"ClearStringComponents", "window, name", "CppClearStringComponents", false,
     "Empties the drop-down list `name`."},
};

}  // namespace

const ScriptLibraryC kGuiLibrary = {
    "gui", "BuildGuiLibrary", kFunctions, kWrappers,
    "Tool windows that scripts build: windows hold named controls, and a control's events are "
    "queued and handed to the area's `SafeGuiCall(text, functionName, controlName)` at the start "
    "of the next frame. The Lua wrappers below are the short forms scripts use. Also file dialogs "
    "and the engine's paths."};
