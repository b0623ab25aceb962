// The console and the error log, the world's directory settings and the scripts' file lock.
// None of these take script indices: they act on the one world, shared by every area.

#include "foundation/stream_line.h"
#include "foundation/streams.h"
#include "script_api/manifest.h"
#include "world/world.h"

namespace {

int PrintLog(lua_State* state, const char* label) {
  std::string text;
  ReadArgs(state, label, text);
  StreamLockC lock(StreamMutex());
  gDebugStream << text << LineEnd;
  return 0;
}

int PrintAndLogError(lua_State* state, const char* label) {
  std::string text;
  ReadArgs(state, label, text);
  WriteUncountedErrorLine(text);
  return 0;
}

// Misuse (a second lock by the holder, an unlock without the lock) is reported by the world
// and refused, so a script can never hang the main thread on its own lock.
int LockFiles(lua_State*, const char*) {
  WorldC::Instance()->LockFiles();
  return 0;
}

int UnlockFiles(lua_State*, const char*) {
  WorldC::Instance()->UnlockFiles();
  return 0;
}

template <auto Getter>
int WorldText(lua_State* state, const char*) {
  return Push(state, std::string((WorldC::Instance()->*Getter)()));
}

int OnVorurozezMode(lua_State* state, const char*) { return Push(state, true); }

constexpr ScriptFamilyE kNoFailure = ScriptFamilyE::kNoFailure;

constexpr ScriptFunctionRowC kFunctions[] = {
    {"CppPrintLog", PrintLog, kNoFailure, "text string", "",
     "Appends the text and a line end to the error log file only."},
    {"CppPrintAndLogError", PrintAndLogError, kNoFailure, "text string", "",
     "Writes the text and a line end to the error stream (red on the console) and the error log, "
     "without an \"ERROR: \" line."},
    {"CppGetSessionRecycleDirectory", WorldText<&WorldC::GetSessionRecycleDirectory>, kNoFailure,
     "", "directory string", "Answers this run's folder in the recycle directory."},
    {"CppLockFiles", LockFiles, kNoFailure, "", "",
     "Takes the world's script file lock, waiting while another area holds it."},
    {"CppUnlockFiles", UnlockFiles, kNoFailure, "", "", "Releases the world's script file lock."},
    {"CppGetWorkspace", WorldText<&WorldC::GetWorkspace>, kNoFailure, "", "directory string",
     "Answers the workspace directory of `Config.lua`."},
    {"CppGetProjectDirectory", WorldText<&WorldC::GetProjectDirectory>, kNoFailure, "",
     "directory string", "Answers the project directory: workspace + `\\` + defaultProj."},
    {"CppGetIndexFile", WorldText<&WorldC::GetIndexFile>, kNoFailure, "", "path string",
     "Answers the path of the project's index file."},
    {"CppGetOnVorurozezMode", OnVorurozezMode, kNoFailure, "", "on boolean",
     "Always answers true."},
};

}  // namespace

const ScriptLibraryC kSystemLibrary = {
    "system",
    "RegisterSystemLibrary",
    kFunctions,
    {},
    "The log, the project's folders from `Config.lua`, and the world's script file lock."};
