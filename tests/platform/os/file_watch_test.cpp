// The watch must see both ways editors save (writing in place, renaming a new file over the old)
// and nothing else in the folder; a file saved twice between two looks is one change.

#include "platform/os/file_watch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

TEST(FileWatch, SeesSavesOfWatchedFilesOnly) {
  vptest::TempWorkDir dir;
  std::filesystem::create_directory("Scripts");
  Write("Scripts/a.lua", "a");
  Write("Scripts/b.lua", "b");
  Write("Config.lua", "c");
  os::FileWatchC watch;
  ASSERT_TRUE(watch.Watch("Scripts/a.lua"));
  ASSERT_TRUE(watch.Watch("./Config.lua"));
  EXPECT_TRUE(watch.IsWatching("Scripts/a.lua"));
  EXPECT_FALSE(watch.IsWatching("Scripts/b.lua"));
  EXPECT_TRUE(watch.TakeChanges().empty());

  Write("Scripts/a.lua", "a2");
  Write("Scripts/a.lua", "a3");
  Write("Scripts/b.lua", "b2");
  EXPECT_EQ(watch.TakeChanges(), std::vector<std::string>{"Scripts/a.lua"});

  Write("Config.lua.new", "c2");
  ASSERT_EQ(std::rename("Config.lua.new", "Config.lua"), 0);
  EXPECT_EQ(watch.TakeChanges(), std::vector<std::string>{"./Config.lua"});
  EXPECT_TRUE(watch.TakeChanges().empty());
}

// A folder moved away and a copy put in its place: the watch follows the paths, so the copy's
// files are watched (and count as changed once, being other files now) and the old ones are not.
TEST(FileWatch, FollowsAFolderReplacedOnItsPath) {
  namespace fs = std::filesystem;
  vptest::TempWorkDir dir;
  fs::create_directories("Scripts/src");
  Write("Scripts/a.lua", "a");
  Write("Scripts/src/b.lua", "b");
  os::FileWatchC watch;
  ASSERT_TRUE(watch.Watch("./Scripts/a.lua"));
  ASSERT_TRUE(watch.Watch("Scripts/src/b.lua"));
  const std::vector<std::string> both = {"./Scripts/a.lua", "Scripts/src/b.lua"};

  fs::rename("Scripts", "Scripts.bak");
  EXPECT_TRUE(watch.TakeChanges().empty());
  fs::copy("Scripts.bak", "Scripts", fs::copy_options::recursive);
  EXPECT_EQ(watch.TakeChanges(), both);

  Write("Scripts.bak/a.lua", "old a");
  Write("Scripts.bak/src/b.lua", "old b");
  EXPECT_TRUE(watch.TakeChanges().empty());
  Write("Scripts/a.lua", "a2");
  Write("Scripts/src/b.lua", "b2");
  EXPECT_EQ(watch.TakeChanges(), both);

  // Only the inner folder replaced, by a rename over nothing.
  fs::rename("Scripts/src", "src.old");
  fs::create_directory("Scripts/src.new");
  Write("Scripts/src.new/b.lua", "b3");
  fs::rename("Scripts/src.new", "Scripts/src");
  EXPECT_EQ(watch.TakeChanges(), std::vector<std::string>{"Scripts/src/b.lua"});
  Write("src.old/b.lua", "old b");
  EXPECT_TRUE(watch.TakeChanges().empty());
}

TEST(FileWatch, AMissingFolderCannotBeWatched) {
  vptest::TempWorkDir dir;
  os::FileWatchC watch;
  EXPECT_FALSE(watch.Watch("nowhere/a.lua"));
}

}  // namespace
