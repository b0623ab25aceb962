// Every recipe of docs/recipes.md is a project folder under docs/recipes/ that checks what it
// shows on itself and prints its verdict. Each runs here through the executable, in an empty
// folder with the engine's shaders, default images and domain start-up script, as the page tells
// a reader to set it up: a recipe that stops working fails here.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/engine_process.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

const fs::path kRecipes = fs::path(VORPANE_SOURCE_DIR) / "docs" / "recipes";

std::vector<std::string> RecipeNames() {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(kRecipes))
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class RecipeTest : public ::testing::TestWithParam<std::string> {};

TEST_P(RecipeTest, RunsAndPassesItsOwnChecks) {
  vptest::TempWorkDir dir;
  // Only the recipe's own files: the engine brings the rest, as for any game folder.
  fs::copy(kRecipes / GetParam(), dir.Path(), fs::copy_options::recursive);

  // The frame limit is only a backstop: a recipe ends itself once it has checked.
  const vptest::RunResult run = vptest::RunEngine({"VORPANE_SAMPLE_FRAMES=3000"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::size_t verdict = run.output.find("RECIPE ");
  ASSERT_NE(verdict, std::string::npos) << "the recipe printed no verdict:\n" << run.output;
  EXPECT_TRUE(run.output.compare(verdict, 14, "RECIPE PASSED\n") == 0) << run.output;
  // Nothing the recipe does is reported as an error (shut-down has its own reports).
  const std::string running = run.output.substr(0, verdict);
  EXPECT_FALSE(vptest::Contains(running, "LUA")) << run.output;
  EXPECT_FALSE(vptest::Contains(running, "ERROR")) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Recipes, RecipeTest, ::testing::ValuesIn(RecipeNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
