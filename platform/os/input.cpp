/*
 * Turns SDL events into virtual-key state that the query functions read. HandleInputEvent maps
 * keys through a scancode table built once, and mouse buttons through ButtonKeyOf. It then updates
 * which keys are down, which were pressed since they were last queried, a bounded queue of
 * transitions, and the last cursor position. A left or right Shift, Control or Alt also drives its
 * side-neutral key. Each query pumps the window system first, so events still queued count before
 * the state is read.
 */
#include "platform/os/input.h"

#include <array>
#include <cstring>
#include <utility>

#include "platform/os/os_internal.h"

namespace os {
namespace {

// Keys by position: the scancode names the physical key, so the letters follow a US layout's
// places whatever the layout in use.
constexpr std::pair<SDL_Scancode, int> kScancodeKeys[] = {
    {SDL_SCANCODE_RETURN, vk::kReturn},
    {SDL_SCANCODE_ESCAPE, vk::kEscape},
    {SDL_SCANCODE_BACKSPACE, vk::kBackspace},
    {SDL_SCANCODE_TAB, vk::kTab},
    {SDL_SCANCODE_SPACE, vk::kSpace},
    {SDL_SCANCODE_MINUS, vk::kMinus},
    {SDL_SCANCODE_EQUALS, vk::kEquals},
    {SDL_SCANCODE_LEFTBRACKET, vk::kLeftBracket},
    {SDL_SCANCODE_RIGHTBRACKET, vk::kRightBracket},
    {SDL_SCANCODE_BACKSLASH, vk::kBackslash},
    {SDL_SCANCODE_NONUSHASH, vk::kBackslash},
    {SDL_SCANCODE_SEMICOLON, vk::kSemicolon},
    {SDL_SCANCODE_APOSTROPHE, vk::kApostrophe},
    {SDL_SCANCODE_GRAVE, vk::kGrave},
    {SDL_SCANCODE_COMMA, vk::kComma},
    {SDL_SCANCODE_PERIOD, vk::kPeriod},
    {SDL_SCANCODE_SLASH, vk::kSlash},
    {SDL_SCANCODE_CAPSLOCK, vk::kCapsLock},
    {SDL_SCANCODE_PRINTSCREEN, vk::kPrintScreen},
    {SDL_SCANCODE_SCROLLLOCK, vk::kScrollLock},
    {SDL_SCANCODE_PAUSE, vk::kPause},
    {SDL_SCANCODE_INSERT, vk::kInsert},
    {SDL_SCANCODE_HOME, vk::kHome},
    {SDL_SCANCODE_PAGEUP, vk::kPageUp},
    {SDL_SCANCODE_DELETE, vk::kDelete},
    {SDL_SCANCODE_END, vk::kEnd},
    {SDL_SCANCODE_PAGEDOWN, vk::kPageDown},
    {SDL_SCANCODE_RIGHT, vk::kRight},
    {SDL_SCANCODE_LEFT, vk::kLeft},
    {SDL_SCANCODE_DOWN, vk::kDown},
    {SDL_SCANCODE_UP, vk::kUp},
    {SDL_SCANCODE_NUMLOCKCLEAR, vk::kNumLock},
    {SDL_SCANCODE_KP_DIVIDE, vk::kDivide},
    {SDL_SCANCODE_KP_MULTIPLY, vk::kMultiply},
    {SDL_SCANCODE_KP_MINUS, vk::kSubtract},
    {SDL_SCANCODE_KP_PLUS, vk::kAdd},
    {SDL_SCANCODE_KP_ENTER, vk::kReturn},
    {SDL_SCANCODE_KP_PERIOD, vk::kDecimal},
    {SDL_SCANCODE_KP_COMMA, vk::kSeparator},
    {SDL_SCANCODE_KP_CLEAR, vk::kClear},
    {SDL_SCANCODE_CLEAR, vk::kClear},
    {SDL_SCANCODE_NONUSBACKSLASH, vk::kNonUsBackslash},
    {SDL_SCANCODE_APPLICATION, vk::kApplication},
    {SDL_SCANCODE_MENU, vk::kApplication},
    {SDL_SCANCODE_EXECUTE, vk::kExecute},
    {SDL_SCANCODE_HELP, vk::kHelp},
    {SDL_SCANCODE_SELECT, vk::kSelect},
    {SDL_SCANCODE_SLEEP, vk::kSleep},
    {SDL_SCANCODE_LCTRL, vk::kLeftControl},
    {SDL_SCANCODE_LSHIFT, vk::kLeftShift},
    {SDL_SCANCODE_LALT, vk::kLeftAlt},
    {SDL_SCANCODE_LGUI, vk::kLeftSystem},
    {SDL_SCANCODE_RCTRL, vk::kRightControl},
    {SDL_SCANCODE_RSHIFT, vk::kRightShift},
    {SDL_SCANCODE_RALT, vk::kRightAlt},
    {SDL_SCANCODE_RGUI, vk::kRightSystem},
    {SDL_SCANCODE_MUTE, vk::kVolumeMute},
    {SDL_SCANCODE_AUDIOMUTE, vk::kVolumeMute},
    {SDL_SCANCODE_VOLUMEDOWN, vk::kVolumeDown},
    {SDL_SCANCODE_VOLUMEUP, vk::kVolumeUp},
    {SDL_SCANCODE_AUDIONEXT, vk::kMediaNext},
    {SDL_SCANCODE_AUDIOPREV, vk::kMediaPrevious},
    {SDL_SCANCODE_AUDIOSTOP, vk::kMediaStop},
    {SDL_SCANCODE_AUDIOPLAY, vk::kMediaPlayPause},
    {SDL_SCANCODE_MAIL, vk::kMail},
    {SDL_SCANCODE_AC_SEARCH, vk::kBrowserSearch},
    {SDL_SCANCODE_AC_HOME, vk::kBrowserHome},
    {SDL_SCANCODE_AC_BACK, vk::kBrowserBack},
    {SDL_SCANCODE_AC_FORWARD, vk::kBrowserForward},
    {SDL_SCANCODE_AC_STOP, vk::kBrowserStop},
    {SDL_SCANCODE_AC_REFRESH, vk::kBrowserRefresh},
};

// Ranges whose codes run in the same order on both sides.
struct KeyRunC {
  // The first scancode of the run.
  SDL_Scancode first;
  // How many consecutive codes the run covers.
  int count;
  // The virtual key of the run's first scancode.
  int firstKey;
};
// SDL orders the digit scancodes 1 to 9 and then 0, while the virtual keys put 0 first. So 1 to 9
// form one run of 9 starting at k0 + 1, and 0 is a run of its own; the keypad digits are split the
// same way.
constexpr KeyRunC kScancodeRuns[] = {
    {SDL_SCANCODE_A, 26, vk::kA},         {SDL_SCANCODE_1, 9, vk::k0 + 1},
    {SDL_SCANCODE_0, 1, vk::k0},          {SDL_SCANCODE_F1, 12, vk::kF1},
    {SDL_SCANCODE_F13, 12, vk::kF1 + 12}, {SDL_SCANCODE_KP_1, 9, vk::kNumpad0 + 1},
    {SDL_SCANCODE_KP_0, 1, vk::kNumpad0},
};

// Runs are written first and the pairs after them, so a pair overrides a run. Scancodes in neither
// stay 0, which SetKey ignores; entries are bytes, so every key must fit in 0 to 255.
std::array<std::uint8_t, SDL_NUM_SCANCODES> BuildScancodeTable() {
  std::array<std::uint8_t, SDL_NUM_SCANCODES> table{};
  for (const KeyRunC& run : kScancodeRuns) {
    for (int i = 0; i < run.count; ++i)
      table[run.first + i] = static_cast<std::uint8_t>(run.firstKey + i);
  }
  for (const auto& [scancode, key] : kScancodeKeys)
    table[scancode] = static_cast<std::uint8_t>(key);
  return table;
}

const std::array<std::uint8_t, SDL_NUM_SCANCODES>& ScancodeTable() {
  // Built once, on first use.
  static const auto table = BuildScancodeTable();
  return table;
}

// The side-neutral code a sided modifier also counts for.
int GenericKeyOf(int key) {
  switch (key) {
    case vk::kLeftShift:
    case vk::kRightShift: return vk::kShift;
    case vk::kLeftControl:
    case vk::kRightControl: return vk::kControl;
    case vk::kLeftAlt:
    case vk::kRightAlt: return vk::kAlt;
    default: return 0;
  }
}

// Buttons other than these five answer 0, and SetKey then ignores them.
int ButtonKeyOf(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return vk::kLeftButton;
    case SDL_BUTTON_RIGHT: return vk::kRightButton;
    case SDL_BUTTON_MIDDLE: return vk::kMiddleButton;
    case SDL_BUTTON_X1: return vk::kExtraButton1;
    case SDL_BUTTON_X2: return vk::kExtraButton2;
    default: return 0;
  }
}

// Indexed by virtual key and set only through SetKey; IsDown answers Shift, Control and Alt from
// their left and right entries.
std::array<bool, kVirtualKeyCount> gDown{};
// Set on each press of a key and of its side-neutral key; GetAsyncKeyState clears the entry of the
// key it is asked about.
std::array<bool, kVirtualKeyCount> gPressedSinceQuery{};
// Holds at most kMaxPendingTransitions; once it is full, later transitions are dropped until
// TakeKeyTransitions empties it.
std::vector<KeyTransitionC> gTransitions;
// The cursor in screen coordinates as of the last motion event, answered when no other source
// applies.
PointC gCursor;

bool IsDown(int key) {
  switch (key) {
    case vk::kShift: return gDown[vk::kLeftShift] || gDown[vk::kRightShift];
    case vk::kControl: return gDown[vk::kLeftControl] || gDown[vk::kRightControl];
    case vk::kAlt: return gDown[vk::kLeftAlt] || gDown[vk::kRightAlt];
    default: return gDown[key];
  }
}

void RecordTransition(int key, bool down) {
  if (gTransitions.size() < kMaxPendingTransitions)
    gTransitions.push_back({static_cast<std::uint8_t>(key), down});
}

// Key repeats arrive as further downs of a key already down: they change nothing and are not
// transitions.
void SetKey(int key, bool down) {
  // Key 0 (unmapped) and out-of-range keys are ignored, as are repeats that leave the state as it
  // is.
  if (key <= 0 || key >= kVirtualKeyCount || gDown[key] == down) return;
  const int generic = GenericKeyOf(key);
  // The side-neutral key gets a transition only when its own state flips. With RightShift held,
  // pressing LeftShift records LeftShift down but no Shift down. Later, releasing RightShift while
  // LeftShift is still held records no Shift up.
  const bool genericWasDown = generic != 0 && IsDown(generic);
  if (down) {
    // A press also marks the side-neutral key, so a tap of either Shift shows in
    // GetAsyncKeyState(kShift).
    gPressedSinceQuery[key] = true;
    if (generic != 0) gPressedSinceQuery[generic] = true;
  }
  gDown[key] = down;
  RecordTransition(key, down);
  if (generic != 0 && IsDown(generic) != genericWasDown) RecordTransition(generic, down);
}

int KeyOfScancode(SDL_Scancode scancode) {
  // Guards the table index against scancodes outside SDL's range.
  if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return 0;
  return ScancodeTable()[scancode];
}

// Motion coordinates are relative to the window. If the window id is not found, they are taken as
// they are, with the window position left at 0, 0.
void NoteCursor(Uint32 windowId, int x, int y) {
  int left = 0, top = 0;
  if (SDL_Window* window = SDL_GetWindowFromID(windowId))
    SDL_GetWindowPosition(window, &left, &top);
  gCursor = PointC{left + x, top + y};
}

bool CursorIsGlobal() {
  // SDL's global mouse query is used only under the x11 driver, and only while video is
  // initialised.
  const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
  return driver != nullptr && std::strcmp(driver, "x11") == 0;
}

}  // namespace

namespace detail {

void HandleInputEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // By scancode, so the key is the physical one whatever the keyboard layout.
      SetKey(KeyOfScancode(event.key.keysym.scancode), event.type == SDL_KEYDOWN);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      SetKey(ButtonKeyOf(event.button.button), event.type == SDL_MOUSEBUTTONDOWN);
      break;
    case SDL_MOUSEMOTION: NoteCursor(event.motion.windowID, event.motion.x, event.motion.y); break;
    default: break;
  }
}

void ResetInputState() {
  gDown.fill(false);
  gPressedSinceQuery.fill(false);
  gTransitions.clear();
  gCursor = PointC{};
}

}  // namespace detail

// Bit 15 is set while the key is down, and bit 0 if it was pressed since the last query of this
// key. A key tapped and released between two calls answers 0x0001 and then 0; a held key answers
// 0x8000.
std::int16_t GetAsyncKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey >= kVirtualKeyCount) return 0;
  detail::PumpWindowSystem();
  unsigned state = (IsDown(virtualKey) ? 0x8000u : 0u) | (gPressedSinceQuery[virtualKey] ? 1u : 0u);
  gPressedSinceQuery[virtualKey] = false;
  return static_cast<std::int16_t>(state);
}

bool IsKeyDown(int virtualKey) {
  if (virtualKey < 0 || virtualKey >= kVirtualKeyCount) return false;
  detail::PumpWindowSystem();
  return IsDown(virtualKey);
}

void TakeKeyTransitions(std::vector<KeyTransitionC>& out) {
  detail::PumpWindowSystem();
  // Clearing before the swap leaves the queue empty afterwards, and it keeps the caller's earlier
  // buffer for reuse.
  out.clear();
  out.swap(gTransitions);
}

// Over one of our windows the window's own mouse state, which every motion event updates, plus
// the window's position. SDL's global query is kept for a pointer outside our windows: under X11
// it answers the position it cached when an input device last reported, so a pointer moved
// without one (warped, or driven through the test extension) would seem to stand still.
bool GetCursorPos(PointC& point) {
  detail::PumpWindowSystem();
  // The window under the pointer, only while video is initialised; its mouse state plus its
  // position give screen coordinates.
  if (SDL_Window* window = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetMouseFocus() : nullptr) {
    int left = 0, top = 0;
    SDL_GetWindowPosition(window, &left, &top);
    SDL_GetMouseState(&point.x, &point.y);
    point.x += left;
    point.y += top;
  } else if (CursorIsGlobal()) {
    SDL_GetGlobalMouseState(&point.x, &point.y);
  } else {
    // Neither a focused window nor x11: the position noted from the last motion event.
    point = gCursor;
  }
  return true;
}

}  // namespace os
