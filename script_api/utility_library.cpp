// Unique ids for scripts and the announced (never performed) string save.

#include <iostream>

#include "foundation/streams.h"
#include "foundation/unique_id.h"
#include "script_api/manifest.h"
#include "world/world.h"

namespace {

// Reads both arguments only to echo them; no file is opened or written.
int SaveStringToFile(lua_State* state, const char* label) {
  std::string fileName;
  std::string text;
  ReadArgs(state, label, fileName, text);
  // Held across all three lines, so other writers taking the same mutex cannot print between them.
  StreamLockC lock(StreamMutex());
  std::cout << "Saving String: " << std::endl
            << text << std::endl
            << "To: " << fileName << std::endl;
  return 0;
}

// Area ids run from 0 to 49; the id counters must not be reached with anything else.
int GetNewId(lua_State* state, const char* label) {
  int envIndex = 0;
  ReadArgs(state, label, envIndex);
  // Casting the limit keeps the comparison signed, so a negative index such as -1 fails the first
  // test instead of being compared as a huge unsigned value.
  if (envIndex < 0 || envIndex >= static_cast<int>(WorldC::kMaxAreas)) {
    ReportError(label, " environment index out of range in call to: ", label,
                " envIndex: ", envIndex);
    // Nothing is pushed on this path; the one report above is all the script gets besides the
    // failure code.
    return kScriptFailure;
  }
  return Push(state, GetNewUniqueId(envIndex));
}

constexpr ScriptFunctionRowC kFunctions[] = {
    {"CppSaveStringToFile", SaveStringToFile, ScriptFamilyE::kNoFailure,
     "fileName string, text string", "",
     "Prints \"Saving String: \", the text and \"To: \" with the file name on standard output; it "
     "writes no file."},
    {"CppGetNewUniqueId", GetNewId, ScriptFamilyE::kGetter, "envIndex integer", "id number",
     "Answers a new unique id of area `envIndex` (the counter actors and objects draw from), "
     "never handed out again."},
};

}  // namespace

const ScriptLibraryC kUtilityLibrary = {
    "utility",
    "BuildUtilityLibrary",
    kFunctions,
    {},
    "Two small helpers: unique ids and a stand-in for saving text."};
