#pragma once
// The script API manifest: every native script function is one row of its library's table, and
// every library one step of the area's build order. Registration, the order in which an area's
// Lua state receives the libraries, the sweep test and the reference docs/script-api.md all read
// these tables, so a function is declared once.
//
// A row names the Lua global, the body, its result family, its arguments and results (Lua order,
// for the reference and the sweep), its one-line summary for the reference and, only where the
// library deviates, its report label (otherwise "Lua" + the name without "Cpp"). A body returns its
// count of results, or kScriptFailure, on which the row's family pushes the failure result.
//
// Argument and result texts are "name type" entries separated by ", ", the types taken from
// ScriptArgumentTypes(); the identity triple is always written VP_SCRIPT_IDENTITY.

#include <span>
#include <string>
#include <vector>

#include "script_api/binding.h"

class ScriptVmC;

// The script address of a component, and of an actor, in argument texts.
#define VP_SCRIPT_IDENTITY "envIndex integer, actIndex integer, obIndex integer"
#define VP_SCRIPT_ACTOR "envIndex integer, actIndex integer"
// The second component's address, where a function joins two.
#define VP_SCRIPT_IDENTITY_B "envIndexB integer, actIndexB integer, obIndexB integer"

struct ScriptFunctionRowC {
  const char* name;
  ScriptBodyFn body;
  ScriptFamilyE family;
  const char* arguments;  // "name type" entries separated by ", "; "" when none
  const char* results;    // on success; "" when none
  // One sentence for the reference: what the call does and the unit or range of every number
  // that has one. A table name in braces ("{hit pairs}") links that table's description
  // (ScriptResultTables). Kept on the row so that whoever adds a row writes its line with it.
  const char* summary = nullptr;
  const char* label = nullptr;
};

// A Lua function a library defines in the state after its registration. `call` is the native
// function it forwards its parameters to unchanged, or a whole call expression when it passes
// something else ("CppSetWindowEnabled(window, true)").
struct ScriptWrapperRowC {
  const char* name;
  const char* parameters;  // Lua parameter names separated by ", "
  const char* call;
  bool returns = false;           // whether it returns the call's results
  const char* summary = nullptr;  // as a function row's
};

struct ScriptLibraryC {
  const char* name;
  const char* routine;  // the registration routine's name, as the build order lists it
  std::span<const ScriptFunctionRowC> functions;
  std::span<const ScriptWrapperRowC> wrappers = {};
  // The library's paragraph in the reference: what it is for and what must exist before its
  // calls work.
  const char* about = nullptr;
};

// A kind of table that functions return, described once in the reference and linked from the
// summaries that name it in braces.
struct ScriptResultTableC {
  const char* name;         // as the summaries write it: "hit pairs"
  const char* description;  // keys, their base, fields
};
std::span<const ScriptResultTableC> ScriptResultTables();

// The words the reference uses (the identity triple, handles, result families, labels, ...):
// Markdown, the section under the reference's introduction.
const char* ScriptReferenceGlossary();

// The names a summary links ("{name}"), in order; empty when it links none.
std::vector<std::string> LinkedResultTables(const char* summary);

// The types argument and result texts may name.
std::span<const char* const> ScriptArgumentTypes();
// True when a text is empty or a list of "name type" entries with types of that vocabulary (a
// result's type may end in "?").
bool IsScriptArgumentText(const char* text);

// The Lua text that defines a library's wrappers.
std::string ScriptWrapperText(const ScriptLibraryC& library);

// One step of an area's library build: a library of rows, or a routine of its own (the Lua
// utility chunk, the file-system library, the argument checker). A step with neither belongs to
// a library not built yet and is skipped.
struct AreaBuildStepC {
  const char* routine;
  const ScriptLibraryC* library;
  void (*open)(ScriptVmC& vm);
};

// The libraries, each defined at the end of its own file.
extern const ScriptLibraryC kSoundEmitterLibrary;
extern const ScriptLibraryC kSoundOcclusionLibrary;
extern const ScriptLibraryC kParticleOccluderLibrary;
extern const ScriptLibraryC kFluidEmitterLibrary;
extern const ScriptLibraryC kParticleDebugLibrary;
extern const ScriptLibraryC kUtilityLibrary;
extern const ScriptLibraryC kGridLibrary;
extern const ScriptLibraryC kCurveLibrary;
extern const ScriptLibraryC kNumericLibrary;
extern const ScriptLibraryC kGraphLibrary;
extern const ScriptLibraryC kSystemLibrary;
extern const ScriptLibraryC kEnvironmentLibrary;
extern const ScriptLibraryC kSpriteLibrary;
extern const ScriptLibraryC kLightObjectLibrary;
extern const ScriptLibraryC kLightLibrary;
extern const ScriptLibraryC kSceneLibrary;
extern const ScriptLibraryC kEventLibrary;
extern const ScriptLibraryC kObjectLibrary;
extern const ScriptLibraryC kActorLibrary;
extern const ScriptLibraryC kSimProxyLibrary;
extern const ScriptLibraryC kCollisionLibrary;
extern const ScriptLibraryC kPhysicsQueryLibrary;
extern const ScriptLibraryC kProjectileLibrary;
extern const ScriptLibraryC kConstraintLibrary;
extern const ScriptLibraryC kInputLibrary;
extern const ScriptLibraryC kDebugLibrary;
extern const ScriptLibraryC kGuiLibrary;
extern const ScriptLibraryC kFoliageLibrary;
extern const ScriptLibraryC kAiLibrary;
extern const ScriptLibraryC kNavZoneLibrary;
extern const ScriptLibraryC kNavOccluderLibrary;
extern const ScriptLibraryC kNavLibrary;

// Functions beyond the engine's own, all named "Vp...": each library in its own file, registered
// after the build order, and listed in the reference under "Extensions". A Vp function reports
// under its own name.
extern const ScriptLibraryC kVpInputLibrary;
extern const ScriptLibraryC kVpWorldLibrary;
extern const ScriptLibraryC kVpNavigationLibrary;
extern const ScriptLibraryC kTiledLibrary;

// The area's build order, first step first.
std::span<const AreaBuildStepC> AreaBuildOrder();
// The extension libraries, in registration order.
std::span<const ScriptLibraryC* const> ExtensionLibraries();

// A registered function: its row, its library and its resolved report label.
struct ScriptFunctionC {
  const ScriptFunctionRowC* row;
  const ScriptLibraryC* library;
  std::string label;
};

// Every function of the manifest in registration order (the build order's, then the
// extensions'); built once, addresses stay valid.
const std::vector<ScriptFunctionC>& ScriptFunctions();

// Binds one function as a closure over its entry, which must outlive the state.
void RegisterScriptFunction(ScriptVmC& vm, const ScriptFunctionC& function);

// Binds a library's functions in row order, then runs its wrapper text.
void RegisterScriptLibrary(ScriptVmC& vm, const ScriptLibraryC& library);

// Runs every step of the build order on the state, then registers the extensions.
void BuildAreaScriptLibraries(ScriptVmC& vm);

// The number of arguments a row lists, and of results on success. A result whose type ends in
// "?" may be left out ("actors table?": a table, or nothing when there is none to list);
// RequiredResultCount leaves those out.
int ArgumentCount(const ScriptFunctionRowC& row);
int ResultCount(const ScriptFunctionRowC& row);
int RequiredResultCount(const ScriptFunctionRowC& row);

// The script API reference (Markdown), one line per function.
std::string ScriptApiReference();
