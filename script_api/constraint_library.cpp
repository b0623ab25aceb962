// The constraint library: scripts tune the joints and springs a collision component holds. A
// script names a joint by the component and the joint's index in that component's joint list,
// as the collision library's joint creators answered it. The list keeps a deleted joint's place
// with a dead handle, so an index held after its joint (or either of its bodies) was deleted is
// reported by the component and answers 0; a setter never reaches a freed joint.

#include "foundation/config.h"
#include "foundation/streams.h"
#include "physics/collision_shape.h"
#include "script_api/collision_library.h"
#include "script_api/manifest.h"
#include "script_api/physics_scripts.h"

namespace {

// Reads the joint's index and its component (the values were read before), then asks the
// component for the joint as the kind `Get` expects: null after the reports of whichever step
// found nothing. The component's joint list keeps the joint alive through the call.
template <class Joint, RefC<Joint> (RigidCollisionShapeC::*Get)(int) const>
Joint* JointOfKind(lua_State* state, const char* label, bool& read) {
  int index = 0;
  read = ReadArgs(state, label, index) && read;
  CollisionShapeC* zorvel = GetCollisionSafeSpc(state, label);
  if (zorvel == nullptr) return nullptr;
  const RefC<Joint> joint = (static_cast<RigidCollisionShapeC*>(zorvel)->*Get)(index);
  return joint.IsNull() ? nullptr : joint.Get();
}

// A number, or an anchor (x, y) in its body's frame, handed to the joint's setter.
template <class Joint, RefC<Joint> (RigidCollisionShapeC::*Get)(int) const, auto Set>
int JointSetter(lua_State* state, const char* label) {
  return FiniteSetter<Set>(state, label, JointOfKind<Joint, Get>);
}

using R = RigidCollisionShapeC;
constexpr auto kAction = ScriptFamilyE::kAction;

#define VP_JOINT VP_SCRIPT_IDENTITY ", constraintIndex integer"

constexpr ScriptFunctionRowC kFunctions[] = {
    {"CppSetStiffnessRotarySpringConstraint",
     JointSetter<RotarySpringC, &R::GetConstraintAsRotarySpring, &RotarySpringC::SetStiffness>,
     kAction, VP_JOINT ", stiffness number", "",
     "Sets the stiffness of the body's rotary spring number `constraintIndex` (from "
     "`CppAddRotarySpringCollisionConstraint`)."},
    {"CppSetRestAngleRotarySpringConstraint",
     JointSetter<RotarySpringC, &R::GetConstraintAsRotarySpring, &RotarySpringC::SetRestAngle>,
     kAction, VP_JOINT ", angle number", "",
     "Sets the rest angle, in radians, of the body's rotary spring number `constraintIndex`."},
    {"CppSetDampingRotarySpringConstraint",
     JointSetter<RotarySpringC, &R::GetConstraintAsRotarySpring, &RotarySpringC::SetDamping>,
     kAction, VP_JOINT ", damping number", "",
     "Sets the damping of the body's rotary spring number `constraintIndex`."},
    {"CppSetAnchor1PinJointConstraint",
     JointSetter<PinJointC, &R::GetConstraintAsPinJoint, &LinearConstraintC::SetAnchor1>, kAction,
     VP_JOINT ", x number, y number", "",
     "Moves the first body's anchor of pin joint `constraintIndex` to (x, y) in that body's "
     "frame."},
    {"CppSetAnchor2PinJointConstraint",
     JointSetter<PinJointC, &R::GetConstraintAsPinJoint, &LinearConstraintC::SetAnchor2>, kAction,
     VP_JOINT ", x number, y number", "",
     "Moves the second body's anchor of pin joint `constraintIndex` to (x, y) in that body's "
     "frame."},
    {"CppSetLengthPinJointConstraint",
     JointSetter<PinJointC, &R::GetConstraintAsPinJoint, &PinJointC::SetLength>, kAction,
     VP_JOINT ", length number", "",
     "Sets the distance, in world units, that pin joint `constraintIndex` keeps between its "
     "anchors."},
    {"CppSetAnchor1PivotJointConstraint",
     JointSetter<PivotJointC, &R::GetConstraintAsPivotJoint, &LinearConstraintC::SetAnchor1>,
     kAction, VP_JOINT ", x number, y number", "",
     "Moves the first body's anchor of pivot joint `constraintIndex` to (x, y) in that body's "
     "frame."},
    {"CppSetAnchor2PivotJointConstraint",
     JointSetter<PivotJointC, &R::GetConstraintAsPivotJoint, &LinearConstraintC::SetAnchor2>,
     kAction, VP_JOINT ", x number, y number", "",
     "Moves the second body's anchor of pivot joint `constraintIndex` to (x, y) in that body's "
     "frame."},
    {"CppSetRestDistanceSpringConstraint",
     JointSetter<SpringC, &R::GetConstraintAsSpring, &SpringC::SetRestLength>, kAction,
     VP_JOINT ", distance number", "",
     "Sets the rest length, in world units, of spring `constraintIndex`."},
    {"CppSetStiffnessSpringConstraint",
     JointSetter<SpringC, &R::GetConstraintAsSpring, &SpringC::SetStiffness>, kAction,
     VP_JOINT ", stiffness number", "", "Sets the stiffness of spring `constraintIndex`."},
    {"CppSetDampingSpringConstraint",
     JointSetter<SpringC, &R::GetConstraintAsSpring, &SpringC::SetDamping>, kAction,
     VP_JOINT ", damping number", "", "Sets the damping of spring `constraintIndex`.",
     "LuaSetStiffnessDampingConstraint"},
    {"CppSetAnchor1SpringConstraint",
     JointSetter<SpringC, &R::GetConstraintAsSpring, &LinearConstraintC::SetAnchor1>, kAction,
     VP_JOINT ", x number, y number", "",
     "Moves the first body's anchor of spring `constraintIndex` to (x, y) in that body's frame."},
    {"CppSetAnchor2SpringConstraint",
     JointSetter<SpringC, &R::GetConstraintAsSpring, &LinearConstraintC::SetAnchor2>, kAction,
     VP_JOINT ", x number, y number", "",
     "Moves the second body's anchor of spring `constraintIndex` to (x, y) in that body's frame."},
};

#undef VP_JOINT

}  // namespace

const ScriptLibraryC kConstraintLibrary = {
    "constraint",
    "BuildConstraintLibrary",
    kFunctions,
    {},
    "Tunes the joints made by the collision library's `CppAdd...CollisionConstraint` calls: each "
    "call names the first body (the identity triple) and the joint's index in that body's joint "
    "list; a joint of another kind than the call's is refused."};
