/*
 * Creates and drives one script-built control through the gui layer. Each CreateX method fixes the
 * control kind (and, for a button, an optional bitmap) and passes it to the private Create. Create
 * clamps the placement, makes the toolkit control under the parent's tool window and records name,
 * kind, parent, clamped place and id in the value. The record is marked created even when the
 * toolkit returns no handle, so later calls still reach the gui layer with that handle. Each
 * accessor reports a call on an uncreated record and then carries on, except GetText, which
 * returns an empty string.
 */
#include "host/editor_component.h"

#include <algorithm>
#include <iostream>

#include "foundation/path.h"
#include "foundation/streams.h"
#include "platform/gui/tool_surface.h"

// The lock is held while the line is written, so the line goes out as one piece relative to other
// writers that take StreamMutex.
void ReportIllegalOperation(const char* subject, const char* state) {
  StreamLockC lock(StreamMutex());
  gErrorStream << "ERROR: performed illegal operation on " << subject << " was " << state
               << LineEnd;
}

namespace {

// A combo box, and any value the switch does not name, leaves the switch and gets kCombo.
gui::ControlKind ToolkitKind(GUIComponentC::KindE kind) {
  switch (kind) {
    case GUIComponentC::kButton: return gui::ControlKind::kButton;
    case GUIComponentC::kLabel: return gui::ControlKind::kLabel;
    case GUIComponentC::kTextBox: return gui::ControlKind::kEdit;
    case GUIComponentC::kComboBox: break;
  }
  return gui::ControlKind::kCombo;
}

}  // namespace

// Positions go to [-32767, 32767] and sizes to [0, 32767]; for example (40000, -5, -10, 100)
// becomes (32767, -5, 0, 100).
GuiPlacementC GuiPlacementC::Clamped() const {
  const auto position = [](int v) { return std::clamp(v, -kMaxGuiCoordinate, kMaxGuiCoordinate); };
  const auto size = [](int v) { return std::clamp(v, 0, kMaxGuiCoordinate); };
  return {position(x), position(y), size(width), size(height)};
}

// Both reports return false so a caller may return their result; the calls in this file ignore it
// and go on.
bool GUIComponentC::ReportInitialized() const {
  ReportIllegalOperation("Gui component", "initialized");
  return false;
}

bool GUIComponentC::ReportUninitialized() const {
  ReportIllegalOperation("Gui component", "uninitialized");
  return false;
}

// A second Create on one record is reported and still goes ahead, replacing every stored field and
// the handle. The clamped place is what gets stored, so GetRect returns what the toolkit was
// given. The result is whether a toolkit handle came back; the record counts as created either
// way.
bool GUIComponentC::Create(KindE newKind, const std::string& newName, const std::string& caption,
                           os::WindowHandle newParent, int newX, int newY, int newWidth,
                           int newHeight, int newId, bool bitmapStyle) {
  if (created) ReportInitialized();
  const GuiPlacementC place = GuiPlacementC{newX, newY, newWidth, newHeight}.Clamped();
  control = gui::CreateControl(ToolkitKind(newKind), gui::ToolWindowOf(newParent), caption, place.x,
                               place.y, place.width, place.height, newId, bitmapStyle, bitmap);
  name = newName;
  kind = newKind;
  parent = newParent;
  x = place.x;
  y = place.y;
  width = place.width;
  height = place.height;
  id = newId;
  created = true;
  return control != gui::kNoHandle;
}

bool GUIComponentC::CreateButton(const std::string& newName, const std::string& caption,
                                 os::WindowHandle newParent, int newX, int newY, int newWidth,
                                 int newHeight, int newId, InstanceHandle,
                                 const std::string& bitmapPath) {
  // Reset first so a record that is reused for a button without a path does not hand an earlier
  // image to Create.
  bitmap = gui::kNoHandle;
  if (!bitmapPath.empty()) {
    bitmap = gui::LoadBitmap(ToOpenPath(bitmapPath));
    // A load failure is printed to standard output, not the error stream, and creation proceeds
    // with no image.
    if (bitmap == gui::kNoHandle) std::cout << "failed to load bitmap: " << bitmapPath << std::endl;
  }
  // A button given a bitmap path shows only its image, even when the image did not load.
  return Create(kButton, newName, caption, newParent, newX, newY, newWidth, newHeight, newId,
                !bitmapPath.empty());
}

bool GUIComponentC::CreateLabel(const std::string& newName, const std::string& caption,
                                os::WindowHandle newParent, int newX, int newY, int newWidth,
                                int newHeight, int newId, InstanceHandle) {
  return Create(kLabel, newName, caption, newParent, newX, newY, newWidth, newHeight, newId, false);
}

bool GUIComponentC::CreateTextBox(const std::string& newName, const std::string& caption,
                                  os::WindowHandle newParent, int newX, int newY, int newWidth,
                                  int newHeight, int newId, InstanceHandle) {
  return Create(kTextBox, newName, caption, newParent, newX, newY, newWidth, newHeight, newId,
                false);
}

bool GUIComponentC::CreateComboBox(const std::string& newName, const std::string& caption,
                                   os::WindowHandle newParent, int newX, int newY, int newWidth,
                                   int newHeight, int newId, InstanceHandle) {
  return Create(kComboBox, newName, caption, newParent, newX, newY, newWidth, newHeight, newId,
                false);
}

std::string GUIComponentC::GetName() const {
  if (!created) ReportUninitialized();
  return name;
}

int GUIComponentC::GetId() const {
  if (!created) ReportUninitialized();
  return id;
}

// The text is asked of the parent window by control id, so a control whose window has gone reads
// as empty.
std::string GUIComponentC::GetText() const {
  if (!created) {
    ReportUninitialized();
    return "";
  }
  // The text is read from the parent's tool window through the stored id, not through the stored
  // control handle.
  return gui::GetWindowText(gui::GetDlgItem(gui::ToolWindowOf(parent), id));
}

void GUIComponentC::SetText(const std::string& text) {
  if (!created) ReportUninitialized();
  gui::SetWindowText(control, text);
}

void GUIComponentC::SetEnabled(bool flag) {
  if (!created) ReportUninitialized();
  gui::ShowControl(control, flag);
}

void GUIComponentC::AddString(const std::string& text) {
  if (!created) ReportUninitialized();
  // AddString and ClearStrings act on the stored handle whatever the control's kind is.
  gui::AddComboItem(control, text);
}

void GUIComponentC::ClearStrings() {
  if (!created) ReportUninitialized();
  gui::ResetComboItems(control);
}
