// Navigation agents and their paths for scripts. An agent asks its map for a path; the search runs
// on the area's navigation worker over the following frames, so scripts poll whether a path was
// processed before reading it.
//
// A path reaches Lua as a userdata holding a share of the path (the agent's request map holds
// another), so neither a clean-up nor the agent's deletion leaves a script holding a dangling
// path. "CppKillNavItr" lets go of the userdata's share at once; the finaliser lets go of it when
// the script forgets the userdata without killing it.

#include <lua.hpp>

#include <cmath>
#include <iostream>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "foundation/config.h"
#include "foundation/stream_line.h"
#include "foundation/streams.h"
#include "host/script_args.h"
#include "navigation/nav_agent.h"
#include "navigation/nav_space.h"
#include "script_api/component_binding.h"
#include "script_api/component_creator.h"
#include "script_api/manifest.h"
#include "script_api/nav_path_script.h"

namespace {

// The userdata's memory: empty once killed.
struct NavPathBoxC {
  NavPathRefC path;

  bool IsLive() const { return path != nullptr; }
};

void ReleasePath(void* box) { static_cast<NavPathBoxC*>(box)->~NavPathBoxC(); }

}  // namespace

constexpr ScriptUserDataKindC kNavPathUserData = MakeScriptUserDataKind<NavPathBoxC>(
    "NavPathRefMeta", "ERROR: failed to get navigation path in: ", ReleasePath);

namespace {

int PushPath(lua_State* state, NavPathRefC path) {
  new (NewScriptUserData(state, kNavPathUserData)) NavPathBoxC{std::move(path)};
  return 1;
}

using NavPathBoxLookup = UserDataLookupC<NavPathBoxC, kNavPathUserData, &NavPathBoxC::IsLive>;
constexpr NavPathBoxLookup kNavPathBoxKind{};

int CreateAgent(lua_State* state, const char* label) {
  std::string mapName;
  ReadArgs(state, label, mapName);
  // An unknown map is reported by the space and refused like a taken slot.
  return CreateComponentWith(state, label, label, [&](ObjectC& object, AreaC& area) {
    return object.CreateNavAgent(*area.GetNavSpace(), mapName);
  });
}

// A request for the route, or for the walk to the ground under the goal.
int PushRequestFor(lua_State* state, const char* label, bool walk) {
  float startX = 0.0f, startY = 0.0f, goalX = 0.0f, goalY = 0.0f;
  const bool goal = ReadPair(state, label, goalX, goalY);
  const bool start = ReadPair(state, label, startX, startY);
  NavAgentBaseC* agent = GetComponentSafe<kNavAgentKind>(state, label);
  if (agent == nullptr) {
    ReportError(VP_METHOD(label), " navigation agent was not valid in call to: ", label);
    return kScriptFailure;
  }
  // A request from or to a point that was not read (or is no point at all) would be searched and
  // kept in the agent for nothing.
  const bool finite = std::isfinite(startX) && std::isfinite(startY) && std::isfinite(goalX) &&
                      std::isfinite(goalY);
  if (!goal || !start || !finite) {
    ReportError(VP_METHOD(label),
                " request refused: start and goal must be numbers in call to: ", label);
    return kScriptFailure;
  }
  NavPathRefC path = agent->PushRequest({startX, startY}, {goalX, goalY}, nullptr);
  // Set before the navigation worker's next pass, which looks up the request's nodes.
  if (auto* ground = dynamic_cast<GroundPathC*>(path.get()); walk && ground != nullptr)
    ground->Request().toGround = true;
  return PushPath(state, std::move(path));
}

int PushRequest(lua_State* state, const char* label) { return PushRequestFor(state, label, false); }

// The agent of a zone query, with a report of its own after the lookup's.
struct ZoneAgentKindC {
  template <class Address>
  static NavAgentBaseC* Resolve(lua_State* state, const char* label, Address& address) {
    NavAgentBaseC* agent = GetComponentSafe<kNavAgentKind>(state, label, address);
    if (agent == nullptr) {
      ReportError(VP_METHOD(label), " agent accessed was not valid in call to: ", label,
                  "() envIndex: 0 actIndex: 0 obIndex: 0");
    }
    return agent;
  }
};
constexpr ZoneAgentKindC kZoneAgentKind{};

constexpr auto kZoneQuery = [](NavAgentBaseC& agent, Vector2 point) {
  std::vector<int32_t> ids;
  std::vector<float> depths;
  if (NavSpaceC* space = agent.GetSpace().operator->())
    space->ZonePointQuery(point, 0.0f, ids, depths);
  return std::pair{ids, depths};
};

constexpr auto kKillPath = [](NavPathBoxC& box) { box.path.reset(); };

constexpr auto kCleanupPath = [](NavPathC& path) { path.cleanUp = 1; };

constexpr ScriptFamilyE kAction = ScriptFamilyE::kAction;
constexpr ScriptFamilyE kGetter = ScriptFamilyE::kGetter;

constexpr ScriptFunctionRowC kFunctions[] = {
    {"CppCreateNavAgentZorvel", CreateAgent, kAction, VP_SCRIPT_IDENTITY ", map string", "",
     "Creates the object's navigation agent on the named map (\"ground\" is the one map the game "
     "registers)."},
    {"CppPushNavRequest", PushRequest, ScriptFamilyE::kGetterZero,
     VP_SCRIPT_IDENTITY ", startX number, startY number, goalX number, goalY number",
     "path NavPathRefMeta",
     "Asks for a path from (startX, startY) to (goalX, goalY) in world units; answers a path "
     "handle at once, which is searched over the next frames (poll `CppGetNavPathIsProcessed`)."},
    {"CppNavAgentZoneQuery", ComponentGetterDefaults<kZoneAgentKind, kZoneQuery, Vector2>,
     ScriptFamilyE::kGetterZero, VP_SCRIPT_IDENTITY ", x number, y number",
     "zoneIds table, depths table",
     "Answers the navigation zones at (x, y) as {parallel lists}: their ids and their depths."},
    {"CppGetNavPathPosAtTime",
     ComponentGetterDefaults<kNavPathKind, &NavPathC::GetPosAtTime, float>, kGetter,
     "path NavPathRefMeta, t number", "x number, y number",
     "Answers the point on the path at `t`, the distance in world units walked from its start "
     "along its nodes (jumps follow their arcs); at or beyond the path's maximum time, its end. "
     "To walk at speed v, pass v × seconds since the start."},
    {"CppGetNavPathMaxTime", ComponentGetter<kNavPathKind, &NavPathC::GetMaxTime>, kGetter,
     "path NavPathRefMeta", "length number",
     "Answers the path's length in world units, the largest useful time for "
     "`CppGetNavPathPosAtTime`."},
    {"CppGetNavPathIsProcessed", ComponentGetter<kNavPathKind, &NavPathC::GetIsProcessed>, kGetter,
     "path NavPathRefMeta", "processed boolean",
     "Answers whether the search for the path has finished."},
    {"CppGetNavPathFound", ComponentGetter<kNavPathKind, &NavPathC::GetFound>, kGetter,
     "path NavPathRefMeta", "found boolean", "Answers whether the finished search found a route."},
    {"CppKillNavItr", ComponentAction<kNavPathBoxKind, kKillPath>, kAction, "path NavPathRefMeta",
     "", "Releases the script's hold on the path; the handle names nothing after."},
    {"CppCleanupPath", ComponentAction<kNavPathKind, kCleanupPath>, kAction, "path NavPathRefMeta",
     "", "Asks the agent to drop the path's request at its next request pass."},
};

}  // namespace

// A path whose memory no longer holds a live path is reported and used all the same.
NavPathC* NavPathKindC::Pop(lua_State* state, const char* label) {
  NavPathBoxC* box = NavPathBoxLookup::Pop(state, label);
  if (box == nullptr) return nullptr;
  if (box->path->checkValue != kPathCheckLive)
    WriteErrorLine("ERROR: ", label, " sanity check failed for NavPathC");
  return box->path.get();
}

int PushScriptNavWalkRequest(lua_State* state, const char* label) {
  return PushRequestFor(state, label, true);
}

const ScriptLibraryC kNavLibrary = {
    "navigation",
    "RegisterNavLibrary",
    kFunctions,
    {},
    "Navigation agents ask for paths on a navigation map (\"ground\"). A request answers a path "
    "handle at once and is searched over the next frames; once found, the path is walked by "
    "asking for its point at a time, where time is distance along the path in world units."};
