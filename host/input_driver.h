#pragma once
// The single keyboard and mouse state of the process. The main loop polls the mouse once per
// frame (RunDevices) while the game window has the focus; keys are read on demand. Clicks are
// edge-detected per poll: a press is reported as clicked in exactly one poll, and a press whose
// poll lies within 0.25 s of the last single click is a double click.
//
// Beside those, every poll latches the presses and releases of keys and buttons that happened
// since the previous poll (the frame's transitions). They are kept until the next poll, so a key
// tapped and released between two frames is seen in exactly one frame, however short the tap.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/vector.h"
#include "platform/os/input.h"
#include "platform/os/messages.h"

class InputDriverC {
 public:
  static constexpr int kRingSize = 6;
  static constexpr int kKeyTimeCount = 512;
  static constexpr int kKeyBufferSize = 500;

  // The process's driver, created on first use and never destroyed.
  static InputDriverC& Instance();

  InputDriverC();

  // One poll of the cursor and the two main buttons; nothing while inactive. The transitions
  // are latched first, and dropped while inactive (they were not meant for the game window).
  void RunDevices(os::WindowHandle window);

  // The presses and releases latched by the last poll, oldest first.
  const std::vector<os::KeyTransitionC>& GetTransitions() const { return transitions_; }
  // How often the key went down, or up, between the last two polls; 0 for codes outside 0..255.
  int GetKeyPresses(int virtualKey) const { return CountOf(pressCounts_, virtualKey); }
  int GetKeyReleases(int virtualKey) const { return CountOf(releaseCounts_, virtualKey); }
  // The key went down since the previous poll, however short the tap: for keys that act once a
  // press. A held key is pressed only in the poll that saw it go down.
  bool WasKeyPressed(int virtualKey) const { return GetKeyPresses(virtualKey) > 0; }

  // Down only when the key is down now (a press that is already over does not count). When down,
  // `elapsed` (if given) receives the seconds since the key was last seen down.
  bool GetKeyDown(int virtualKey, double* elapsed = nullptr);
  // Down, and not seen down for at least 0.25 s.
  bool GetKeyClicked(int virtualKey);

  Vector2 GetMousePosition() const { return windowPosition_; }
  bool GetLeftMouseDown() const { return active_ && leftDown_; }
  bool GetRightMouseDown() const { return active_ && rightDown_; }
  bool GetLeftMouseClicked() const { return active_ && leftClicked_; }
  bool GetRightMouseClicked() const { return active_ && rightClicked_; }
  // The double-click flags of the last poll, as scripts read them.
  bool GetLeftMouseDoubleClicked() const { return leftDoubleClick_; }
  bool GetRightMouseDoubleClicked() const { return rightDoubleClick_; }
  bool GetMouseMiddleDown();
  float GetMouseVelocityX() const { return averageVelocity_.x; }
  float GetMouseVelocityY() const { return averageVelocity_.y; }
  Vector3 GetWorldMousePosition() const { return worldPosition_; }
  void SetWorldMousePosition(const Vector3& position) { worldPosition_ = position; }
  void SetActive(bool active) { active_ = active; }
  bool IsActive() const { return active_; }
  void SetWheel(float wheel) { wheel_ = wheel; }
  float GetWheel() const { return wheel_; }
  void AllocateKeyBuffer();
  void FreeKeyBuffer();

 private:
  using CountsT = std::array<std::uint16_t, os::kVirtualKeyCount>;
  static int CountOf(const CountsT& counts, int key) {
    return key >= 0 && key < os::kVirtualKeyCount ? counts[static_cast<std::size_t>(key)] : 0;
  }
  void LatchTransitions();
  void PollLeftButton();
  void PollRightButton();

  std::array<float, kRingSize> horizontalRing_{};
  std::array<float, kRingSize> verticalRing_{};
  int ringIndex_ = 0;
  std::int64_t startStamp_ = 0;
  std::vector<double> keyTimes_;
  Vector2 averageVelocity_;
  Vector2 screenPosition_;
  Vector2 windowPosition_;
  Vector2 movement_;
  float wheel_ = 0.0f;
  Vector2 previousScreenPosition_;
  std::int64_t leftClickStamp_ = 0;
  std::int64_t rightClickStamp_ = 0;
  std::int64_t counterFrequency_ = 0;
  bool leftDoubleClick_ = false;
  bool rightDoubleClick_ = false;
  bool leftClicked_ = false;
  bool rightClicked_ = false;
  bool leftDown_ = false;
  bool rightDown_ = false;
  bool leftLatch_ = false;
  bool rightLatch_ = false;
  std::unique_ptr<std::uint8_t[]> keyBuffer_;
  Vector3 worldPosition_;
  Vector3 previousWorldPosition_;
  Vector3 worldMovement_;
  bool active_ = true;
  std::vector<os::KeyTransitionC> transitions_;
  CountsT pressCounts_{};
  CountsT releaseCounts_{};
};
