// The collision library's bodies for the state of the rigid body behind a collision component:
// impulses and forces, transforms between body and world space, the point test, the material of
// single parts and the response proxy. The rows that fit a template are in the table of
// collision_library.cpp.

#include <cstdint>

#include "foundation/config.h"
#include "foundation/streams.h"
#include "physics/collision_space.h"
#include "script_api/collision_library.h"
#include "world/area.h"

namespace {

// Impulses and forces run even when a read failed (it leaves 0); only a missing component, or
// numbers the component refuses, answer true.
template <class Apply>
int PushAtOffset(lua_State* state, const char* label, const char* const readLabels[4],
                 Apply apply) {
  float x = 0.0f, y = 0.0f, offX = 0.0f, offY = 0.0f;
  ScriptPop(state, offY, readLabels[3]);
  ScriptPop(state, offX, readLabels[2]);
  ScriptPop(state, y, readLabels[1]);
  ScriptPop(state, x, readLabels[0]);
  CollisionShapeC* zorvel = GetCollisionSafeSpc(state, label);
  if (zorvel != nullptr) {
    zorvel->WakeUp();
    if (apply(*zorvel, Vector2{x, y}, Vector2{offX, offY})) return 0;
  }
  return kScriptFailure;
}

// A part index and one number. A negative index names no part and is refused before the
// component is asked.
template <class Set>
int SetOnPart(lua_State* state, const char* label, Set set) {
  float value = 0.0f;
  int index = 0;
  const bool read = ReadArgs(state, label, index, value);
  CollisionShapeC* zorvel = GetCollisionSafeSpc(state, label);
  if (!read || zorvel == nullptr) return kScriptFailure;
  if (index < 0) {
    ReportError(VP_METHOD(label), " component index cannot be negative in call to: ", label,
                " index: ", index);
    return kScriptFailure;
  }
  return ActionResult(set(*zorvel, index, value));
}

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

constexpr const char* kImpulseLabels[4] = {
    "LuaApplyImpulseCollision - x", "LuaApplyImpulseCollision - y",
    "LuaApplyImpulseCollision - offX", "LuaApplyImpulseCollision - offY"};

}  // namespace

// Its own body: each of its four reads reports under a label of its own.
int ApplyImpulseCollision(lua_State* state, const char* label) {
  return PushAtOffset(state, label, kImpulseLabels,
                      [](CollisionShapeC& zorvel, const Vector2& impulse, const Vector2& offset) {
                        return zorvel.ApplyImpulse(impulse, offset);
                      });
}

// Its own body: it shares the impulse's result (true on failure) and its going on after a failed
// read.
int ApplyForceCollision(lua_State* state, const char* label) {
  const char* const labels[4] = {label, label, label, label};
  return PushAtOffset(state, label, labels,
                      [](CollisionShapeC& zorvel, const Vector2& force, const Vector2& offset) {
                        return zorvel.ApplyForce(force, offset);
                      });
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

// Its own body: five results. A component without parts answers false and zeros (reported).
int GetPointQueryCollision(lua_State* state, const char* label) {
  float x = 0.0f, y = 0.0f;
  const bool read = ReadArgs(state, label, x, y);
  CollisionShapeC* zorvel = GetCollisionSafeSpc(state, label);
  if (!read || zorvel == nullptr) return kScriptFailure;
  float distance = 0.0f;
  Vector2 nearest;
  int index = 0;
  const bool inside = zorvel->GetPointQuery({x, y}, distance, nearest, index);
  return Push(state, inside, nearest.x, nearest.y, distance, index);
}

int SetComponentElasticityCollision(lua_State* state, const char* label) {
  return SetOnPart(state, label, [](CollisionShapeC& zorvel, int index, float elasticity) {
    return zorvel.SetComponentElasticity(index, elasticity);
  });
}

int SetComponentFrictionCollision(lua_State* state, const char* label) {
  return SetOnPart(state, label, [](CollisionShapeC& zorvel, int index, float friction) {
    return zorvel.SetComponentFriction(index, friction);
  });
}

// Its own body: the index is unsigned here and comes before a vector.
int SetSurfaceVelocityCollision(lua_State* state, const char* label) {
  float vx = 0.0f, vy = 0.0f;
  unsigned int index = 0;
  const bool read = ReadArgs(state, label, index, vx, vy);
  CollisionShapeC* zorvel = GetCollisionSafeSpc(state, label);
  if (!read || zorvel == nullptr) return kScriptFailure;
  // An index past the int range names no part either; the component reports it as such.
  const int part = index > 0x7FFFFFFFu ? -1 : static_cast<int>(index);
  return ActionResult(zorvel->SetSurfaceVelocity(part, {vx, vy}));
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
