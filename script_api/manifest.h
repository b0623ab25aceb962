#pragma once
// The script API manifest: every native script function is one row of its library's table, and
// every library one step of the area's build order. Registration, the order in which an area's
// Lua state receives the libraries, the sweep test and the reference docs/script-api.md all read
// these tables, so a function is declared once.
//
// A row names the Lua global, the body, its result family, its arguments and results (Lua order,
// for the reference and the sweep) and only where the library deviates: its report label
// (otherwise "Lua" + the name without "Cpp") and whether it goes on with the readers' defaults
// when a read fails.

#include <span>
#include <string>
#include <vector>

#include "script_api/binding.h"

class ScriptVmC;

struct ScriptFunctionRowC {
  const char* name;
  ScriptBodyFn body;
  ScriptFamilyE family;
  const char* arguments;  // "name type" entries separated by ", "; "" when none
  const char* results;    // on success; "" when none
  const char* label = nullptr;
  bool actsOnDefaults = false;
};

struct ScriptLibraryC {
  const char* name;
  const char* routine;  // the registration routine's name, as the build order lists it
  std::span<const ScriptFunctionRowC> functions;
  const char* wrapperText = nullptr;  // Lua run in the state after the registration
};

// One step of an area's library build: a library of rows, or a routine of its own (the Lua
// utility chunk, the file-system library, the argument checker). A step with neither belongs to
// a library not built yet and is skipped.
struct AreaBuildStepC {
  const char* routine;
  const ScriptLibraryC* library;
  void (*open)(ScriptVmC& vm);
};

// The libraries, each defined at the end of its own file.
extern const ScriptLibraryC kUtilityLibrary;
extern const ScriptLibraryC kGridLibrary;
extern const ScriptLibraryC kCurveLibrary;
extern const ScriptLibraryC kNumericLibrary;
extern const ScriptLibraryC kGraphLibrary;
extern const ScriptLibraryC kSystemLibrary;
extern const ScriptLibraryC kEnvironmentLibrary;
extern const ScriptLibraryC kInputLibrary;
extern const ScriptLibraryC kDebugLibrary;
extern const ScriptLibraryC kGuiLibrary;

// The area's build order, first step first.
std::span<const AreaBuildStepC> AreaBuildOrder();

// A registered function: its row, its library and its resolved report label.
struct ScriptFunctionC {
  const ScriptFunctionRowC* row;
  const ScriptLibraryC* library;
  std::string label;
};

// Every function of the manifest in registration order; built once, addresses stay valid.
const std::vector<ScriptFunctionC>& ScriptFunctions();

// Binds one function as a closure over its entry, which must outlive the state.
void RegisterScriptFunction(ScriptVmC& vm, const ScriptFunctionC& function);

// Binds a library's functions in row order, then runs its wrapper text.
void RegisterScriptLibrary(ScriptVmC& vm, const ScriptLibraryC& library);

// Runs every step of the build order on the state.
void BuildAreaScriptLibraries(ScriptVmC& vm);

// The number of arguments a row lists, and of results on success.
int ArgumentCount(const ScriptFunctionRowC& row);
int ResultCount(const ScriptFunctionRowC& row);

// The script API reference (Markdown), one line per function.
std::string ScriptApiReference();
