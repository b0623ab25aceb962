// The scripts' file browsers and yes/no/cancel box, answered by a scripted person: the paths
// handed back, the console and log lines, the error names, and the current directory, which
// every browser must give back whatever the person did inside it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/editor_dialogs.h"
#include "tests/support/scripted_person.h"
#include "tests/support/test_support.h"

namespace {

using Paths = std::vector<std::string>;
using ::testing::HasSubstr;

// SetUp builds a maps folder with three scripts and a deep subfolder. While the dialog is open,
// the scripted person moves into that subfolder, so every test can check that the browser restores
// the directory.
class EditorDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SetUp runs after the members are built, so this is the directory the log capture made
    // current.
    home = std::filesystem::current_path().string();
    std::filesystem::create_directories("maps/deep");
    for (const char* name : {"maps/a.lua", "maps/b.lua", "maps/c.lua"}) std::ofstream(name) << "x";
    // An absolute path, so the scripted choices compare equal to the paths the browsers hand back.
    maps = home + "/maps";
    // Inside the dialog the person wanders into another folder, as the platform's browser may.
    person.whileBrowsing = [this] { std::filesystem::current_path(maps + "/deep"); };
  }
  void ExpectHome() { EXPECT_EQ(std::filesystem::current_path().string(), home); }

  vptest::ErrorLogCapture log;  // also the working directory
  vptest::ScriptedPerson person;
  std::string home, maps;
};

TEST_F(EditorDialogsTest, OneFileIsItsPath) {
  person.choices.push_back(Paths{maps + "/a.lua"});
  vptest::StdoutCapture console;
  // A single choice comes back as a one-element list holding the full path.
  EXPECT_EQ(GetFileFromOpenBrowser(), Paths{maps + "/a.lua"});
  EXPECT_EQ(console.Text(), "Single file detected\n");
  ExpectHome();
  EXPECT_EQ(person.seen.at(0).flags, 0x81204u);
  // Opening and closing are both logged, so the log brackets the time the dialog was shown.
  EXPECT_THAT(log.Text(), HasSubstr("opening file browser: opening"));
  EXPECT_THAT(log.Text(), HasSubstr("closing file browser: opening"));
}

// The joined paths keep the order the person chose them in, c, a, b, not a sorted order. The
// console shows only their shared folder.
TEST_F(EditorDialogsTest, SeveralFilesAreJoinedToTheirFolderInTheOrderChosen) {
  person.choices.push_back(Paths{maps + "/c.lua", maps + "/a.lua", maps + "/b.lua"});
  vptest::StdoutCapture console;
  EXPECT_EQ(GetFileFromOpenBrowser(), (Paths{maps + "/c.lua", maps + "/a.lua", maps + "/b.lua"}));
  EXPECT_EQ(console.Text(), "Multiple files detected\nGot filepath: " + maps + "\n");
  ExpectHome();
}

// A person with no choices cancels, so both browsers return empty and print nothing.
TEST_F(EditorDialogsTest, CancelGivesNothingAndPrintsNothing) {
  vptest::StdoutCapture console;
  EXPECT_TRUE(GetFileFromOpenBrowser().empty());
  EXPECT_EQ(GetFileFromSaveBrowser("ignored"), "");
  EXPECT_EQ(console.Text(), "");
  ExpectHome();
}

TEST_F(EditorDialogsTest, AFailedDialogIsReportedByItsErrorName) {
  Paths many;
  for (int i = 0; i < 400; ++i) many.push_back(maps + "/a.lua");  // far more than 2048 characters
  person.choices.push_back(many);
  vptest::StdoutCapture console;
  EXPECT_TRUE(GetFileFromOpenBrowser().empty());
  // The failure is printed by its error name, the same one CommDlgErrorName gives for 0x3003.
  EXPECT_EQ(console.Text(), "ERROR: opening dialouge failed. Error code: FNERR_BUFFERTOOSMALL\n");
  ExpectHome();
}

// Saving takes a file that does not exist yet at once; an existing one only once the person
// confirms saving over it.
TEST_F(EditorDialogsTest, SaveBrowserTakesANewFileOrAConfirmedExistingOne) {
  person.choices = {Paths{maps + "/new.lua"}};
  EXPECT_EQ(GetFileFromSaveBrowser(""), maps + "/new.lua");
  EXPECT_EQ(person.seen.at(0).flags, 0x80006u);
  EXPECT_TRUE(person.confirmed.empty());

  // b.lua exists and the first overwrite answer is no, so the dialog is shown again. c.lua is then
  // confirmed, and confirmed records both prompts in order.
  person.choices = {Paths{maps + "/b.lua"}, Paths{maps + "/c.lua"}};
  person.overwrites = {false, true};
  EXPECT_EQ(GetFileFromSaveBrowser(""), maps + "/c.lua");
  EXPECT_EQ(person.confirmed, (Paths{maps + "/b.lua", maps + "/c.lua"}));
  ExpectHome();
}

// Yes, no and cancel map to 1, 0 and -1. An answer outside those three prints an error and also
// gives -1.
TEST(EditorDialogs, YesNoCancelAnswers) {
  vptest::ScriptedPerson person;
  struct Row {
    int answer;
    int result;
    std::string console;
  };
  const std::vector<Row> rows = {
      {gui::kAnswerYes, 1, ""},
      {gui::kAnswerNo, 0, ""},
      {gui::kAnswerCancel, -1, ""},  // also the close box
      {0, -1, "ERROR: unknown return type from GetYesNoCancelFromDialouge: 0\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.answer);
    person.boxAnswer = row.answer;
    vptest::StdoutCapture console;
    EXPECT_EQ(GetYesNoCancelFromDialouge("Quit", "Save first?"), row.result);
    EXPECT_EQ(console.Text(), row.console);
  }
}

TEST(EditorDialogs, ErrorNames) {
  // Codes next to known ones, such as 12 and 0x3004, are not named; only exact matches get a name.
  const std::vector<std::pair<unsigned, std::string>> rows = {
      {1, "CDERR_STRUCTSIZE"},           {11, "CDERR_NOHOOK"},
      {0x3001, "FNERR_SUBCLASSFAILURE"}, {0x3003, "FNERR_BUFFERTOOSMALL"},
      {0xFFFF, "CDERR_DIALOGFAILURE"},   {0, "UNRECOGNIZED ERROR"},
      {12, "UNRECOGNIZED ERROR"},        {0x3004, "UNRECOGNIZED ERROR"},
  };
  for (const auto& [code, name] : rows) EXPECT_EQ(CommDlgErrorName(code), name) << code;
}

TEST(EditorDialogs, ProcessPaths) {
  // On Linux the engine's path is the resolved target of /proc/self/exe.
  EXPECT_EQ(std::filesystem::path(GetEnginePath()), std::filesystem::canonical("/proc/self/exe"));
  vptest::TempWorkDir dir;
  std::filesystem::create_directory("sub");
  const std::string start = GetCurrentDirectoryString();
  EXPECT_EQ(start, std::filesystem::current_path().string());
  SetCurrentDirectoryString(start + "/sub");
  EXPECT_EQ(GetCurrentDirectoryString(), start + "/sub");
  // This goes back to the start, so the directory change does not outlive the test.
  SetCurrentDirectoryString(start);
}

}  // namespace
