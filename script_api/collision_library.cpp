// The collision library: an object's rigid body and its parts for scripts. This file holds the
// component lookup, the creation of the body, its parts and layers, the area-wide physics
// switches, and the one registration table of the whole library; body state and materials are in
// collision_body_library.cpp, collision events and joints in collision_event_library.cpp.

#include "script_api/collision_library.h"

#include "foundation/config.h"
#include "foundation/streams.h"
#include "physics/collision_space.h"
#include "script_api/manifest.h"
#include "world/area.h"
#include "world/object.h"
#include "world/world.h"

RefC<AreaC> AreaOfIndex(int envIndex) {
  // A negative index wraps beyond every area, which the world reports as out of range.
  return WorldC::Instance()->GetArea(static_cast<uint32_t>(envIndex));
}

namespace {

// ---- Creation ---------------------------------------------------------------------------------

// One body for both kinds; only the space's creator and the text naming the call differ.
int CreateZorvel(lua_State* state, const char* label, bool isStatic) {
  float x = 0.0f, y = 0.0f, angle = 0.0f, mass = 0.0f, moment = 0.0f;
  ReadArgs(state, label, x, y, angle, mass, moment);  // a failed read goes on with 0
  ScriptAddressC address;
  const RefC<ObjectC> object = GetObjectSafe(state, label, address);
  if (object.IsNull()) {
    ReportError(VP_METHOD(label), " object accessed was not valid in call to: ",
                isStatic ? "LuaCreateStaticCollisionZorvel()" : "LuaCreateCollisionZorvel()",
                " envIndex: ", address.envIndex, " actIndex: ", address.actIndex,
                " obIndex: ", address.obIndex);
    return kScriptFailure;
  }
  // A taken slot is refused before the space makes a body that nothing would own.
  if (!object->collisionShape.IsNull()) {
    object->CheckSetRedundancy(object->collisionShape, RefC<CollisionShapeC>());
    ReportError(VP_METHOD(label), " zorvel allocation failed for object. Object was:", address.envIndex,
                " actIndex: ", address.actIndex, " obIndex: ", address.obIndex);
    return kScriptFailure;
  }
  const RefC<RigidCollisionSpaceC> space = AreaOfIndex(address.envIndex)->GetCollisionSpace();
  const int32_t uniqueId = static_cast<int32_t>(object->uniqueId);
  const int32_t index = static_cast<int32_t>(object->objectIndex);
  const RefC<CollisionShapeC> zorvel =
      isStatic ? space->CreateStaticBody(x, y, angle, mass, moment, uniqueId, index)
               : space->CreateBody(x, y, angle, mass, moment, uniqueId, index);
  // The space has reported what it refused (no world yet, a mass or moment it cannot take).
  if (zorvel.IsNull()) return kScriptFailure;
  object->CheckSetRedundancy(object->collisionShape, zorvel);
  return 0;
}

// ---- Parts --------------------------------------------------------------------------------------

// The new part's index; nothing when the component refused the part (its count did not grow).
template <class Add>
int AddPart(lua_State* state, const char* label, bool read, Add add) {
  CollisionShapeC* zorvel = GetCollisionSafeSpc(state, label);
  if (!read || zorvel == nullptr) return kScriptFailure;
  const int before = zorvel->GetNumComponents();
  const int index = add(*zorvel);
  if (zorvel->GetNumComponents() == before) return kScriptFailure;
  return Push(state, index);
}

// ---- Area-wide switches -------------------------------------------------------------------------

// Reads the value, then envIndex, and runs `set` on the area's collision space when both were
// read and the area exists. These functions return nothing in every case.
template <class T, class Set>
int SetOnAreaSpace(lua_State* state, const char* label, Set set) {
  T value{};
  const bool read = ReadArgs(state, label, value);
  unsigned int envIndex = 0;
  const bool readIndex = ReadArgs(state, label, envIndex);
  if (!read || !readIndex) return 0;
  const RefC<AreaC> area = AreaOfIndex(static_cast<int>(envIndex));
  if (!area.IsNull()) set(*area->GetCollisionSpace(), value);
  return 0;
}

}  // namespace

int CreateCollisionZorvel(lua_State* state, const char* label) {
  return CreateZorvel(state, label, false);
}

int CreateStaticCollisionZorvel(lua_State* state, const char* label) {
  return CreateZorvel(state, label, true);
}

int AddBoxToCollision(lua_State* state, const char* label) {
  float width = 0.0f, height = 0.0f, elasticity = 0.0f, friction = 0.0f;
  const bool read = ReadArgs(state, label, width, height, elasticity, friction);
  return AddPart(state, label, read, [&](CollisionShapeC& zorvel) {
    return zorvel.AddBoxShape(width, height, elasticity, friction);
  });
}

int AddCircleToCollision(lua_State* state, const char* label) {
  float radius = 0.0f, elasticity = 0.0f, friction = 0.0f, offsetX = 0.0f, offsetY = 0.0f;
  const bool read = ReadArgs(state, label, radius, elasticity, friction, offsetX, offsetY);
  return AddPart(state, label, read, [&](CollisionShapeC& zorvel) {
    return zorvel.AddCircleShape(offsetX, offsetY, radius, elasticity, friction);
  });
}

int AddTriangleToCollision(lua_State* state, const char* label) {
  float x1 = 0.0f, y1 = 0.0f, x2 = 0.0f, y2 = 0.0f, x3 = 0.0f, y3 = 0.0f;
  float elasticity = 0.0f, friction = 0.0f;
  const bool read = ReadArgs(state, label, x1, y1, x2, y2, x3, y3, elasticity, friction);
  return AddPart(state, label, read, [&](CollisionShapeC& zorvel) {
    return zorvel.AddTriangleShape({x1, y1}, {x2, y2}, {x3, y3}, elasticity, friction);
  });
}

int ReindexCollisionZorvels(lua_State* state, const char* label) {
  unsigned int envIndex = 0;
  if (!ReadArgs(state, label, envIndex)) return 0;
  const RefC<AreaC> area = AreaOfIndex(static_cast<int>(envIndex));
  if (!area.IsNull()) area->GetCollisionSpace()->ReindexStatic();
  return 0;
}

int EnableDefaultPhysicsLayer(lua_State* state, const char* label) {
  return SetOnAreaSpace<unsigned int>(
      state, label, [](RigidCollisionSpaceC& space, unsigned int layer) { space.EnableDefaultLayer(layer); });
}

int DisableDefaultPhysicsLayer(lua_State* state, const char* label) {
  return SetOnAreaSpace<unsigned int>(
      state, label, [](RigidCollisionSpaceC& space, unsigned int layer) { space.DisableDefaultLayer(layer); });
}

int SetEnablePhysicsSimulation(lua_State* state, const char* label) {
  return SetOnAreaSpace<bool>(
      state, label, [](RigidCollisionSpaceC& space, bool enabled) { space.simulationEnabled = enabled ? 1 : 0; });
}

int SetEnabledDebugDrawPhysics(lua_State* state, const char* label) {
  return SetOnAreaSpace<bool>(state, label,
                              [](RigidCollisionSpaceC& space, bool enabled) { space.debugDraw = enabled; });
}

// ---- The registration table ---------------------------------------------------------------------

namespace {

using namespace collision;
using C = CollisionShapeC;

// Plain fields of the component, as operations.
constexpr auto kSetDebugDraw = [](C& zorvel, bool enabled) { zorvel.debugDraw = enabled ? 1 : 0; };
constexpr auto kGetDebugDraw = [](C& zorvel) { return zorvel.debugDraw != 0; };
constexpr auto kSetMaterialIndex = [](C& zorvel, unsigned int index) {
  zorvel.SetMaterialIndex(static_cast<int32_t>(index));
};

constexpr ScriptFamilyE kAction = ScriptFamilyE::kAction;
constexpr ScriptFamilyE kGetter = ScriptFamilyE::kGetter;
constexpr ScriptFamilyE kNoFailure = ScriptFamilyE::kNoFailure;
constexpr ScriptFamilyE kTrueOnFailure = ScriptFamilyE::kTrueOnFailure;

#define VP_ID VP_SCRIPT_IDENTITY
#define VP_ID_B "envIndexB integer, actIndexB integer, obIndexB integer"

// Registered in exactly this order.
constexpr ScriptFunctionRowC kFunctions[] = {
    {"CppSetCollisionDebugDraw", Setter<bool, kSetDebugDraw>, kAction, VP_ID ", enabled boolean", ""},
    {"CppGetCollisionDebugDraw", Getter<kGetDebugDraw>, kGetter, VP_ID, "enabled boolean"},
    {"CppReindexBodyCollision", Action<&C::Reindex>, kAction, VP_ID, ""},
    {"CppSetEnabledDebugDrawPhysics", SetEnabledDebugDrawPhysics, kNoFailure,
     "envIndex unsigned, enabled boolean", "", "LuaEnableDebugDrawPhysics"},
    {"CppEnableLayerCollision", LayerSetter<&C::EnableLayer>, kAction, VP_ID ", layer unsigned", ""},
    {"CppDisableLayerCollision", LayerSetter<&C::DisableLayer>, kAction, VP_ID ", layer unsigned", ""},
    {"CppSetLayerCollision", LayerSetter<&C::SetLayer>, kAction, VP_ID ", layer unsigned", ""},
    {"CppEnableAllLayersCollision", Action<&C::EnableAllLayers>, kAction, VP_ID, ""},
    {"CppDisableAllLayersCollision", Action<&C::DisableAllLayers>, kAction, VP_ID, ""},
    {"CppReIndexCollisionZorvels", ReindexCollisionZorvels, kNoFailure, "envIndex unsigned", ""},
    {"CppGetCollisionEventsFromZorvel", GetCollisionEventsFromZorvel, ScriptFamilyE::kGetterZero, VP_ID,
     "events table?"},
    {"CppCreateCollisionZorvel", CreateCollisionZorvel, kAction,
     VP_ID ", x number, y number, angle number, mass number, moment number", ""},
    {"CppCreateStaticCollisionZorvel", CreateStaticCollisionZorvel, kAction,
     VP_ID ", x number, y number, angle number, mass number, moment number", ""},
    {"CppAddBoxToCollision", AddBoxToCollision, kGetter,
     VP_ID ", width number, height number, elasticity number, friction number", "index integer",
     "LuaAddBoxCollision"},
    {"CppAddCircleToCollision", AddCircleToCollision, kGetter,
     VP_ID ", radius number, elasticity number, friction number, offsetX number, offsetY number",
     "index integer", "LuaAddCircleCollision"},
    {"CppAddTriangleToCollision", AddTriangleToCollision, kGetter,
     VP_ID ", x1 number, y1 number, x2 number, y2 number, x3 number, y3 number, elasticity number, "
           "friction number",
     "index integer", "LuaAddTriangleCollision"},
    {"CppEnableCollision", Action<&C::EnableCollisionDetectionAndResponse>, kAction, VP_ID, ""},
    {"CppEnableCollisionAsRouge", Action<&C::EnableCollisionAsRogue>, kAction, VP_ID, ""},
    {"CppDisableCollision", Action<&C::RemoveFromSpace>, kAction, VP_ID, ""},
    {"CppSetPositionCollision", VectorSetter<&C::SetPosition>, kAction, VP_ID ", x number, y number", ""},
    {"CppSetSurfaceVelocityCollision", SetSurfaceVelocityCollision, kAction,
     VP_ID ", componentIndex unsigned, vx number, vy number", ""},
    {"CppSetVelocityCollision", VectorSetter<&C::SetVelocity>, kAction, VP_ID ", vx number, vy number", ""},
    {"CppGetVelocityCollision", VectorGetter<&C::GetVelocity>, kGetter, VP_ID, "vx number, vy number"},
    {"CppGetPositionCollision", VectorGetter<&C::GetPosition>, kGetter, VP_ID, "x number, y number"},
    {"CppGetPrevPositionCollision", VectorGetter<&C::GetPreviousPosition>, kGetter, VP_ID,
     "x number, y number"},
    {"CppGetRotationCollision", Getter<&C::GetRotation>, kGetter, VP_ID, "angle number"},
    {"CppGetPrevRotationCollision", Getter<&C::GetPreviousRotation>, kGetter, VP_ID, "angle number"},
    {"CppGetMassCollision", Getter<&C::GetMass>, kGetter, VP_ID, "mass number"},
    {"CppApplyImpulseCollision", ApplyImpulseCollision, kTrueOnFailure,
     VP_ID ", x number, y number, offX number, offY number", ""},
    {"CppApplyForceCollision", ApplyForceCollision, kTrueOnFailure,
     VP_ID ", fx number, fy number, offX number, offY number", ""},
    {"CppResetForceCollision", Action<&C::ResetForces>, kAction, VP_ID, ""},
    {"CppSetEnablePhysicsSimulation", SetEnablePhysicsSimulation, kNoFailure,
     "envIndex unsigned, enabled boolean", "", "LuaSetEnablePhysics"},
    {"CppSetComponentScaleCollision", SetComponentScaleCollision, kAction,
     "staticEnvIndex unsigned, " VP_ID ", componentIndex integer, sx number, sy number", ""},
    {"CppSetRotationCollision", Setter<float, &C::SetRotation>, kAction, VP_ID ", angle number", ""},
    {"CppSetComponentOffsetCollision", SetComponentOffsetCollision, kAction,
     "staticEnvIndex unsigned, " VP_ID ", componentIndex integer, x number, y number", ""},
    {"CppAddSpringCollisionConstraint", AddSpringCollisionConstraint, kGetter,
     VP_ID ", " VP_ID_B ", anchorAx number, anchorAy number, anchorBx number, anchorBy number, "
           "restLength number, stiffness number, damping number",
     "index integer"},
    {"CppAddPinJointCollisionConstraint", AddPinJointCollisionConstraint, kGetter,
     VP_ID ", " VP_ID_B ", anchorAx number, anchorAy number, anchorBx number, anchorBy number",
     "index integer"},
    {"CppLuaSetGroupCollision", Setter<unsigned int, &C::SetGroup>, kAction, VP_ID ", group unsigned", "",
     "LuaSetGroupCollision"},
    {"CppAddPivotJointCollisionConstraint", AddPivotJointCollisionConstraint, kGetter,
     VP_ID ", " VP_ID_B ", anchorAx number, anchorAy number, anchorBx number, anchorBy number",
     "index integer"},
    {"CppAddRotarySpringCollisionConstraint", AddRotarySpringCollisionConstraint, kGetter,
     VP_ID ", " VP_ID_B ", restAngle number, stiffness number, damping number", "index integer",
     "LuaRotaryAddSpringCollisionConstraint"},
    {"CppSetMomentCollision", Setter<float, &C::SetMomentOfInertia>, kAction, VP_ID ", moment number", ""},
    {"CppLuaSetMaterialIndex", Setter<unsigned int, kSetMaterialIndex>, kAction, VP_ID ", index unsigned", "",
     "LuaSetMaterialIndex"},
    {"CppSetMassCollision", Setter<float, &C::SetMass>, kAction, VP_ID ", mass number", ""},
    {"CppComputeMomentForBox", ComputeMomentForBox, kGetter,
     "envIndex integer, mass number, width number, height number", "moment number"},
    {"CppRemoveCollisionConstraint", RemoveCollisionConstraint, kAction, VP_ID ", index integer", ""},
    {"CppSetCollisionIsSensorShape", Setter<bool, &C::SetIsSensorShape>, kAction, VP_ID ", sensor boolean",
     ""},
    {"CppGetCollisionConstraintImpulse", GetCollisionConstraintImpulse, kGetter, VP_ID ", index integer",
     "impulse number"},
    {"CppWakeUpCollision", Action<&C::WakeUp>, kAction, VP_ID, ""},
    {"CppSetForceEventThreshold", Setter<float, &C::SetForceEventThreshold>, kAction,
     VP_ID ", threshold number", ""},
    {"CppGetIsStaticCollision", Getter<&C::IsStatic>, kGetter, VP_ID, "static boolean"},
    {"CppBodyToWorldSpaceCollision", BodyToWorldSpaceCollision, kGetter, VP_ID ", x number, y number",
     "x number, y number"},
    {"CppWorldToBodySpaceCollision", WorldToBodySpaceCollision, kGetter, VP_ID ", x number, y number",
     "x number, y number"},
    {"CppSetComponentElasticityCollision", SetComponentElasticityCollision, kAction,
     VP_ID ", componentIndex integer, elasticity number", ""},
    {"CppSetComponentFrictionCollision", SetComponentFrictionCollision, kAction,
     VP_ID ", componentIndex integer, friction number", ""},
    {"CppGetCollisionQueueHasEventsCollision", Getter<&C::HasCollisionEvents>, kGetter, VP_ID,
     "hasEvents boolean"},
    {"CppGetPointQueryCollision", GetPointQueryCollision, kGetter, VP_ID ", x number, y number",
     "inside boolean, x number, y number, distance number, index integer"},
    {"CppApplyRadialDirectionalForceCollision", ApplyRadialDirectionalForceCollision, kNoFailure,
     "envIndex integer, x number, y number, radius number, jx number, jy number, group integer, "
     "unused integer",
     ""},
    {"CppEnableDefaultPhysicsLayer", EnableDefaultPhysicsLayer, kNoFailure, "envIndex unsigned, layer unsigned",
     ""},
    {"CppDisableDefaultPhysicsLayer", DisableDefaultPhysicsLayer, kNoFailure,
     "envIndex unsigned, layer unsigned", ""},
    {"CppEnableMaskExceptionLayerCollision", LayerSetter<&C::EnableMaskExceptionLayer>, kAction,
     VP_ID ", layer unsigned", ""},
    {"CppDisableMaskExceptionLayerCollision", LayerSetter<&C::DisableMaskExceptionLayer>, kAction,
     VP_ID ", layer unsigned", ""},
    {"CppSetMaskingEnabledCollision", Setter<bool, &C::SetMaskingEnabled>, kAction, VP_ID ", enabled boolean",
     ""},
    {"CppSetResponseProxy", SetResponseProxy, kNoFailure, VP_ID ", " VP_ID_B, ""},
    {"CppSetResponseProxyBasisA", TwoVectorSetter<&C::SetResponseProxyBasisA>, kAction,
     VP_ID ", a1 number, a2 number, a3 number, a4 number", ""},
    {"CppSetResponseProxyBasisB", TwoVectorSetter<&C::SetResponseProxyBasisB>, kAction,
     VP_ID ", b1 number, b2 number, b3 number, b4 number", ""},
    {"CppSetCollisionIsProxy", Setter<bool, &C::SetIsResponseProxy>, kAction, VP_ID ", proxy boolean", ""},
    {"CppSetCollisionGravityBasisA", TwoVectorSetter<&C::SetGravityBasisA>, kAction,
     VP_ID ", g1 number, g2 number, g3 number, g4 number", "", "LuaSetCollisionGravityBasis"},
    {"CppSetCollisionGravityBasisB", TwoVectorSetter<&C::SetGravityBasisB>, kAction,
     VP_ID ", g1 number, g2 number, g3 number, g4 number", "", "LuaSetCollisionGravityBasis"},
    {"CppSetCollisionAngVelcoity", Setter<float, &C::SetAngularVelocity>, kAction, VP_ID ", w number", ""},
    {"CppGetCollisionAngVelcoity", Getter<&C::GetAngularVelocity>, kGetter, VP_ID, "w number"},
    {"CppRemoveCollisionProxy", Action<&C::RemoveResponseProxy>, kAction, VP_ID, ""},
};

#undef VP_ID
#undef VP_ID_B

}  // namespace

const ScriptLibraryC kCollisionLibrary = {"collision", "RegisterCollisionLibrary", kFunctions};
