// The input driver with synthetic window-system events and a hand-driven counter: clicks and
// double clicks are decided by time, so every case pins the clock.

#include "host/input_driver.h"

#include <optional>

#include "platform/os/input.h"
#include "tests/support/os_fixture.h"
#include "tests/support/test_support.h"

namespace {

using namespace os;
using ostest::ScopedCounter;

constexpr std::int64_t kPerSecond = 1000;

class InputDriverTest : public ostest::OsTest {
 protected:
  void SetUp() override {
    OsTest::SetUp();
    window_ = MakeWindow();  // client area at (10, 20)
    driver_.emplace();
  }
  void Poll() { driver_->RunDevices(window_); }
  void AtMilliseconds(std::int64_t ms) { counter_.now = kStart + ms; }

  static constexpr std::int64_t kStart = 1000 * kPerSecond;  // the machine has been up a while
  ScopedCounter counter_{kStart, kPerSecond};
  WindowHandle window_ = nullptr;
  std::optional<InputDriverC> driver_;
};

struct Button {
  Uint8 sdl;
  bool (InputDriverC::*clicked)() const;
  bool (InputDriverC::*doubleClicked)() const;
  bool (InputDriverC::*down)() const;
};
const Button kButtons[] = {
    {SDL_BUTTON_LEFT, &InputDriverC::GetLeftMouseClicked, &InputDriverC::GetLeftMouseDoubleClicked,
     &InputDriverC::GetLeftMouseDown},
    {SDL_BUTTON_RIGHT, &InputDriverC::GetRightMouseClicked,
     &InputDriverC::GetRightMouseDoubleClicked, &InputDriverC::GetRightMouseDown},
};

// Presses (at the given milliseconds) and whether each is a double click. The click stamp only
// moves on a single click, so a third press is measured from the first.
TEST_F(InputDriverTest, ClickAndDoubleClickTiming) {
  struct Press {
    std::int64_t ms;
    bool doubleClick;
  };
  const std::vector<std::vector<Press>> table = {
      {{0, false}, {300, false}},
      {{0, false}, {250, true}},  // exactly 0.25 s is still a double click
      {{0, false}, {251, false}},
      {{0, false}, {100, true}, {200, true}},
      {{0, false}, {200, true}, {400, false}},
  };
  for (const Button& button : kButtons) {
    for (std::size_t row = 0; row < table.size(); ++row) {
      SCOPED_TRACE(testing::Message() << "button " << int(button.sdl) << " row " << row);
      driver_.emplace();
      std::int64_t base = static_cast<std::int64_t>(row) * 10000;
      for (const Press& press : table[row]) {
        AtMilliseconds(base + press.ms);
        PushButton(button.sdl, true);
        Poll();
        EXPECT_TRUE((*driver_.*button.clicked)());
        EXPECT_EQ((*driver_.*button.doubleClicked)(), press.doubleClick) << press.ms;
        AtMilliseconds(base + press.ms + 20);
        PushButton(button.sdl, false);
        Poll();
        EXPECT_FALSE((*driver_.*button.clicked)());
        EXPECT_FALSE((*driver_.*button.doubleClicked)());
      }
    }
  }
}

TEST_F(InputDriverTest, HeldButtonClicksOnceAndATapIsStillSeen) {
  for (const Button& button : kButtons) {
    PushButton(button.sdl, true);
    Poll();
    EXPECT_TRUE((*driver_.*button.clicked)());
    for (int poll = 0; poll < 3; ++poll) {
      Poll();
      EXPECT_TRUE((*driver_.*button.down)());
      EXPECT_FALSE((*driver_.*button.clicked)());
    }
    PushButton(button.sdl, false);
    Poll();
    EXPECT_FALSE((*driver_.*button.down)());

    // Pressed and released between two polls: one click all the same.
    AtMilliseconds(5000);
    PushButton(button.sdl, true);
    PushButton(button.sdl, false);
    Poll();
    EXPECT_TRUE((*driver_.*button.clicked)());
    Poll();
    EXPECT_FALSE((*driver_.*button.clicked)());
  }
}

TEST_F(InputDriverTest, KeyDownStampsAndReportsElapsed) {
  AtMilliseconds(1500);
  PushKey(SDL_SCANCODE_W, true);
  double elapsed = -1.0;
  ASSERT_TRUE(driver_->GetKeyDown(vk::kA + ('W' - 'A'), &elapsed));
  EXPECT_DOUBLE_EQ(elapsed, 1.5);  // key times start at 0, the driver's creation
  AtMilliseconds(1600);
  ASSERT_TRUE(driver_->GetKeyDown(vk::kA + ('W' - 'A'), &elapsed));
  EXPECT_NEAR(elapsed, 0.1, 1e-9);

  // A key tapped and released before the query only carries the "pressed since" bit.
  PushKey(SDL_SCANCODE_Q, true);
  PushKey(SDL_SCANCODE_Q, false);
  EXPECT_FALSE(driver_->GetKeyDown(vk::kA + ('Q' - 'A')));
  // The middle button is read like a key.
  PushButton(SDL_BUTTON_MIDDLE, true);
  EXPECT_TRUE(driver_->GetMouseMiddleDown());
  for (int key : {-1, 512, 1 << 20}) EXPECT_FALSE(driver_->GetKeyDown(key)) << key;
}

TEST_F(InputDriverTest, KeyClickedNeedsAQuarterSecondSinceLastSeenDown) {
  struct Step {
    std::int64_t ms;
    bool down;
    bool clicked;  // when queried while down
  };
  const Step steps[] = {
      {1000, true, true},   {1050, false, false},
      {1200, true, false},                        // second tap 0.2 s after the first
      {1250, false, false}, {1500, true, true},   // 0.3 s after the second
      {1516, true, false},  {1532, true, false},  // held and polled every frame
  };
  for (const Step& step : steps) {
    AtMilliseconds(step.ms);
    PushKey(SDL_SCANCODE_F5, step.down);
    if (step.down) {
      EXPECT_EQ(driver_->GetKeyClicked(vk::kF5), step.clicked) << step.ms;
    }
  }
}

TEST_F(InputDriverTest, InactiveDriverReadsNothingAndKeepsItsState) {
  PushMotion(window_, 30, 40);
  PushButton(SDL_BUTTON_LEFT, true);
  Poll();
  ASSERT_TRUE(driver_->GetLeftMouseClicked());
  driver_->SetActive(false);
  EXPECT_FALSE(driver_->GetLeftMouseClicked());
  EXPECT_FALSE(driver_->GetLeftMouseDown());
  PushMotion(window_, 90, 90);
  PushKey(SDL_SCANCODE_SPACE, true);
  Poll();
  EXPECT_FALSE(driver_->GetKeyDown(vk::kSpace));
  EXPECT_EQ(driver_->GetMousePosition(), (Vector2{30, 40}));
  driver_->SetActive(true);
  EXPECT_TRUE(driver_->GetLeftMouseClicked());  // the last active poll's flags are back
}

TEST_F(InputDriverTest, PositionsAndSixPollVelocity) {
  PushMotion(window_, 5, 7);
  Poll();
  EXPECT_EQ(driver_->GetMousePosition(), (Vector2{5, 7}));
  // The first movement is from (0, 0) to the screen point (15, 27).
  EXPECT_FLOAT_EQ(driver_->GetMouseVelocityX(), 15.0f / 6.0f);
  EXPECT_FLOAT_EQ(driver_->GetMouseVelocityY(), 27.0f / 6.0f);
  for (int poll = 0; poll < 5; ++poll) {
    Poll();
    EXPECT_FLOAT_EQ(driver_->GetMouseVelocityX(), 15.0f / 6.0f);
  }
  Poll();  // the sixth still poll pushes the movement out of the ring
  EXPECT_EQ(driver_->GetMouseVelocityX(), 0.0f);
  EXPECT_EQ(driver_->GetMouseVelocityY(), 0.0f);
}

TEST_F(InputDriverTest, FailedWindowQueryIsReportedAndThePollGoesOn) {
  vptest::ErrorLogCapture log;
  vptest::StdoutCapture out;
  PushButton(SDL_BUTTON_LEFT, true);
  driver_->RunDevices(nullptr);
  EXPECT_EQ(out.Text(), "ERROR: failed to get window rect ( GetWindowRect)\nerror code: " +
                            std::to_string(kErrorInvalidWindow) + "\n");
  EXPECT_TRUE(driver_->GetLeftMouseClicked());
}

// Each poll latches what happened since the previous one: a tap shorter than a frame is seen in
// exactly one poll, two taps count two, and a held key counts once.
TEST_F(InputDriverTest, PollLatchesPressesAndReleasesOfOneFrame) {
  Poll();
  PushKey(SDL_SCANCODE_A, true);
  PushKey(SDL_SCANCODE_A, false);
  EXPECT_EQ(driver_->GetKeyPresses(vk::kA), 0);  // not before the poll
  Poll();
  EXPECT_EQ(driver_->GetKeyPresses(vk::kA), 1);
  EXPECT_EQ(driver_->GetKeyReleases(vk::kA), 1);
  EXPECT_FALSE(driver_->GetKeyDown(vk::kA));
  Poll();
  EXPECT_EQ(driver_->GetKeyPresses(vk::kA), 0);
  EXPECT_EQ(driver_->GetKeyReleases(vk::kA), 0);

  for (int tap = 0; tap < 2; ++tap) {
    PushButton(SDL_BUTTON_LEFT, true);
    PushButton(SDL_BUTTON_LEFT, false);
  }
  PushKey(SDL_SCANCODE_SPACE, true);
  Poll();
  EXPECT_EQ(driver_->GetKeyPresses(vk::kLeftButton), 2);
  EXPECT_EQ(driver_->GetKeyReleases(vk::kLeftButton), 2);
  EXPECT_EQ(driver_->GetKeyPresses(vk::kSpace), 1);
  ASSERT_EQ(driver_->GetTransitions().size(), 5u);
  EXPECT_EQ(driver_->GetTransitions().back().key, vk::kSpace);
  Poll();
  EXPECT_EQ(driver_->GetKeyPresses(vk::kSpace), 0);  // held: pressed once
  for (int key : {-1, 256, 511}) EXPECT_EQ(driver_->GetKeyPresses(key), 0) << key;
}

// What happens while another window has the focus is not the game's: it is dropped, not kept
// for the next active poll.
TEST_F(InputDriverTest, InactivePollDropsTransitions) {
  Poll();
  driver_->SetActive(false);
  PushKey(SDL_SCANCODE_A, true);
  PushKey(SDL_SCANCODE_A, false);
  Poll();
  EXPECT_EQ(driver_->GetKeyPresses(vk::kA), 0);
  driver_->SetActive(true);
  Poll();
  EXPECT_EQ(driver_->GetKeyPresses(vk::kA), 0);
  EXPECT_TRUE(driver_->GetTransitions().empty());
}

}  // namespace
