#pragma once
// The `Vorpane` command line: which game folder to run and how, or one of the commands that run
// no game (--help, --version, --new). Everything it decides is settled before start-up begins,
// so the start-up itself stays as it is for every form.

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

struct GameRegistrationC;

// Exit codes besides the run's own (0 after the loop, 1 when "Config.lua" cannot be loaded, which
// is also the answer for a game folder that holds none).
inline constexpr int kExitUsage = 2;          // an unknown option or a bad value
inline constexpr int kExitNoGameFolder = 3;   // the named game folder is missing or no folder
inline constexpr int kExitNewGameFailed = 4;  // --new could not write its folder

struct CommandLineC {
  enum class ActionE { kRun, kHelp, kVersion, kNewGame, kUsageError };
  ActionE action = ActionE::kRun;
  std::string gameFolder;  // empty: the working directory, as the engine always ran
  std::string newGameFolder;
  std::optional<std::uint64_t> frames;
  bool headless = false;
  std::string error;  // what was wrong, for kUsageError
};

// The arguments after the program's name.
CommandLineC ParseCommandLine(const std::vector<std::string>& arguments);

// The frame limit that VORPANE_SAMPLE_FRAMES gives, read as --frames reads its count (a whole
// number); none when it is unset, and none with a warning naming the value when it is anything
// else, so a run that will not end says why.
std::optional<std::uint64_t> FrameLimitFromEnvironment(const char* value, std::ostream& warnings);

// The whole process after the signal set-up: parses, answers the commands that run no game,
// enters the game folder and runs the engine. Answers the exit code.
int RunFromCommandLine(int argc, char* argv[], const GameRegistrationC& game);
