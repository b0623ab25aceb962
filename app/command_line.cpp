/*
 * Turns the program's arguments into one CommandLineC and acts on it. Parsing stops at the first
 * error, --help or --version, so nothing after them is checked. The commands that run no game
 * answer and return before the game folder is touched. A run then enters the game folder, exports
 * the headless driver choice and sets the frame limit, then hands over to RunEngine, whose result
 * becomes the exit code.
 */
#include "app/command_line.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "app/engine_state.h"
#include "app/new_game.h"
#include "app/startup.h"
#include "host/engine_paths.h"

#ifndef VORPANE_VERSION
#error "VORPANE_VERSION must be set by the build"
#endif

namespace {

namespace fs = std::filesystem;
using ActionE = CommandLineC::ActionE;

// RunFromCommandLine prints the engine content and docs lines right after this text, so it ends
// with a line end.
constexpr const char* kHelp = R"(Usage: Vorpane [OPTION]... [GAME_FOLDER]
Runs the game in GAME_FOLDER, the folder that holds its Config.lua (without one: the working
folder). The engine's shaders and default images come with the engine; a game folder that has
its own "Gpu Programs/" or "Scripts/Temp_Resources/" files uses those.

  --frames N     end the run with exit code 0 once the game has run N frames
  --headless     run without a window (as SDL_VIDEODRIVER=offscreen)
  --new FOLDER   write a new game into FOLDER (which must not exist yet) and exit
  --version      print the version and exit
  --help         print this help and exit

VORPANE_SAMPLE_FRAMES=N in the environment ends a run as --frames N does; --frames wins.
Exit codes: 0 the run ended (ESC, closing the window, a script, the frame limit, SIGINT, SIGTERM
or SIGHUP, the reader of its output going away); 1 the game folder holds no Config.lua or it
cannot be run; 2 a wrong command line; 3 the game folder does not exist or is no folder; 4 --new
could not write its folder. A signal a second or more after the first, or a third, ends a run
stuck in its shut-down at once, by that signal (a shell shows 128 + its number: 143 for SIGTERM).
Writing a game: writing-a-game.md; the script functions: script-api.md; both in the folder
"Engine docs" names below (an engine run from its build tree names the source tree's docs/).
)";

CommandLineC UsageError(std::string error) {
  CommandLineC command;
  command.action = ActionE::kUsageError;
  command.error = std::move(error);
  return command;
}

// from_chars accepts only decimal digits, with no sign or space, and reports a value above the
// 64-bit range as an error. The check of `at` rejects trailing characters, so "12" gives 12 while
// "12a", "-1" and " 5" give none.
std::optional<std::uint64_t> ParseCount(const std::string& text) {
  std::uint64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || at != end) return std::nullopt;
  return value;
}

// The value of an option given as "--name VALUE" or "--name=VALUE"; false when it has none.
bool TakeValue(const std::vector<std::string>& arguments, std::size_t& i, const std::string& name,
               std::string& value) {
  // "--frames=7" takes "7" from the same argument. Anything else takes the next argument, whatever
  // it is, and advances i past it so the loop does not read it again. "--frames=" passes the size
  // check and yields an empty value.
  const std::string& argument = arguments[i];
  if (argument.size() > name.size() && argument.compare(0, name.size() + 1, name + "=") == 0) {
    value = argument.substr(name.size() + 1);
    return true;
  }
  // At the last argument there is no value to take, and i is left unchanged.
  if (i + 1 >= arguments.size()) return false;
  value = arguments[++i];
  return true;
}

// Matches the bare option or the option joined to its value, but not a longer name: "--framesx" is
// not --frames.
bool IsOption(const std::string& argument, const std::string& name) {
  return argument == name || argument.rfind(name + "=", 0) == 0;
}

// Enters the named game folder; 0, or the exit code after the message.
int EnterGameFolder(const std::string& folder) {
  std::error_code error;
  const fs::file_status status = fs::status(folder, error);
  // fs::status with an error code does not throw; a failure leaves a status that is not "exists",
  // and the error says why.
  if (!fs::exists(status)) {
    // Only a name that leads nowhere does not exist; a loop of links or a folder that may not be
    // looked into is there, and the user needs to hear which.
    if (status.type() == fs::file_type::not_found)
      std::cerr << "ERROR: no game folder \"" << folder << "\": it does not exist" << std::endl;
    else if (error == std::errc::too_many_symbolic_link_levels)
      std::cerr << "ERROR: the game folder \"" << folder << "\" is a loop of symbolic links"
                << std::endl;
    else
      std::cerr << "ERROR: cannot look at the game folder \"" << folder << "\": " << error.message()
                << std::endl;
    return kExitNoGameFolder;
  }
  // fs::status follows symbolic links, so a link to a folder counts as a folder.
  if (!fs::is_directory(status)) {
    std::cerr << "ERROR: \"" << folder
              << "\" is not a folder: name the game folder that holds the game's Config.lua"
              << std::endl;
    return kExitNoGameFolder;
  }
  // A Config.lua that cannot be checked ends the run with 1, like a missing one; 1 is also the
  // engine's code when Config.lua cannot be loaded.
  const bool hasConfig = fs::exists(fs::path(folder) / "Config.lua", error);
  if (error) {
    std::cerr << "ERROR: cannot look for Config.lua in the game folder \"" << folder
              << "\": " << error.message() << std::endl;
    return 1;
  }
  if (!hasConfig) {
    std::cerr << "ERROR: the game folder \"" << folder
              << "\" holds no Config.lua (Vorpane --new FOLDER writes a game that runs)"
              << std::endl;
    return 1;
  }
  // Changing the process's working folder makes the engine's relative paths, Config.lua among
  // them, resolve inside the game folder.
  fs::current_path(folder, error);
  if (error) {
    std::cerr << "ERROR: cannot enter the game folder \"" << folder << "\": " << error.message()
              << std::endl;
    return kExitNoGameFolder;
  }
  return 0;
}

}  // namespace

// Options and the game folder may come in any order; the first problem returns a usage error at
// once.
CommandLineC ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLineC command;
  bool newGame = false;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    std::string value;
    // A bare "-" and every argument after "--" are taken as folder names, so a folder whose name
    // starts with a dash can be given after "--".
    if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
      // A second folder name is an error; it does not replace the first.
      if (!command.gameFolder.empty()) return UsageError("more than one game folder given");
      command.gameFolder = argument;
      if (argument.empty()) return UsageError("the game folder is an empty name");
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--help" || argument == "-h") {
      command.action = ActionE::kHelp;
      return command;
    } else if (argument == "--version") {
      command.action = ActionE::kVersion;
      return command;
    } else if (argument == "--headless") {
      command.headless = true;
    } else if (IsOption(argument, "--frames")) {
      if (!TakeValue(arguments, i, "--frames", value)) return UsageError("--frames needs a count");
      command.frames = ParseCount(value);
      if (!command.frames)
        return UsageError("--frames takes a whole number of frames, not \"" + value + "\"");
    } else if (IsOption(argument, "--new")) {
      // The next argument becomes the folder even when it begins with a dash.
      if (!TakeValue(arguments, i, "--new", value) || value.empty())
        return UsageError("--new needs the folder to write");
      newGame = true;
      command.newGameFolder = value;
    } else {
      return UsageError("unknown option " + argument);
    }
  }
  // This check waits for the end of the loop, so --new conflicts the same way with a folder or
  // option given before or after it.
  if (newGame) {
    if (!command.gameFolder.empty() || command.frames || command.headless)
      return UsageError(
          "--new writes a game and runs none: it takes no game folder, --frames or "
          "--headless");
    command.action = ActionE::kNewGame;
  }
  return command;
}

// "300" gives 300. An unset or empty variable gives no limit and no warning. "3e2" gives no limit
// and one warning line.
std::optional<std::uint64_t> FrameLimitFromEnvironment(const char* value, std::ostream& warnings) {
  // Set but empty is unset, as the scripts reading it take it.
  if (value == nullptr || *value == '\0') return std::nullopt;
  const std::optional<std::uint64_t> frames = ParseCount(value);
  if (!frames)
    warnings << "WARNING: VORPANE_SAMPLE_FRAMES=\"" << value
             << "\" is not a whole number of frames (as --frames takes): the run has no frame "
                "limit"
             << std::endl;
  return frames;
}

int RunFromCommandLine(int argc, char* argv[], const GameRegistrationC& game) {
  // argv[0] is the program's name and is skipped; when argc is 0 the vector is empty.
  const CommandLineC command =
      ParseCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  switch (command.action) {
    case ActionE::kHelp: {
      // Either directory is empty when it is not found, and the help then says so instead of
      // printing a blank.
      const std::string content = EngineContentDirectory();
      const std::string docs = EngineDocsDirectory();
      std::cout << kHelp << "Engine content: " << (content.empty() ? "not found" : content) << "\n"
                << "Engine docs: " << (docs.empty() ? "not found" : docs) << std::endl;
      return 0;
    }
    case ActionE::kVersion: std::cout << "Vorpane " << VORPANE_VERSION << std::endl; return 0;
    case ActionE::kUsageError:
      std::cerr << "ERROR: " << command.error << " (Vorpane --help lists the options)" << std::endl;
      return kExitUsage;
    case ActionE::kNewGame:
      return WriteNewGame(command.newGameFolder, EngineContentDirectory(), EngineDocsDirectory())
                 ? 0
                 : kExitNewGameFailed;
    case ActionE::kRun: break;
  }
  if (!command.gameFolder.empty()) {
    const int entered = EnterGameFolder(command.gameFolder);
    if (entered != 0) return entered;
  }
  // The variable is set with overwrite before the engine starts, so it replaces any
  // SDL_VIDEODRIVER already in the environment.
  if (command.headless) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  // When --frames gives a count, the environment is not read at all; without one, the variable may
  // give a limit or none.
  SetFrameLimit(command.frames
                    ? command.frames
                    : FrameLimitFromEnvironment(std::getenv("VORPANE_SAMPLE_FRAMES"), std::cerr));
  return RunEngine(ModuleInstance(), os::ShowCommand::kShowNormal, game);
}
