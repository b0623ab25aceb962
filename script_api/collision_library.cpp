// The collision library: an object's rigid body and its parts for scripts. This file holds the
// area-wide physics switches and the one registration table of the whole library, with the
// operations its rows apply (creation, parts, layers, body state and materials); the bodies of
// their own for body state are in collision_state_bodies.cpp, collision events and joints in
// collision_event_bodies.cpp.

#include "script_api/collision_library.h"

#include <functional>
#include <optional>
#include <tuple>

#include "foundation/config.h"
#include "foundation/streams.h"
#include "physics/collision_space.h"
#include "script_api/manifest.h"
#include "world/area.h"
#include "world/object.h"
#include "world/world.h"

// Every area index a script gives passes through here: the int is reinterpreted as uint32_t and
// handed to the world singleton, which answers a reference that may be null. The cast only
// reinterprets the bits, so an unsigned index that callers turned into an int comes back
// unchanged; for example 4294967295u becomes -1 and then 4294967295u again. SetOnAreaSpace,
// ReindexCollisionZorvels and GetCollisionEventsFromZorvel test the result with IsNull before they
// use it.
RefC<AreaC> AreaOfIndex(int envIndex) {
  // A negative index wraps beyond every area, which the world reports as out of range.
  return WorldC::Instance()->GetArea(static_cast<uint32_t>(envIndex));
}

namespace {

// ---- Area-wide switches -------------------------------------------------------------------------

// Reads the value, then envIndex, and runs `set` on the area's collision space when both were
// read and the area exists. These functions return nothing in every case. They stay bodies of
// their own: after a failed read they look nothing up, and a missing area is reported by the
// world alone, where every kind looks up after its reads and reports in its own words.
template <class T, class Set>
int SetOnAreaSpace(lua_State* state, const char* label, Set set) {
  // Value-initialised, so a bool starts false and an unsigned starts at 0. The value is never used
  // when its read fails, because the function returns before any lookup in that case.
  T value{};
  // Both reads run in this order whatever the first one answers, so a failure in either argument
  // is reported by ReadArgs under the row's label before the function gives up.
  const bool read = ReadArgs(state, label, value);
  unsigned int envIndex = 0;
  const bool readIndex = ReadArgs(state, label, envIndex);
  // Either failed read ends the call here, before the area is looked up, so bad arguments never
  // also produce the world's out-of-range report. The 0 means nothing is pushed for the script.
  if (!read || !readIndex) return 0;
  // The unsigned index is cast to int only to fit AreaOfIndex, which casts it back to uint32_t, so
  // the area asked for is exactly the one the script named, for example 7u, then 7, then 7u.
  const RefC<AreaC> area = AreaOfIndex(static_cast<int>(envIndex));
  // std::invoke lets `set` be either a member-function pointer, called as
  // space.EnableDefaultLayer(value), or a lambda taking (space, value). A null area skips the call
  // silently here; the only report for it comes from the world's own lookup.
  if (!area.IsNull()) std::invoke(set, *area->GetCollisionSpace(), value);
  // The same 0 is returned on success and on every failure, so a script cannot tell from the
  // results whether the switch took effect.
  return 0;
}

}  // namespace

// Follows the same pattern as SetOnAreaSpace but reads only envIndex: a failed read returns before
// the lookup, a null area is skipped, and the script gets no values in any case.
int ReindexCollisionZorvels(lua_State* state, const char* label) {
  unsigned int envIndex = 0;
  if (!ReadArgs(state, label, envIndex)) return 0;
  const RefC<AreaC> area = AreaOfIndex(static_cast<int>(envIndex));
  // ReindexStatic runs on the area's collision space and refiles its static shapes. Bodies that
  // move by themselves are left to the space and are not touched here.
  if (!area.IsNull()) area->GetCollisionSpace()->ReindexStatic();
  return 0;
}

// The layer is read as an unsigned integer and handed straight to the space's EnableDefaultLayer.
// Unlike the per-body layer rows, no LayerChecked wrapper stands in between here.
int EnableDefaultPhysicsLayer(lua_State* state, const char* label) {
  // The member-function pointer serves as the Set callable; SetOnAreaSpace invokes it with the
  // area's space as the object and the read layer as its only argument.
  return SetOnAreaSpace<unsigned int>(state, label, &RigidCollisionSpaceC::EnableDefaultLayer);
}

// Mirrors EnableDefaultPhysicsLayer with the space's DisableDefaultLayer: it reads and looks
// things up the same way and returns nothing in every case.
int DisableDefaultPhysicsLayer(lua_State* state, const char* label) {
  return SetOnAreaSpace<unsigned int>(state, label, &RigidCollisionSpaceC::DisableDefaultLayer);
}

// Reads a bool and then envIndex, and pauses or runs the area's simulation.
int SetEnablePhysicsSimulation(lua_State* state, const char* label) {
  return SetOnAreaSpace<bool>(state, label, [](RigidCollisionSpaceC& space, bool enabled) {
    // The conditional stores 1 or 0 in simulationEnabled; the debug-draw switch below assigns the
    // bool to its field directly.
    space.simulationEnabled = enabled ? 1 : 0;
  });
}

int SetEnabledDebugDrawPhysics(lua_State* state, const char* label) {
  // space.debugDraw takes the script's bool as it is. Like every SetOnAreaSpace caller, a failed
  // read or a missing area leaves the field untouched.
  return SetOnAreaSpace<bool>(
      state, label, [](RigidCollisionSpaceC& space, bool enabled) { space.debugDraw = enabled; });
}

// ---- The registration table ---------------------------------------------------------------------

namespace {

using C = CollisionShapeC;

// Plain fields of the component, as operations.
constexpr auto kSetDebugDraw = [](C& zorvel, bool enabled) { zorvel.debugDraw = enabled ? 1 : 0; };
// Any non-zero stored value counts as on, so the getter answers true even if the field holds
// something other than the 1 that kSetDebugDraw writes.
constexpr auto kGetDebugDraw = [](C& zorvel) { return zorvel.debugDraw != 0; };
// The script's unsigned index is converted to int32_t. Values above 2147483647 come out negative
// under the modular conversion; for example 4294967295u becomes -1 before SetMaterialIndex sees
// it.
constexpr auto kSetMaterialIndex = [](C& zorvel, unsigned int index) {
  zorvel.SetMaterialIndex(static_cast<int32_t>(index));
};

// ---- Creation and parts ------------------------------------------------------------------------

// The creation functions name themselves when the object is not found.
constexpr ObjectKindC kDynamicOwnerKind = {" object accessed was not valid in call to: ",
                                           "LuaCreateCollisionZorvel()", QuotedIndicesE::kEnvActOb};
// Identical to the dynamic kind except for the function named in the report, so a missing object
// is reported as coming from LuaCreateStaticCollisionZorvel() together with the env, actor and
// object indices that kEnvActOb selects.
constexpr ObjectKindC kStaticOwnerKind = {
    " object accessed was not valid in call to: ", "LuaCreateStaticCollisionZorvel()",
    QuotedIndicesE::kEnvActOb};

// One creation for both kinds of body; a failed read goes on with 0. A taken slot is refused
// before the space makes a body that nothing would own.
template <bool IsStatic>
constexpr auto kCreateZorvel = [](ObjectC& object, const ScriptCallC& call, float x, float y,
                                  float angle, float mass, float moment) {
  // The caller's address gives the env, actor and object indices that the refusal report quotes.
  // Its envIndex also chooses the area whose space makes the body.
  const ScriptAddressC& address = call.address;
  // An object holds at most one collision component. When its slot is already filled, the existing
  // component is kept and no body is created for the new request.
  if (!object.collisionShape.IsNull()) {
    object.CheckSetRedundancy(object.collisionShape, RefC<CollisionShapeC>());
    // The report goes under call.label, the row's own name, rather than under the creation kind's
    // fixed function name, which is used only when the object itself is missing.
    ReportError(VP_METHOD(call.label),
                " zorvel allocation failed for object. Object was:", address.envIndex,
                " actIndex: ", address.actIndex, " obIndex: ", address.obIndex);
    // The false result marks the action as failed for the wrapper; the old component stays in the
    // slot.
    return false;
  }
  // The space is that of the area named in the script's address. Its reference is dereferenced
  // below without a null test.
  const RefC<RigidCollisionSpaceC> space = AreaOfIndex(address.envIndex)->GetCollisionSpace();
  // The object's unique id and index are narrowed to int32_t for the space's creators, so a unique
  // id above 2147483647 is passed on as a negative number.
  const int32_t uniqueId = static_cast<int32_t>(object.uniqueId);
  const int32_t index = static_cast<int32_t>(object.objectIndex);
  // IsStatic is a template constant, so each instantiation calls only one creator. Both creators
  // get the same seven arguments, even though the static row documents mass and moment as unused.
  const RefC<CollisionShapeC> zorvel =
      IsStatic ? space->CreateStaticBody(x, y, angle, mass, moment, uniqueId, index)
               : space->CreateBody(x, y, angle, mass, moment, uniqueId, index);
  // The space has reported what it refused (no world yet, a mass or moment it cannot take).
  if (zorvel.IsNull()) return false;
  // The body is stored in the object's slot only after the space has produced it, so a refused
  // creation leaves the slot empty and ready for a later attempt.
  object.CheckSetRedundancy(object.collisionShape, zorvel);
  return true;
};

// The new part's index; nothing when the component refused the part (its count did not grow).
template <auto Add>
constexpr auto NewPart = [](C& zorvel, auto... values) -> std::optional<int> {
  // The index Add returns cannot show by itself whether the part was refused, so the part count is
  // sampled before the call and compared after it.
  const int before = zorvel.GetNumComponents();
  // std::invoke accepts either a member pointer such as &C::AddBoxShape or one of the reordering
  // lambdas below. The script's values are taken by value and passed on in the same order.
  const int index = std::invoke(Add, zorvel, values...);
  // An unchanged count means the component refused the part. The caller then gets an empty
  // optional instead of the index, which would name no part.
  if (zorvel.GetNumComponents() == before) return std::nullopt;
  // On success the answer is whatever index Add returned, which the box row documents as counting
  // from 0.
  return index;
};
// Reorders arguments: scripts give radius, elasticity and friction before the offsets, while
// AddCircleShape takes the offsets first, so this lambda puts offsetX and offsetY at the front.
constexpr auto kAddCircle = [](C& zorvel, float radius, float elasticity, float friction,
                               float offsetX, float offsetY) {
  return zorvel.AddCircleShape(offsetX, offsetY, radius, elasticity, friction);
};
constexpr auto kAddTriangle = [](C& zorvel, float x1, float y1, float x2, float y2, float x3,
                                 float y3, float elasticity, float friction) {
  // The six coordinates are packed into three corner pairs in the order the script gave them.
  // Elasticity and friction follow, as in the script's call.
  return zorvel.AddTriangleShape({x1, y1}, {x2, y2}, {x3, y3}, elasticity, friction);
};

// ---- Body state and materials -------------------------------------------------------------------

// A force runs even when a read failed (it leaves 0); only a missing component, or numbers the
// component refuses, fail.
constexpr auto kApplyForce = [](C& zorvel, float x, float y, float offX, float offY) {
  // The body is woken first and whatever ApplyForce then answers, so a sleeping body is woken even
  // when the force itself is refused.
  zorvel.WakeUp();
  // The force and its offset go in as two Vector2 values. ApplyForce's bool becomes the action's
  // result, and under kTrueOnFailure a refusal is what fails.
  return zorvel.ApplyForce(Vector2{x, y}, Vector2{offX, offY});
};

// A negative index names no part and is refused before the component is asked.
template <auto Set>
constexpr auto OnPart = [](C& zorvel, const ScriptCallC& call, int index, float value) {
  // Scripts pass this index as a signed integer. A negative one is reported under the row's label
  // and refused before the component's setter is called.
  if (index < 0) {
    ReportError(VP_METHOD(call.label),
                " component index cannot be negative in call to: ", call.label, " index: ", index);
    // False marks the action as failed, and the component keeps its part values unchanged.
    return false;
  }
  // The setter's own bool is the action's result, so an index past the last part fails through the
  // component's own report rather than this one.
  return std::invoke(Set, zorvel, index, value);
};

// The index is unsigned here. One past the int range names no part either; the component reports
// it as such.
constexpr auto kSetSurfaceVelocity = [](C& zorvel, unsigned int index, float vx, float vy) {
  // 0x7FFFFFFF is the largest int. Larger unsigned indices map to -1 instead of wrapping, so the
  // component sees a part number it rejects. For example, 5u stays 5, while 2147483648u becomes -1
  // rather than INT_MIN.
  const int part = index > 0x7FFFFFFFu ? -1 : static_cast<int>(index);
  // The velocity components are packed into one pair. SetSurfaceVelocity's result is the action's
  // result.
  return zorvel.SetSurfaceVelocity(part, {vx, vy});
};

// Five results; a component without parts answers false and zeros (reported).
constexpr auto kPointQuery = [](C& zorvel, float x, float y) {
  // distance and index start at 0 so that a refused query, on a component with no parts, answers
  // zeros for them.
  float distance = 0.0f;
  Vector2 nearest;
  int index = 0;
  // GetPointQuery fills the three out-parameters and answers whether the point lies inside the
  // body.
  const bool inside = zorvel.GetPointQuery({x, y}, distance, nearest, index);
  // The tuple order is inside, nearest x, nearest y, distance, index. It differs from the argument
  // order of GetPointQuery and matches the result list the row declares.
  return std::tuple{inside, nearest.x, nearest.y, distance, index};
};

// Short names for the family column of the rows below. Families that appear only once, such as
// kGetterZero for the events getter, are spelled out in full where they are used.
constexpr ScriptFamilyE kAction = ScriptFamilyE::kAction;
constexpr ScriptFamilyE kGetter = ScriptFamilyE::kGetter;
// Used by the area-wide rows, the radial force and the response-proxy row. The area-wide bodies
// above return 0 in every case.
constexpr ScriptFamilyE kNoFailure = ScriptFamilyE::kNoFailure;
// Used only by the impulse and force rows.
constexpr ScriptFamilyE kTrueOnFailure = ScriptFamilyE::kTrueOnFailure;

// Registered in exactly this order.
constexpr ScriptFunctionRowC kFunctions[] = {
    {"CppSetCollisionDebugDraw", ComponentAction<kCollisionKind, kSetDebugDraw, bool>, kAction,
     VP_SCRIPT_IDENTITY ", enabled boolean", "",
     "Turns the body's outline in the debug drawing on or off."},
    {"CppGetCollisionDebugDraw", ComponentGetterDefaults<kCollisionKind, kGetDebugDraw>, kGetter,
     VP_SCRIPT_IDENTITY, "enabled boolean", "Answers whether the body's outline is debug-drawn."},
    {"CppReindexBodyCollision", ComponentAction<kCollisionKind, &C::Reindex>, kAction,
     VP_SCRIPT_IDENTITY, "",
     "Refiles the body's shapes in the area's spatial index after they were moved by hand."},
    {"CppSetEnabledDebugDrawPhysics", SetEnabledDebugDrawPhysics, kNoFailure,
     "envIndex unsigned, enabled boolean", "",
     "Turns the debug drawing of every body of area `envIndex` on or off.",
     "LuaEnableDebugDrawPhysics"},
    {"CppEnableLayerCollision",
     ComponentAction<kCollisionKind, LayerChecked<&C::EnableLayer>, unsigned int>, kAction,
     VP_SCRIPT_IDENTITY ", layer unsigned", "",
     "Adds collision layer `layer` (0 to 31) to the body's shapes; two shapes collide only when "
     "they share a layer."},
    {"CppDisableLayerCollision",
     ComponentAction<kCollisionKind, LayerChecked<&C::DisableLayer>, unsigned int>, kAction,
     VP_SCRIPT_IDENTITY ", layer unsigned", "",
     "Removes collision layer `layer` (0 to 31) from the body's shapes."},
    {"CppSetLayerCollision",
     ComponentAction<kCollisionKind, LayerChecked<&C::SetLayer>, unsigned int>, kAction,
     VP_SCRIPT_IDENTITY ", layer unsigned", "",
     "Puts the body's shapes on collision layer `layer` (0 to 31) alone; a layer above 31 leaves "
     "them on none."},
    {"CppEnableAllLayersCollision", ComponentAction<kCollisionKind, &C::EnableAllLayers>, kAction,
     VP_SCRIPT_IDENTITY, "", "Puts the body's shapes on all 32 collision layers."},
    {"CppDisableAllLayersCollision", ComponentAction<kCollisionKind, &C::DisableAllLayers>, kAction,
     VP_SCRIPT_IDENTITY, "",
     "Takes the body's shapes off every collision layer, so they touch nothing."},
    {"CppReIndexCollisionZorvels", ReindexCollisionZorvels, kNoFailure, "envIndex unsigned", "",
     "Refiles every static shape of area `envIndex` in its spatial index."},
    {"CppGetCollisionEventsFromZorvel", GetCollisionEventsFromZorvel, ScriptFamilyE::kGetterZero,
     VP_SCRIPT_IDENTITY, "events table?",
     "Answers the contacts the body had in the last physics step, as {collision events}; nothing "
     "when there were none. Reading leaves them; the next step replaces them."},
    {"CppCreateCollisionZorvel",
     ComponentActionDefaults<kDynamicOwnerKind, kCreateZorvel<false>, float, float, float, float,
                             float>,
     kAction, VP_SCRIPT_IDENTITY ", x number, y number, angle number, mass number, moment number",
     "",
     "Creates the object's dynamic body at (x, y) world units, turned `angle` radians, with "
     "`mass` and moment of inertia `moment` (-1 for one that never turns); add shapes, then "
     "`CppEnableCollision`."},
    {"CppCreateStaticCollisionZorvel",
     ComponentActionDefaults<kStaticOwnerKind, kCreateZorvel<true>, float, float, float, float,
                             float>,
     kAction, VP_SCRIPT_IDENTITY ", x number, y number, angle number, mass number, moment number",
     "",
     "Creates the object's static body (ground, walls) at (x, y) world units, turned `angle` "
     "radians; it never moves by itself, and mass and moment are not used."},
    {"CppAddBoxToCollision",
     ComponentGetterValues<kCollisionKind, NewPart<&C::AddBoxShape>, float, float, float, float>,
     kGetter,
     VP_SCRIPT_IDENTITY ", width number, height number, elasticity number, friction number",
     "index integer",
     "Adds a box shape `width` by `height` world units centred on the body, with elasticity (0 to "
     "1) and friction (0 or more); answers the shape's index, from 0.",
     "LuaAddBoxCollision"},
    {"CppAddCircleToCollision",
     ComponentGetterValues<kCollisionKind, NewPart<kAddCircle>, float, float, float, float, float>,
     kGetter,
     VP_SCRIPT_IDENTITY
     ", radius number, elasticity number, friction number, offsetX number, offsetY number",
     "index integer",
     "Adds a circle of `radius` world units centred at (offsetX, offsetY) in body space, with "
     "elasticity (0 to 1) and friction (0 or more); answers the shape's index.",
     "LuaAddCircleCollision"},
    {"CppAddTriangleToCollision",
     ComponentGetterValues<kCollisionKind, NewPart<kAddTriangle>, float, float, float, float, float,
                           float, float, float>,
     kGetter,
     VP_SCRIPT_IDENTITY
     ", x1 number, y1 number, x2 number, y2 number, x3 number, y3 number, elasticity number, "
     "friction number",
     "index integer",
     "Adds a triangle with these corners in body space (world units), with elasticity (0 to 1) "
     "and friction (0 or more); answers the shape's index.",
     "LuaAddTriangleCollision"},
    {"CppEnableCollision", ComponentAction<kCollisionKind, &C::EnableCollisionDetectionAndResponse>,
     kAction, VP_SCRIPT_IDENTITY, "",
     "Puts the body and its shapes into the area's physics world: from now on it falls, collides "
     "and moves its object at each sync."},
    {"CppEnableCollisionAsRouge", ComponentAction<kCollisionKind, &C::EnableCollisionAsRogue>,
     kAction, VP_SCRIPT_IDENTITY, "",
     "Puts only the shapes into the world: the body is not simulated and moves only when a script "
     "moves it, but others collide with it."},
    {"CppDisableCollision", ComponentAction<kCollisionKind, &C::RemoveFromSpace>, kAction,
     VP_SCRIPT_IDENTITY, "", "Takes the body and its shapes out of the physics world."},
    {"CppSetPositionCollision",
     ComponentAction<kCollisionKind, AsVector2<&C::SetPosition>, float, float>, kAction,
     VP_SCRIPT_IDENTITY ", x number, y number", "",
     "Moves the body to (x, y) world units and wakes it."},
    {"CppSetSurfaceVelocityCollision",
     ComponentActionValues<kCollisionKind, kSetSurfaceVelocity, unsigned int, float, float>,
     kAction, VP_SCRIPT_IDENTITY ", componentIndex unsigned, vx number, vy number", "",
     "Sets the surface velocity (vx, vy, units per second) of shape `componentIndex`, as a "
     "conveyor belt moves what touches it."},
    {"CppSetVelocityCollision",
     ComponentAction<kCollisionKind, AsVector2<&C::SetVelocity>, float, float>, kAction,
     VP_SCRIPT_IDENTITY ", vx number, vy number", "",
     "Sets the body's velocity to (vx, vy) world units per second and wakes it."},
    {"CppGetVelocityCollision", ComponentGetterDefaults<kCollisionKind, XYOf<&C::GetVelocity>>,
     kGetter, VP_SCRIPT_IDENTITY, "vx number, vy number",
     "Answers the body's velocity in world units per second."},
    {"CppGetPositionCollision", ComponentGetterDefaults<kCollisionKind, XYOf<&C::GetPosition>>,
     kGetter, VP_SCRIPT_IDENTITY, "x number, y number",
     "Answers the body's position in world units."},
    {"CppGetPrevPositionCollision",
     ComponentGetterDefaults<kCollisionKind, &C::GetPreviousPosition>, kGetter, VP_SCRIPT_IDENTITY,
     "x number, y number", "Answers the body's position before the last physics step."},
    {"CppGetRotationCollision", ComponentGetterDefaults<kCollisionKind, &C::GetRotation>, kGetter,
     VP_SCRIPT_IDENTITY, "angle number", "Answers the body's angle in radians, counter-clockwise."},
    {"CppGetPrevRotationCollision",
     ComponentGetterDefaults<kCollisionKind, &C::GetPreviousRotation>, kGetter, VP_SCRIPT_IDENTITY,
     "angle number", "Answers the body's angle before the last physics step, in radians."},
    {"CppGetMassCollision", ComponentGetterDefaults<kCollisionKind, &C::GetMass>, kGetter,
     VP_SCRIPT_IDENTITY, "mass number", "Answers the body's mass."},
    {"CppApplyImpulseCollision", ApplyImpulseCollision, kTrueOnFailure,
     VP_SCRIPT_IDENTITY ", x number, y number, offX number, offY number", "",
     "Gives the body the impulse (x, y) at the offset (offX, offY) from its position, in world "
     "axes: its velocity changes by impulse / mass at once."},
    {"CppApplyForceCollision",
     ComponentActionDefaults<kCollisionKind, kApplyForce, float, float, float, float>,
     kTrueOnFailure, VP_SCRIPT_IDENTITY ", fx number, fy number, offX number, offY number", "",
     "Adds the force (fx, fy) at the offset (offX, offY) from the body's position, in world axes; "
     "it acts every step until `CppResetForceCollision`."},
    {"CppResetForceCollision", ComponentAction<kCollisionKind, &C::ResetForces>, kAction,
     VP_SCRIPT_IDENTITY, "",
     "Clears the body's accumulated force and torque and stops its linear motion (its spin "
     "stays); wakes it."},
    {"CppSetEnablePhysicsSimulation", SetEnablePhysicsSimulation, kNoFailure,
     "envIndex unsigned, enabled boolean", "",
     "Runs or pauses the physics simulation of area `envIndex`.", "LuaSetEnablePhysics"},
    {"CppSetComponentScaleCollision", SetComponentScaleCollision, kAction,
     "staticEnvIndex unsigned, " VP_SCRIPT_IDENTITY
     ", componentIndex integer, sx number, sy number",
     "",
     "Scales shape `componentIndex` of the body by (sx, sy), then refiles the static shapes of "
     "area `staticEnvIndex`."},
    {"CppSetRotationCollision", ComponentAction<kCollisionKind, &C::SetRotation, float>, kAction,
     VP_SCRIPT_IDENTITY ", angle number", "",
     "Turns the body to `angle` radians, counter-clockwise, and wakes it."},
    {"CppSetComponentOffsetCollision", SetComponentOffsetCollision, kAction,
     "staticEnvIndex unsigned, " VP_SCRIPT_IDENTITY ", componentIndex integer, x number, y number",
     "",
     "Moves shape `componentIndex` to the offset (x, y) in body space, then refiles the static "
     "shapes of area `staticEnvIndex`."},
    {"CppAddSpringCollisionConstraint", AddSpringCollisionConstraint, kGetter,
     VP_SCRIPT_IDENTITY ", " VP_SCRIPT_IDENTITY_B
                        ", anchorAx number, anchorAy number, anchorBx number, anchorBy number, "
                        "restLength number, stiffness number, damping number",
     "index integer",
     "Joins this body to the second with a damped spring between the anchors (each in its body's "
     "space, world units), of `restLength` units; answers the joint's index in this body's joint "
     "list."},
    {"CppAddPinJointCollisionConstraint", AddPinJointCollisionConstraint, kGetter,
     VP_SCRIPT_IDENTITY ", " VP_SCRIPT_IDENTITY_B
                        ", anchorAx number, anchorAy number, anchorBx number, anchorBy number",
     "index integer",
     "Joins this body to the second by a rod between the anchors (each in its body's space) that "
     "keeps their distance; answers the joint's index."},
    {"CppLuaSetGroupCollision", ComponentAction<kCollisionKind, &C::SetGroup, unsigned int>,
     kAction, VP_SCRIPT_IDENTITY ", group unsigned", "",
     "Puts the body's present shapes in collision group `group`: shapes of one non-zero group "
     "never collide with each other; shapes added later start in group 0.",
     "LuaSetGroupCollision"},
    {"CppAddPivotJointCollisionConstraint", AddPivotJointCollisionConstraint, kGetter,
     VP_SCRIPT_IDENTITY ", " VP_SCRIPT_IDENTITY_B
                        ", anchorAx number, anchorAy number, anchorBx number, anchorBy number",
     "index integer",
     "Joins this body to the second at a shared pivot: the two anchors (each in its body's space) "
     "are held together; answers the joint's index."},
    {"CppAddRotarySpringCollisionConstraint", AddRotarySpringCollisionConstraint, kGetter,
     VP_SCRIPT_IDENTITY ", " VP_SCRIPT_IDENTITY_B
                        ", restAngle number, stiffness number, damping number",
     "index integer",
     "Joins the two bodies' angles by a damped spring that pulls their difference towards "
     "`restAngle` radians; answers the joint's index.",
     "LuaRotaryAddSpringCollisionConstraint"},
    {"CppSetMomentCollision", ComponentAction<kCollisionKind, &C::SetMomentOfInertia, float>,
     kAction, VP_SCRIPT_IDENTITY ", moment number", "",
     "Sets the body's moment of inertia (above 0; -1 for one that never turns); other negative "
     "values are reported and ignored."},
    {"CppLuaSetMaterialIndex", ComponentAction<kCollisionKind, kSetMaterialIndex, unsigned int>,
     kAction, VP_SCRIPT_IDENTITY ", index unsigned", "",
     "Sets the body's material index, which the other body's collision events carry as "
     "`materialIndex`.",
     "LuaSetMaterialIndex"},
    {"CppSetMassCollision", ComponentAction<kCollisionKind, &C::SetMass, float>, kAction,
     VP_SCRIPT_IDENTITY ", mass number", "", "Sets the body's mass (above 0)."},
    {"CppComputeMomentForBox", ComputeMomentForBox, kGetter,
     "envIndex integer, mass number, width number, height number", "moment number",
     "Answers the moment of inertia of a solid box: mass × (width² + height²) / 12."},
    {"CppRemoveCollisionConstraint", RemoveCollisionConstraint, kAction,
     VP_SCRIPT_IDENTITY ", index integer", "", "Removes the body's joint with index `index`."},
    {"CppSetCollisionIsSensorShape", ComponentAction<kCollisionKind, &C::SetIsSensorShape, bool>,
     kAction, VP_SCRIPT_IDENTITY ", sensor boolean", "",
     "When true, the body queues a collision event for every contact point; otherwise only for "
     "contacts whose impulse passes its force event threshold."},
    {"CppGetCollisionConstraintImpulse", GetCollisionConstraintImpulse, kGetter,
     VP_SCRIPT_IDENTITY ", index integer", "impulse number",
     "Answers the impulse that joint `index` applied in the last step."},
    {"CppWakeUpCollision", ComponentAction<kCollisionKind, &C::WakeUp>, kAction, VP_SCRIPT_IDENTITY,
     "", "Wakes a sleeping body so that it moves again."},
    {"CppSetForceEventThreshold",
     ComponentAction<kCollisionKind, &C::SetForceEventThreshold, float>, kAction,
     VP_SCRIPT_IDENTITY ", threshold number", "",
     "Sets the impulse a contact must exceed to queue a collision event for this body (0 at "
     "creation)."},
    {"CppGetIsStaticCollision", ComponentGetterDefaults<kCollisionKind, &C::IsStatic>, kGetter,
     VP_SCRIPT_IDENTITY, "static boolean", "Answers whether the body is static."},
    {"CppBodyToWorldSpaceCollision",
     ComponentGetterValues<kCollisionKind, AsVector2<&C::BodyToWorldSpace>, float, float>, kGetter,
     VP_SCRIPT_IDENTITY ", x number, y number", "x number, y number",
     "Turns the point (x, y) in the body's own frame into world units."},
    {"CppWorldToBodySpaceCollision",
     ComponentGetterValues<kCollisionKind, AsVector2<&C::WorldToBodySpace>, float, float>, kGetter,
     VP_SCRIPT_IDENTITY ", x number, y number", "x number, y number",
     "Turns the world point (x, y) into the body's own frame."},
    {"CppSetComponentElasticityCollision",
     ComponentActionValues<kCollisionKind, OnPart<&C::SetComponentElasticity>, int, float>, kAction,
     VP_SCRIPT_IDENTITY ", componentIndex integer, elasticity number", "",
     "Sets the elasticity of shape `componentIndex`, 0 (no bounce) to 1 (full bounce)."},
    {"CppSetComponentFrictionCollision",
     ComponentActionValues<kCollisionKind, OnPart<&C::SetComponentFriction>, int, float>, kAction,
     VP_SCRIPT_IDENTITY ", componentIndex integer, friction number", "",
     "Sets the friction of shape `componentIndex` (0 or more) and wakes the body."},
    {"CppGetCollisionQueueHasEventsCollision",
     ComponentGetterDefaults<kCollisionKind, &C::HasCollisionEvents>, kGetter, VP_SCRIPT_IDENTITY,
     "hasEvents boolean", "Answers whether the body has collision events waiting to be read."},
    {"CppGetPointQueryCollision", ComponentGetterValues<kCollisionKind, kPointQuery, float, float>,
     kGetter, VP_SCRIPT_IDENTITY ", x number, y number",
     "inside boolean, x number, y number, distance number, index integer",
     "Answers for the world point (x, y): whether it is inside the body, the nearest point of the "
     "body, its distance (negative inside) and the index of the nearest shape."},
    {"CppApplyRadialDirectionalForceCollision", ApplyRadialDirectionalForceCollision, kNoFailure,
     "envIndex integer, x number, y number, radius number, jx number, jy number, group integer, "
     "unused integer",
     "",
     "Gives the impulse (jx, jy) to every body of area `envIndex` that overlaps the circle at (x, "
     "y) of `radius` units, except those in collision group `group`; the last argument is unused."},
    {"CppEnableDefaultPhysicsLayer", EnableDefaultPhysicsLayer, kNoFailure,
     "envIndex unsigned, layer unsigned", "",
     "Adds layer `layer` (0 to 31) to the layers new bodies of area `envIndex` start on."},
    {"CppDisableDefaultPhysicsLayer", DisableDefaultPhysicsLayer, kNoFailure,
     "envIndex unsigned, layer unsigned", "",
     "Removes layer `layer` (0 to 31) from the layers new bodies of area `envIndex` start on."},
    {"CppEnableMaskExceptionLayerCollision",
     ComponentAction<kCollisionKind, LayerChecked<&C::EnableMaskExceptionLayer>, unsigned int>,
     kAction, VP_SCRIPT_IDENTITY ", layer unsigned", "",
     "Adds layer `layer` (0 to 31) to the body's mask-exception layers, on which masks are not "
     "looked for."},
    {"CppDisableMaskExceptionLayerCollision",
     ComponentAction<kCollisionKind, LayerChecked<&C::DisableMaskExceptionLayer>, unsigned int>,
     kAction, VP_SCRIPT_IDENTITY ", layer unsigned", "",
     "Removes layer `layer` (0 to 31) from the body's mask-exception layers."},
    {"CppSetMaskingEnabledCollision", ComponentAction<kCollisionKind, &C::SetMaskingEnabled, bool>,
     kAction, VP_SCRIPT_IDENTITY ", enabled boolean", "",
     "Turns masking on or off: while on, mask shapes (collision group 8108) cancel the body's "
     "contacts wherever they cover the contact point."},
    {"CppSetResponseProxy", SetResponseProxy, kNoFailure,
     VP_SCRIPT_IDENTITY ", " VP_SCRIPT_IDENTITY_B, "",
     "Makes the second body this body's response proxy: it also receives the impulses this body "
     "gets, through the proxy bases."},
    {"CppSetResponseProxyBasisA",
     ComponentAction<kCollisionKind, AsTwoVector2<&C::SetResponseProxyBasisA>, float, float, float,
                     float>,
     kAction, VP_SCRIPT_IDENTITY ", a1 number, a2 number, a3 number, a4 number", "",
     "Sets the first 2 × 2 basis, columns (a1, a2) and (a3, a4), through which impulses reach the "
     "response proxy."},
    {"CppSetResponseProxyBasisB",
     ComponentAction<kCollisionKind, AsTwoVector2<&C::SetResponseProxyBasisB>, float, float, float,
                     float>,
     kAction, VP_SCRIPT_IDENTITY ", b1 number, b2 number, b3 number, b4 number", "",
     "Sets the second 2 × 2 basis, columns (b1, b2) and (b3, b4), applied after basis A."},
    {"CppSetCollisionIsProxy", ComponentAction<kCollisionKind, &C::SetIsResponseProxy, bool>,
     kAction, VP_SCRIPT_IDENTITY ", proxy boolean", "",
     "Marks the body as a proxy; the flag is stored and read by nothing in the engine."},
    {"CppSetCollisionGravityBasisA",
     ComponentAction<kCollisionKind, AsTwoVector2<&C::SetGravityBasisA>, float, float, float,
                     float>,
     kAction, VP_SCRIPT_IDENTITY ", g1 number, g2 number, g3 number, g4 number", "",
     "Sets the first 2 × 2 basis, columns (g1, g2) and (g3, g4), through which gravity acts on "
     "this body.",
     "LuaSetCollisionGravityBasis"},
    {"CppSetCollisionGravityBasisB",
     ComponentAction<kCollisionKind, AsTwoVector2<&C::SetGravityBasisB>, float, float, float,
                     float>,
     kAction, VP_SCRIPT_IDENTITY ", g1 number, g2 number, g3 number, g4 number", "",
     "Sets the second 2 × 2 gravity basis, applied after basis A.", "LuaSetCollisionGravityBasis"},
    {"CppSetCollisionAngVelcoity", ComponentAction<kCollisionKind, &C::SetAngularVelocity, float>,
     kAction, VP_SCRIPT_IDENTITY ", w number", "",
     "Sets the body's spin to `w` radians per second, counter-clockwise, and wakes it."},
    {"CppGetCollisionAngVelcoity", ComponentGetterDefaults<kCollisionKind, &C::GetAngularVelocity>,
     kGetter, VP_SCRIPT_IDENTITY, "w number", "Answers the body's spin in radians per second."},
    {"CppRemoveCollisionProxy", ComponentAction<kCollisionKind, &C::RemoveResponseProxy>, kAction,
     VP_SCRIPT_IDENTITY, "", "Removes the body's response proxy."},
};

}  // namespace

// The whole library, in the fields the initialiser sets: its script name "collision", the name of
// its registration function, the row table in its fixed order, an empty member, and the
// description shown for the library. Each function is registered under its row's name.
const ScriptLibraryC kCollisionLibrary = {
    "collision",
    "RegisterCollisionLibrary",
    kFunctions,
    {},
    "Collision bodies make objects fall, collide and rest. Create the body "
    "(`CppCreateCollisionZorvel`, or the static form for ground and walls), add shapes in body "
    "space, then `CppEnableCollision`; the body then moves its object at each sync, so with "
    "`CppActorSetAutoBatchObjectSync` the object's sprite and other components follow. Shapes "
    "collide when they share one of 32 layers and are not in the same non-zero group; events are "
    "read from each body's queue. Joints between two bodies are made here and tuned in the "
    "constraint library."};
