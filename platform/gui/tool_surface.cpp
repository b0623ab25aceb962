/*
 * Backs the os layer's tool windows with gui windows. Create makes a hidden gui window for an os
 * window and records the pair in gWindows. Its listener carries the os handle as context, so
 * control commands and the close box come back as messages posted to that os window, and the
 * destroyed callback drops the pair. The other hooks find the gui window through ToolWindowOf.
 */
#include "platform/gui/tool_surface.h"

#include <map>

#include "platform/os/messages.h"

namespace gui {
namespace {

// PostCommand passes its whole 64-bit parameter through wParam; a narrower WParam would cut off
// the high bits of a control id.
static_assert(sizeof(os::WParam) >= sizeof(std::uint64_t),
              "a command parameter carries the whole control id");

std::map<os::WindowHandle, Handle> gWindows;
os::EventPumpId gPump = 0;

os::WindowHandle OsWindow(void* context) { return static_cast<os::WindowHandle>(context); }

void PostCommand(void* context, std::uint64_t param, Handle control) {
  os::PostMessage(OsWindow(context), os::kMsgCommand, static_cast<os::WParam>(param),
                  static_cast<os::LParam>(control));
}

// The procedure decides: the default handling of a close destroys the window.
void PostClose(void* context) { os::PostMessage(OsWindow(context), os::kMsgClose, 0, 0); }

void Forget(void* context) { gWindows.erase(OsWindow(context)); }

bool Create(os::WindowHandle window, const os::WindowDescC& desc) {
  WindowListener listener;
  listener.context = window;
  listener.command = PostCommand;
  listener.close = PostClose;
  listener.destroyed = Forget;
  const Handle handle = CreateWindow(desc.caption, desc.width, desc.height, listener);
  // CreateWindow answers kNoHandle when the gui module cannot be loaded; nothing is then recorded
  // and the os side is told the window failed.
  if (handle == kNoHandle) return false;
  ShowWindow(handle, false);  // os windows start hidden
  // Only when both coordinates are given; otherwise the window keeps the place the module gave it.
  if (desc.x != os::kUseDefault && desc.y != os::kUseDefault)
    MoveWindow(handle, desc.x, desc.y, desc.width, desc.height);
  gWindows[window] = handle;
  return true;
}

void Show(os::WindowHandle window, os::ShowCommand command) {
  ShowWindow(ToolWindowOf(window), command != os::ShowCommand::kHide);
}

bool Move(os::WindowHandle window, int x, int y, int width, int height) {
  const Handle handle = ToolWindowOf(window);
  if (handle == kNoHandle) return false;
  MoveWindow(handle, x, y, width, height);
  return true;
}

bool WindowRect(os::WindowHandle window, os::RectC& rect) {
  const Handle handle = ToolWindowOf(window);
  if (handle == kNoHandle) return false;
  const Rect r = GetControlRect(handle);
  // Width and height become right and bottom: x 10, y 20, width 300, height 200 give {10, 20, 310,
  // 220}.
  rect = os::RectC{r.x, r.y, r.x + r.width, r.y + r.height};
  return true;
}

}  // namespace

void InstallToolSurface() {
  os::ToolSurfaceC surface;
  surface.create = Create;
  surface.destroy = [](os::WindowHandle window) { DestroyWindow(ToolWindowOf(window)); };
  surface.show = Show;
  surface.move = Move;
  surface.rect = WindowRect;
  os::SetToolSurface(std::move(surface));
  // Dropping the earlier pump keeps a repeated call from registering PumpEvents twice.
  if (gPump != 0) os::RemoveEventPump(gPump);
  gPump = os::AddEventPump(PumpEvents);
}

Handle ToolWindowOf(os::WindowHandle window) {
  auto found = gWindows.find(window);
  return found == gWindows.end() ? kNoHandle : found->second;
}

}  // namespace gui
