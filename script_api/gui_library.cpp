// Tool windows for editor-mode scripts: named windows with labels, text boxes, buttons and combo
// boxes whose events call script functions, the file and yes/no/cancel dialogs, and two path
// queries. The windows belong to the script-window registry; these functions read their
// arguments and call it. None has a failure result: a missing window or control is reported by
// the registry and the call ends without touching any window.

#include "host/editor_dialogs.h"
#include "host/editor_manager.h"
#include "script_api/component_binding.h"
#include "script_api/manifest.h"

namespace {

// The registry's window, or null after its report (or when the registry could not be made).
GenericEditorC* FindWindow(const std::string& window, const char* label) {
  // The registry instance can be null, and this lookup checks for that before asking it for a
  // window.
  EditorManagerC* registry = EditorManagerC::Instance();
  // GetWindow makes the missing-window report itself, under the caller's label.
  return registry == nullptr ? nullptr : registry->GetWindow(window, label);
}

// What the functions address: the registry itself, a window by its name, or a control by its
// window's name and its own. A lookup that finds nothing has reported, and the call ends without
// touching any window.
struct GuiRegistryKindC {
  // Reads no arguments and leaves the address's read count as it is. This way CppCreateWindow's
  // six arguments all go straight to CreateWindow.
  template <class Address>
  static EditorManagerC* Resolve(lua_State*, const char*, Address&) {
    return EditorManagerC::Instance();
  }
};

// Reads the window name as the first argument. It records how many stack slots that took in
// address.indicesRead, so the binding reads the remaining arguments after it.
struct GuiWindowKindC {
  template <class Address>
  static GenericEditorC* Resolve(lua_State* state, const char* label, Address& address) {
    std::string window;
    address.indicesRead = ScriptPop(state, window, label);
    return FindWindow(window, label);
  }
};

// Reads the window name, then the control name. When the window is found, it answers the raw
// pointer held by the handle GetComponent returns. GetComponent is given the same label for its
// own report.
struct GuiControlKindC {
  template <class Address>
  static GUIComponentC* Resolve(lua_State* state, const char* label, Address& address) {
    std::string window, name;
    address.indicesRead = ReadArgs(state, label, window, name);
    GenericEditorC* editor = FindWindow(window, label);
    return editor == nullptr ? nullptr : editor->GetComponent(name, label).Get();
  }
};

// These kinds are instances because the binding templates take them as non-type template
// arguments.
constexpr GuiRegistryKindC kGuiRegistryKind{};
constexpr GuiWindowKindC kGuiWindowKind{};
constexpr GuiControlKindC kGuiControlKind{};

// A new control's event. The control is found again by its name, so a name that was already
// taken gets the event on the control that kept it; the registry is asked for the window again
// too, and says again, as every lookup of it does, when it is still uninitialised.
void SetEventName(GenericEditorC& editor, const std::string& name, const std::string& event) {
  EditorManagerC::Instance()->HasWindow(editor.GetName());
  // HasComponent is checked first, so GetComponent is called only when the name exists. A failed
  // add therefore sets no event and makes no second report.
  if (editor.HasComponent(name)) editor.GetComponent(name, "SetEventName")->eventName = event;
}

// The event name is set after the add, because the control must exist before it can be found again
// by its name.
constexpr auto kAddLabelTextBoxPair = [](GenericEditorC& editor, const std::string& name,
                                         const std::string& caption, int x, int y, int labelWidth,
                                         int textWidth, int height, const std::string& enterEvent) {
  editor.AddLabelTextBoxPair(name, caption, x, y, labelWidth, textWidth, height);
  SetEventName(editor, name, enterEvent);
};

constexpr auto kAddButton = [](GenericEditorC& editor, const std::string& name,
                               const std::string& caption, int x, int y, int width, int height,
                               const std::string& clickEvent, const std::string& icon) {
  editor.AddButton(name, caption, x, y, width, height, icon);
  SetEventName(editor, name, clickEvent);
};

constexpr auto kAddComboBox = [](GenericEditorC& editor, const std::string& name,
                                 const std::string& caption, int x, int y, int width, int height,
                                 const std::string& selectEvent) {
  editor.AddComboBox(name, caption, x, y, width, height);
  SetEventName(editor, name, selectEvent);
};

// A positive answer maps to "yes", zero to "no", and any negative value to "cancel". For example,
// -1 gives "cancel". The result is the one string Push leaves.
int YesNoCancel(lua_State* state, const char* label) {
  std::string caption, text;
  ReadArgs(state, label, caption, text);
  const int answer = GetYesNoCancelFromDialouge(caption, text);
  return Push(state, std::string(answer > 0 ? "yes" : answer == 0 ? "no" : "cancel"));
}

// Reads no arguments, and any given are ignored. The answer is the directory string.
int EngineDirectory(lua_State* state, const char*) {
  return Push(state, GetCurrentDirectoryString());
}

int EnginePath(lua_State* state, const char*) { return Push(state, GetEnginePath()); }

// Pushes the chosen paths as one list table. An empty vector gives an empty table.
int OpenBrowser(lua_State* state, const char*) {
  return PushStringList(state, GetFileFromOpenBrowser());
}

// The argument is read and passed to the save dialog as it is.
int SaveBrowser(lua_State* state, const char* label) {
  std::string text;
  ReadArgs(state, label, text);
  return Push(state, GetFileFromSaveBrowser(text));
}

// A missing window or control answers "": the row has no failure result to give.
int GetComponentText(lua_State* state, const char* label) {
  // Resolves through the control kind, which has already reported a missing window or control. The
  // empty string keeps the answer at exactly one result, even when nothing was found.
  const GUIComponentC* control = GetComponentSafe<kGuiControlKind>(state, label);
  return Push(state, control == nullptr ? std::string() : control->GetText());
}

// Asks without the lookups' reports: a missing window is an answer here, not a fault.
int GetComponentExists(lua_State* state, const char* label) {
  // Reads the two names directly instead of through a kind, so no lookup makes a report.
  std::string window, name;
  ReadArgs(state, label, window, name);
  EditorManagerC* registry = EditorManagerC::Instance();
  // The short-circuit order matters here. HasWindow runs before GetWindow, so GetWindow is called
  // only for a window that exists and never reports. An absent registry answers false.
  const bool exists = registry != nullptr && registry->HasWindow(window) &&
                      registry->GetWindow(window, label)->HasComponent(name);
  return Push(state, exists);
}

using Text = std::string;

// kNoFailure marks plain bodies whose answer stands even when nothing was found. kSilentAction
// marks the builders and setters, which end quietly after the registry's report.
constexpr ScriptFamilyE kNoFailure = ScriptFamilyE::kNoFailure;
constexpr ScriptFamilyE kSilentAction = ScriptFamilyE::kSilentAction;

// For the bound rows, the types after the kind must match the callee's parameters that follow the
// resolved object. For example, CppCreateButton resolves the window from its first string, then
// reads name, caption, four ints and two strings into kAddButton. The parameter text in each row
// must list the addressing arguments first, in the same order.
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
    {"CppCreateWindow",
     ComponentActionDefaults<kGuiRegistryKind, &EditorManagerC::CreateWindow, Text, Text, int, int,
                             int, int>,
     kSilentAction,
     "name string, caption string, x integer, y integer, width integer, height integer", "",
     "Creates and shows a tool window named `name` at (x, y), `width` by `height` pixels; its "
     "controls are then added by that name."},
    {"CppCreateLabelTextBoxPair",
     ComponentActionDefaults<kGuiWindowKind, kAddLabelTextBoxPair, Text, Text, int, int, int, int,
                             int, Text>,
     kSilentAction,
     "window string, name string, caption string, x integer, y integer, labelWidth integer, "
     "textWidth integer, height integer, enterEvent string",
     "",
     "Adds a label and a text box at (x, y) pixels in the window; pressing return in the box "
     "queues the event `enterEvent` for `SafeGuiCall`."},
    {"CppCreateButton",
     ComponentActionDefaults<kGuiWindowKind, kAddButton, Text, Text, int, int, int, int, Text,
                             Text>,
     kSilentAction,
     "window string, name string, caption string, x integer, y integer, width integer, "
     "height integer, clickEventName string, icon string",
     "",
     "Adds a button at (x, y), `width` by `height` pixels (with the bitmap `icon` when not \"\"); "
     "a click queues the event `clickEventName` for `SafeGuiCall`."},
    {"CppCreateComboBox",
     ComponentActionDefaults<kGuiWindowKind, kAddComboBox, Text, Text, int, int, int, int, Text>,
     kSilentAction,
     "window string, name string, caption string, x integer, y integer, width integer, "
     "height integer, selectEventName string",
     "",
     "Adds a drop-down list at (x, y), `width` by `height` pixels; choosing an entry queues "
     "`selectEventName` for `SafeGuiCall`."},
    {"CppSetWindowEnabled",
     ComponentActionDefaults<kGuiWindowKind, &GenericEditorC::SetVisible, bool>, kSilentAction,
     "window string, enabled boolean", "", "Shows the window when true, hides it when false."},
    {"CppSetComponentEnabled",
     ComponentActionDefaults<kGuiControlKind, &GUIComponentC::SetEnabled, bool>, kSilentAction,
     "window string, name string, enabled boolean", "",
     "Shows or hides the window's control `name`."},
    {"CppSetComponentText", ComponentActionDefaults<kGuiControlKind, &GUIComponentC::SetText, Text>,
     kSilentAction, "window string, name string, text string", "",
     "Sets the text of the window's control `name`."},
    {"CppGetComponentText", GetComponentText, kNoFailure, "window string, name string",
     "text string", "Answers the text of the window's control `name`."},
    {"CppGetComponentExists", GetComponentExists, kNoFailure, "window string, name string",
     "exists boolean", "Answers whether the window exists and has a control named `name`."},
    {"CppCreateLabel",
     ComponentActionDefaults<kGuiWindowKind, &GenericEditorC::AddLabel, Text, Text, int, int, int,
                             int>,
     kSilentAction,
     "window string, name string, caption string, x integer, y integer, width integer, "
     "height integer",
     "", "Adds a text label at (x, y), `width` by `height` pixels, to the window."},
    {"CppAddStringComponent",
     ComponentActionDefaults<kGuiControlKind, &GUIComponentC::AddString, Text>, kSilentAction,
     "window string, name string, text string", "",
     "Appends `text` to the entries of the drop-down list `name`."},
    {"CppClearStringComponents",
     ComponentActionDefaults<kGuiControlKind, &GUIComponentC::ClearStrings>, kSilentAction,
     "window string, name string", "", "Empties the drop-down list `name`."},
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

// Both native functions and the Lua wrappers are registered under "gui".
const ScriptLibraryC kGuiLibrary = {
    "gui", "BuildGuiLibrary", kFunctions, kWrappers,
    "Tool windows that scripts build: windows hold named controls, and a control's events are "
    "queued and handed to the area's `SafeGuiCall(text, functionName, controlName)` at the start "
    "of the next frame. The Lua wrappers below are the short forms scripts use. Also file dialogs "
    "and the engine's paths."};
