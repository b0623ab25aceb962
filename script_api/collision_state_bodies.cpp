// The collision library's bodies of their own for the rigid body behind a collision component:
// the impulse, the area's radial force and box moment, the scale and offset of single parts and
// the response proxy. Each says what no kind of the kit can do for it; the operations of the
// rows that fit a template are beside the table in collision_library.cpp.

#include <cstdint>

#include "foundation/config.h"
#include "foundation/streams.h"
#include "physics/collision_space.h"
#include "script_api/collision_library.h"
#include "world/area.h"

namespace {

// The part of scale and offset that reports under one label for both functions; then the index
// of the area whose static parts are re-indexed, read under the function's own label. It is the
// call's first argument, so it is read last; a script that leaves it out gets area 0 re-indexed.
template <class Change>
int ChangePartThenReindex(lua_State* state, const char* label, Change change) {
  const char* shared = "LuaSetComponentOffsetCollision";
  float first = 0.0f, second = 0.0f;
  int index = 0;
  const bool read = ReadArgs(state, shared, index, first, second);
  CollisionShapeC* zorvel = GetCollisionSafeSpc(state, shared);
  const bool refused = read && zorvel != nullptr && index < 0;
  if (refused) {
    ReportError(VP_METHOD(shared), " component index cannot be negative in call to: ", label,
                " index: ", index);
  }
  const bool applied =
      read && zorvel != nullptr && !refused && change(*zorvel, index, first, second);
  unsigned int staticEnvIndex = 0;
  ScriptPop(state, staticEnvIndex, label);
  if (!refused) {
    const RefC<AreaC> area = AreaOfIndex(static_cast<int>(staticEnvIndex));
    if (!area.IsNull()) area->GetCollisionSpace()->ReindexStatic();
  }
  return ActionResult(applied);
}

}  // namespace

// Its own body: each of its four reads reports under a label of its own. The impulse runs even
// when a read failed (it leaves 0); only a missing component, or numbers the component refuses,
// answer true.
int ApplyImpulseCollision(lua_State* state, const char* label) {
  float x = 0.0f, y = 0.0f, offX = 0.0f, offY = 0.0f;
  ScriptPop(state, offY, "LuaApplyImpulseCollision - offY");
  ScriptPop(state, offX, "LuaApplyImpulseCollision - offX");
  ScriptPop(state, y, "LuaApplyImpulseCollision - y");
  ScriptPop(state, x, "LuaApplyImpulseCollision - x");
  CollisionShapeC* zorvel = GetCollisionSafeSpc(state, label);
  if (zorvel == nullptr) return kScriptFailure;
  zorvel->WakeUp();
  return ActionResult(zorvel->ApplyImpulse(Vector2{x, y}, Vector2{offX, offY}));
}

// Its own body: no identity, an area's query instead, and a trailing integer that is read only.
int ApplyRadialDirectionalForceCollision(lua_State* state, const char* label) {
  int unused = 0, group = 0, envIndex = 0;
  float x = 0.0f, y = 0.0f, radius = 0.0f, jx = 0.0f, jy = 0.0f;
  const bool read = ReadArgs(state, label, x, y, radius, jx, jy, group, unused);
  const bool readIndex = ReadArgs(state, label, envIndex);
  if (!read || !readIndex) return 0;
  const RefC<AreaC> area = AreaOfIndex(envIndex);
  if (area.IsNull()) return 0;
  area->GetCollisionSpace()->ApplyImpulseInCircle({x, y}, radius, {jx, jy},
                                                  static_cast<uint32_t>(group), 0xFFFFFFFFu);
  return 0;
}

// Its own body: no identity; the area's space computes the moment.
int ComputeMomentForBox(lua_State* state, const char* label) {
  float mass = 0.0f, width = 0.0f, height = 0.0f;
  int envIndex = 0;
  const bool read = ReadArgs(state, label, mass, width, height);
  const bool readIndex = ReadArgs(state, label, envIndex);
  if (!read || !readIndex) return kScriptFailure;
  const RefC<AreaC> area = AreaOfIndex(envIndex);
  if (area.IsNull()) return kScriptFailure;
  return Push(state, area->GetCollisionSpace()->ComputeMomentForBox(mass, width, height));
}

// Its own body: reads under two labels, the area index last (see ChangePartThenReindex).
int SetComponentScaleCollision(lua_State* state, const char* label) {
  return ChangePartThenReindex(state, label,
                               [](CollisionShapeC& zorvel, int index, float sx, float sy) {
                                 return zorvel.SetComponentScale(index, sx, sy);
                               });
}

// Its own body: reads under two labels, the area index last (see ChangePartThenReindex).
int SetComponentOffsetCollision(lua_State* state, const char* label) {
  return ChangePartThenReindex(state, label,
                               [](CollisionShapeC& zorvel, int index, float x, float y) {
                                 return zorvel.SetComponentOffset(index, x, y);
                               });
}

// Its own body: two identities, the proxy's (the later one) resolved first. The component
// refuses a proxy of another area's world; nothing is returned in any case.
int SetResponseProxy(lua_State* state, const char* label) {
  CollisionShapeC* proxy = GetCollisionSafeSpc(state, label);
  CollisionShapeC* zorvel = GetCollisionSafeSpc(state, label);
  if (proxy != nullptr && zorvel != nullptr) zorvel->SetResponseProxy(*proxy);
  return 0;
}
