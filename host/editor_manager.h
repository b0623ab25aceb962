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

#include "foundation/ref.h"
#include "host/editor_component.h"
#include "host/window.h"

class GenericEditorC {
 public:
  bool Create(InstanceHandle instance, const std::string& name, const std::string& caption, int x,
              int y, int width, int height, os::ShowCommand showCommand);

  bool AddLabel(const std::string& name, const std::string& caption, int x, int y, int width,
                int height);
  bool AddTextBox(const std::string& name, int x, int y, int width, int height);
  bool AddButton(const std::string& name, const std::string& caption, int x, int y, int width,
                 int height, const std::string& bitmapPath);
  bool AddComboBox(const std::string& name, const std::string& caption, int x, int y, int width,
                   int height);
  bool AddLabelTextBoxPair(const std::string& name, const std::string& caption, int x, int y,
                           int labelWidth, int textWidth, int height);

  // Shown (and repainted) or hidden.
  void SetVisible(bool visible);

  bool HasComponent(const std::string& name) const;
  // The stored control; empty, after a report, when none has the name. The references never
  // own the control.
  RefC<GUIComponentC> GetComponent(const std::string& name, const std::string& caller);
  // The first control, in name order, with the id; empty when none has it.
  RefC<GUIComponentC> GetComponentById(unsigned int id);
  const WindowC& GetWindowRecord() const { return window; }
  const std::string& GetName() const { return name; }

 private:
  bool Insert(const std::string& name, const GUIComponentC& component);

  std::string name;
  WindowC window;
  std::map<std::string, GUIComponentC> controls;
  InstanceHandle instance = nullptr;
};

class EditorManagerC {
 public:
  // The process's registry, created on first use (null when it cannot be allocated). Creating it
  // makes EditorWndProc the procedure of windows created without one.
  static EditorManagerC* Instance();

  void Initialize(InstanceHandle instance, os::ShowCommand showCommand);
  bool IsInitialized() const { return instance != nullptr; }

  GenericEditorC* CreateWindow(const std::string& name, const std::string& caption, int x, int y,
                               int width, int height);
  // The registered window; null, after a report, when none has the name.
  GenericEditorC* GetWindow(const std::string& name, const std::string& caller);
  bool HasWindow(const std::string& name);
  // The control with the id in any window (windows in name order); empty, after a report, when
  // there is none.
  RefC<GUIComponentC> GetComponentRefById(unsigned int id, const std::string& caller);

  bool ReportInitialized() const;
  bool ReportUninitialized() const;

 private:
  std::map<std::string, GenericEditorC> windows;
  InstanceHandle instance = nullptr;
  os::ShowCommand showCommand = os::ShowCommand::kShowNormal;
};

// The procedure of every script-built window.
os::LResult EditorWndProc(os::WindowHandle window, std::uint32_t message, os::WParam wParam,
                          os::LParam lParam);
