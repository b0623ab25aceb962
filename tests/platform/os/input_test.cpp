// Key state by virtual-key code: scripts name keys by these numbers, and the host's click logic
// depends on the two bits (down now / pressed since the last query) being exact.

#include "platform/os/input.h"

#include "tests/support/os_fixture.h"

namespace {

using namespace os;
using ostest::OsTest;

class InputTest : public OsTest {
 protected:
  void SetUp() override {
    OsTest::SetUp();
    window_ = MakeWindow();
  }

  static std::uint16_t State(int key) { return static_cast<std::uint16_t>(GetAsyncKeyState(key)); }

  WindowHandle window_ = nullptr;
};

constexpr std::uint16_t kDownAndPressed = 0x8001, kDown = 0x8000, kPressedOnly = 0x0001;

struct KeyRow {
  SDL_Scancode scancode;
  int key;
};

TEST_F(InputTest, EveryTableKeyReportsDownAndPressedOnce) {
  // clang-format off
  std::vector<KeyRow> rows = {
      {SDL_SCANCODE_ESCAPE, vk::kEscape},   {SDL_SCANCODE_F5, vk::kF5},
      {SDL_SCANCODE_F24, vk::kF24},         {SDL_SCANCODE_0, vk::k0},
      {SDL_SCANCODE_9, vk::k0 + 9},         {SDL_SCANCODE_SPACE, vk::kSpace},
      {SDL_SCANCODE_RETURN, vk::kReturn},   {SDL_SCANCODE_KP_ENTER, vk::kReturn},
      {SDL_SCANCODE_LEFT, vk::kLeft},       {SDL_SCANCODE_UP, vk::kUp},
      {SDL_SCANCODE_RIGHT, vk::kRight},     {SDL_SCANCODE_DOWN, vk::kDown},
      {SDL_SCANCODE_LSHIFT, vk::kLeftShift}, {SDL_SCANCODE_RCTRL, vk::kRightControl},
      {SDL_SCANCODE_LALT, vk::kLeftAlt},    {SDL_SCANCODE_KP_0, vk::kNumpad0},
      {SDL_SCANCODE_KP_9, vk::kNumpad0 + 9}, {SDL_SCANCODE_KP_PLUS, vk::kAdd},
      {SDL_SCANCODE_KP_PERIOD, vk::kDecimal}, {SDL_SCANCODE_SEMICOLON, vk::kSemicolon},
      {SDL_SCANCODE_APOSTROPHE, vk::kApostrophe}, {SDL_SCANCODE_GRAVE, vk::kGrave},
      {SDL_SCANCODE_COMMA, vk::kComma},     {SDL_SCANCODE_SLASH, vk::kSlash},
      {SDL_SCANCODE_LEFTBRACKET, vk::kLeftBracket}, {SDL_SCANCODE_BACKSLASH, vk::kBackslash},
      {SDL_SCANCODE_DELETE, vk::kDelete},   {SDL_SCANCODE_PAGEDOWN, vk::kPageDown},
  };
  // clang-format on
  for (int i = 0; i < 26; ++i) {
    rows.push_back({static_cast<SDL_Scancode>(SDL_SCANCODE_A + i), vk::kA + i});
  }
  for (int i = 0; i < 12; ++i) {
    rows.push_back({static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + i), vk::kF1 + i});
    rows.push_back({static_cast<SDL_Scancode>(SDL_SCANCODE_F13 + i), vk::kF1 + 12 + i});
  }
  for (const KeyRow& row : rows) {
    SCOPED_TRACE(testing::Message() << SDL_GetScancodeName(row.scancode) << " -> " << row.key);
    PushKey(row.scancode, true);
    EXPECT_EQ(State(row.key), kDownAndPressed);
    EXPECT_EQ(State(row.key), kDown);
    PushKey(row.scancode, false);
    EXPECT_EQ(State(row.key), 0);
  }
}

// A press and release between two queries must still be seen, or a key tapped within one frame
// would be lost.
TEST_F(InputTest, TapBetweenQueriesReadsPressedOnly) {
  PushKey(SDL_SCANCODE_F5, true);
  PushKey(SDL_SCANCODE_F5, false);
  EXPECT_EQ(State(vk::kF5), kPressedOnly);
  EXPECT_EQ(State(vk::kF5), 0);
  PushButton(SDL_BUTTON_LEFT, true);
  PushButton(SDL_BUTTON_LEFT, false);
  EXPECT_EQ(State(vk::kLeftButton), kPressedOnly);
  EXPECT_EQ(State(vk::kLeftButton), 0);
}

TEST_F(InputTest, MouseButtonsHaveTheirCodes) {
  const std::pair<Uint8, int> buttons[] = {{SDL_BUTTON_LEFT, vk::kLeftButton},
                                           {SDL_BUTTON_RIGHT, vk::kRightButton},
                                           {SDL_BUTTON_MIDDLE, vk::kMiddleButton},
                                           {SDL_BUTTON_X1, vk::kExtraButton1},
                                           {SDL_BUTTON_X2, vk::kExtraButton2}};
  for (const auto& [button, key] : buttons) {
    SCOPED_TRACE(key);
    PushButton(button, true);
    EXPECT_EQ(State(key), kDownAndPressed);
    PushButton(button, false);
    EXPECT_EQ(State(key), 0);
  }
}

// The side-neutral modifier stays down while either side is held.
TEST_F(InputTest, GenericModifierFollowsBothSides) {
  PushKey(SDL_SCANCODE_LSHIFT, true);
  PushKey(SDL_SCANCODE_RSHIFT, true);
  EXPECT_EQ(State(vk::kShift), kDownAndPressed);
  PushKey(SDL_SCANCODE_LSHIFT, false);
  EXPECT_EQ(State(vk::kShift), kDown);
  PushKey(SDL_SCANCODE_RSHIFT, false);
  EXPECT_EQ(State(vk::kShift), 0);
  EXPECT_EQ(State(vk::kControl), 0);
}

TEST_F(InputTest, CodesOutsideTheTableReadUp) {
  PushKey(SDL_SCANCODE_A, true);
  for (int key : {-1, 0, 256, 511, 512, 1 << 20}) {
    EXPECT_EQ(GetAsyncKeyState(key), 0) << key;
  }
}

TEST_F(InputTest, CursorIsInScreenCoordinates) {
  PushMotion(window_, 5, 7);
  PointC point;
  ASSERT_TRUE(GetCursorPos(point));
  RectC rect;
  ASSERT_TRUE(GetWindowRect(window_, rect));
  EXPECT_EQ(point.x, rect.left + 5);
  EXPECT_EQ(point.y, rect.top + 7);
  EXPECT_EQ(rect.right - rect.left, 320);
  EXPECT_EQ(rect.bottom - rect.top, 240);
}

// Every press and release is kept, in order, until taken: a key tapped twice between two frames
// is two presses, and a repeat of a held key is none.
TEST_F(InputTest, TransitionsKeepEveryPressAndReleaseInOrder) {
  std::vector<KeyTransitionC> taken;
  TakeKeyTransitions(taken);
  PushKey(SDL_SCANCODE_A, true);
  PushKey(SDL_SCANCODE_A, true);  // repeat
  PushKey(SDL_SCANCODE_A, false);
  PushKey(SDL_SCANCODE_A, true);
  PushButton(SDL_BUTTON_LEFT, true);
  PushKey(SDL_SCANCODE_A, false);
  PushButton(SDL_BUTTON_LEFT, false);
  TakeKeyTransitions(taken);
  const std::vector<std::pair<int, bool>> expected = {{vk::kA, true},  {vk::kA, false},
                                                      {vk::kA, true},  {vk::kLeftButton, true},
                                                      {vk::kA, false}, {vk::kLeftButton, false}};
  ASSERT_EQ(taken.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(taken[i].key, expected[i].first) << i;
    EXPECT_EQ(taken[i].down, expected[i].second) << i;
  }
  TakeKeyTransitions(taken);
  EXPECT_TRUE(taken.empty());
}

// The generic code changes with the first side down and the last side up, not with each side.
TEST_F(InputTest, SidedModifierRecordsTheGenericCodeWhenItChanges) {
  std::vector<KeyTransitionC> taken;
  TakeKeyTransitions(taken);
  PushKey(SDL_SCANCODE_LSHIFT, true);
  PushKey(SDL_SCANCODE_RSHIFT, true);
  PushKey(SDL_SCANCODE_LSHIFT, false);
  PushKey(SDL_SCANCODE_RSHIFT, false);
  TakeKeyTransitions(taken);
  std::vector<std::pair<int, bool>> got;
  for (const KeyTransitionC& change : taken) got.push_back({change.key, change.down});
  const std::vector<std::pair<int, bool>> expected = {
      {vk::kLeftShift, true},  {vk::kShift, true},       {vk::kRightShift, true},
      {vk::kLeftShift, false}, {vk::kRightShift, false}, {vk::kShift, false}};
  EXPECT_EQ(got, expected);
}

// A process that never takes its transitions keeps a bounded record.
TEST_F(InputTest, PendingTransitionsAreCapped) {
  std::vector<KeyTransitionC> taken;
  TakeKeyTransitions(taken);
  for (std::size_t i = 0; i < kMaxPendingTransitions; ++i) {
    PushKey(SDL_SCANCODE_B, true);
    PushKey(SDL_SCANCODE_B, false);
  }
  TakeKeyTransitions(taken);
  EXPECT_EQ(taken.size(), kMaxPendingTransitions);
}

// Reading "down now" through IsKeyDown leaves the "pressed since" bit for the game's own query.
TEST_F(InputTest, IsKeyDownLeavesThePressedBit) {
  PushKey(SDL_SCANCODE_SPACE, true);
  EXPECT_TRUE(IsKeyDown(vk::kSpace));
  EXPECT_EQ(State(vk::kSpace), kDownAndPressed);
  PushKey(SDL_SCANCODE_SPACE, false);
  EXPECT_FALSE(IsKeyDown(vk::kSpace));
  for (int key : {-1, 256, 1 << 20}) EXPECT_FALSE(IsKeyDown(key)) << key;
}

}  // namespace
