// Whole-area switches for scripts: folders, pause and time scale, rendering, input and debug
// drawing, kill, rebuilding the ground map, and the end of the program. An area is addressed by
// its envIndex alone, so a script of one area can switch another.

#include <iostream>

#include "navigation/nav_space.h"
#include "script_api/environment_library.h"
#include "script_api/manifest.h"
#include "world/area.h"

namespace {

void (*gShutdownRequest)() = nullptr;

int GlobalShutdown(lua_State*, const char*) {
  if (gShutdownRequest != nullptr) gShutdownRequest();
  return 0;
}

void RemapGround(AreaC& area) {
  std::cout << "HACK: remapping space" << std::endl;
  area.GetNavSpace()->RemapSpace("ground");
}

// Template arguments: Operation(area, value) and Getter(area) forms of AreaC's members.
template <auto Member>
constexpr auto Call = [](AreaC& area, auto&&... values) { return (area.*Member)(values...); };

constexpr ScriptFamilyE kAction = ScriptFamilyE::kAction;
constexpr ScriptFamilyE kGetter = ScriptFamilyE::kGetter;

// With no area the actions and getters fail; a failed envIndex read addresses area 0.
constexpr ScriptFunctionRowC kFunctions[] = {
    {"CppSetEnvironmentDependenceDrawEnable",
     AreaSetter<bool, Call<&AreaC::SetDependenceDrawEnabled>>, kAction,
     "envIndex unsigned, enabled boolean", ""},
    {"CppGetAreaDirectory", AreaText<Call<&AreaC::GetHomeFolder>>, kGetter, "envIndex unsigned",
     "folder string"},
    {"CppGetAreaChunkDirectory", AreaText<Call<&AreaC::GetChunkFolder>>, kGetter,
     "envIndex unsigned", "folder string"},
    {"CppGetAreaTempSessionDirectory", AreaText<Call<&AreaC::GetTempSessionFolder>>, kGetter,
     "envIndex unsigned", "folder string"},
    {"CppGlobalShutdownHACK", GlobalShutdown, ScriptFamilyE::kNoFailure, "", ""},
    {"CppRemapGroundSpaceHACK", AreaAction<RemapGround>, kAction, "envIndex unsigned", "",
     "LuaAreaRemapGroundSpaceHACK"},
    {"CppSetDomainDeltaPause", AreaSetter<bool, Call<&AreaC::SetPaused>>, kAction,
     "envIndex unsigned, paused boolean", ""},
    {"CppSetDomainDeltaMultiplier", AreaSetter<float, Call<&AreaC::SetDeltaMultiplier>>, kAction,
     "envIndex unsigned, multiplier number", ""},
    {"CppSetEnvironmentRenderEnable", AreaSetter<bool, Call<&AreaC::SetRenderEnabled>>, kAction,
     "envIndex unsigned, enabled boolean", ""},
    {"CppEnvironmentKill", AreaAction<Call<&AreaC::Kill>>, kAction, "envIndex unsigned", ""},
    {"LuaSetEnvironmentEnableInput", AreaSetter<bool, Call<&AreaC::SetInputEnabled>>, kAction,
     "envIndex unsigned, enabled boolean", ""},
    {"CppSetEnvironmentDrawFrameEnable", AreaSetter<bool, Call<&AreaC::SetDrawFrameEnabled>>,
     kAction, "envIndex unsigned, enabled boolean", ""},
    {"CppSetEnvironmentPathDrawEnable", AreaSetter<bool, Call<&AreaC::SetPathDebugDraw>>, kAction,
     "envIndex unsigned, enabled boolean", ""},
    {"CppSetEnvironmentEventDrawEnable", AreaSetter<bool, Call<&AreaC::SetEventDebugDraw>>,
     kAction, "envIndex unsigned, enabled boolean", ""},
};

}  // namespace

void SetShutdownRequestHook(void (*request)()) { gShutdownRequest = request; }

const ScriptLibraryC kEnvironmentLibrary = {"environment", "RegisterEnvironmentLibrary",
                                            kFunctions};
