// The collision library's bodies for what a collision component touched in the last physics step
// (its records, handed to scripts as a table of tables) and for the joints and springs between
// two components. Joints are kept by the collision space; a script names one by its index in
// the first component's joint list, which never shifts.

#include <cstdint>
#include <vector>

#include "foundation/config.h"
#include "foundation/streams.h"
#include "physics/collision_space.h"
#include "script_api/collision_library.h"
#include "world/actor.h"
#include "world/actor_set.h"
#include "world/area.h"

namespace {

// Stores the record's table under key n of the table on top. The other side's actor and object
// are given only when its unique id still names an actor's object.
void PushCollisionOntoTable(lua_State* state, const CollisionRecordC& record, int n,
                            ActorSetC& actors) {
  lua_pushnumber(state, n);
  lua_createtable(state, 0, 14);
  SetField(state, "friction", record.friction);
  SetField(state, "depth", record.depth);
  SetField(state, "isFirstContact", record.firstContact != 0);
  SetField(state, "surfaceVelX", record.surfaceVelocity.x);
  SetField(state, "surfaceVelY", record.surfaceVelocity.y);
  SetField(state, "forceVecX", record.impulse.x);
  SetField(state, "forceVecY", record.impulse.y);
  SetField(state, "colNormX", record.normal.x);
  SetField(state, "colNormY", record.normal.y);
  SetField(state, "pointX", record.point.x);
  SetField(state, "pointY", record.point.y);
  SetField(state, "materialIndex", record.materialIndex);
  if (record.hostId1 != 0) {
    const ActorSetC::Handle actor = actors.GetActorFromObjectUniqueId(
        static_cast<uint32_t>(record.hostId1), "PushCollisionOntoTable");
    if (actor.IsValid()) {
      SetField(state, "actIndex", actor->GetActorIndex());
      SetField(state, "obIndex", record.hostId2);
    }
  }
  lua_settable(state, -3);
}

// The joint kinds differ only in their numbers and the space's creator: `create(space, a, b,
// indexA, indexB)`. The second identity is the later one on the stack, so it is resolved first,
// and the joint is made in its area's world (which refuses a first component of another world).
template <class Create>
int Join(lua_State* state, const char* label, Create create) {
  ScriptAddressC address;
  CollisionShapeC* second = GetCollisionSafeSpc(state, label, address);
  CollisionShapeC* first = GetCollisionSafeSpc(state, label);
  if (first == nullptr || second == nullptr) return kScriptFailure;
  int indexA = 0, indexB = 0;
  const CollisionConstraintHandleC handle =
      create(*AreaOfIndex(address.envIndex)->GetCollisionSpace(), RefC<CollisionShapeC>(first),
             RefC<CollisionShapeC>(second), indexA, indexB);
  if (!handle.IsValid()) return kScriptFailure;
  return Push(state, indexA);
}

// The joint at a component's index: the handle the space answers (after its report when the index
// names no live joint). A negative index is refused before the space is asked.
CollisionConstraintHandleC JointAt(lua_State* state, const char* label,
                                   RefC<RigidCollisionSpaceC>& space) {
  int index = 0;
  const bool read = ReadArgs(state, label, index);
  ScriptAddressC address;
  CollisionShapeC* zorvel = GetCollisionSafeSpc(state, label, address);
  if (!read || zorvel == nullptr) return {};
  if (index < 0) {
    ReportError(VP_METHOD(label), " joint index cannot be negative in call to: ", label,
                " index: ", index);
    return {};
  }
  space = AreaOfIndex(address.envIndex)->GetCollisionSpace();
  return space->GetConstraintHandle(RefC<CollisionShapeC>(zorvel), index);
}

}  // namespace

int GetCollisionEventsFromZorvel(lua_State* state, const char* label) {
  ScriptAddressC address;
  CollisionShapeC* zorvel = GetCollisionSafeSpc(state, label, address);
  const RefC<AreaC> area = AreaOfIndex(address.envIndex);
  if (area.IsNull()) {
    ReportError(VP_METHOD("LuaGetCollisionEventsFromZorvel"),
                " could not find area in call to: LuaGetCollisionEventsFromZorvel");
    return kScriptFailure;
  }
  if (zorvel == nullptr) return kScriptFailure;
  // A copy: the actor lookups below report, and nothing may touch the queue while they do.
  const std::vector<CollisionRecordC> records = zorvel->Records();
  if (records.empty()) return 0;
  ActorSetC& actors = *area->GetActorSet();
  lua_createtable(state, static_cast<int>(records.size()), 1);
  int n = 0;
  for (const CollisionRecordC& record : records) PushCollisionOntoTable(state, record, ++n, actors);
  SetField(state, "numEvents", n);
  return 1;
}

int AddSpringCollisionConstraint(lua_State* state, const char* label) {
  float ax = 0.0f, ay = 0.0f, bx = 0.0f, by = 0.0f, restLength = 0.0f, stiffness = 0.0f,
        damping = 0.0f;
  ReadArgs(state, label, ax, ay, bx, by, restLength, stiffness, damping);  // a failed read leaves 0
  return Join(
      state, label,
      [&](RigidCollisionSpaceC& space, const auto& a, const auto& b, int& ia, int& ib) {
        return space.CreateSpring(a, b, {ax, ay}, {bx, by}, restLength, stiffness, damping, ia, ib);
      });
}

int AddPinJointCollisionConstraint(lua_State* state, const char* label) {
  float ax = 0.0f, ay = 0.0f, bx = 0.0f, by = 0.0f;
  ReadArgs(state, label, ax, ay, bx, by);
  return Join(state, label,
              [&](RigidCollisionSpaceC& space, const auto& a, const auto& b, int& ia, int& ib) {
                return space.CreatePinJoint(a, b, {ax, ay}, {bx, by}, ia, ib);
              });
}

int AddPivotJointCollisionConstraint(lua_State* state, const char* label) {
  float ax = 0.0f, ay = 0.0f, bx = 0.0f, by = 0.0f;
  ReadArgs(state, label, ax, ay, bx, by);
  return Join(state, label,
              [&](RigidCollisionSpaceC& space, const auto& a, const auto& b, int& ia, int& ib) {
                return space.CreatePivotJoint(a, b, {ax, ay}, {bx, by}, ia, ib);
              });
}

// Only the two lookups report under the row's label; the numbers are read under the function's
// own name.
int AddRotarySpringCollisionConstraint(lua_State* state, const char* label) {
  float restAngle = 0.0f, stiffness = 0.0f, damping = 0.0f;
  ReadArgs(state, "LuaAddRotarySpringCollisionConstraint", restAngle, stiffness, damping);
  return Join(state, label,
              [&](RigidCollisionSpaceC& space, const auto& a, const auto& b, int& ia, int& ib) {
                return space.CreateRotarySpring(a, b, restAngle, stiffness, damping, ia, ib);
              });
}

// A dead or unknown index is reported by the component; the empty handle it gives still goes to
// the space, which reports it too and changes nothing. Nothing removed answers 0.
int RemoveCollisionConstraint(lua_State* state, const char* label) {
  RefC<RigidCollisionSpaceC> space;
  CollisionConstraintHandleC handle = JointAt(state, label, space);
  if (space.IsNull()) return kScriptFailure;
  const bool removed = handle.IsValid();
  space->DeleteConstraint(handle);
  return ActionResult(removed);
}

int GetCollisionConstraintImpulse(lua_State* state, const char* label) {
  RefC<RigidCollisionSpaceC> space;
  const CollisionConstraintHandleC handle = JointAt(state, label, space);
  if (!handle.IsValid()) return kScriptFailure;
  return Push(state, handle->object->GetImpulse());
}
