#pragma once
// Tool windows for scripts, on GTK3: top-level windows whose controls sit at fixed positions and
// sizes, as the scripts lay them out in pixels. The engine talks to windows and controls through
// plain numeric handles, never GTK pointers: a window closed by the user disappears from the
// table, and every later call with its handles is a quiet no-op instead of a use after free.
//
// Control events become command messages (control id in the low word of the first parameter,
// notification code in the high word) posted to the window's listener; GTK's own events are
// pumped by PumpEvents from the host's message loop. Everything here runs on the main thread.
//
// What this layer does not do: layout, resizing, menus, greyed controls, owned dialogs.

#include <cstdint>
#include <string>
#include <vector>

namespace gui {

using Handle = std::uint32_t;  // 0 is "none"
inline constexpr Handle kNoHandle = 0;

// Notification codes in a command message's high word.
inline constexpr int kButtonClicked = 0;
inline constexpr int kComboSelectionChanged = 1;
inline constexpr int kComboLostFocus = 4;
inline constexpr int kEditLostFocus = 0x200;

enum class ControlKind { kButton = 1, kLabel = 2, kEdit = 3, kCombo = 4 };

// The command message of a control event: the code in the high word and the id's low 16 bits in
// the low word, as every procedure reads them; the id's upper bits ride above, so ids past 65535
// (control ids share the world-wide id counter, which keeps growing) still name their control.
inline constexpr std::uint64_t CommandParam(unsigned int id, int code) {
  return (static_cast<std::uint64_t>(id) & 0xFFFF) |
         (static_cast<std::uint64_t>(code & 0xFFFF) << 16) |
         (static_cast<std::uint64_t>(id >> 16) << 32);
}
inline constexpr unsigned int CommandId(std::uint64_t param) {
  return static_cast<unsigned int>(param & 0xFFFF) |
         (static_cast<unsigned int>((param >> 32) & 0xFFFF) << 16);
}
inline constexpr int CommandCode(std::uint64_t param) {
  return static_cast<int>((param >> 16) & 0xFFFF);
}

// Where a window's events go. The os layer's window gives one of these when the window is made, so
// the events travel through the one message queue.
struct WindowListener {
  void* context = nullptr;
  // A control of the window reported an event (command parameter as above, the control's handle).
  void (*command)(void* context, std::uint64_t param, Handle control) = nullptr;
  // The close box was pressed. With this set the window stays until DestroyWindow; without it
  // the window is destroyed at once.
  void (*close)(void* context) = nullptr;
  // The window is gone; its handles and its controls' are already invalid.
  void (*destroyed)(void* context) = nullptr;
};

// Opens the display once. False when there is no display; every call below then does nothing and
// creation returns kNoHandle.
bool Available();

// Runs every pending GTK event without blocking.
void PumpEvents();

// Windows.
Handle CreateWindow(const std::string& caption, int width, int height,
                    const WindowListener& listener);
void MoveWindow(Handle window, int x, int y, int width, int height);
void ShowWindow(Handle window, bool visible);
void DestroyWindow(Handle window);
bool IsWindow(Handle handle);

// Controls. An image of kNoHandle on a button with bitmapStyle shows an empty face, as the
// caption is never drawn on a bitmap button; its text can still be read and set.
Handle CreateControl(ControlKind kind, Handle parent, const std::string& caption, int x, int y,
                     int width, int height, int id, bool bitmapStyle = false,
                     Handle image = kNoHandle);
Handle GetDlgItem(Handle parent, int id);
std::string GetWindowText(Handle control);
bool SetWindowText(Handle control, const std::string& text);
void ShowControl(Handle control, bool visible);
bool IsVisible(Handle control);
// Position and size in the parent's client area.
struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};
Rect GetControlRect(Handle control);

// Combo box list. Items are kept in case-insensitive order.
int AddComboItem(Handle combo, const std::string& text);  // position taken, -1 on failure
void ResetComboItems(Handle combo);
std::vector<std::string> ComboItems(Handle combo);

// Bitmaps for buttons, loaded once per path and kept for the process (shared, like the
// engine's other file images). kNoHandle when the file cannot be read as an image.
Handle LoadBitmap(const std::string& path);

// What a person does, for tests and scripted demos: the same signals as a real click, focus
// change, list choice or close box.
void ClickButton(Handle button);
void FocusControl(Handle control);
void SelectComboItem(Handle combo, int index);
void CloseWindow(Handle window);

}  // namespace gui
