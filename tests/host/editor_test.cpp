// Script-built windows end to end: controls made through the registry, user actions turned into
// messages of the one queue, dispatched to the windows' procedure, and the calls it queues for
// area 0 (with what the console shows).

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "foundation/config.h"
#include "foundation/unique_id.h"
#include "host/editor_gui_call.h"
#include "host/editor_manager.h"
#include "platform/gui/tool_surface.h"
#include "platform/os/messages.h"
#include "tests/support/script_windows.h"
#include "tests/support/test_support.h"

namespace {

// One queued call, reduced to the three strings the tests compare, with the defaulted == comparing
// all three.
struct Call {
  std::string function, control, text;
  bool operator==(const Call&) const = default;
};

// This queue records calls instead of running them. The fixture installs it as the master queue
// for the whole test.
struct RecordingQueue : GuiCallQueueC {
  std::vector<Call> calls;
  void AddGuiCall(const GuiCallC& call) override {
    calls.push_back({call.functionName, call.controlName, call.controlText});
  }
};

using vptest::RunMessageLoop;

class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without a display no window can be made, so the test is skipped.
    if (!gui::Available()) GTEST_SKIP() << "no display";
    vptest::InitializeScriptWindows();
    SetMasterGuiCallQueue(&queue);
    // Messages already posted during setup are handled now, so they do not show up in the first
    // row's console capture.
    RunMessageLoop();
  }
  // The master queue is cleared, so the registry keeps no pointer to this fixture's queue once the
  // fixture is destroyed.
  void TearDown() override { SetMasterGuiCallQueue(nullptr); }

  // A window named after the test, so windows of earlier tests in the process never answer.
  GenericEditorC& MakeWindow() {
    name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    GenericEditorC* window =
        EditorManagerC::Instance()->CreateWindow(name, "Tools", 100, 100, 320, 240);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function that
    // returns a reference.
    EXPECT_NE(window, nullptr);
    return *window;
  }

  std::string name;
  RecordingQueue queue;
};

// Each action, the console lines it prints and the calls it queues. Text-box and combo calls
// carry the text as it is when the focus leaves; a combo choice is printed but not queued; a
// control without an event name queues nothing.
TEST_F(EditorTest, ControlEventsQueueCallsWithTheControlsText) {
  GenericEditorC& window = MakeWindow();
  // "Quiet" never gets an event name, so its click prints but queues nothing.
  window.AddButton("Save", "Save", 10, 10, 80, 24, "");
  window.AddButton("Quiet", "Quiet", 100, 10, 80, 24, "");
  window.AddLabelTextBoxPair("speed", "Speed", 10, 40, 50, 100, 20);
  window.AddComboBox("kind", "", 10, 70, 150, 200);
  // Event names are set after the controls are made. The second argument is the caller's name,
  // which appears in the lookup's error message if the control is missing.
  window.GetComponent("Save", "test")->eventName = "OnSave";
  window.GetComponent("speed", "test")->eventName = "OnSpeed";
  window.GetComponent("kind", "test")->eventName = "OnKind";
  GUIComponentC& speed = *window.GetComponent("speed", "test");
  GUIComponentC& kind = *window.GetComponent("kind", "test");
  kind.AddString("wall");
  // The native control handles are fetched once, so the row lambdas can act on them directly.
  const gui::Handle save = window.GetComponent("Save", "test")->GetControlWindow();
  const gui::Handle quiet = window.GetComponent("Quiet", "test")->GetControlWindow();

  struct Row {
    const char* action;
    std::function<void()> act;
    std::string console;
    std::vector<Call> calls;
  };
  const std::vector<Row> rows = {
      {"click", [&] { gui::ClickButton(save); }, "Button Clicked\n", {{"OnSave", "Save", "Save"}}},
      {"click without event", [&] { gui::ClickButton(quiet); }, "Button Clicked\n", {}},
      {"type and leave the text box",
       [&] {
         // The text is set while the box has the focus. Moving the focus to the Save button is
         // what triggers the call, which carries "12.5".
         gui::FocusControl(speed.GetControlWindow());
         speed.SetText("12.5");
         gui::FocusControl(save);
       },
       "kill Focus\n",
       {{"OnSpeed", "speed", "12.5"}}},
      {"choose in the combo",
       [&] { gui::SelectComboItem(kind.GetControlWindow(), 0); },
       "BM_CLICK \n",
       {}},
      {"leave the combo",
       [&] {
         // Only leaving the combo queues OnKind, and it carries the item chosen in the row before,
         // "wall".
         gui::FocusControl(kind.GetControlWindow());
         gui::FocusControl(save);
       },
       "Lost Focus\n",
       {{"OnKind", "kind", "wall"}}},
  };
  // For each row the queue is cleared and a new capture started, so every row is judged alone.
  // RunMessageLoop returning false means no quit was posted.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.action);
    queue.calls.clear();
    vptest::StdoutCapture console;
    row.act();
    EXPECT_FALSE(RunMessageLoop());
    EXPECT_EQ(console.Text(), row.console);
    EXPECT_EQ(queue.calls, row.calls);
  }
}

TEST_F(EditorTest, CommandsForUnknownControlsOrWithoutAMasterAreaQueueNothing) {
  GenericEditorC& window = MakeWindow();
  window.AddButton("Go", "Go", 10, 10, 80, 24, "");
  GUIComponentC& go = *window.GetComponent("Go", "test");
  go.eventName = "OnGo";
  const os::WindowHandle handle = window.GetWindowRecord().handle;
  {
    vptest::StdoutCapture console;
    // 0xFFFE is 65534, which is the id the error line reports. No control holds that id, so
    // nothing is queued.
    os::PostMessage(handle, os::kMsgCommand, os::MakeWParam(0xFFFE, gui::kButtonClicked), 0);
    RunMessageLoop();
    EXPECT_EQ(
        console.Text(),
        std::string("ERROR: ") + VP_METHOD("EditorManagerC::GetComponentRefById") +
            "\n coount not find winGui component with id: 65534 in call to method: WndProc\n");
  }
  // With no master queue the click still prints "Button Clicked", then reports the event name and
  // control it could not deliver.
  SetMasterGuiCallQueue(nullptr);
  vptest::StdoutCapture console;
  gui::ClickButton(go.GetControlWindow());
  RunMessageLoop();
  EXPECT_EQ(console.Text(), std::string("Button Clicked\nERROR: ") + VP_METHOD("EditorWndProc") +
                                "\n no master area to call: OnGo for gui component: Go\n");
  EXPECT_TRUE(queue.calls.empty());
}

// Control ids share the world-wide counter with textures, areas and more, so a long session
// passes 65535; a click must still reach its own control, not the one whose id has the same low
// 16 bits.
TEST_F(EditorTest, ControlsPastSixteenBitIdsStillAnswer) {
  GenericEditorC& window = MakeWindow();
  window.AddButton("Early", "Early", 10, 10, 80, 24, "");
  window.GetComponent("Early", "test")->eventName = "OnEarly";
  const unsigned int early =
      static_cast<unsigned int>(window.GetComponent("Early", "test")->GetId());
  while (GetLastUniqueId() < early + 0xFFFF) GetNewUniqueId(0);
  window.AddButton("Late", "Late", 100, 10, 80, 24, "");
  GUIComponentC& late = *window.GetComponent("Late", "test");
  late.eventName = "OnLate";
  // This assert confirms the ids really collide in their low 16 bits before the click is tested.
  ASSERT_EQ(static_cast<unsigned int>(late.GetId()) & 0xFFFF, early & 0xFFFF);
  gui::ClickButton(late.GetControlWindow());
  RunMessageLoop();
  // Only the late control's call is queued; the early button's OnEarly must not appear.
  EXPECT_EQ(queue.calls, (std::vector<Call>{{"OnLate", "Late", "Late"}}));
}

// The text box starts at x plus the label width, 10 plus 50 gives 60. Its id is the label's id
// plus one. It can be found by id both through the window and through the registry, while id 0
// finds nothing.
TEST_F(EditorTest, PairsSitSideBySideWithConsecutiveIds) {
  GenericEditorC& window = MakeWindow();
  window.AddLabelTextBoxPair("speed", "Speed", 10, 40, 50, 100, 20);
  GUIComponentC* label = window.GetComponent("speedLabel", "test").Get();
  GUIComponentC* text = window.GetComponent("speed", "test").Get();
  ASSERT_TRUE(label != nullptr && text != nullptr);
  EXPECT_EQ(label->GetRect().x, 10);
  EXPECT_EQ(label->GetRect().width, 50);
  EXPECT_EQ(text->GetRect().x, 60);
  EXPECT_EQ(text->GetRect().width, 100);
  EXPECT_EQ(label->GetKind(), GUIComponentC::kLabel);
  EXPECT_EQ(text->GetKind(), GUIComponentC::kTextBox);
  EXPECT_EQ(label->GetText(), "Speed");
  EXPECT_EQ(text->GetText(), "");
  EXPECT_EQ(text->GetId(), label->GetId() + 1);
  EXPECT_EQ(window.GetComponentById(text->GetId()).Get(), text);
  EXPECT_EQ(EditorManagerC::Instance()->GetComponentRefById(text->GetId(), "test").Get(), text);
  EXPECT_TRUE(window.GetComponentById(0).IsNull());
}

// Scripts pass any integers: the toolkit refuses negative sizes, and the pair's text box, at x +
// label width, must not overflow. What is stored is what the toolkit was given.
TEST_F(EditorTest, PlacesAndSizesAreClampedBeforeTheToolkitSeesThem) {
  GenericEditorC& window = MakeWindow();
  const int low = std::numeric_limits<int>::min();
  const int high = std::numeric_limits<int>::max();
  // The values traced through the clamp: x at the int minimum becomes -32767, and widths and
  // heights of -1, the int minimum and -7 become 0. The text box's x, minimum plus -1, also stays
  // at -32767 instead of wrapping.
  window.AddLabelTextBoxPair("low", "Low", low, 5, -1, low, -7);
  window.AddLabelTextBoxPair("high", "High", high, high, high, high, high);
  // A y of -40000 clamps to -32767, and a width of 40000 clamps to 32767.
  window.AddButton("wide", "Wide", 10, -40000, 40000, 24, "");
  struct Row {
    const char* control;
    gui::Rect rect;
  };
  const Row rows[] = {
      {"lowLabel", {-32767, 5, 0, 0}},
      {"low", {-32767, 5, 0, 0}},
      {"highLabel", {32767, 32767, 32767, 32767}},
      {"high", {32767, 32767, 32767, 32767}},
      {"wide", {10, -32767, 32767, 24}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.control);
    const GUIComponentC& control = *window.GetComponent(row.control, "test");
    // Each control is checked twice: once on the rect stored in the component and once on the rect
    // the toolkit reports.
    for (const gui::Rect& rect :
         {control.GetRect(), gui::GetControlRect(control.GetControlWindow())}) {
      EXPECT_EQ(rect.x, row.rect.x);
      EXPECT_EQ(rect.y, row.rect.y);
      EXPECT_EQ(rect.width, row.rect.width);
      EXPECT_EQ(rect.height, row.rect.height);
    }
  }
  // The name is made unique with "Small", so this really creates a second window. Its size must
  // come out non-negative from these extreme arguments.
  GenericEditorC* small =
      EditorManagerC::Instance()->CreateWindow(name + "Small", "Small", low, high, -5, low);
  ASSERT_NE(small, nullptr);
  os::RectC rect;
  ASSERT_TRUE(os::GetWindowRect(small->GetWindowRecord().handle, rect));
  EXPECT_GE(rect.right - rect.left, 0);
  EXPECT_GE(rect.bottom - rect.top, 0);
}

TEST_F(EditorTest, ControlsShowHideAndKeepSortedLists) {
  GenericEditorC& window = MakeWindow();
  window.AddComboBox("kind", "start", 10, 10, 150, 200);
  GUIComponentC& kind = *window.GetComponent("kind", "test");
  EXPECT_EQ(kind.GetText(), "start");
  kind.SetText("typed");
  EXPECT_EQ(kind.GetText(), "typed");
  // The items come back as Door, floor, wall, not in the order they were added.
  for (const char* item : {"wall", "Door", "floor"}) kind.AddString(item);
  EXPECT_EQ(gui::ComboItems(kind.GetControlWindow()),
            (std::vector<std::string>{"Door", "floor", "wall"}));
  kind.ClearStrings();
  EXPECT_TRUE(gui::ComboItems(kind.GetControlWindow()).empty());
  // Disabling hides the control, and enabling shows it again.
  kind.SetEnabled(false);
  EXPECT_FALSE(gui::IsVisible(kind.GetControlWindow()));
  kind.SetEnabled(true);
  EXPECT_TRUE(gui::IsVisible(kind.GetControlWindow()));
}

TEST_F(EditorTest, ATakenNameKeepsItsFirstWindowAndControl) {
  GenericEditorC& first = MakeWindow();
  first.AddLabel("title", "first", 0, 0, 50, 20);
  // A second control with a taken name is ignored, so the label keeps the text "first".
  first.AddLabel("title", "second", 0, 30, 50, 20);
  EXPECT_EQ(first.GetComponent("title", "test")->GetText(), "first");
  const os::WindowHandle handle = first.GetWindowRecord().handle;
  // A taken window name returns the existing window, with its native handle unchanged.
  GenericEditorC* again = EditorManagerC::Instance()->CreateWindow(name, "Other", 0, 0, 100, 100);
  EXPECT_EQ(again, &first);
  EXPECT_EQ(again->GetWindowRecord().handle, handle);
}

TEST_F(EditorTest, MissingNamesAreReportedAndGiveNull) {
  GenericEditorC& window = MakeWindow();
  vptest::StdoutCapture console;
  EXPECT_EQ(EditorManagerC::Instance()->GetWindow("Nowhere", "CppCreateButton"), nullptr);
  EXPECT_TRUE(window.GetComponent("ghost", "CppSetComponentText").IsNull());
  EXPECT_FALSE(EditorManagerC::Instance()->HasWindow("Nowhere"));
  EXPECT_FALSE(window.HasComponent("ghost"));
  // Only the two lookups print; HasWindow and HasComponent answer false silently. Each message
  // names the caller string that was passed in.
  EXPECT_EQ(
      console.Text(),
      std::string("ERROR: ") + VP_METHOD("EditorManagerC::GetWindow") +
          "\n cannot find GenericEditorC component: Nowhere in call to method: CppCreateButton\n" +
          "ERROR: " + VP_METHOD("GenericEditorC::GetComponent") +
          "\n cannot find GUI component: ghost in window: " + name +
          " in call to method: CppSetComponentText\n");
}

TEST_F(EditorTest, AButtonWhoseBitmapFailsSaysSo) {
  GenericEditorC& window = MakeWindow();
  vptest::StdoutCapture console;
  // The failed bitmap is reported, yet the button is still made and keeps its text.
  window.AddButton("icon", "Icon", 0, 0, 32, 32, "no such.bmp");
  EXPECT_EQ(console.Text(), "failed to load bitmap: no such.bmp\n");
  EXPECT_EQ(window.GetComponent("icon", "test")->GetText(), "Icon");
}

// The close box goes through the queue to the window's procedure, whose default handling
// destroys the window; the destruction posts the quit that ends the loop.
TEST_F(EditorTest, ClosingAToolWindowEndsTheLoop) {
  GenericEditorC& window = MakeWindow();
  const os::WindowHandle handle = window.GetWindowRecord().handle;
  // The close is made on the toolkit window that wraps the native handle.
  gui::CloseWindow(gui::ToolWindowOf(handle));
  EXPECT_TRUE(RunMessageLoop());
  EXPECT_FALSE(os::IsWindow(handle));
  // Once destroyed, the handle no longer maps to any toolkit window.
  EXPECT_EQ(gui::ToolWindowOf(handle), gui::kNoHandle);
}

TEST(EditorMisuse, UninitialisedRegistryAndControlsReportAndCarryOn) {
  vptest::StdoutCapture console;
  EditorManagerC registry;
  // Before Initialize, HasWindow prints the "uninitialized" line and answers false. The second
  // Initialize prints the "initialized" line.
  EXPECT_FALSE(registry.HasWindow("x"));
  static int token = 0;
  registry.Initialize(&token, os::ShowCommand::kHide);
  registry.Initialize(&token, os::ShowCommand::kHide);
  GUIComponentC control;
  // GetText, SetText, AddString and ClearStrings each print the "uninitialized" line before the
  // control is created, which makes the four copies expected below. Only the second CreateLabel
  // complains.
  EXPECT_EQ(control.GetText(), "");
  control.SetText("x");
  control.AddString("x");
  control.ClearStrings();
  control.CreateLabel("a", "a", nullptr, 0, 0, 1, 1, 1, &token);
  control.CreateLabel("a", "a", nullptr, 0, 0, 1, 1, 1, &token);
  const std::string uninitialised =
      "ERROR: performed illegal operation on Gui component was uninitialized\n";
  EXPECT_EQ(console.Text(),
            "ERROR: performed illegal operation on EditorManagerC was uninitialized\n"
            "ERROR: performed illegal operation on EditorManagerC was initialized\n" +
                uninitialised + uninitialised + uninitialised + uninitialised +
                "ERROR: performed illegal operation on Gui component was initialized\n");
}

}  // namespace
