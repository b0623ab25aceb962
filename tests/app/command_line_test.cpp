// What the command line decides before anything starts, and the frame limit the environment
// gives: tables of arguments and the decisions they must give.

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"

namespace {

using ActionE = CommandLineC::ActionE;

// One expected parse: the arguments, then the action and each field ParseCommandLine must set from
// them, with an empty string or std::nullopt where the arguments leave that field unset.
struct ParseRow {
  std::vector<std::string> arguments;
  ActionE action;
  std::string gameFolder;
  // Unset when no --frames is given, so an explicit limit of 0 stays distinct from having no
  // limit.
  std::optional<std::uint64_t> frames;
  bool headless;
  std::string newGameFolder;
};

TEST(CommandLineTest, ArgumentsGiveTheirAction) {
  // The rows cover both --frames forms, the largest uint64_t, and a help option winning over a
  // later unknown option while the earlier folder is still kept.
  const ParseRow rows[] = {
      {{}, ActionE::kRun, "", std::nullopt, false, ""},
      {{"demo/"}, ActionE::kRun, "demo/", std::nullopt, false, ""},
      {{"--frames", "60", "--headless", "demo"}, ActionE::kRun, "demo", 60, true, ""},
      {{"--frames=0", "demo"}, ActionE::kRun, "demo", 0, false, ""},
      {{"--frames", "18446744073709551615"}, ActionE::kRun, "", UINT64_MAX, false, ""},
      // After "--" a folder may look like an option; "-" alone is a name as well.
      {{"--", "--odd name"}, ActionE::kRun, "--odd name", std::nullopt, false, ""},
      {{"-"}, ActionE::kRun, "-", std::nullopt, false, ""},
      {{"--help"}, ActionE::kHelp, "", std::nullopt, false, ""},
      {{"demo", "-h", "--bogus"}, ActionE::kHelp, "demo", std::nullopt, false, ""},
      {{"--version"}, ActionE::kVersion, "", std::nullopt, false, ""},
      {{"--new", "games/Space"}, ActionE::kNewGame, "", std::nullopt, false, "games/Space"},
      {{"--new=Space"}, ActionE::kNewGame, "", std::nullopt, false, "Space"},
  };
  for (const ParseRow& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.arguments));
    const CommandLineC command = ParseCommandLine(row.arguments);
    // Streaming command.error shows the parser's reason when a row expected an action but got a
    // usage error.
    EXPECT_EQ(command.action, row.action) << command.error;
    EXPECT_EQ(command.gameFolder, row.gameFolder);
    EXPECT_EQ(command.frames, row.frames);
    EXPECT_EQ(command.headless, row.headless);
    EXPECT_EQ(command.newGameFolder, row.newGameFolder);
  }
}

TEST(CommandLineTest, WrongArgumentsAreUsageErrorsThatSayWhy) {
  // Each pair holds the arguments and only a fragment the error must contain; 18446744073709551616
  // is one past UINT64_MAX, so it must be refused rather than wrapped, and --new with a folder or
  // a frame count is refused because it runs nothing.
  const std::pair<std::vector<std::string>, std::string> rows[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"-x"}, "unknown option -x"},
      {{"--frames"}, "--frames needs a count"},
      {{"--frames", "ten"}, "not \"ten\""},
      {{"--frames", "-1"}, "not \"-1\""},
      {{"--frames", "2.5"}, "not \"2.5\""},
      {{"--frames=18446744073709551616"}, "--frames takes a whole number"},
      {{"--frames="}, "--frames takes a whole number"},
      {{"one", "two"}, "more than one game folder"},
      {{""}, "empty name"},
      {{"--new"}, "--new needs the folder"},
      {{"--new="}, "--new needs the folder"},
      {{"--new", "Space", "demo"}, "--new writes a game and runs none"},
      {{"--new", "Space", "--frames", "3"}, "--new writes a game and runs none"},
  };
  for (const auto& [arguments, said] : rows) {
    SCOPED_TRACE(testing::PrintToString(arguments));
    const CommandLineC command = ParseCommandLine(arguments);
    EXPECT_EQ(command.action, ActionE::kUsageError);
    // Searching for the fragment pins the reason without fixing the message's full wording.
    EXPECT_NE(command.error.find(said), std::string::npos) << command.error;
  }
}

// VORPANE_SAMPLE_FRAMES gives the limit --frames would give for the same text; what --frames
// refuses is ignored, with a warning naming the value, rather than leaving a headless run that
// never ends without a word.
TEST(CommandLineTest, EnvironmentFrameLimitFollowsTheRuleOfFrames) {
  // clang-format off
  const std::pair<const char*, std::optional<std::uint64_t>> rows[] = {
      {nullptr, std::nullopt}, {"", std::nullopt},     {"300", 300},
      {"0", 0},                {"18446744073709551615", UINT64_MAX},
      {"abc", std::nullopt},   {"5x", std::nullopt},   {"-3", std::nullopt},
      {"2.5", std::nullopt},   {" 300", std::nullopt}, {"1e3", std::nullopt},
  };
  // clang-format on
  for (const auto& [value, limit] : rows) {
    // A null value stands for the variable being unset, and it is given a label because the trace
    // needs text.
    SCOPED_TRACE(value == nullptr ? "(unset)" : value);
    std::ostringstream warnings;
    EXPECT_EQ(FrameLimitFromEnvironment(value, warnings), limit);
    // The same text given to --frames must give the same limit; unset and empty values have no
    // --frames form to compare with.
    if (value != nullptr && *value != '\0') {
      EXPECT_EQ(ParseCommandLine({"--frames", value}).frames, limit);
    }
    // A warning is expected exactly when the value is set and nonempty but yields no limit, as for
    // "5x" or " 300"; "0" yields an engaged optional holding 0, which tests true here, so it
    // expects no warning.
    if (limit || value == nullptr || *value == '\0') {
      EXPECT_EQ(warnings.str(), "");
    } else {
      EXPECT_EQ(warnings.str(), "WARNING: VORPANE_SAMPLE_FRAMES=\"" + std::string(value) +
                                    "\" is not a whole number of frames (as --frames takes): "
                                    "the run has no frame limit\n");
    }
  }
}

}  // namespace
