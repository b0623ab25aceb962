/*
 * Creates the host's windows and handles the game window's messages. Create picks the given
 * procedure, or the script procedure stored by SetScriptWindowProcedure when none is given,
 * registers the class, then makes, shows and paints a window at screen size. MainWndProc quits the
 * loop on destroy, records minimise and restore in the host settings, and hands wheel steps to the
 * input driver.
 */
#include "host/window.h"

#include <iostream>

#include "foundation/host_settings.h"
#include "host/input_driver.h"

WindowC gGameWindow;

namespace {
os::WindowProcedure gScriptWindowProcedure = nullptr;
}

void SetScriptWindowProcedure(os::WindowProcedure procedure) { gScriptWindowProcedure = procedure; }

InstanceHandle ModuleInstance() {
  // The address of a function-local static is never null and stays the same for the whole run.
  static char token = 0;
  return &token;
}

void WindowC::Create(const std::string& className, const std::string& caption, InstanceHandle,
                     os::ShowCommand showCommand, os::WindowProcedure procedure) {
  windowClass.name = className;
  windowClass.procedure = procedure != nullptr ? procedure : gScriptWindowProcedure;
  // Compared with the procedure as given, so a null procedure always yields a tool surface.
  windowClass.surface = procedure == MainWndProc ? os::SurfaceKind::kGame : os::SurfaceKind::kTool;
  os::RegisterWindowClass(windowClass);
  handle =
      os::CreateWindow({className, caption, os::kUseDefault, os::kUseDefault,
                        static_cast<int>(GetScreenWidth()), static_cast<int>(GetScreenHeight())});
  os::ShowWindow(handle, showCommand);
  os::UpdateWindow(handle);
}

os::LResult MainWndProc(os::WindowHandle window, std::uint32_t message, os::WParam wParam,
                        os::LParam lParam) {
  switch (message) {
    case os::kMsgDestroy: os::PostQuitMessage(0); return 0;
    case os::kMsgSize:
      if (wParam == os::kSizeMinimized) {
        std::cout << "minimized " << std::endl;
        gHostSettings.minimized = true;
      } else if (wParam == os::kSizeRestored) {
        std::cout << "restored " << std::endl;
        gHostSettings.minimized = false;
      } else {
        // Other size kinds return here without the default handling.
        return 0;
      }
      return os::DefWindowProc(window, message, wParam, lParam);
    case os::kMsgMouseWheel:
      // The high word is read signed: a full notch of kWheelDelta reads as 1, a backward notch as
      // -1.
      InputDriverC::Instance().SetWheel(static_cast<float>(os::SignedHighWord(wParam)) /
                                        static_cast<float>(os::kWheelDelta));
      return 0;
    default: return os::DefWindowProc(window, message, wParam, lParam);
  }
}
