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
// component for the joint as the kind `Get` expects: empty after the reports of whichever step
// found nothing.
template <class Joint, RefC<Joint> (RigidCollisionShapeC::*Get)(int) const>
RefC<Joint> JointOfKind(lua_State* state, const char* label, bool& read) {
  int index = 0;
  read = ReadArgs(state, label, index) && read;
  CollisionShapeC* zorvel = GetCollisionSafeSpc(state, label);
  if (zorvel == nullptr) return RefC<Joint>();
  return (static_cast<RigidCollisionShapeC*>(zorvel)->*Get)(index);
}

// One number handed to the joint's setter.
template <class Joint, RefC<Joint> (RigidCollisionShapeC::*Get)(int) const, void (Joint::*Set)(float)>
int ScalarSetter(lua_State* state, const char* label) {
  float value = 0.0f;
  bool read = ReadArgs(state, label, value);
  const RefC<Joint> joint = JointOfKind<Joint, Get>(state, label, read);
  if (joint.IsNull() || !read || !FiniteOrReport(label, label, {value})) return kScriptFailure;
  (joint.Get()->*Set)(value);
  return 0;
}

// An anchor (x, y) in its body's frame.
template <class Joint, RefC<Joint> (RigidCollisionShapeC::*Get)(int) const,
          void (LinearConstraintC::*Set)(const Vector2&)>
int AnchorSetter(lua_State* state, const char* label) {
  float x = 0.0f, y = 0.0f;
  bool read = ReadArgs(state, label, x, y);
  const RefC<Joint> joint = JointOfKind<Joint, Get>(state, label, read);
  if (joint.IsNull() || !read || !FiniteOrReport(label, label, {x, y})) return kScriptFailure;
  (joint.Get()->*Set)(Vector2{x, y});
  return 0;
}

using R = RigidCollisionShapeC;
constexpr auto kAction = ScriptFamilyE::kAction;

#define VP_JOINT VP_SCRIPT_IDENTITY ", constraintIndex integer"

constexpr ScriptFunctionRowC kFunctions[] = {
    {"CppSetStiffnessRotarySpringConstraint",
     ScalarSetter<RotarySpringC, &R::GetConstraintAsRotarySpring, &RotarySpringC::SetStiffness>, kAction,
     VP_JOINT ", stiffness number", ""},
    {"CppSetRestAngleRotarySpringConstraint",
     ScalarSetter<RotarySpringC, &R::GetConstraintAsRotarySpring, &RotarySpringC::SetRestAngle>, kAction,
     VP_JOINT ", angle number", ""},
    {"CppSetDampingRotarySpringConstraint",
     ScalarSetter<RotarySpringC, &R::GetConstraintAsRotarySpring, &RotarySpringC::SetDamping>, kAction,
     VP_JOINT ", damping number", ""},
    {"CppSetAnchor1PinJointConstraint",
     AnchorSetter<PinJointC, &R::GetConstraintAsPinJoint, &LinearConstraintC::SetAnchor1>, kAction,
     VP_JOINT ", x number, y number", ""},
    {"CppSetAnchor2PinJointConstraint",
     AnchorSetter<PinJointC, &R::GetConstraintAsPinJoint, &LinearConstraintC::SetAnchor2>, kAction,
     VP_JOINT ", x number, y number", ""},
    {"CppSetLengthPinJointConstraint",
     ScalarSetter<PinJointC, &R::GetConstraintAsPinJoint, &PinJointC::SetLength>, kAction,
     VP_JOINT ", length number", ""},
    {"CppSetAnchor1PivotJointConstraint",
     AnchorSetter<PivotJointC, &R::GetConstraintAsPivotJoint, &LinearConstraintC::SetAnchor1>, kAction,
     VP_JOINT ", x number, y number", ""},
    {"CppSetAnchor2PivotJointConstraint",
     AnchorSetter<PivotJointC, &R::GetConstraintAsPivotJoint, &LinearConstraintC::SetAnchor2>, kAction,
     VP_JOINT ", x number, y number", ""},
    {"CppSetRestDistanceSpringConstraint",
     ScalarSetter<SpringC, &R::GetConstraintAsSpring, &SpringC::SetRestLength>, kAction,
     VP_JOINT ", distance number", ""},
    {"CppSetStiffnessSpringConstraint",
     ScalarSetter<SpringC, &R::GetConstraintAsSpring, &SpringC::SetStiffness>, kAction,
     VP_JOINT ", stiffness number", ""},
    {"CppSetDampingSpringConstraint",
     ScalarSetter<SpringC, &R::GetConstraintAsSpring, &SpringC::SetDamping>, kAction,
     VP_JOINT ", damping number", "", "LuaSetStiffnessDampingConstraint"},
    {"CppSetAnchor1SpringConstraint",
     AnchorSetter<SpringC, &R::GetConstraintAsSpring, &LinearConstraintC::SetAnchor1>, kAction,
     VP_JOINT ", x number, y number", ""},
    {"CppSetAnchor2SpringConstraint",
     AnchorSetter<SpringC, &R::GetConstraintAsSpring, &LinearConstraintC::SetAnchor2>, kAction,
     VP_JOINT ", x number, y number", ""},
};

#undef VP_JOINT

}  // namespace

const ScriptLibraryC kConstraintLibrary = {"constraint", "BuildConstraintLibrary", kFunctions};
