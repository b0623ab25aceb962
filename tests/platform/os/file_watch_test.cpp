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

TEST(FileWatch, AMissingFolderCannotBeWatched) {
  vptest::TempWorkDir dir;
  os::FileWatchC watch;
  EXPECT_FALSE(watch.Watch("nowhere/a.lua"));
}

}  // namespace
