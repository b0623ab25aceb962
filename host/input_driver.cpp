/*
 * Implements the process-wide input driver. Each RunDevices call first latches the key transitions
 * from the OS layer. While active, it then samples the cursor and the window rectangle and derives
 * the window-relative position, the per-poll movement and a six-sample average velocity, and it
 * edge-detects the left and right buttons. Key reads (GetKeyDown, GetKeyClicked) query the OS on
 * demand, apart from the poll, and keep a per-key table of seconds measured from the counter stamp
 * taken at construction.
 */
#include "host/input_driver.h"

#include <cmath>
#include <cstdlib>

#include "foundation/streams.h"
#include "host/timer.h"
#include "platform/os/input.h"
#include "platform/os/window.h"

namespace {

// The window for double clicks, measured against each button's stamp, and for GetKeyClicked,
// measured against each key's stored time; counter ticks are converted to seconds before
// comparing.
constexpr double kClickSeconds = 0.25;

// Mouse buttons count as down when any bit of their state is set, so a press and release
// between two polls is still a click.
bool ButtonState(int virtualKey) { return os::GetAsyncKeyState(virtualKey) != 0; }

}  // namespace

// The local static pointer creates the driver once on the first call, and no destructor runs for
// it at exit.
InputDriverC& InputDriverC::Instance() {
  static InputDriverC* driver = new InputDriverC;
  return *driver;
}

// One time slot for each key code 0..511, all starting at 0 s. The start stamp and the counter
// frequency are read here, before any key or button query converts counts to seconds.
InputDriverC::InputDriverC() : keyTimes_(kKeyTimeCount, 0.0) {
  StoreCurrentCount(startStamp_);
  counterFrequency_ = GetPerformanceFrequency();
}

// The counts are rebuilt on each poll from the transitions just taken, so they cover only the
// interval since the previous poll, and they saturate at 65535. Example: a key tapped twice
// between frames gives 2 presses and 2 releases for that code.
void InputDriverC::LatchTransitions() {
  os::TakeKeyTransitions(transitions_);
  // Cleared after the take, so while inactive both the list and the counts come out empty.
  if (!active_) transitions_.clear();
  pressCounts_.fill(0);
  releaseCounts_.fill(0);
  for (const os::KeyTransitionC& change : transitions_) {
    std::uint16_t& count = change.down ? pressCounts_[change.key] : releaseCounts_[change.key];
    if (count < UINT16_MAX) ++count;
  }
}

void InputDriverC::RunDevices(os::WindowHandle window) {
  LatchTransitions();
  if (!active_) return;
  // After a failed query the poll goes on with what it last knew: the cursor stays where it
  // was (no movement) and the window position is not updated.
  os::PointC cursor;
  bool haveCursor = os::GetCursorPos(cursor);
  if (!haveCursor) {
    StreamLockC lock(StreamMutex());
    gErrorStream << "ERROR: failed to get mouse input (GetCursorPos)" << LineEnd;
    gErrorStream << "error code: " << os::GetLastError() << LineEnd;
  }
  os::RectC rect;
  bool haveRect = os::GetWindowRect(window, rect);
  if (!haveRect) {
    StreamLockC lock(StreamMutex());
    gErrorStream << "ERROR: failed to get window rect ( GetWindowRect)" << LineEnd;
    gErrorStream << "error code: " << os::GetLastError() << LineEnd;
  }

  if (haveCursor) {
    screenPosition_ = Vector2{static_cast<float>(cursor.x), static_cast<float>(cursor.y)};
  }
  if (haveRect) {
    windowPosition_ =
        screenPosition_ - Vector2{static_cast<float>(rect.left), static_cast<float>(rect.top)};
  }
  // Measured against the previous poll's screen position; when the cursor query fails,
  // screenPosition_ is unchanged, so this comes out as zero.
  movement_ = screenPosition_ - previousScreenPosition_;

  // Keeps the write index inside the ring, resetting it to 0 if it is ever out of range.
  if (ringIndex_ < 0 || ringIndex_ >= kRingSize) {
    ReportError(VP_METHOD("InputDriverC::RunDevices"),
                " something went horribly wrong with InputC::prevDirCount, counter our of range");
    ringIndex_ = 0;
  }
  horizontalRing_[ringIndex_] = movement_.x;
  verticalRing_[ringIndex_] = movement_.y;
  ringIndex_ = (ringIndex_ + 1) % kRingSize;

  Vector2 sum;
  for (int i = 0; i < kRingSize; ++i) {
    sum.x += horizontalRing_[i];
    sum.y += verticalRing_[i];
  }
  // Always divides by six, even while unused slots still hold 0. Example: one 12-pixel move
  // followed by stillness gives a velocity of 2 for six polls, then 0.
  averageVelocity_ = Vector2{sum.x / kRingSize, sum.y / kRingSize};

  previousScreenPosition_ = screenPosition_;
  // Uses whatever SetWorldMousePosition stored since the last poll; the poll itself never reads a
  // world position.
  worldMovement_ = worldPosition_ - previousWorldPosition_;
  previousWorldPosition_ = worldPosition_;

  PollLeftButton();
  PollRightButton();
}

// Clicked is true only in the first poll of a hold, because leftLatch_ blocks repeats until a poll
// sees the button up. Only a single click renews the stamp, so presses at 0, 0.1 and 0.2 s give a
// click, a double and a double.
void InputDriverC::PollLeftButton() {
  std::int64_t now = GetPerformanceCount();
  bool pressed = ButtonState(os::vk::kLeftButton);
  leftDown_ = pressed;
  leftClicked_ = false;
  leftDoubleClick_ = false;
  if (!pressed) {
    leftLatch_ = false;
    return;
  }
  if (leftLatch_) return;
  leftClicked_ = true;
  leftLatch_ = true;
  double seconds = std::fabs(static_cast<double>(now - leftClickStamp_)) /
                   static_cast<double>(counterFrequency_);
  if (seconds > kClickSeconds) {
    leftClickStamp_ = now;
  } else {
    leftDoubleClick_ = true;
  }
}

// The same as the left button, with its own state; the interval is compared in single precision.
void InputDriverC::PollRightButton() {
  std::int64_t now = GetPerformanceCount();
  bool pressed = ButtonState(os::vk::kRightButton);
  rightDown_ = pressed;
  rightClicked_ = false;
  rightDoubleClick_ = false;
  if (!pressed) {
    rightLatch_ = false;
    return;
  }
  if (rightLatch_) return;
  rightClicked_ = true;
  rightLatch_ = true;
  float seconds =
      std::fabs(static_cast<float>(now - rightClickStamp_)) / static_cast<float>(counterFrequency_);
  if (seconds > static_cast<float>(kClickSeconds)) {
    rightClickStamp_ = now;
  } else {
    rightDoubleClick_ = true;
  }
}

// Returns false, leaving elapsed untouched, while inactive, for codes outside 0..511, or when the
// OS state is 0 or 1. Each success overwrites the key's time, so elapsed counts from the last call
// that saw the key down: a held key read every 16 ms gives about 0.016 each time.
bool InputDriverC::GetKeyDown(int virtualKey, double* elapsed) {
  if (!active_) return false;
  if (virtualKey < 0 || virtualKey >= kKeyTimeCount) return false;
  auto state = static_cast<std::uint16_t>(os::GetAsyncKeyState(virtualKey));
  if (state <= 1) return false;
  double now = GetSecondsSince(startStamp_);
  double& stored = keyTimes_[static_cast<std::size_t>(virtualKey)];
  if (elapsed != nullptr) *elapsed = now - stored;
  stored = now;
  return true;
}

// Because GetKeyDown refreshes the time on every read, a key read every frame while held counts as
// clicked only on the first read after a 0.25 s gap. Since the times start at 0, the first click
// also needs 0.25 s of run time.
bool InputDriverC::GetKeyClicked(int virtualKey) {
  double elapsed = 0.0;
  return GetKeyDown(virtualKey, &elapsed) && elapsed >= kClickSeconds;
}

// Goes through GetKeyDown, so it reads false while inactive and also updates the middle button's
// key time.
bool InputDriverC::GetMouseMiddleDown() { return GetKeyDown(os::vk::kMiddleButton); }

// Each call replaces any earlier buffer with a fresh zero-filled one of 500 bytes, because
// make_unique for arrays value-initializes.
void InputDriverC::AllocateKeyBuffer() {
  keyBuffer_ = std::make_unique<std::uint8_t[]>(kKeyBufferSize);
}

void InputDriverC::FreeKeyBuffer() { keyBuffer_.reset(); }
