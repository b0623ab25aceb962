#pragma once
// One control of a script-built window: a button, a bordered label, a text box or a sorted
// combo box at a fixed place in its window. The record is a plain value (the windows keep their
// controls by value); the control itself lives in the gui layer until its window goes.

#include <string>

#include "foundation/type_name.h"
#include "host/window.h"
#include "platform/gui/gui.h"
#include "platform/os/messages.h"

// Misuse of the script-window classes is reported on one line and the call carries on, as a
// call on a missing control does: "ERROR: performed illegal operation on " subject " was " state.
void ReportIllegalOperation(const char* subject, const char* state);

// Where a tool window or a control goes, as scripts give it: any integers. Clamped, positions lie
// within the 16-bit coordinates of the window system and sizes between 0 and that limit, so
// neither the toolkit nor the arithmetic of a label and text-box pair ever sees more.
struct GuiPlacementC {
  int x = 0, y = 0, width = 0, height = 0;
  GuiPlacementC Clamped() const;
};
inline constexpr int kMaxGuiCoordinate = 32767;

class GUIComponentC {
 public:
  enum KindE { kButton = 1, kLabel = 2, kTextBox = 3, kComboBox = 4 };

  bool CreateButton(const std::string& name, const std::string& caption, os::WindowHandle parent,
                    int x, int y, int width, int height, int id, InstanceHandle instance,
                    const std::string& bitmapPath);
  bool CreateLabel(const std::string& name, const std::string& caption, os::WindowHandle parent,
                   int x, int y, int width, int height, int id, InstanceHandle instance);
  bool CreateTextBox(const std::string& name, const std::string& caption, os::WindowHandle parent,
                     int x, int y, int width, int height, int id, InstanceHandle instance);
  bool CreateComboBox(const std::string& name, const std::string& caption, os::WindowHandle parent,
                      int x, int y, int width, int height, int id, InstanceHandle instance);

  std::string GetName() const;
  std::string GetEventName() const { return eventName; }
  int GetId() const;
  std::string GetText() const;
  void SetText(const std::string& text);
  // Shows or hides; a script-built control is never greyed.
  void SetEnabled(bool flag);
  void AddString(const std::string& text);
  void ClearStrings();

  bool ReportInitialized() const;
  bool ReportUninitialized() const;

  bool IsCreated() const { return created; }
  int GetKind() const { return kind; }
  gui::Handle GetControlWindow() const { return control; }
  gui::Rect GetRect() const { return {x, y, width, height}; }

  // The script function to call for the control; written directly by the GUI script library.
  std::string eventName;

 private:
  bool Create(KindE kind, const std::string& name, const std::string& caption,
              os::WindowHandle parent, int x, int y, int width, int height, int id,
              bool bitmapStyle);

  bool created = false;
  std::string name;
  int kind = 0;
  gui::Handle control = gui::kNoHandle;
  os::WindowHandle parent = nullptr;
  int x = 0, y = 0, width = 0, height = 0;
  int id = 0;
  gui::Handle bitmap = gui::kNoHandle;
};

VP_CLASS_NAME(GUIComponentC)
