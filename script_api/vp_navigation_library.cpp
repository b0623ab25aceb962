// Navigation for scripts in any area: a ground map made by a script, on its own grid, in an area
// of any type (the game's area type makes its "ground" map itself). The map is empty until the
// first CppRemapGroundSpaceHACK-style remap of it, VpRemapGroundNavMap, builds it from the area's
// occluders; later remaps run on a thread of their own and take their place at a frame boundary.
// A path's walk (nav_path.h) brings an agent to the goal itself where its route ends at a node
// nearby; the "CppGetNavPath..." functions answer the route as they always did.

#include <lua.hpp>

#include <functional>
#include <string>

#include "navigation/ground_nav.h"
#include "navigation/nav_space.h"
#include "script_api/component_binding.h"
#include "script_api/manifest.h"
#include "script_api/nav_path_script.h"
#include "world/area.h"

namespace {

// (envIndex, name) for the game's grid, or every value of the grid after the name.
int CreateGroundNavMap(lua_State* state, const char* label) {
  GroundNavDescC desc;
  std::string name;
  const int count = lua_gettop(state);
  bool read = true;
  if (count > 2) {
    read = ReadArgs(state, label, desc.cellSize, desc.minX, desc.minY, desc.maxX, desc.maxY,
                    desc.jumpReach);
    if (count != 8) {
      ReportError(VP_METHOD(label),
                  " expects (envIndex, name) or (envIndex, name, cellSize, minX, minY, maxX, "
                  "maxY, jumpReach) in call to: ",
                  label);
      return kScriptFailure;
    }
  }
  read = ReadArgs(state, label, name) && read;
  const RefC<AreaC> area = GetAreaSafe(state, label);
  if (!read || area.IsNull()) return kScriptFailure;
  return ActionResult(!area->GetNavSpace()->CreateGroundMap(name, desc).IsNull());
}

// Map `name` rebuilt; a name the area has no map of is refused.
bool RemapGroundNavMap(AreaC& area, const ScriptCallC& call, const std::string& name) {
  NavSpaceC& space = *area.GetNavSpace();
  if (space.GetBuffer(name).IsNull()) {
    ReportError(VP_METHOD(call.label), " no navigation map named ", name,
                " in call to: ", call.label);
    return false;
  }
  space.RemapSpace(name);
  return true;
}

bool IsRemapping(AreaC& area) { return area.GetNavSpace()->IsRemapping(); }

// The walk of a ground path; any other path answers its route.
template <auto WalkGetter, auto RouteGetter>
constexpr auto kWalkOrRoute = [](const NavPathC& path, const auto&... values) {
  if (const auto* ground = dynamic_cast<const GroundPathC*>(&path))
    return std::invoke(WalkGetter, *ground, values...);
  return std::invoke(RouteGetter, path, values...);
};

constexpr ScriptFunctionRowC kFunctions[] = {
    {"VpCreateGroundNavMap", CreateGroundNavMap, ScriptFamilyE::kAction,
     "envIndex unsigned, name string, cellSize number?, minX number?, minY number?, maxX number?, "
     "maxY number?, jumpReach number?",
     "",
     "Makes a ground navigation map called `name` in area `envIndex` of any type, for agents made "
     "with that name: with only the name, the game's grid (cells 0.5 units over -1280 to 1280 in x "
     "and y, jumps reaching 7.5 units); otherwise all six values in units. The map is empty until "
     "`VpRemapGroundNavMap` (or the area file's `groundNavMap` key) builds it."},
    {"VpRemapGroundNavMap", ComponentActionValues<kAreaKind, RemapGroundNavMap, std::string>,
     ScriptFamilyE::kAction, "envIndex unsigned, name string", "",
     "Rebuilds map `name` from the area's navigation occluders: the first build at once, later "
     "ones on a worker thread, swapped in at a frame's start; agents walking re-plan from where "
     "they stand."},
    {"VpIsNavRemapping", ComponentGetter<kAreaKind, IsRemapping>, ScriptFamilyE::kGetter,
     "envIndex unsigned", "remapping boolean",
     "True while a map of area `envIndex` is being rebuilt away from the frame."},
    {"VpPushNavWalkRequest", PushScriptNavWalkRequest, ScriptFamilyE::kGetterZero,
     VP_SCRIPT_IDENTITY ", startX number, startY number, goalX number, goalY number",
     "path NavPathRefMeta",
     "Asks for a path as `CppPushNavRequest` does, but to the ground under the goal (at most 1.5 "
     "units below it): its route ends at the node nearest that ground, so a goal beside a higher "
     "block is not routed onto the block. Walk it with `VpGetNavWalkPosAtTime` to arrive at the "
     "goal itself; the path handle takes every `CppGetNavPath...` function as well."},
    {"VpGetNavWalkFound",
     ComponentGetter<kNavPathKind, kWalkOrRoute<&GroundPathC::GetWalkFound, &NavPathC::GetFound>>,
     ScriptFamilyE::kGetter, "path NavPathRefMeta", "found boolean",
     "Answers whether the processed path can be walked: its route was found, or start and goal "
     "lie on one stretch of walkable ground (then the walk is that stretch, even where "
     "`CppGetNavPathFound` answers false because both are nearest one node)."},
    {"VpGetNavWalkMaxTime",
     ComponentGetter<kNavPathKind,
                     kWalkOrRoute<&GroundPathC::GetWalkMaxTime, &NavPathC::GetMaxTime>>,
     ScriptFamilyE::kGetter, "path NavPathRefMeta", "length number",
     "Answers the length in world units of the path's walk: its route with a straight stretch "
     "over walkable ground from the ground where it was asked from onto the route and from the "
     "route to the ground under the goal (at most 1.5 units below it), where such a stretch is "
     "walkable (level-enough ground, no gap, no wall)."},
    {"VpGetNavWalkPosAtTime",
     ComponentGetterDefaults<kNavPathKind,
                             kWalkOrRoute<&GroundPathC::GetWalkPosAtTime, &NavPathC::GetPosAtTime>,
                             float>,
     ScriptFamilyE::kGetter, "path NavPathRefMeta, t number", "x number, y number",
     "Answers the point `t` world units along the path's walk, clamped to its ends; jumps follow "
     "their arcs as on the route. Across a remap the walk goes on from the same `t`, as the route "
     "does. To arrive where an agent was sent, walk this in place of "
     "`CppGetNavPathPosAtTime`."},
};

}  // namespace

const ScriptLibraryC kVpNavigationLibrary = {
    "navigation extensions",
    "RegisterVpNavigationLibrary",
    kFunctions,
    {},
    "Ground navigation in any area: a script (or the area file's `groundNavMap` key) makes a "
    "jump-aware ground map from the area's navigation occluders, and remaps it without stalling "
    "the frame. Agents (`CppCreateNavAgentZorvel` with the map's name) and paths then work as in "
    "the game's own area type."};
