// The projectile library: scripts fire projectiles from a collision component, steer and kill
// them, and read what each crossed in the last physics step. A projectile is named by its
// component's address and the (unique id, index) pair its spawn answered; once it died or its
// slot was reused by another, that pair names nothing and the calls answer their failure result.

#include <optional>
#include <utility>
#include <vector>

#include "foundation/config.h"
#include "foundation/streams.h"
#include "physics/collision_shape.h"
#include "physics/projectile.h"
#include "script_api/collision_library.h"
#include "script_api/component_kinds.h"
#include "script_api/manifest.h"
#include "script_api/physics_scripts.h"
#include "world/actor_set.h"
#include "world/area.h"

namespace {

RigidCollisionShapeC* Rigid(CollisionShapeC* zorvel) {
  return static_cast<RigidCollisionShapeC*>(zorvel);
}

// The projectile named by (uid, index) of the component at the address, or null. `hasZorvel`
// tells whether the object had a collision component (whose pool is then made if need be).
ProjectileC* GetProjectileSafe(lua_State* state, const char* label, bool& read, bool& hasZorvel) {
  int uid = 0, index = 0;
  read = ReadArgs(state, label, uid, index) && read;
  CollisionShapeC* zorvel = GetComponentSafe<kProjectileOwnerKind>(state, label);
  hasZorvel = zorvel != nullptr;
  if (zorvel == nullptr) return nullptr;
  return Rigid(zorvel)->GetProjectileSpace()->GetProjectile(index, uid);
}

std::optional<std::pair<int32_t, int32_t>> SpawnProjectile(CollisionShapeC& zorvel,
                                                           const ScriptCallC& call, float x1,
                                                           float y1, float x2, float y2,
                                                           float speed, bool gatherAll) {
  if (!FiniteOrReport(call.label, call.label, {x1, y1, x2, y2, speed})) return std::nullopt;
  const ProjectileIdC id = Rigid(&zorvel)->GetProjectileSpace()->SpawnProjectile(
      {x1, y1}, {x2, y2}, speed, static_cast<int32_t>(zorvel.GetGroup()), zorvel.GetLayers(),
      gatherAll);
  return std::pair(id.uniqueId, id.index);
}

// The crossings of the last step, one run table per projectile under its unique id. The pool is
// not made for a component that never fired.
int GetProjectileIntersections(lua_State* state, const char* label) {
  ScriptAddressC address;
  CollisionShapeC* zorvel = GetCollisionSafeSpc(state, label, address);
  if (zorvel == nullptr) return kScriptFailure;
  const RefC<AreaC> area = AreaOfIndex(address.envIndex);
  const ProjectileSpaceC* pool = Rigid(zorvel)->ProjectilePool();
  if (area.IsNull() || pool == nullptr || !pool->HasIntersections()) {
    lua_newtable(state);
    return 1;
  }
  ActorSetC& actors = *area->GetActorSet();
  const std::vector<ProjectileHitC>& hits = pool->GetIntersections();
  std::vector<ScriptRunC> runs;
  for (const ProjectileRunC& run : pool->GetRuns()) {
    const ProjectileHitC& first = hits[run.begin];
    runs.push_back({static_cast<uint32_t>(first.projectileUniqueId),
                    static_cast<uint32_t>(first.projectileIndex), run.begin,
                    static_cast<std::size_t>(run.end - run.begin)});
  }
  return PushRunTables(state, runs, [&](std::size_t i) {
    const ProjectileHitC& hit = hits[i];
    const ScriptHitPairC pair =
        ResolveShapeHost(actors, hit.hostId1, hit.hostId2, "LuaGetProjectileIntersections");
    PushRecord(state, "pointX", hit.point.x, "pointY", hit.point.y, "normX", hit.normal.x, "normY",
               hit.normal.y, "actIndex", pair.actIndex, "obIndex", pair.obIndex, "isEntry",
               hit.entry != 0);
  });
}

bool KillProjectile(CollisionShapeC& zorvel, int uid, int index) {
  return Rigid(&zorvel)->GetProjectileSpace()->ReleaseProjectile(uid, index);
}

int GetProjectileAlive(lua_State* state, const char* label) {
  bool read = true, hasZorvel = false;
  const ProjectileC* projectile = GetProjectileSafe(state, label, read, hasZorvel);
  if (!hasZorvel) return kScriptFailure;
  return Push(state, read && projectile != nullptr);
}

ProjectileC* FindProjectile(lua_State* state, const char* label, bool& read) {
  bool hasZorvel = false;
  return GetProjectileSafe(state, label, read, hasZorvel);
}

// A number, or a point (x, y), handed to the projectile's setter.
template <auto Set>
int ProjectileSetter(lua_State* state, const char* label) {
  return FiniteSetter<Set>(state, label, FindProjectile);
}

constexpr auto kAction = ScriptFamilyE::kAction;

#define VP_PROJECTILE VP_SCRIPT_IDENTITY ", uid integer, index integer"

constexpr ScriptFunctionRowC kFunctions[] = {
    {"CppSpawnProjectile",
     ComponentGetterDefaults<kCollisionKind, SpawnProjectile, float, float, float, float, float,
                             bool>,
     ScriptFamilyE::kGetter,
     VP_SCRIPT_IDENTITY
     ", x1 number, y1 number, x2 number, y2 number, speed number, gatherAll boolean",
     "uid integer, index integer",
     "Fires a projectile from (x1, y1) towards (x2, y2) at `speed` world units per second, on the "
     "body's layers and group; `gatherAll` true collects every entry and exit along its path, "
     "false only the first hit. Answers its unique id and index."},
    {"CppGetProjectileIntersections", GetProjectileIntersections, ScriptFamilyE::kGetter,
     VP_SCRIPT_IDENTITY, "runs table",
     "Answers what this body's projectiles hit in the last step, as {projectile runs}."},
    {"CppKillProjectile", ComponentActionValues<kCollisionKind, KillProjectile, int, int>, kAction,
     VP_PROJECTILE, "", "Ends the projectile with this unique id and index."},
    {"CppGetProjectileAlive", GetProjectileAlive, ScriptFamilyE::kGetter, VP_PROJECTILE,
     "alive boolean", "Answers whether a live projectile with this unique id is at this index."},
    {"CppSetProjectileSpeed", ProjectileSetter<&ProjectileC::SetSpeed>, kAction,
     VP_PROJECTILE ", speed number", "", "Sets the projectile's speed in world units per second."},
    {"CppSetProjectileDistanceTraveled", ProjectileSetter<&ProjectileC::SetDistanceTraveled>,
     kAction, VP_PROJECTILE ", distance number", "",
     "Sets how far the projectile counts itself as having travelled, in world units."},
    {"CppSetProjectileInitialPath", ProjectileSetter<&ProjectileC::SetInitialPath>, kAction,
     VP_PROJECTILE ", x number, y number", "", "Moves the projectile's origin to (x, y)."},
    {"CppSetProjectileTerminalPath", ProjectileSetter<&ProjectileC::SetTerminalPath>, kAction,
     VP_PROJECTILE ", x number, y number", "", "Moves the projectile's target to (x, y)."},
};

#undef VP_PROJECTILE

}  // namespace

const ScriptLibraryC kProjectileLibrary = {
    "projectile",
    "RegisterProjectileLibrary",
    kFunctions,
    {},
    "Projectiles are fast rays that move over frames without bodies of their own: a collision "
    "body fires them on its layers and group, and reads back what they entered and left in each "
    "step. The firing body must exist."};
