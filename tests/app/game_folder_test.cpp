// A game folder holds only the game: the engine's own files come from its content folder unless
// the game has its own, the session folders of earlier runs that stayed empty go, and --new
// writes a folder that is a whole game.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/new_game.h"
#include "app/session_folders.h"
#include "foundation/date_time.h"
#include "foundation/path.h"
#include "host/engine_paths.h"
#include "tests/support/test_support.h"
#include "world/world.h"

namespace {

namespace fs = std::filesystem;
using vptest::ReadFile;
using vptest::TempWorkDir;

// A content folder beside the working directory, made the engine's fallback while alive.
class EngineFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    content_ = dir_.Path() / "engine";
    dir_.WriteFile("engine/Gpu Programs/basicEffect.fx", "engine's");
    dir_.WriteFile("engine/Scripts/Temp_Resources/white.png", "engine's");
    dir_.WriteFile("engine/Scripts/src/Domain/Domain_Startup.lua", "engine's");
    dir_.WriteFile("engine/Areas/Level.lua", "engine's");
    SetEngineFileFallback(content_.string());
  }
  void TearDown() override { SetEngineFileFallback(""); }
  TempWorkDir dir_;
  fs::path content_;
};

TEST_F(EngineFilesTest, EngineFilesComeFromTheGameFirstThenTheEngine) {
  dir_.WriteFile("Scripts/Temp_Resources/white.png", "game's");
  const std::string engine = content_.string() + "/";
  const std::pair<const char*, std::string> rows[] = {
      {"Gpu Programs\\basicEffect.fx", engine + "Gpu Programs/basicEffect.fx"},
      {"Scripts\\src\\Domain\\Domain_Startup.lua",
       engine + "Scripts/src/Domain/Domain_Startup.lua"},
      // The game's own copy wins.
      {"Scripts/Temp_Resources/white.png", "Scripts/Temp_Resources/white.png"},
      // Missing from both: the game's path, which the failure then names.
      {"Gpu Programs\\missing.fx", "Gpu Programs/missing.fx"},
      // Only the engine's own files fall back: a game's missing area is never the engine's.
      {"Areas\\Level.lua", "Areas/Level.lua"},
      {"Scripts/src/Domain/Other.lua", "Scripts/src/Domain/Other.lua"},
  };
  for (const auto& [path, opened] : rows) {
    SCOPED_TRACE(path);
    EXPECT_EQ(ToOpenPath(path), opened);
  }
  SetEngineFileFallback("");
  EXPECT_EQ(ToOpenPath("Gpu Programs\\basicEffect.fx"), "Gpu Programs/basicEffect.fx");
}

TEST(EngineContentTest, InstalledContentBesideTheExecutableComesBeforeTheSourceTree) {
  TempWorkDir dir;
  const fs::path program = dir.Path() / "usr/lib/vorpane/Vorpane";
  const fs::path installed = (program.parent_path() / VORPANE_INSTALLED_CONTENT).lexically_normal();
  EXPECT_EQ(FindEngineContentDirectory(program), fs::path(VORPANE_CONTENT_DIR).lexically_normal());
  dir.WriteFile((installed / "Gpu Programs/basicEffect.fx").lexically_relative(dir.Path()).string(),
                "");
  EXPECT_EQ(FindEngineContentDirectory(program), installed.string());
  EXPECT_EQ(FindEngineContentDirectory(""), fs::path(VORPANE_CONTENT_DIR).lexically_normal());
  // A build that is not installed: the tests' own executable finds the source tree's.
  EXPECT_EQ(EngineContentDirectory(), fs::path(VORPANE_CONTENT_DIR).lexically_normal());
}

// The guides are found as the content is: an installed engine names its own prefix's folder,
// wherever that prefix is; one run from its build tree names the source tree's docs/.
TEST(EngineContentTest, InstalledDocsBesideTheExecutableComeBeforeTheSourceTree) {
  TempWorkDir dir;
  const fs::path program = dir.Path() / "opt/games/lib/vorpane/Vorpane";
  const fs::path installed = (program.parent_path() / VORPANE_INSTALLED_DOCS).lexically_normal();
  EXPECT_EQ(installed, dir.Path() / "opt/games/share/doc/vorpane");
  EXPECT_EQ(FindEngineDocsDirectory(program), fs::path(VORPANE_DOCS_DIR).lexically_normal());
  dir.WriteFile((installed / "writing-a-game.md").lexically_relative(dir.Path()).string(), "");
  EXPECT_EQ(FindEngineDocsDirectory(program), installed.string());
  EXPECT_EQ(EngineDocsDirectory(), fs::path(VORPANE_DOCS_DIR).lexically_normal());
}

TEST(SessionFoldersTest, OnlyEmptyUnheldSessionFoldersGo) {
  TempWorkDir dir;
  for (const char* folder : {"Recycle/Rcy_old", "Recycle/Other", "elsewhere"})
    fs::create_directories(dir.Path() / folder);
  dir.WriteFile("Recycle/Rcy_kept/saved.lua", "kept");
  dir.WriteFile("Recycle/Rcy_file", "a file, not a session folder");
  fs::create_directory_symlink(dir.Path() / "elsewhere", dir.Path() / "Recycle/Rcy_link");
  // Another engine still running in this folder holds its own.
  std::error_code error;
  ASSERT_EQ(ClaimSessionFolder("Recycle\\Rcy_held", error), "Recycle\\Rcy_held") << error.message();

  EXPECT_EQ(RemoveEmptySessionFolders("Recycle"), 1);
  EXPECT_FALSE(fs::exists(dir.Path() / "Recycle/Rcy_old"));
  for (const char* kept : {"Recycle/Rcy_held", "Recycle/Other", "Recycle/Rcy_kept/saved.lua",
                           "Recycle/Rcy_file", "Recycle/Rcy_link", "elsewhere"})
    EXPECT_TRUE(fs::exists(dir.Path() / kept)) << kept;
  EXPECT_EQ(RemoveEmptySessionFolders("missing"), 0);
  EXPECT_EQ(RemoveEmptySessionFolders(""), 0);
}

// Two runs started in one second once shared the time's folder, each writing into the other's;
// the second now has the name with "_2". Both hold their folders: the cleaning at a third run's
// start removes neither, and nothing else is left beside them.
TEST(SessionFoldersTest, RunsStartedInOneSecondEachHoldAFolderOfTheirOwn) {
  TempWorkDir dir;
  dir.WriteFile("Config.lua", "workspace = 'w'\nrecycleDirectory = 'Recycle'\n");
  vptest::StdoutCapture out;
  DateTimeC start;
  GetLocalDateTime(start);
  WorldC first, second;
  first.Initialize(0.0f, 0.0f, 1, 1, start);
  second.Initialize(0.0f, 0.0f, 1, 1, start);
  ASSERT_TRUE(first.MakeRecycleDirectory(&ClaimSessionFolder));
  ASSERT_TRUE(second.MakeRecycleDirectory(&ClaimSessionFolder));
  const std::string name = "Rcy_" + start.ToString();
  EXPECT_EQ(first.GetSessionRecycleDirectory(), "Recycle/" + name);
  EXPECT_EQ(second.GetSessionRecycleDirectory(), "Recycle/" + name + "_2");

  EXPECT_EQ(RemoveEmptySessionFolders("Recycle"), 0);
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir.Path() / "Recycle"))
    names.insert(entry.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{name, name + "_2"}));
  for (const std::string& held : names) {
    const int fd = open((dir.Path() / "Recycle" / held).c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    EXPECT_NE(flock(fd, LOCK_EX | LOCK_NB), 0) << held;
    close(fd);
  }
}

TEST(NewGameTest, WritesTheTemplateUnderTheFoldersName) {
  TempWorkDir dir;
  vptest::StdoutCapture said;
  ASSERT_TRUE(WriteNewGame("games/My \"Space\"/", VORPANE_CONTENT_DIR));
  // The command it shows runs the game as it stands, pasted into a shell.
  EXPECT_NE(said.Text().find("\n  Vorpane 'games/My \"Space\"/'\n"), std::string::npos)
      << said.Text();
  const fs::path game = dir.Path() / "games/My \"Space\"";
  for (const char* file : {"Config.lua", "Areas/Main.lua", "Scripts/Main.lua", "Scripts/Build.lua",
                           "Media/crystal.png", "Media/crystalNormal.png", "Media/crystal.sps"})
    EXPECT_TRUE(fs::is_regular_file(game / file)) << file;
  const std::string config = ReadFile(game / "Config.lua");
  EXPECT_NE(config.find("windowCaption = \"My \\\"Space\\\"\""), std::string::npos) << config;
  EXPECT_EQ(config.find(kNewGameNamePlaceholder), std::string::npos) << config;
  EXPECT_EQ(ReadFile(game / "Scripts/Main.lua").find(kNewGameNamePlaceholder), std::string::npos);
  EXPECT_NE(ReadFile(game / "Scripts/Main.lua").find("require(\"vorpane\")"), std::string::npos);
}

// The new game's Config.lua names the guides where this engine has them, never a folder of
// another install.
TEST(NewGameTest, NamesTheEnginesOwnGuides) {
  const std::pair<const char*, const char*> rows[] = {
      {"/opt/games/share/doc/vorpane", "/opt/games/share/doc/vorpane/writing-a-game.md"},
      {"", " docs/writing-a-game.md"},
      {"/odd\nplace", "/odd?place/writing-a-game.md"},
  };
  for (const auto& [docs, named] : rows) {
    SCOPED_TRACE(docs);
    TempWorkDir dir;
    vptest::StdoutCapture said;
    ASSERT_TRUE(WriteNewGame("game", VORPANE_CONTENT_DIR, docs));
    const std::string config = ReadFile(dir.Path() / "game/Config.lua");
    EXPECT_NE(config.find(named), std::string::npos) << config;
    EXPECT_EQ(config.find(kNewGameDocsPlaceholder), std::string::npos) << config;
    EXPECT_EQ(config.find("/usr/share/doc"), std::string::npos) << config;
  }
}

// The command shown runs the game when pasted: a folder that looks like an option is a path.
TEST(NewGameTest, ShowsACommandThatRunsTheGame) {
  const std::pair<const char*, const char*> rows[] = {
      {"-dash", "Vorpane ./-dash"},
      {"--new game", "Vorpane './--new game'"},
      {"games/-dash", "Vorpane games/-dash"},
  };
  for (const auto& [folder, command] : rows) {
    SCOPED_TRACE(folder);
    TempWorkDir dir;
    vptest::StdoutCapture said;
    ASSERT_TRUE(WriteNewGame(folder, VORPANE_CONTENT_DIR));
    EXPECT_NE(said.Text().find(std::string("\n  ") + command + "\n"), std::string::npos)
        << said.Text();
  }
}

// The game's name appears once, by the rename of a whole game: a --new stopped part-way once left
// a folder under the name that started half a game (a Config.lua alone, or files still holding
// the name's placeholder). A folder a stopped run left beside it is not in the way, nor touched.
TEST(NewGameTest, TheGameAppearsUnderItsNameOnlyWhole) {
  TempWorkDir dir;
  const std::string left = "games/.Space.new-" + std::to_string(getpid());
  dir.WriteFile(left + "/Config.lua", "a stopped run's");
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, (dir.Path() / "games").c_str(), IN_CREATE | IN_MOVED_TO), 0);
  vptest::StdoutCapture said;
  ASSERT_TRUE(WriteNewGame("games/Space", VORPANE_CONTENT_DIR));
  std::vector<std::uint32_t> spaceEvents;
  alignas(inotify_event) char buffer[4096];
  for (ssize_t got; (got = read(watch, buffer, sizeof buffer)) > 0;) {
    for (char* at = buffer; at < buffer + got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      if (event->len > 0 && std::string(event->name) == "Space") spaceEvents.push_back(event->mask);
      at += sizeof(inotify_event) + event->len;
    }
  }
  close(watch);
  EXPECT_EQ(spaceEvents, std::vector<std::uint32_t>{IN_MOVED_TO | IN_ISDIR});
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir.Path() / "games"))
    names.insert(entry.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"Space", fs::path(left).filename().string()}));
  EXPECT_EQ(ReadFile(dir.Path() / left / "Config.lua"), "a stopped run's");
  EXPECT_EQ(ReadFile(dir.Path() / "games/Space/Config.lua").find(kNewGameNamePlaceholder),
            std::string::npos);
}

TEST(NewGameTest, WritesNothingIntoAFolderThatExistsOrWithoutTheEngine) {
  TempWorkDir dir;
  dir.WriteFile("Space/notes.txt", "mine");
  EXPECT_FALSE(WriteNewGame("Space", VORPANE_CONTENT_DIR));
  EXPECT_EQ(ReadFile(dir.Path() / "Space/notes.txt"), "mine");
  EXPECT_FALSE(fs::exists(dir.Path() / "Space/Config.lua"));
  EXPECT_FALSE(WriteNewGame("Other", ""));
  EXPECT_FALSE(WriteNewGame("Other", (dir.Path() / "no-content").string()));
  EXPECT_FALSE(fs::exists(dir.Path() / "Other"));
}

}  // namespace
