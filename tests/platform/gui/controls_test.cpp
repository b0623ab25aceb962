// Tool windows and their controls on a real (virtual) display: texts, lists, visibility, the
// command each user action produces, and what is left after the window is gone.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/gui/gui.h"
#include "tests/support/test_support.h"

namespace {

// One recorded command; the defaulted equality lets EXPECT_EQ compare whole vectors of them
// element by element against a row's expectations.
struct Command {
  unsigned int id;
  int code;
  gui::Handle control;
  bool operator==(const Command&) const = default;
};

struct Recorder {
  std::vector<Command> commands;
  int closes = 0;
  int destroys = 0;

  // The captureless lambdas reach this Recorder only through listener.context, so the Recorder
  // must outlive every window it listens to. Passing false leaves close unset, which the last
  // window test relies on to see the default close behaviour.
  gui::WindowListener Listener(bool handleClose) {
    gui::WindowListener listener;
    listener.context = this;
    listener.command = [](void* self, std::uint64_t param, gui::Handle control) {
      // The packed param is split back into id and code here, so the recorded Commands depend on
      // CommandId and CommandCode inverting CommandParam.
      static_cast<Recorder*>(self)->commands.push_back(
          {gui::CommandId(param), gui::CommandCode(param), control});
    };
    if (handleClose) listener.close = [](void* self) { ++static_cast<Recorder*>(self)->closes; };
    listener.destroyed = [](void* self) { ++static_cast<Recorder*>(self)->destroys; };
    return listener;
  }
};

class ControlsTest : public ::testing::Test {
 protected:
  // A skip in SetUp also skips the test body. The control ids 1 to 4 given here are the ids the
  // command expectations below check. Pumping once lets creation-time events settle before any
  // test records anything.
  void SetUp() override {
    if (!gui::Available()) GTEST_SKIP() << "no display";
    window = gui::CreateWindow("Tools", 400, 300, recorder.Listener(true));
    button = gui::CreateControl(gui::ControlKind::kButton, window, "Save", 10, 10, 80, 24, 1);
    label = gui::CreateControl(gui::ControlKind::kLabel, window, "Speed", 10, 40, 50, 20, 2);
    edit = gui::CreateControl(gui::ControlKind::kEdit, window, "", 60, 40, 100, 20, 3);
    combo = gui::CreateControl(gui::ControlKind::kCombo, window, "", 10, 70, 150, 200, 4);
    gui::PumpEvents();
  }
  // This also runs after the destroy test, so DestroyWindow then gets a handle that is already
  // gone and must tolerate it.
  void TearDown() override {
    gui::DestroyWindow(window);
    gui::PumpEvents();
  }

  Recorder recorder;
  gui::Handle window = gui::kNoHandle, button = gui::kNoHandle, label = gui::kNoHandle,
              edit = gui::kNoHandle, combo = gui::kNoHandle;
};

TEST_F(ControlsTest, TextRoundTripsThroughEveryKind) {
  EXPECT_EQ(gui::GetWindowText(button), "Save");
  EXPECT_EQ(gui::GetWindowText(label), "Speed");
  EXPECT_EQ(gui::GetWindowText(edit), "");
  // The window is in the list because its title is read and written through the same calls as a
  // control's text.
  for (gui::Handle control : {button, label, edit, combo, window}) {
    SCOPED_TRACE(control);
    EXPECT_TRUE(gui::SetWindowText(control, "12.5 m/s"));
    EXPECT_EQ(gui::GetWindowText(control), "12.5 m/s");
  }
}

TEST_F(ControlsTest, ControlsAreFoundByIdWithinTheirWindow) {
  EXPECT_EQ(gui::GetDlgItem(window, 3), edit);
  EXPECT_EQ(gui::GetDlgItem(window, 99), gui::kNoHandle);
  // The lookup searches only the given window's children; the edit has none, so its own id is not
  // found under it.
  EXPECT_EQ(gui::GetDlgItem(edit, 3), gui::kNoHandle);
  const gui::Rect rect = gui::GetControlRect(edit);
  EXPECT_EQ((std::vector<int>{rect.x, rect.y, rect.width, rect.height}),
            (std::vector<int>{60, 40, 100, 20}));
}

// Each user action and the commands it must post, in order. Nothing for a button losing the
// focus, for a label, or for typing into a combo box without choosing from its list.
TEST_F(ControlsTest, UserActionsPostTheirNotificationCodes) {
  struct Row {
    const char* action;
    std::function<void()> act;
    std::vector<Command> expected;
  };
  // Each row is run from the same starting focus, and only commands posted by its own action are
  // compared.
  const std::vector<Row> rows = {
      {"click", [&] { gui::ClickButton(button); }, {{1, gui::kButtonClicked, button}}},
      {"edit loses focus",
       [&] {
         gui::FocusControl(edit);
         gui::FocusControl(button);
       },
       {{3, gui::kEditLostFocus, edit}}},
      {"combo loses focus",
       [&] {
         // Only the control that loses focus posts; the edit gaining focus adds nothing, so
         // exactly one command is expected.
         gui::FocusControl(combo);
         gui::FocusControl(edit);
       },
       {{4, gui::kComboLostFocus, combo}}},
      {"button loses focus",
       [&] {
         gui::FocusControl(button);
         gui::FocusControl(combo);
       },
       {}},
      {"focus moves back to the same control",
       [&] {
         // Traced from the neutral start: the button loses focus, which posts nothing, and
         // refocusing the edit is no loss at all, so the list stays empty.
         gui::FocusControl(edit);
         gui::FocusControl(edit);
       },
       {}},
      {"combo choice",
       [&] {
         // The combo starts with an empty list, so an item is added first to make index 0
         // selectable.
         gui::AddComboItem(combo, "one");
         gui::SelectComboItem(combo, 0);
       },
       {{4, gui::kComboSelectionChanged, combo}}},
      {"typing into the combo", [&] { gui::SetWindowText(combo, "typed"); }, {}},
      {"label",
       [&] {
         gui::FocusControl(label);
         gui::ClickButton(label);
       },
       {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.action);
    // The button is the start because its losing focus posts nothing. Pumping before the clear
    // keeps the previous row's late commands out of this row.
    gui::FocusControl(button);  // a neutral start
    gui::PumpEvents();
    recorder.commands.clear();
    row.act();
    gui::PumpEvents();
    EXPECT_EQ(recorder.commands, row.expected);
  }
}

// Procedures read the low word as the id and the high word as the code; ids beyond 16 bits
// must survive whole without disturbing either word.
TEST(CommandParam, IdInTheLowWordCodeInTheHighWord) {
  EXPECT_EQ(gui::CommandParam(7, gui::kEditLostFocus), 0x2000007u);
  // The ids cross the 16-bit border. For 0x12345 the low word must read 0x2345 while CommandId
  // still returns 0x12345, and the code must be unchanged. 0x10000 has a zero low word and
  // 0xFFFFFFFF fills 32 bits.
  for (unsigned int id : {1u, 0xFFFFu, 0x10000u, 0x12345u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(id);
    const std::uint64_t param = gui::CommandParam(id, gui::kEditLostFocus);
    EXPECT_EQ(gui::CommandId(param), id);
    EXPECT_EQ(param & 0xFFFF, id & 0xFFFF);
    EXPECT_EQ(gui::CommandCode(param), gui::kEditLostFocus);
  }
}

TEST_F(ControlsTest, ComboItemsKeepCaseInsensitiveOrder) {
  // "Apple" and "apple" compare equal without case and keep the order they were added in. "Cherry"
  // sorts between "banana" and "pear" despite its capital.
  for (const char* item : {"pear", "Apple", "banana", "apple", "Cherry"})
    gui::AddComboItem(combo, item);
  EXPECT_EQ(gui::ComboItems(combo),
            (std::vector<std::string>{"Apple", "apple", "banana", "Cherry", "pear"}));
  gui::ResetComboItems(combo);
  EXPECT_TRUE(gui::ComboItems(combo).empty());
  EXPECT_EQ(gui::AddComboItem(edit, "x"), -1);  // only combo boxes have a list
}

TEST_F(ControlsTest, ShowAndHide) {
  gui::ShowControl(edit, false);
  EXPECT_FALSE(gui::IsVisible(edit));
  gui::ShowControl(edit, true);
  EXPECT_TRUE(gui::IsVisible(edit));
  // Hiding the window itself is checked as well as hiding a single control.
  gui::ShowWindow(window, false);
  EXPECT_FALSE(gui::IsVisible(window));
}

TEST_F(ControlsTest, CloseBoxAsksTheListenerAndTheWindowStays) {
  // With a close handler the close box only notifies: one close, no destroy, and the window is
  // still alive until TearDown.
  gui::CloseWindow(window);
  gui::PumpEvents();
  EXPECT_EQ(recorder.closes, 1);
  EXPECT_EQ(recorder.destroys, 0);
  EXPECT_TRUE(gui::IsWindow(window));
}

// After the window is gone its handles and its controls' stay harmless.
TEST_F(ControlsTest, HandlesOfADestroyedWindowAreInert) {
  // The destroyed callback fires once. Every later call on the dead handles must return empty or
  // false results or do nothing, and must post no commands. Creating a control on the dead window
  // must fail.
  gui::DestroyWindow(window);
  gui::PumpEvents();
  EXPECT_EQ(recorder.destroys, 1);
  for (gui::Handle handle : {window, button, edit, combo}) {
    SCOPED_TRACE(handle);
    EXPECT_FALSE(gui::IsWindow(handle));
    EXPECT_EQ(gui::GetWindowText(handle), "");
    EXPECT_FALSE(gui::SetWindowText(handle, "x"));
    gui::ClickButton(handle);
    gui::FocusControl(handle);
  }
  EXPECT_EQ(gui::CreateControl(gui::ControlKind::kEdit, window, "", 0, 0, 10, 10, 9),
            gui::kNoHandle);
  EXPECT_TRUE(recorder.commands.empty());
}

TEST(ToolWindow, CloseBoxWithoutAListenerDestroysTheWindow) {
  if (!gui::Available()) GTEST_SKIP() << "no display";
  Recorder recorder;
  // Without a close handler the close box destroys the window, and the destroyed callback still
  // fires.
  const gui::Handle window = gui::CreateWindow("Plain", 100, 100, recorder.Listener(false));
  gui::CloseWindow(window);
  gui::PumpEvents();
  EXPECT_FALSE(gui::IsWindow(window));
  EXPECT_EQ(recorder.destroys, 1);
}

// A 1x1 24-bit bitmap.
std::string TinyBitmap() {
  const unsigned char bytes[] = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0,   0, 0,  40,
                                 0,   0,   0,  1, 0, 0, 0, 1, 0, 0, 0,  1,   0, 24, 0,
                                 0,   0,   0,  0, 4, 0, 0, 0, 0, 0, 0,  0,   0, 0,  0,
                                 0,   0,   0,  0, 0, 0, 0, 0, 0, 0, 0,  255, 0};
  // The explicit length keeps the zero bytes; they would end a C string early.
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

TEST(ToolWindow, BitmapsLoadOncePerPathAndBitmapButtonsKeepTheirText) {
  if (!gui::Available()) GTEST_SKIP() << "no display";
  vptest::TempWorkDir dir;
  dir.WriteFile("save.bmp", TinyBitmap());
  dir.WriteFile("broken.bmp", "not an image");
  // A missing file and an unparsable file both yield kNoHandle. A second load of the same path
  // returns the first handle rather than a new one.
  EXPECT_EQ(gui::LoadBitmap("missing.bmp"), gui::kNoHandle);
  EXPECT_EQ(gui::LoadBitmap("broken.bmp"), gui::kNoHandle);
  const gui::Handle image = gui::LoadBitmap("save.bmp");
  ASSERT_NE(image, gui::kNoHandle);
  EXPECT_EQ(gui::LoadBitmap("save.bmp"), image);

  Recorder recorder;
  const gui::Handle window = gui::CreateWindow("Icons", 100, 100, recorder.Listener(true));
  // The same button is built once with the image and once without one. Each keeps and updates its
  // text, and each click records one command, hence two.
  for (gui::Handle face : {image, gui::kNoHandle}) {
    const gui::Handle button =
        gui::CreateControl(gui::ControlKind::kButton, window, "Save", 0, 0, 32, 32, 1, true, face);
    EXPECT_EQ(gui::GetWindowText(button), "Save");
    gui::SetWindowText(button, "Store");
    EXPECT_EQ(gui::GetWindowText(button), "Store");
    gui::ClickButton(button);
  }
  EXPECT_EQ(recorder.commands.size(), 2u);
  gui::DestroyWindow(window);
}

}  // namespace
