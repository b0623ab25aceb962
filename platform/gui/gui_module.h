#pragma once
// The GTK side of this layer is a module of its own (libvorpane_gui_gtk.so), loaded the first
// time a window, a control, a bitmap or a dialog is asked for: a run that shows none (the game
// outside editor mode) never loads the GTK stack, which is most of the libraries the process
// would otherwise map and relocate before main. The module hands over this table; the loader
// (gui_loader.cpp) forwards the functions of gui.h and dialogs.h through it.

#include "platform/gui/dialogs.h"
#include "platform/gui/gui.h"

namespace gui {

struct ModuleTableC {
  decltype(&Available) available;
  decltype(&PumpEvents) pumpEvents;
  decltype(&CreateWindow) createWindow;
  decltype(&MoveWindow) moveWindow;
  decltype(&ShowWindow) showWindow;
  decltype(&DestroyWindow) destroyWindow;
  decltype(&IsWindow) isWindow;
  decltype(&CreateControl) createControl;
  decltype(&GetDlgItem) getDlgItem;
  decltype(&GetWindowText) getWindowText;
  decltype(&SetWindowText) setWindowText;
  decltype(&ShowControl) showControl;
  decltype(&IsVisible) isVisible;
  decltype(&GetControlRect) getControlRect;
  decltype(&AddComboItem) addComboItem;
  decltype(&ResetComboItems) resetComboItems;
  decltype(&ComboItems) comboItems;
  decltype(&LoadBitmap) loadBitmap;
  decltype(&ClickButton) clickButton;
  decltype(&FocusControl) focusControl;
  decltype(&SelectComboItem) selectComboItem;
  decltype(&CloseWindow) closeWindow;
  decltype(&GetOpenFileName) getOpenFileName;
  decltype(&GetSaveFileName) getSaveFileName;
  decltype(&LastDialogError) lastDialogError;
  decltype(&MessageBox) messageBox;
  decltype(&SetDialogResponder) setDialogResponder;
};

// The name of the module's one exported function, which returns its table.
inline constexpr char kModuleTableSymbol[] = "VorpaneGuiModuleTable";
using ModuleTableGetter = const ModuleTableC* (*)();

}  // namespace gui
