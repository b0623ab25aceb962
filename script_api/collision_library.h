#pragma once
// The collision library's shared parts: the lookup of an object's collision component, the call
// templates most of its rows are made of, and the bodies of its three files, which the one
// registration table (collision_library.cpp) lists in the library's order.
//
// Every template reads its trailing arguments first (last first), then resolves the component,
// and calls the operation only when both succeeded. An operation that answers bool has refused
// its value when it answers false (the component has reported), which the script sees as the
// row's failure result, the same as a missing component: that is why these templates stand
// beside the kit's (component_binding.h), whose actions do not look at what the operation answers.

#include <lua.hpp>

#include <functional>
#include <type_traits>

#include "foundation/ref.h"
#include "foundation/vector.h"
#include "physics/collision_shape.h"
#include "script_api/binding.h"
#include "script_api/component_kinds.h"

class AreaC;
class RigidCollisionSpaceC;

// The object's collision component through the kit's lookup (kCollisionKind), or null after its
// reports. `address`, when given, receives the indices read.
inline CollisionShapeC* GetCollisionSafeSpc(lua_State* state, const char* label) {
  return GetComponentSafe<kCollisionKind>(state, label);
}
inline CollisionShapeC* GetCollisionSafeSpc(lua_State* state, const char* label, ScriptAddressC& address) {
  return GetComponentSafe<kCollisionKind>(state, label, address);
}

// The area at an index that was already read; null after the world's report when there is none.
RefC<AreaC> AreaOfIndex(int envIndex);

namespace collision {

// Runs a component operation; true unless it answers false.
template <auto Operation, class... Values>
bool Apply(CollisionShapeC& zorvel, const Values&... values) {
  using Result = std::invoke_result_t<decltype(Operation), CollisionShapeC&, const Values&...>;
  if constexpr (std::is_same_v<Result, bool>) {
    return std::invoke(Operation, zorvel, values...);
  } else {
    std::invoke(Operation, zorvel, values...);
    return true;
  }
}

template <auto Operation>
int Action(lua_State* state, const char* label) {
  CollisionShapeC* zorvel = GetComponentStrict<kCollisionKind>(state, label);
  return ActionResult(zorvel != nullptr && Apply<Operation>(*zorvel));
}

// One value of type T (float, unsigned int, bool).
template <class T, auto Operation>
int Setter(lua_State* state, const char* label) {
  T value{};
  const bool read = ReadArgs(state, label, value);
  CollisionShapeC* zorvel = GetComponentStrict<kCollisionKind>(state, label);
  return ActionResult(read && zorvel != nullptr && Apply<Operation>(*zorvel, value));
}

// A layer is refused before the component sees it: setting a single layer clears the set first,
// so a layer past 31 would leave the component with none.
template <auto Operation>
int LayerSetter(lua_State* state, const char* label) {
  unsigned int layer = 0;
  const bool read = ReadArgs(state, label, layer);
  CollisionShapeC* zorvel = GetComponentStrict<kCollisionKind>(state, label);
  if (!read || zorvel == nullptr || !CollisionLayerInRange(layer)) return kScriptFailure;
  std::invoke(Operation, *zorvel, layer);
  return 0;
}

// (x, y) handed on as one vector.
template <auto Operation>
int VectorSetter(lua_State* state, const char* label) {
  float x = 0.0f, y = 0.0f;
  const bool read = ReadArgs(state, label, x, y);
  CollisionShapeC* zorvel = GetComponentStrict<kCollisionKind>(state, label);
  return ActionResult(read && zorvel != nullptr && Apply<Operation>(*zorvel, Vector2{x, y}));
}

// (ax, ay, bx, by) handed on as two vectors: the columns of a basis.
template <auto Operation>
int TwoVectorSetter(lua_State* state, const char* label) {
  float ax = 0.0f, ay = 0.0f, bx = 0.0f, by = 0.0f;
  const bool read = ReadArgs(state, label, ax, ay, bx, by);
  CollisionShapeC* zorvel = GetComponentStrict<kCollisionKind>(state, label);
  return ActionResult(read && zorvel != nullptr &&
                                 Apply<Operation>(*zorvel, Vector2{ax, ay}, Vector2{bx, by}));
}

// One value (a number or a boolean); nothing when there is no component.
template <auto Read>
int Getter(lua_State* state, const char* label) {
  CollisionShapeC* zorvel = GetCollisionSafeSpc(state, label);
  if (zorvel == nullptr) return kScriptFailure;
  return Push(state, std::invoke(Read, *zorvel));
}

// x and y of a position or velocity; nothing when there is no component.
template <auto Read>
int VectorGetter(lua_State* state, const char* label) {
  CollisionShapeC* zorvel = GetCollisionSafeSpc(state, label);
  if (zorvel == nullptr) return kScriptFailure;
  const auto value = std::invoke(Read, *zorvel);
  return Push(state, value.x, value.y);
}

}  // namespace collision

// ---- Bodies of their own ----------------------------------------------------------------------

// Creation, shapes, layers and area switches (collision_library.cpp).
int CreateCollisionZorvel(lua_State* state, const char* label);
int CreateStaticCollisionZorvel(lua_State* state, const char* label);
int AddBoxToCollision(lua_State* state, const char* label);
int AddCircleToCollision(lua_State* state, const char* label);
int AddTriangleToCollision(lua_State* state, const char* label);
int ReindexCollisionZorvels(lua_State* state, const char* label);
int EnableDefaultPhysicsLayer(lua_State* state, const char* label);
int DisableDefaultPhysicsLayer(lua_State* state, const char* label);
int SetEnablePhysicsSimulation(lua_State* state, const char* label);
int SetEnabledDebugDrawPhysics(lua_State* state, const char* label);

// Body state and materials (collision_body_library.cpp).
int ApplyImpulseCollision(lua_State* state, const char* label);
int ApplyForceCollision(lua_State* state, const char* label);
int ApplyRadialDirectionalForceCollision(lua_State* state, const char* label);
int ComputeMomentForBox(lua_State* state, const char* label);
int BodyToWorldSpaceCollision(lua_State* state, const char* label);
int WorldToBodySpaceCollision(lua_State* state, const char* label);
int GetPointQueryCollision(lua_State* state, const char* label);
int SetComponentElasticityCollision(lua_State* state, const char* label);
int SetComponentFrictionCollision(lua_State* state, const char* label);
int SetSurfaceVelocityCollision(lua_State* state, const char* label);
int SetComponentScaleCollision(lua_State* state, const char* label);
int SetComponentOffsetCollision(lua_State* state, const char* label);
int SetResponseProxy(lua_State* state, const char* label);

// Collision events and joints (collision_event_library.cpp).
int GetCollisionEventsFromZorvel(lua_State* state, const char* label);
int AddSpringCollisionConstraint(lua_State* state, const char* label);
int AddPinJointCollisionConstraint(lua_State* state, const char* label);
int AddPivotJointCollisionConstraint(lua_State* state, const char* label);
int AddRotarySpringCollisionConstraint(lua_State* state, const char* label);
int RemoveCollisionConstraint(lua_State* state, const char* label);
int GetCollisionConstraintImpulse(lua_State* state, const char* label);
