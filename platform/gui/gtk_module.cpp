// The module's one exported symbol. Everything else in the module is hidden and bound to itself
// (-Bsymbolic), so its functions never resolve to the loader's forwarders of the same names.

#include "platform/gui/gui_module.h"

extern "C" __attribute__((visibility("default"))) const gui::ModuleTableC* VorpaneGuiModuleTable() {
  using namespace gui;
  static const ModuleTableC table{
      &Available,       &PumpEvents,        &CreateWindow,    &MoveWindow,      &ShowWindow,
      &DestroyWindow,   &IsWindow,          &CreateControl,   &GetDlgItem,      &GetWindowText,
      &SetWindowText,   &ShowControl,       &IsVisible,       &GetControlRect,  &AddComboItem,
      &ResetComboItems, &ComboItems,        &LoadBitmap,      &ClickButton,     &FocusControl,
      &SelectComboItem, &CloseWindow,       &GetOpenFileName, &GetSaveFileName, &LastDialogError,
      &MessageBox,      &SetDialogResponder};
  return &table;
}
