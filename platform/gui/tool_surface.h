#pragma once
// Puts the GTK windows of this layer behind the os layer's tool windows: an os window of a tool
// class gets a GTK window, its controls' events and its close box arrive in the os message queue
// (kMsgCommand with the control's handle as lParam, kMsgClose), and GTK's events are pumped by
// every PeekMessage. Destroying the os window destroys the GTK window with its controls.

#include "platform/gui/gui.h"
#include "platform/os/window.h"

namespace gui {

// Installs the surface and the event pump. Safe to call again, also after the os layer was shut
// down (which forgets both).
void InstallToolSurface();

// The GTK window of a tool window, kNoHandle when it has none.
Handle ToolWindowOf(os::WindowHandle window);

}  // namespace gui
