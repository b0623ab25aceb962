// Whole-area switches for scripts: folders, pause and time scale, rendering, input and debug
// drawing, kill, rebuilding the ground map, and the end of the program. An area is addressed by
// its envIndex alone, so a script of one area can switch another.

#include "script_api/environment_library.h"
#include "script_api/component_binding.h"
#include "script_api/manifest.h"
#include "world/area.h"

namespace {

// Holds the shutdown request installed by SetShutdownRequestHook. There is one pointer for the
// whole program, shared by the scripts of every area, and it stays null until a hook is installed.
void (*gShutdownRequest)() = nullptr;

// Ignores its arguments and always returns 0. What the run does next is left to the installed
// hook, so before installation the call has no effect and makes no report.
int GlobalShutdown(lua_State*, const char*) {
  if (gShutdownRequest != nullptr) gShutdownRequest();
  return 0;
}

// This is the family of the rows that act on an area; by the table's comment they fail when
// envIndex names no area.
constexpr ScriptFamilyE kAction = ScriptFamilyE::kAction;
// This is the family of the three folder getters, which fail in the same way when the area is
// missing.
constexpr ScriptFamilyE kGetter = ScriptFamilyE::kGetter;

// With no area the actions and getters fail; a failed envIndex read addresses area 0.
constexpr ScriptFunctionRowC kFunctions[] = {
    {"CppSetEnvironmentDependenceDrawEnable",
     ComponentAction<kAreaKind, &AreaC::SetDependenceDrawEnabled, bool>, kAction,
     "envIndex unsigned, enabled boolean", "",
     "Turns the debug drawing of area `envIndex`'s actor dependencies (arrows) on or off."},
    {"CppGetAreaDirectory", ComponentGetter<kAreaKind, &AreaC::GetHomeFolder>, kGetter,
     "envIndex unsigned", "folder string",
     "Answers the area's home folder (`homeFolder` of its area file)."},
    {"CppGetAreaChunkDirectory", ComponentGetter<kAreaKind, &AreaC::GetChunkFolder>, kGetter,
     "envIndex unsigned", "folder string",
     "Answers the area's chunks folder (`chunksFolder` of its area file)."},
    {"CppGetAreaTempSessionDirectory", ComponentGetter<kAreaKind, &AreaC::GetTempSessionFolder>,
     kGetter, "envIndex unsigned", "folder string",
     "Answers the area's temporary folder for this run."},
    {"CppGlobalShutdownHACK", GlobalShutdown, ScriptFamilyE::kNoFailure, "", "",
     "Ends the run after the frame in progress; the exit code is 0."},
    {"CppRemapGroundSpaceHACK", ComponentAction<kAreaKind, &AreaC::RemapGroundSpaceHACK>, kAction,
     "envIndex unsigned", "",
     "Rebuilds area `envIndex`'s \"ground\" navigation map from the navigation occluders enabled "
     "now; call it after placing them, before asking for paths.",
     "LuaAreaRemapGroundSpaceHACK"},
    {"CppSetDomainDeltaPause", ComponentAction<kAreaKind, &AreaC::SetPaused, bool>, kAction,
     "envIndex unsigned, paused boolean", "",
     "Pauses area `envIndex` when true: its scripts still run with the full frame time, but its "
     "native actors, sprites, sound, particles and physics get a step of 0."},
    {"CppSetDomainDeltaMultiplier", ComponentAction<kAreaKind, &AreaC::SetDeltaMultiplier, float>,
     kAction, "envIndex unsigned, multiplier number", "",
     "Scales the step that area `envIndex`'s native actors, sprites, sound, particles and physics "
     "take each frame (1 normal speed, 0.5 slow motion); scripts keep the full frame time."},
    {"CppSetEnvironmentRenderEnable", ComponentAction<kAreaKind, &AreaC::SetRenderEnabled, bool>,
     kAction, "envIndex unsigned, enabled boolean", "", "Turns drawing area `envIndex` on or off."},
    {"CppEnvironmentKill", ComponentAction<kAreaKind, &AreaC::Kill>, kAction, "envIndex unsigned",
     "",
     "Ends area `envIndex` after this frame; the `defaultArea` of `Config.lua` is then loaded in "
     "its place."},
    {"LuaSetEnvironmentEnableInput", ComponentAction<kAreaKind, &AreaC::SetInputEnabled, bool>,
     kAction, "envIndex unsigned, enabled boolean", "",
     "Turns input on or off for area `envIndex`: while off, its input calls answer false, 0 or "
     "\"\"."},
    {"CppSetEnvironmentDrawFrameEnable",
     ComponentAction<kAreaKind, &AreaC::SetDrawFrameEnabled, bool>, kAction,
     "envIndex unsigned, enabled boolean", "", "Turns drawing area `envIndex`'s frame on or off."},
    {"CppSetEnvironmentPathDrawEnable", ComponentAction<kAreaKind, &AreaC::SetPathDebugDraw, bool>,
     kAction, "envIndex unsigned, enabled boolean", "",
     "Turns the debug drawing of area `envIndex`'s navigation (map and paths) on or off."},
    {"CppSetEnvironmentEventDrawEnable",
     ComponentAction<kAreaKind, &AreaC::SetEventDebugDraw, bool>, kAction,
     "envIndex unsigned, enabled boolean", "",
     "Turns the debug drawing of area `envIndex`'s event zorvels on or off."},
};

}  // namespace

// Stores the pointer as it is given. A later call replaces an earlier one, and passing nullptr
// turns shutdown requests back into no-ops.
void SetShutdownRequestHook(void (*request)()) { gShutdownRequest = request; }

// Holds the library's name, its registration function name, the function table, empty braces for
// the remaining field, and the summary.
const ScriptLibraryC kEnvironmentLibrary = {
    "environment",
    "RegisterEnvironmentLibrary",
    kFunctions,
    {},
    "Area-wide switches: pausing and time scale, drawing and debug drawing, input, killing an "
    "area, ending the run, the area's folders, and rebuilding the navigation map."};
