#pragma once
// Finding the engine's window on the X server the tests run under.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <sys/types.h>

namespace vptest {

// The top-level window whose _NET_WM_PID is `pid` at or below `window`, or 0.
inline Window FindWindowOf(Display* display, Window window, pid_t pid) {
  const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
  if (pidAtom != None) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr) {
      const bool match = format == 32 && count == 1 &&
                         static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid;
      XFree(data);
      if (match) return window;
    }
  }
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int childCount = 0;
  Window found = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &childCount) != 0) {
    for (unsigned int i = 0; i < childCount && found == 0; ++i)
      found = FindWindowOf(display, children[i], pid);
    if (children != nullptr) XFree(children);
  }
  return found;
}

}  // namespace vptest
