// Navigation for scripts in any area: a ground map made by a script, on its own grid, in an area
// of any type (the game's area type makes its "ground" map itself). The map is empty until the
// first CppRemapGroundSpaceHACK-style remap of it, VpRemapGroundNavMap, builds it from the area's
// occluders; later remaps run on a thread of their own and take their place at a frame boundary.

#include <lua.hpp>

#include <string>

#include "navigation/ground_nav.h"
#include "navigation/nav_space.h"
#include "script_api/manifest.h"
#include "world/area.h"

namespace {

// (envIndex, name) for the game's grid, or every value of the grid after the name.
int CreateGroundNavMap(lua_State* state, const char* label) {
  GroundNavDescC desc;
  std::string name;
  const int count = lua_gettop(state);
  bool read = true;
  if (count > 2) {
    read = ReadArgs(state, label, desc.cellSize, desc.minX, desc.minY, desc.maxX, desc.maxY, desc.jumpReach);
    if (count != 8) {
      ReportError(VP_METHOD(label), " expects (envIndex, name) or (envIndex, name, cellSize, minX, minY, maxX, "
                  "maxY, jumpReach) in call to: ", label);
      return kScriptFailure;
    }
  }
  read = ReadArgs(state, label, name) && read;
  const RefC<AreaC> area = GetAreaSafe(state, label);
  if (!read || area.IsNull()) return kScriptFailure;
  return ActionResult(!area->GetNavSpace()->CreateGroundMap(name, desc).IsNull());
}

int RemapGroundNavMap(lua_State* state, const char* label) {
  std::string name;
  const bool read = ReadArgs(state, label, name);
  const RefC<AreaC> area = GetAreaSafe(state, label);
  if (!read || area.IsNull()) return kScriptFailure;
  NavSpaceC& space = *area->GetNavSpace();
  if (space.GetBuffer(name).IsNull()) {
    ReportError(VP_METHOD(label), " no navigation map named ", name, " in call to: ", label);
    return kScriptFailure;
  }
  space.RemapSpace(name);
  return 0;
}

int IsRemapping(lua_State* state, const char* label) {
  const RefC<AreaC> area = GetAreaSafe(state, label);
  if (area.IsNull()) return kScriptFailure;
  return Push(state, area->GetNavSpace()->IsRemapping());
}

constexpr ScriptFunctionRowC kFunctions[] = {
    // Makes a ground navigation map of that name in the area (default grid, or the given one).
    {"VpCreateGroundNavMap", CreateGroundNavMap, ScriptFamilyE::kAction,
     "envIndex unsigned, name string, cellSize number, minX number, minY number, maxX number, maxY number, "
     "jumpReach number",
     ""},
    // Rebuilds the named map from the area's occluders (CppRemapGroundSpaceHACK for any map).
    {"VpRemapGroundNavMap", RemapGroundNavMap, ScriptFamilyE::kAction, "envIndex unsigned, name string", ""},
    // True while a map of the area is being rebuilt away from the frame.
    {"VpIsNavRemapping", IsRemapping, ScriptFamilyE::kGetter, "envIndex unsigned", "remapping boolean"},
};

}  // namespace

const ScriptLibraryC kVpNavigationLibrary = {"navigation extensions", "RegisterVpNavigationLibrary", kFunctions};
