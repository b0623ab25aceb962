#pragma once
// The collision library's shared parts: the lookup of an object's collision component and the
// bodies of its three files, which the one registration table (collision_library.cpp) lists in
// the library's order. Most rows are the kit's templates (component_binding.h) over
// kCollisionKind; the component's setters answer false when they refused a value, which the kit
// turns into the row's failure result.

#include <lua.hpp>

#include "foundation/ref.h"
#include "foundation/vector.h"
#include "physics/collision_shape.h"
#include "script_api/binding.h"
#include "script_api/component_binding.h"
#include "script_api/component_kinds.h"

class AreaC;
class RigidCollisionSpaceC;

// The object's collision component through the kit's lookup (kCollisionKind), or null after its
// reports. `address`, when given, receives the indices read.
inline CollisionShapeC* GetCollisionSafeSpc(lua_State* state, const char* label) {
  return GetComponentSafe<kCollisionKind>(state, label);
}
inline CollisionShapeC* GetCollisionSafeSpc(lua_State* state, const char* label,
                                            ScriptAddressC& address) {
  return GetComponentSafe<kCollisionKind>(state, label, address);
}

// The area at an index that was already read; null after the world's report when there is none.
RefC<AreaC> AreaOfIndex(int envIndex);

// A layer is refused before the component sees it: setting a single layer clears the set first,
// so a layer past 31 would leave the component with none.
template <auto Operation>
inline constexpr auto LayerChecked = RangeChecked<&CollisionLayerInRange, Operation>;

// ---- Bodies of their own ----------------------------------------------------------------------

// Area switches (collision_library.cpp).
int ReindexCollisionZorvels(lua_State* state, const char* label);
int EnableDefaultPhysicsLayer(lua_State* state, const char* label);
int DisableDefaultPhysicsLayer(lua_State* state, const char* label);
int SetEnablePhysicsSimulation(lua_State* state, const char* label);
int SetEnabledDebugDrawPhysics(lua_State* state, const char* label);

// Body state and materials (collision_state_bodies.cpp).
int ApplyImpulseCollision(lua_State* state, const char* label);
int ApplyRadialDirectionalForceCollision(lua_State* state, const char* label);
int ComputeMomentForBox(lua_State* state, const char* label);
int SetComponentScaleCollision(lua_State* state, const char* label);
int SetComponentOffsetCollision(lua_State* state, const char* label);
int SetResponseProxy(lua_State* state, const char* label);

// Collision events and joints (collision_event_bodies.cpp).
int GetCollisionEventsFromZorvel(lua_State* state, const char* label);
int AddSpringCollisionConstraint(lua_State* state, const char* label);
int AddPinJointCollisionConstraint(lua_State* state, const char* label);
int AddPivotJointCollisionConstraint(lua_State* state, const char* label);
int AddRotarySpringCollisionConstraint(lua_State* state, const char* label);
int RemoveCollisionConstraint(lua_State* state, const char* label);
int GetCollisionConstraintImpulse(lua_State* state, const char* label);
