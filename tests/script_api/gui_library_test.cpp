// The GUI library from Lua, on the real display: tool windows and controls built through the
// wrappers, a person's clicks and typing turned into calls that area 0 runs through
// "SafeGuiCall", the controls' texts and lists, the reports for missing windows and controls,
// and the dialogs answered by a scripted person.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/config.h"
#include "host/editor_manager.h"
#include "platform/gui/gui.h"
#include "platform/gui/tool_surface.h"
#include "platform/os/messages.h"
#include "tests/support/lua_fixture.h"
#include "world/area.h"
#include "tests/support/script_windows.h"
#include "tests/support/scripted_person.h"

namespace {

// Records every call the area's "SafeGuiCall" hands on, in the form the game's own one has.
constexpr const char* kRecorder = R"lua(
calls = {}
function SafeGuiCall(text, functionName, controlName)
  local handler = _G[functionName]
  if handler then handler(controlName, text) end
end
function OnSave(control, text) calls[#calls + 1] = "OnSave " .. control .. " " .. text end
function OnSpeed(control, text) calls[#calls + 1] = "OnSpeed " .. control .. " " .. text end
function OnKind(control, text) calls[#calls + 1] = "OnKind " .. control .. " " .. text end
)lua";

class GuiLibraryTest : public vptest::AreaWorldTest {
 protected:
  // Without a display the test is skipped. Otherwise area 0 gets the recording SafeGuiCall and
  // handlers, and one message loop runs. Its console output is then dropped so each test starts
  // from an empty console.
  void SetUp() override {
    if (!gui::Available()) GTEST_SKIP() << "no display";
    vptest::InitializeScriptWindows();
    Run(0, kRecorder);
    vptest::RunMessageLoop();
    TakeConsole();
  }

  // The next script phase of area 0 begins with the queued calls; returns what they recorded.
  std::string DeliverCalls() {
    // The message loop turns clicks and focus changes into queued calls, which area 0 then runs.
    // The Lua joins the recorded calls with "; " and empties the table, so each delivery shows
    // only the calls made since the last one.
    vptest::RunMessageLoop();
    Area(0).RunPendingGuiCalls();
    return Run(0, "local text = table.concat(calls, '; ') calls = {} return text");
  }

  GUIComponentC& Control(const std::string& window, const std::string& name) {
    // Dereferences both look-ups without a check, so it serves only controls the test has made.
    return *EditorManagerC::Instance()->GetWindow(window, "test")->GetComponent(name, "test");
  }
};

TEST_F(GuiLibraryTest, ControlsBuiltFromLuaDeliverTheirEventsToSafeGuiCall) {
  Run(0,
      "CreateWindow('Tools', 'Tools', 100, 100, 320, 240)\n"
      "CreateLabelTextBoxPair('Tools', 'speed', 'Speed', 10, 10, 50, 100, 20, 'OnSpeed')\n"
      "CreateButton('Tools', 'save', 'Save', 10, 40, 80, 24, 'OnSave')\n"
      "CreateComboBox('Tools', 'kind', '', 10, 70, 150, 200, 'OnKind')\n"
      "CreateLabel('Tools', 'note', 'Note', 10, 100, 80, 20)\n"
      "AddStringComponent('Tools', 'kind', 'wall')\n"
      "AddStringComponent('Tools', 'kind', 'door')\n");
  // CreateLabelTextBoxPair makes two controls, 'speed' and 'speedLabel'. A missing control and a
  // missing window both answer false.
  EXPECT_EQ(Run(0,
                "return GetComponentExists('Tools', 'speedLabel'), GetComponentExists('Tools', "
                "'speed'), GetComponentExists('Tools', 'save'), GetComponentExists('Tools', "
                "'kind'), GetComponentExists('Tools', 'note'), GetComponentExists('Tools', "
                "'missing'), GetComponentExists('Nowhere', 'save')"),
            "true\ntrue\ntrue\ntrue\ntrue\nfalse\nfalse\n");
  EXPECT_EQ(Run(0,
                "return GetComponentText('Tools', 'speedLabel'), GetComponentText('Tools', "
                "'save')"),
            "Speed\nSave\n");
  EXPECT_EQ(TakeConsole(), "") << "no report, no bitmap for a button made without an icon";

  // The recorder formats the handler's name, then the control's name, then its text. So the click
  // reads "OnSave save Save".
  gui::ClickButton(Control("Tools", "save").GetControlWindow());
  EXPECT_EQ(DeliverCalls(), "OnSave save Save\n");

  // A name already taken keeps its control, which takes the new one's event.
  Run(0, "CreateButton('Tools', 'save', 'Again', 100, 40, 80, 24, 'OnKind')");
  gui::ClickButton(Control("Tools", "save").GetControlWindow());
  EXPECT_EQ(DeliverCalls(), "OnKind save Save\n");

  // Typing in the text box and leaving it.
  gui::FocusControl(Control("Tools", "speed").GetControlWindow());
  Run(0, "SetComponentText('Tools', 'speed', '12.5')");
  gui::FocusControl(Control("Tools", "save").GetControlWindow());
  EXPECT_EQ(DeliverCalls(), "OnSpeed speed 12.5\n");
  EXPECT_EQ(Run(0, "return GetComponentText('Tools', 'speed')"), "12.5\n");

  // Item 0 is "door" even though "wall" was added first, because the list is kept sorted.
  gui::SelectComboItem(Control("Tools", "kind").GetControlWindow(), 0);
  gui::FocusControl(Control("Tools", "kind").GetControlWindow());
  gui::FocusControl(Control("Tools", "save").GetControlWindow());
  EXPECT_EQ(DeliverCalls(), "OnKind kind door\n") << "the sorted list's first entry";

  const gui::Handle kind = Control("Tools", "kind").GetControlWindow();
  EXPECT_EQ(gui::ComboItems(kind), (std::vector<std::string>{"door", "wall"}));
  Run(0, "ClearStringComponents('Tools', 'kind')");
  EXPECT_TRUE(gui::ComboItems(kind).empty());

  const gui::Handle note = Control("Tools", "note").GetControlWindow();
  // Disabling and enabling a control show up as its visibility.
  Run(0, "DisableComponent('Tools', 'note')");
  EXPECT_FALSE(gui::IsVisible(note));
  Run(0, "EnableComponent('Tools', 'note')");
  EXPECT_TRUE(gui::IsVisible(note));

  const gui::Handle window = gui::ToolWindowOf(
      EditorManagerC::Instance()->GetWindow("Tools", "test")->GetWindowRecord().handle);
  Run(0, "DisableWindow('Tools')");
  EXPECT_FALSE(gui::IsVisible(window));
  Run(0, "EnableWindow('Tools')");
  EXPECT_TRUE(gui::IsVisible(window));
  vptest::RunMessageLoop();
  // The messages the calls above queued are handled, and none of them may log an error.
  EXPECT_EQ(TakeConsole().find("ERROR"), std::string::npos);
}

// After the report the call touches nothing and still gives its fixed results.
TEST_F(GuiLibraryTest, MissingWindowsAndControlsAreReportedAndTouchNothing) {
  Run(0, "CreateWindow('Panel', 'Panel', 0, 0, 200, 100)");
  TakeConsole();
  // Each case gives a failing call, how many values it still returns, and its report. A missing
  // window gets the GenericEditorC report. A missing control in an existing window gets the GUI
  // component one.
  struct Case {
    const char* call;
    const char* results;
    const char* report;
  };
  const Case cases[] = {
      {"CppSetComponentText('Nope', 'x', 't')", "0\n",
       " cannot find GenericEditorC component: Nope in call to method: LuaSetComponentText"},
      {"CppCreateButton('Nope', 'b', 'B', 0, 0, 10, 10, 'OnB', '')", "0\n",
       " cannot find GenericEditorC component: Nope in call to method: LuaCreateButton"},
      {"CppGetComponentText('Panel', 'x')", "1\n",
       " cannot find GUI component: x in window: Panel in call to method: LuaGetComponentText"},
      {"CppClearStringComponents('Panel', 'x')", "0\n",
       " cannot find GUI component: x in window: Panel in call to method: "
       "LuaClearStringComponents"},
      {"CppSetWindowEnabled('Nope', true)", "0\n",
       " cannot find GenericEditorC component: Nope in call to method: LuaSetWindowEnabled"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    // select('#', …) counts the returned values. "0\n" means the call returned nothing and "1\n"
    // means it returned one value.
    EXPECT_EQ(Run(0, std::string("return select('#', ") + c.call + ")"), c.results);
    EXPECT_NE(TakeConsole().find(c.report), std::string::npos);
  }
  // The one-value failure of CppGetComponentText is an empty string.
  EXPECT_EQ(Run(0, "return CppGetComponentText('Nope', 'x') == ''"), "true\n");
  TakeConsole();
  EXPECT_EQ(Run(0, "return CppGetComponentExists('Nope', 'x')"), "false\n");
  EXPECT_EQ(TakeConsole(), "") << "asking is not a fault";
}

TEST_F(GuiLibraryTest, DialogsAreAnsweredByThePerson) {
  vptest::ScriptedPerson person;
  const std::string home = std::filesystem::current_path().string();
  std::filesystem::create_directories("maps");
  for (const char* name : {"maps/a.lua", "maps/b.lua"}) std::ofstream(name) << "x";
  // The person's choices are used in order: two files to open, a cancelled open, a new file to
  // save, and a cancelled save.
  person.choices = {vptest::ScriptedPerson::Paths{home + "/maps/a.lua", home + "/maps/b.lua"},
                    std::nullopt, vptest::ScriptedPerson::Paths{home + "/maps/new.lua"},
                    std::nullopt};
  EXPECT_EQ(Run(0, "local t = CppGetFileFromOpenBrowser() return #t, t[1], t[2]"),
            "2\n" + home + "/maps/a.lua\n" + home + "/maps/b.lua\n");
  // A cancelled open gives an empty table, not nil.
  EXPECT_EQ(Run(0, "local t = CppGetFileFromOpenBrowser() return type(t), #t"), "table\n0\n");
  EXPECT_EQ(Run(0, "return CppGetFileFromSaveBrowser('unused')"), home + "/maps/new.lua\n")
      << "a new file can be saved";
  EXPECT_EQ(Run(0, "return CppGetFileFromSaveBrowser()"), "\n") << "cancelled";
  // None of the dialogs may leave the working directory changed.
  EXPECT_EQ(std::filesystem::current_path().string(), home);

  // Each answer code maps to a word. Code 0, which is none of the three buttons, also reads
  // "cancel".
  for (const auto& [answer, word] : {std::pair{gui::kAnswerYes, "yes"},
                                     {gui::kAnswerNo, "no"},
                                     {gui::kAnswerCancel, "cancel"},
                                     {0, "cancel"}}) {
    person.boxAnswer = answer;
    EXPECT_EQ(Run(0, "return CppGetYesNoCancelFromDialogue('Quit', 'Save first?')"),
              std::string(word) + "\n");
  }
  EXPECT_EQ(Run(0, "return CppGetEngineDirectory()"), home + "\n");
  // The engine path is the running executable, read through /proc/self/exe. The engine directory
  // matches the working directory the test runs in.
  EXPECT_EQ(Run(0, "return CppGetEnginePath()"),
            std::filesystem::read_symlink("/proc/self/exe").string() + "\n");
}

}  // namespace
