#pragma once
// The host's windows: the game window, with MainWndProc, and the windows that scripts build.
// Every window is made at the configured screen size; the game window's client area is exactly
// that size, which the cursor arithmetic of the input driver relies on.

#include <string>

#include "platform/os/window.h"

using InstanceHandle = void*;  // the module instance start-up was given; unused on this platform

// The process's module instance, what the entry hands start-up: never null and the same for the
// whole run, so whatever start-up stores it in (the registry of script windows) counts as set.
InstanceHandle ModuleInstance();

struct WindowC {
  os::WindowHandle handle = nullptr;  // null when creation failed
  os::WindowClassC windowClass;

  // Registers the class (a second window of a registered class keeps the first record) and
  // creates, shows and paints the window. A null procedure stands for the procedure of
  // script-built windows. Windows with MainWndProc get a surface the GPU layer can draw on; every
  // other window is a tool window of the gui layer.
  void Create(const std::string& className, const std::string& caption, InstanceHandle instance,
              os::ShowCommand showCommand, os::WindowProcedure procedure);
};

// The game window, process-wide.
extern WindowC gGameWindow;

// The game window's procedure: its destruction ends the loop, minimise and restore are noted in
// the host settings, the wheel goes to the input driver.
os::LResult MainWndProc(os::WindowHandle window, std::uint32_t message, os::WParam wParam,
                        os::LParam lParam);

// The procedure that a null procedure stands for; the script-window registry sets it. Until then
// such windows get the default handling.
void SetScriptWindowProcedure(os::WindowProcedure procedure);
