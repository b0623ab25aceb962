#pragma once
// The registry of script-built tool windows (one per process), one such window with its
// controls, and the procedure every such window shares. The procedure turns control events into
// queued calls of script functions for area 0 (host/editor_gui_call.h).
//
// Windows and controls are created on script request and kept until the process ends; a name
// already taken keeps its first entry. Lookups that find nothing report and give null. Main
// thread only.

#include <map>
#include <string>

#include "host/editor_component.h"
#include "platform/os/window.h"

// The window record of a script-built window: its handle and the class registered for it.
struct EditorWindowRecordC {
  os::WindowHandle handle = nullptr;
  os::WindowClassC windowClass;
};

class GenericEditorC {
 public:
  bool Create(const void* instance, const std::string& name, const std::string& caption, int x, int y, int width,
              int height, os::ShowCommand showCommand);

  bool AddLabel(const std::string& name, const std::string& caption, int x, int y, int width, int height);
  bool AddTextBox(const std::string& name, int x, int y, int width, int height);
  bool AddButton(const std::string& name, const std::string& caption, int x, int y, int width, int height,
                 const std::string& bitmapPath);
  bool AddComboBox(const std::string& name, const std::string& caption, int x, int y, int width, int height);
  bool AddLabelTextBoxPair(const std::string& name, const std::string& caption, int x, int y, int labelWidth,
                           int textWidth, int height);

  bool HasComponent(const std::string& name) const;
  // The stored control; null, after a report, when none has the name.
  GUIComponentC* GetComponent(const std::string& name, const std::string& caller);
  // The first control, in name order, with the id; null when none has it.
  GUIComponentC* GetComponentById(unsigned int id);
  const EditorWindowRecordC& GetWindowRecord() const { return window; }
  const std::string& GetName() const { return name; }

 private:
  bool Insert(const std::string& name, const GUIComponentC& component);

  std::string name;
  EditorWindowRecordC window;
  std::map<std::string, GUIComponentC> controls;
  const void* instance = nullptr;
};

class EditorManagerC {
 public:
  // The process's registry, created on first use (null when it cannot be allocated).
  static EditorManagerC* Instance();

  void Initialize(const void* instance, os::ShowCommand showCommand);
  bool IsInitialized() const { return instance != nullptr; }

  GenericEditorC* CreateWindow(const std::string& name, const std::string& caption, int x, int y, int width,
                               int height);
  // The registered window; null, after a report, when none has the name.
  GenericEditorC* GetWindow(const std::string& name, const std::string& caller);
  bool HasWindow(const std::string& name);
  // The control with the id in any window (windows in name order); null, after a report, when
  // there is none.
  GUIComponentC* GetComponentRefById(unsigned int id, const std::string& caller);

  bool ReportInitialized() const;
  bool ReportUninitialized() const;

 private:
  std::map<std::string, GenericEditorC> windows;
  const void* instance = nullptr;
  os::ShowCommand showCommand = os::ShowCommand::kShowNormal;
};

// The procedure of every script-built window.
os::LResult EditorWndProc(os::WindowHandle window, std::uint32_t message, os::WParam wParam, os::LParam lParam);
