#pragma once
// The engine's window on the X server the tests run under: found by the engine's process,
// typed on, clicked and read back. Key and button taps need the XTest library (X11::Xtst).

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

namespace vptest {

// The shown top-level window whose _NET_WM_PID is `pid` at or below `window`, or 0. Only a shown
// one: the toolkits keep hidden windows of the same process (GDK's client leader), which take
// neither the focus nor a read-back.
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
      bool match = format == 32 && count == 1 &&
                   static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid;
      XFree(data);
      XWindowAttributes attributes{};
      match = match && XGetWindowAttributes(display, window, &attributes) != 0 &&
              attributes.map_state == IsViewable;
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

// A picture read back: 3 bytes a pixel (red, green, blue, 0-255), rows top first.
struct RgbImage {
  std::vector<std::uint8_t> pixels;
  int width = 0;
  int height = 0;
  const std::uint8_t* At(int x, int y) const {
    return &pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                    static_cast<std::size_t>(x)) *
                   3];
  }
};

// The pixels of `image` for which `match(p)` holds (`p`: the pixel's 3 bytes), or -1 when the
// picture is empty (the window could not be read).
template <typename Match>
int CountPixels(const RgbImage& image, Match match) {
  if (image.pixels.empty()) return -1;
  int count = 0;
  for (std::size_t i = 0; i < image.pixels.size(); i += 3) {
    if (match(&image.pixels[i])) ++count;
  }
  return count;
}

// Windows come and go while a test walks the window tree (the engine's own short-lived ones as it
// starts, other tests' on the same server): a window gone between two requests is no error of the
// test, where Xlib's own handler would end the test's process.
inline int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// A connection to the test's X server and, once found, the engine's window; closed with the test.
class EngineWindowC {
 public:
  EngineWindowC() : display_(XOpenDisplay(nullptr)) { XSetErrorHandler(IgnoreXError); }
  ~EngineWindowC() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  EngineWindowC(const EngineWindowC&) = delete;
  EngineWindowC& operator=(const EngineWindowC&) = delete;

  // The window of `pid`; once found, kept.
  bool Find(pid_t pid) {
    // The server starts afresh when its last client leaves (the engine before and its test's
    // connection) and refuses connections meanwhile, the longer the more loaded the machine:
    // one refused is tried again.
    if (display_ == nullptr) display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) return false;
    if (window_ == 0) window_ = FindWindowOf(display_, DefaultRootWindow(display_), pid);
    return window_ != 0;
  }
  Display* GetDisplay() const { return display_; }
  Window GetWindow() const { return window_; }

  // The input focus to the window, and with x >= 0 the pointer onto that pixel of it (of the
  // screen with `onScreen`, where tool windows stand).
  void Focus(int x = -1, int y = -1, bool onScreen = false) {
    if (!onScreen) XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
    if (x >= 0)
      XWarpPointer(display_, None, onScreen ? DefaultRootWindow(display_) : window_, 0, 0, 0, 0, x,
                   y);
    XSync(display_, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }

  // Down, and up again `held` later; a tap that comes before the window has the focus is lost.
  void TapKey(KeySym symbol, std::chrono::milliseconds held = std::chrono::milliseconds(200)) {
    FakeKey(symbol, true);
    std::this_thread::sleep_for(held);
    FakeKey(symbol, false);
  }

  // The key down, or up again: a key the engine reads as "down now" once a frame is held until
  // what it does is seen, since a frame on a loaded machine outlasts any fixed tap.
  void KeyDown(KeySym symbol) { FakeKey(symbol, true); }
  void KeyUp(KeySym symbol) { FakeKey(symbol, false); }

  // The focus to the window, then a tap of the key.
  void Press(KeySym symbol) {
    Focus();
    TapKey(symbol);
  }

  // The left button where the pointer is.
  void TapButton(std::chrono::milliseconds held = std::chrono::milliseconds(5)) {
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XSync(display_, False);
    std::this_thread::sleep_for(held);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XSync(display_, False);
  }

  // The box of the window from (x, y), `width` x `height` pixels, or the whole window when
  // `width` is 0; empty when the server cannot read it.
  RgbImage Capture(int x = 0, int y = 0, int width = 0, int height = 0) {
    RgbImage out;
    if (width == 0) {
      XWindowAttributes attributes{};
      if (XGetWindowAttributes(display_, window_, &attributes) == 0) return out;
      width = attributes.width - x;
      height = attributes.height - y;
    }
    if (width <= 0 || height <= 0) return out;
    XImage* image = XGetImage(display_, window_, x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) return out;
    const auto channel = [](unsigned long pixel, unsigned long mask) {
      int shift = 0;
      while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
      }
      return static_cast<std::uint8_t>(((pixel >> shift) & mask) * 255 / (mask == 0 ? 1 : mask));
    };
    out.width = image->width;
    out.height = image->height;
    out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) *
                      3);
    std::uint8_t* p = out.pixels.data();
    for (int j = 0; j < out.height; ++j) {
      for (int i = 0; i < out.width; ++i, p += 3) {
        const unsigned long pixel = XGetPixel(image, i, j);
        p[0] = channel(pixel, image->red_mask);
        p[1] = channel(pixel, image->green_mask);
        p[2] = channel(pixel, image->blue_mask);
      }
    }
    XDestroyImage(image);
    return out;
  }

 private:
  void FakeKey(KeySym symbol, bool down) {
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, symbol), down ? True : False,
                      CurrentTime);
    XSync(display_, False);
  }

  Display* display_;
  Window window_ = 0;
};

}  // namespace vptest
