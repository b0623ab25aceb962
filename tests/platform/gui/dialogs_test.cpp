// File dialogs and the message box, answered by a scripted person: the answer layout the
// callers parse, the flags' checks, the buffer limit, and the executable's path.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gui/dialogs.h"
#include "tests/support/scripted_person.h"
#include "tests/support/test_support.h"

namespace {

using Paths = std::vector<std::string>;

using vptest::ScriptedPerson;

class DialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"a.txt", "b.txt", "c"})
      dir.WriteFile(std::string("maps/") + name, "x");
    maps = (dir.Path() / "maps").string();
  }
  static gui::FileDialogRecord Record(unsigned flags) { return vptest::EveryFileRecord(flags); }
  static constexpr unsigned kOpen =
      gui::kExplorerStyle | gui::kFileMustExist | gui::kAllowMultiSelect | gui::kHideReadOnly;
  static constexpr unsigned kSave =
      gui::kExplorerStyle | gui::kFileMustExist | gui::kHideReadOnly | gui::kOverwritePrompt;

  vptest::TempWorkDir dir;
  std::string maps;
  ScriptedPerson person;
};

// A single pick is the full path, and fileOffset points just past its last '/'. For
// "/t/maps/a.txt" the offset is 8 and file[7] is '/'. A NUL there would instead mark the
// multi-file layout.
TEST_F(DialogsTest, OneFileIsItsFullPathWithTheOffsetAtItsName) {
  person.choices.push_back(Paths{maps + "/a.txt"});
  gui::FileDialogRecord record = Record(kOpen);
  ASSERT_TRUE(gui::GetOpenFileName(record));
  EXPECT_EQ(record.file, maps + "/a.txt");
  EXPECT_EQ(record.file.substr(record.fileOffset), "a.txt");
  EXPECT_NE(record.file[record.fileOffset - 1], '\0');
  EXPECT_EQ(person.seen.at(0).filterName, "All Files (*.*)");
}

// Several picks give the folder, a NUL, each name followed by its NUL, and a closing NUL, in the
// order chosen. The 16 bytes are 1 + "b.txt\0" (6) + "a.txt\0" (6) + "c\0" (2) + 1. The offset
// lands after the folder's NUL.
TEST_F(DialogsTest, SeveralFilesAreTheFolderThenEachNameTerminated) {
  person.choices.push_back(Paths{maps + "/b.txt", maps + "/a.txt", maps + "/c"});
  gui::FileDialogRecord record = Record(kOpen);
  ASSERT_TRUE(gui::GetOpenFileName(record));
  EXPECT_EQ(record.file, maps + std::string("\0b.txt\0a.txt\0c\0\0", 16));
  EXPECT_EQ(record.fileOffset, maps.size() + 1);
  EXPECT_EQ(record.file[record.fileOffset - 1], '\0');
}

// The folder part is the deepest folder shared by all picks, so the deeper file keeps its
// subfolder: 1 + 6 + "old/d.txt\0" (10) + 1 = 18 bytes.
TEST_F(DialogsTest, FilesInDifferentFoldersAreNamedFromTheirCommonFolder) {
  dir.WriteFile("maps/old/d.txt", "x");
  person.choices.push_back(Paths{maps + "/a.txt", maps + "/old/d.txt"});
  gui::FileDialogRecord record = Record(kOpen);
  ASSERT_TRUE(gui::GetOpenFileName(record));
  EXPECT_EQ(record.file, maps + std::string("\0a.txt\0old/d.txt\0\0", 18));
}

TEST_F(DialogsTest, CancelIsAFailureWithoutAnError) {
  gui::FileDialogRecord record = Record(kOpen);
  EXPECT_FALSE(gui::GetOpenFileName(record));
  // A zero error is what separates a cancel from a failure such as kDialogBufferTooSmall.
  EXPECT_EQ(gui::LastDialogError(), 0u);
  EXPECT_TRUE(record.file.empty());
}

// A missing file is refused and the person is asked again (told which path was refused), for
// the save dialog as well as the open one.
TEST_F(DialogsTest, MissingFilesAreRefusedWhenTheyMustExist) {
  // The same person serves both passes, so seen is cleared each time. The one overwrite answer is
  // only used by the save pass, where the second pick "c" already exists.
  for (bool save : {false, true}) {
    SCOPED_TRACE(save);
    person.seen.clear();
    person.choices = {Paths{maps + "/new.txt"}, Paths{maps + "/c"}};
    person.overwrites = {true};
    gui::FileDialogRecord record = Record(save ? kSave : kOpen);
    ASSERT_TRUE(save ? gui::GetSaveFileName(record) : gui::GetOpenFileName(record));
    EXPECT_EQ(record.file, maps + "/c");
    ASSERT_EQ(person.seen.size(), 2u);
    EXPECT_EQ(person.seen[0].refused, "");
    EXPECT_EQ(person.seen[1].refused, maps + "/new.txt");
    EXPECT_EQ(person.seen[1].save, save);
  }
}

// Answering No to the overwrite question asks for a name again. confirmed lists every path the
// question was put for. The second showing has no refused path, since a No is not a refusal.
TEST_F(DialogsTest, SavingOverAFileAsksFirstAndNoMeansChooseAgain) {
  person.choices = {Paths{maps + "/a.txt"}, Paths{maps + "/b.txt"}};
  person.overwrites = {false, true};
  gui::FileDialogRecord record = Record(kSave);
  ASSERT_TRUE(gui::GetSaveFileName(record));
  EXPECT_EQ(record.file, maps + "/b.txt");
  EXPECT_EQ(person.confirmed, (Paths{maps + "/a.txt", maps + "/b.txt"}));
  EXPECT_EQ(person.seen.at(1).refused, "");
}

// Without kFileMustExist, kOverwritePrompt and kAllowMultiSelect, a missing name is accepted and
// no overwrite question is asked.
TEST_F(DialogsTest, WithoutTheFlagsAnyNameIsTakenAsItIs) {
  person.choices.push_back(Paths{maps + "/new.txt", maps + "/a.txt"});
  gui::FileDialogRecord record = Record(gui::kExplorerStyle);
  ASSERT_TRUE(gui::GetSaveFileName(record));
  EXPECT_EQ(record.file, maps + "/new.txt");  // one file only without multiple selection
  EXPECT_TRUE(person.confirmed.empty());
}

// The answer must fit the caller's buffer, terminators included.
TEST_F(DialogsTest, AnAnswerLongerThanTheBufferIsTheTooSmallError) {
  const std::string single = maps + "/a.txt";
  const std::string several = maps + std::string("\0a.txt\0b.txt\0\0", 14);
  struct Row {
    Paths chosen;
    std::size_t maxFile;
    bool fits;
  };
  // A single path needs one byte more than its length for its terminator, e.g. 13 characters need
  // maxFile 14. The multi-file string already holds its NULs, so its own size fits exactly.
  const std::vector<Row> rows = {
      {{single}, single.size() + 1, true},
      {{single}, single.size(), false},
      {{maps + "/a.txt", maps + "/b.txt"}, several.size(), true},
      {{maps + "/a.txt", maps + "/b.txt"}, several.size() - 1, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.maxFile);
    person.choices.push_back(row.chosen);
    gui::FileDialogRecord record = Record(kOpen);
    record.maxFile = row.maxFile;
    EXPECT_EQ(gui::GetOpenFileName(record), row.fits);
    EXPECT_EQ(gui::LastDialogError(), row.fits ? 0u : gui::kDialogBufferTooSmall);
  }
}

TEST_F(DialogsTest, MessageBoxGivesThePersonsAnswer) {
  // 42 comes back unchanged, so the person's answer is passed through, not mapped onto the three
  // named answers.
  for (int answer : {gui::kAnswerYes, gui::kAnswerNo, gui::kAnswerCancel, 42}) {
    person.boxAnswer = answer;
    EXPECT_EQ(gui::MessageBox("Quit", "Save first?"), answer);
  }
}

TEST(ModulePath, IsTheRunningExecutableAndFailsWhenTooLong) {
  unsigned error = 0;
  const std::string path = gui::ModulePath(2048, &error);
  // Both sides are compared as resolved paths; /proc/self/exe is the kernel's link to the running
  // binary.
  EXPECT_EQ(std::filesystem::path(path), std::filesystem::canonical("/proc/self/exe"));
  EXPECT_EQ(error, 0u);
  // A limit equal to the path's length fails with ENAMETOOLONG, because the terminator needs one
  // more byte; length + 1 succeeds.
  EXPECT_EQ(gui::ModulePath(path.size(), &error), "");
  EXPECT_EQ(error, static_cast<unsigned>(ENAMETOOLONG));
  EXPECT_EQ(gui::ModulePath(path.size() + 1, &error), path);
}

}  // namespace
