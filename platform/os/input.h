#pragma once
// Keyboard and mouse state of the os stand-in, by virtual-key code (the numbering scripts use
// for keys). Key and button events are read from the window system whenever the state is asked
// for, so the answer is as fresh as a direct query would be.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace os {

// Virtual-key codes.
namespace vk {
inline constexpr int kLeftButton = 0x01;
inline constexpr int kRightButton = 0x02;
inline constexpr int kMiddleButton = 0x04;
inline constexpr int kExtraButton1 = 0x05;
inline constexpr int kExtraButton2 = 0x06;
inline constexpr int kBackspace = 0x08;
inline constexpr int kTab = 0x09;
inline constexpr int kClear = 0x0C;
inline constexpr int kReturn = 0x0D;
inline constexpr int kShift = 0x10;
inline constexpr int kControl = 0x11;
inline constexpr int kAlt = 0x12;
inline constexpr int kPause = 0x13;
inline constexpr int kCapsLock = 0x14;
inline constexpr int kEscape = 0x1B;
inline constexpr int kSpace = 0x20;
inline constexpr int kPageUp = 0x21;
inline constexpr int kPageDown = 0x22;
inline constexpr int kEnd = 0x23;
inline constexpr int kHome = 0x24;
inline constexpr int kLeft = 0x25;
inline constexpr int kUp = 0x26;
inline constexpr int kRight = 0x27;
inline constexpr int kDown = 0x28;
inline constexpr int kSelect = 0x29;
inline constexpr int kExecute = 0x2B;
inline constexpr int kPrintScreen = 0x2C;
inline constexpr int kInsert = 0x2D;
inline constexpr int kDelete = 0x2E;
inline constexpr int kHelp = 0x2F;
inline constexpr int k0 = 0x30;  // digits '0'..'9' are 0x30..0x39
inline constexpr int kA = 0x41;  // letters 'A'..'Z' are 0x41..0x5A
inline constexpr int kLeftSystem = 0x5B;
inline constexpr int kRightSystem = 0x5C;
inline constexpr int kApplication = 0x5D;
inline constexpr int kSleep = 0x5F;
inline constexpr int kNumpad0 = 0x60;  // numpad digits 0x60..0x69
inline constexpr int kMultiply = 0x6A;
inline constexpr int kAdd = 0x6B;
inline constexpr int kSeparator = 0x6C;
inline constexpr int kSubtract = 0x6D;
inline constexpr int kDecimal = 0x6E;
inline constexpr int kDivide = 0x6F;
inline constexpr int kF1 = 0x70;  // F1..F24 are 0x70..0x87
inline constexpr int kF5 = 0x74;
inline constexpr int kF6 = 0x75;
inline constexpr int kF7 = 0x76;
inline constexpr int kF8 = 0x77;
inline constexpr int kF24 = 0x87;
inline constexpr int kNumLock = 0x90;
inline constexpr int kScrollLock = 0x91;
inline constexpr int kLeftShift = 0xA0;
inline constexpr int kRightShift = 0xA1;
inline constexpr int kLeftControl = 0xA2;
inline constexpr int kRightControl = 0xA3;
inline constexpr int kLeftAlt = 0xA4;
inline constexpr int kRightAlt = 0xA5;
inline constexpr int kBrowserBack = 0xA6;
inline constexpr int kBrowserForward = 0xA7;
inline constexpr int kBrowserRefresh = 0xA8;
inline constexpr int kBrowserStop = 0xA9;
inline constexpr int kBrowserSearch = 0xAA;
inline constexpr int kBrowserHome = 0xAC;
inline constexpr int kVolumeMute = 0xAD;
inline constexpr int kVolumeDown = 0xAE;
inline constexpr int kVolumeUp = 0xAF;
inline constexpr int kMediaNext = 0xB0;
inline constexpr int kMediaPrevious = 0xB1;
inline constexpr int kMediaStop = 0xB2;
inline constexpr int kMediaPlayPause = 0xB3;
inline constexpr int kMail = 0xB4;
inline constexpr int kSemicolon = 0xBA;     // ;:
inline constexpr int kEquals = 0xBB;        // =+
inline constexpr int kComma = 0xBC;         // ,<
inline constexpr int kMinus = 0xBD;         // -_
inline constexpr int kPeriod = 0xBE;        // .>
inline constexpr int kSlash = 0xBF;         // /?
inline constexpr int kGrave = 0xC0;         // `~
inline constexpr int kLeftBracket = 0xDB;   // [{
inline constexpr int kBackslash = 0xDC;     // \|
inline constexpr int kRightBracket = 0xDD;  // ]}
inline constexpr int kApostrophe = 0xDE;    // '"
inline constexpr int kNonUsBackslash = 0xE2;
}  // namespace vk

inline constexpr int kVirtualKeyCount = 256;

// Bit 0x8000: the key or button is down now. Bit 0x0001: it went down since the previous query of
// the same code (the query clears it), so a press and release between two queries reads 0x0001.
// Codes outside 0..255 read 0. The generic Shift, Control and Alt codes are down while either
// side is.
std::int16_t GetAsyncKeyState(int virtualKey);

// Down now, as bit 0x8000 of GetAsyncKeyState says, without clearing the "went down" bit that
// the game's own queries read. Codes outside 0..255 read up.
bool IsKeyDown(int virtualKey);

// One change of a key or button, in the order the window system reported it. A sided modifier
// also records the generic code when the generic state changes with it.
struct KeyTransitionC {
  std::uint8_t key = 0;
  bool down = false;
};

// At most this many changes wait between two takes; later ones are dropped, so a process that
// stops taking them does not grow without bound.
inline constexpr std::size_t kMaxPendingTransitions = 1024;

// Moves every change since the previous take into `out` (replacing its contents), oldest first.
// Unlike the "went down" bit, this keeps every press and every release, so a key tapped twice
// between two frames is two presses.
void TakeKeyTransitions(std::vector<KeyTransitionC>& out);

struct PointC {
  int x = 0;
  int y = 0;
};

// The cursor position in screen coordinates.
bool GetCursorPos(PointC& point);

}  // namespace os
