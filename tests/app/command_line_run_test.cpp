// The executable run with each option and each error, from a working folder that is not the
// game's: exit codes, what it says, and that a game folder needs nothing but the game.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/engine_process.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using vptest::Contains;
using vptest::RunEngine;
using vptest::RunResult;
using vptest::TempWorkDir;

// A game of three files, none of the engine's: its script says each frame it runs and never
// ends the run itself.
void WriteBareGame(const TempWorkDir& dir, const std::string& folder) {
  dir.WriteFile(folder + "/Config.lua", R"(
workspace = "."
defaultProj = "Bare"
guiStartupFile = ""
areaBuildFile = "Scripts\\Game.lua" -- the one script serves as the build file too
recycleDirectory = "Recycle"
defaultArea = "Areas\\Game.lua"
fullscreen = false
editorMode = false
screenwidth = 320
screenheight = 240
windowCaption = "Bare"
godRaysEnabled = false
vSyncEnabled = false
bloomEnabled = false
eyeAdjustEnabled = false
)");
  dir.WriteFile(folder + "/Areas/Game.lua", R"(
extType = ""
file = "Scripts\\Game.lua"
tempFolder = "Temp"
homeFolder = "Areas\\Game"
chunksFolder = "Areas\\Game\\Chunks"
)");
  dir.WriteFile(folder + "/Scripts/Game.lua", R"(
frames = 0
function OnLoad() PrintLn("bare game loaded") end
function UpdateCamera(dt) end
function UpdateArea(dt)
  frames = frames + 1
  PrintLn("bare frame " .. frames)
end
)");
}

std::size_t CountOf(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

// The ERROR reports of a run but those that shut-down always prints for resources without
// storage of their own (the method name line is empty in the release build).
std::size_t RunErrors(const std::string& output) {
  return CountOf(output, "ERROR") -
         CountOf(output,
                 "\n nothing called for ResourceC::Release()! Resource was of a type with "
                 "no dynamic allocation!\n");
}

TEST(CommandLineRunTest, HelpAndVersionAnswerWithoutRunning) {
  TempWorkDir dir;
  const RunResult help = RunEngine({}, {"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(Contains(help.output, "Usage: Vorpane [OPTION]... [GAME_FOLDER]")) << help.output;
  EXPECT_TRUE(Contains(help.output, "Engine content: /")) << help.output;
  // Run from its build tree, the engine names the source tree's guides, and no other install's.
  const std::string docs = std::filesystem::path(VORPANE_DOCS_DIR).lexically_normal().string();
  EXPECT_TRUE(Contains(help.output, "\nEngine docs: " + docs + "\n")) << help.output;
  EXPECT_FALSE(Contains(help.output, "/usr/share/doc")) << help.output;
  const RunResult version = RunEngine({}, {"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.output.rfind("Vorpane ", 0), 0u) << version.output;
  EXPECT_FALSE(Contains(help.output + version.output, "Initialize"));
}

TEST(CommandLineRunTest, ErrorsSayWhatIsWrongWithTheirOwnExitCodes) {
  TempWorkDir dir;
  dir.WriteFile("a file", "");
  dir.WriteFile("empty/readme.txt", "");
  dir.WriteFile("broken/Config.lua", "error('no such setting')\n");
  // A Config.lua that cannot even be looked at (as in a folder the user may not read).
  fs::create_directory(dir.Path() / "looped");
  fs::create_symlink("Config.lua", dir.Path() / "looped/Config.lua");
  // A game folder that is a link to itself is there, but leads nowhere.
  fs::create_symlink("loop", dir.Path() / "loop");
  struct Row {
    std::vector<std::string> arguments;
    int exitCode;
    std::string said;
  };
  const Row rows[] = {
      {{"--bogus"}, 2, "ERROR: unknown option --bogus (Vorpane --help lists the options)"},
      {{"--frames", "many"}, 2, "ERROR: --frames takes a whole number of frames"},
      {{"--new"}, 2, "ERROR: --new needs the folder to write"},
      {{"missing"}, 3, "ERROR: no game folder \"missing\": it does not exist"},
      {{"loop"}, 3, "ERROR: the game folder \"loop\" is a loop of symbolic links"},
      {{"a file"}, 3, "ERROR: \"a file\" is not a folder"},
      {{"empty"}, 1, "ERROR: the game folder \"empty\" holds no Config.lua"},
      {{"looped"},
       1,
       "ERROR: cannot look for Config.lua in the game folder \"looped\": Too many levels of "
       "symbolic links"},
      // Not sent looking for a file that is there: it failed, and why.
      {{"broken"},
       1,
       "ERROR: cannot load file: Config.lua, make sure this file is in the same directory "
       "as the engine executable\n Config.lua is there but did not run: Config.lua:1: no such "
       "setting\nExiting...\n"},
      // Without a folder the working folder is the game's, as it always was.
      {{},
       1,
       "ERROR: cannot load file: Config.lua, make sure this file is in the same directory "
       "as the engine executable\nExiting...\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.arguments));
    const RunResult run = RunEngine({}, row.arguments);
    EXPECT_EQ(run.exitCode, row.exitCode) << run.output;
    EXPECT_TRUE(Contains(run.output, row.said)) << run.output;
  }
}

TEST(CommandLineRunTest, BareGameFolderRunsItsFramesAndEnds) {
  TempWorkDir dir;
  WriteBareGame(dir, "games/bare");
  const RunResult run = RunEngine({}, {"--frames", "5", "games/bare"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(Contains(run.output, "bare game loaded")) << run.output;
  EXPECT_EQ(RunErrors(run.output), 0u) << run.output;
  EXPECT_FALSE(Contains(run.output, "LUA")) << run.output;
  // Exactly the frames asked for: the fifth is the last.
  EXPECT_TRUE(Contains(run.output, "bare frame 5\n")) << run.output;
  EXPECT_FALSE(Contains(run.output, "bare frame 6\n")) << run.output;
  // The run wrote into the game folder, not the working folder; nothing of the engine's.
  EXPECT_TRUE(fs::is_directory(dir.Path() / "games/bare/Recycle"));
  EXPECT_FALSE(fs::exists(dir.Path() / "Recycle"));
  EXPECT_FALSE(fs::exists(dir.Path() / "games/bare/Gpu Programs"));
}

TEST(CommandLineRunTest, HeadlessRunsWithoutADisplay) {
  TempWorkDir dir;
  WriteBareGame(dir, "bare");
  // A display driver that cannot open here: --headless must not need it.
  const RunResult run =
      RunEngine({"SDL_VIDEODRIVER=x11", "DISPLAY=:9999"}, {"--headless", "--frames=2", "bare"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(Contains(run.output, "bare frame 2\n")) << run.output;
}

// Whatever keeps a level from running, the environment's frame limit still ends the run, through
// the ordinary shut-down, with exit code 0.
TEST(CommandLineRunTest, EnvironmentFrameLimitEndsRunsWhoseLevelNeverRuns) {
  struct Row {
    const char* what;
    std::string file;
    std::string text;  // empty: the file is removed
  };
  const Row rows[] = {
      {"empty Config.lua", "Config.lua", "-- nothing"},
      {"missing area file", "Areas/Game.lua", ""},
      {"broken area file", "Areas/Game.lua", "extType = "},
      {"missing level script", "Scripts/Game.lua", ""},
      {"Lua error in OnLoad", "Scripts/Game.lua",
       "function OnLoad() error('broken OnLoad') end\nfunction UpdateCamera() end\n"
       "function UpdateArea() end\n"},
      {"Lua error every frame", "Scripts/Game.lua",
       "function OnLoad() end\nfunction UpdateCamera() end\nfunction UpdateArea() error('x') "
       "end\n"},
      {"broken domain start-up script", "Scripts/src/Domain/Domain_Startup.lua", "this is not Lua"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempWorkDir dir;
    WriteBareGame(dir, "game");
    if (row.text.empty()) {
      fs::remove(dir.Path() / "game" / row.file);
    } else {
      dir.WriteFile("game/" + row.file, row.text);
    }
    const RunResult run = RunEngine({"VORPANE_SAMPLE_FRAMES=3"}, {"game"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(Contains(run.output, "DEBUG: done initializing game")) << run.output;
  }
}

TEST(CommandLineRunTest, NewGameRunsHeadlessWithoutErrors) {
  TempWorkDir dir;
  const RunResult made = RunEngine({}, {"--new", "Space"});
  ASSERT_EQ(made.exitCode, 0) << made.output;
  EXPECT_TRUE(Contains(made.output, "Vorpane Space")) << made.output;
  const RunResult again = RunEngine({}, {"--new", "Space"});
  EXPECT_EQ(again.exitCode, 4) << again.output;
  EXPECT_TRUE(Contains(again.output, "ERROR: \"Space\" already exists")) << again.output;

  // In editor mode too, which runs the GUI start-up file the game names.
  for (const char* editorMode : {"false", "true"}) {
    SCOPED_TRACE(editorMode);
    const std::string config = vptest::ReadFile(dir.Path() / "Space/Config.lua");
    const std::string key = "editorMode = ";
    const std::size_t at = config.find(key);
    ASSERT_NE(at, std::string::npos) << config;
    dir.WriteFile("Space/Config.lua",
                  config.substr(0, at) + key + editorMode + config.substr(config.find('\n', at)));
    const RunResult run = RunEngine({}, {"--headless", "--frames", "60", "Space"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(Contains(run.output, "Space loaded")) << run.output;
    EXPECT_EQ(RunErrors(run.output), 0u) << run.output;
    EXPECT_FALSE(Contains(run.output, "LUA")) << run.output;
  }
}

TEST(CommandLineRunTest, StartUpRemovesEarlierEmptySessionFoldersOnly) {
  TempWorkDir dir;
  WriteBareGame(dir, "game");
  dir.WriteFile("game/Recycle/Rcy_kept/saved.txt", "kept");
  fs::create_directories(dir.Path() / "game/Recycle/Rcy_Thursday_January__5_2012-09-04-33");
  const RunResult run = RunEngine({}, {"--frames", "1", "game"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  std::vector<std::string> sessions;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir.Path() / "game/Recycle"))
    sessions.push_back(entry.path().filename().string());
  // The kept one and this run's own.
  EXPECT_EQ(sessions.size(), 2u) << testing::PrintToString(sessions);
  EXPECT_TRUE(fs::exists(dir.Path() / "game/Recycle/Rcy_kept/saved.txt"));
  EXPECT_FALSE(fs::exists(dir.Path() / "game/Recycle/Rcy_Thursday_January__5_2012-09-04-33"));
  EXPECT_EQ(RunErrors(run.output), 0u) << run.output;
}

}  // namespace
