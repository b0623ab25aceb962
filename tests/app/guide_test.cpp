// The example of docs/writing-a-game.md, taken from the page itself (each "File `name`:" line
// and the code block after it), written into an empty folder, and run through the executable
// as the page says: the page cannot drift from what runs.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "tests/support/engine_process.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// File name -> contents of every "File `name`:" block of the page.
std::map<std::string, std::string> ExampleFiles(const std::string& page) {
  std::map<std::string, std::string> files;
  std::istringstream lines(page);
  std::string line, name;
  bool inBlock = false;
  while (std::getline(lines, line)) {
    if (inBlock) {
      if (line == "```") {
        inBlock = false;
        name.clear();
      } else {
        files[name] += line + "\n";
      }
    } else if (line.rfind("File `", 0) == 0 && line.size() > 8 &&
               line.substr(line.size() - 2) == "`:") {
      name = line.substr(6, line.size() - 8);
    } else if (!name.empty() && line.rfind("```", 0) == 0) {
      inBlock = true;
    }
  }
  return files;
}

TEST(WritingAGameGuideTest, ExampleRunsThroughTheExecutable) {
  const std::map<std::string, std::string> files =
      ExampleFiles(vptest::ReadFile(fs::path(VORPANE_SOURCE_DIR) / "docs" / "writing-a-game.md"));
  ASSERT_EQ(files.size(), 4u);
  ASSERT_EQ(files.count("Config.lua"), 1u);
  vptest::TempWorkDir dir;
  // Nothing but the page's files: the engine brings its own.
  for (const auto& [name, contents] : files) dir.WriteFile("Hello/" + name, contents);

  const vptest::RunResult run = vptest::RunEngine({}, {"--headless", "Hello"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const size_t loaded = run.output.find("hello from the build file\n");
  ASSERT_NE(loaded, std::string::npos) << run.output;
  const size_t ended = run.output.find("hello ran 3 frames\n", loaded);
  ASSERT_NE(ended, std::string::npos) << run.output;
  // The example leaves nothing out that the engine asks for while it runs (shut-down has its
  // own reports, which are not the example's).
  const std::string running = run.output.substr(0, ended);
  EXPECT_FALSE(vptest::Contains(running, "LUA")) << run.output;
  EXPECT_FALSE(vptest::Contains(running, "ERROR")) << run.output;
}

}  // namespace
