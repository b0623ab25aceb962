/*
 * Checks constraints between bodies of a rigid collision space: pin and pivot joints, damped and
 * rotary springs. The fixture joins a static hook and a unit-mass bob, steps the world at 1/60 s
 * and compares positions against simple physics: rod lengths kept, a spring's sag under gravity, a
 * rotary spring's return to rest. `indexA` and `indexB` receive the new constraint's slot in each
 * shape's list; they are left untouched on refusal, and a dead slot is never reused. Other tests
 * compare the exact error text of refused calls, write through setters into the library's records,
 * and delete bodies to see their constraints removed from every partner and from the world.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "collision_fixtures.h"
#include "physics/collision_space.h"
#include "physics/rigid/damped_spring.h"
#include "physics/rigid/pin_joint.h"
#include "tests/support/report_text.h"
#include "tests/support/test_support.h"

namespace {

using collisiontest::SpaceFixture;
using vptest::ErrorText;
using vptest::StdoutCapture;

// Planar distance: z and w are ignored.
float Distance(const Vector4& a, const Vector4& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// A static hook at (0, 10) and a bob (a circle of mass 1) three units to its right.
struct CollisionConstraint : SpaceFixture {
  RefC<CollisionShapeC> hook;
  RefC<CollisionShapeC> bob;
  // Starts at -1 so a refused creation, which leaves it untouched, is visible.
  int indexA = -1;
  int indexB = -1;

  CollisionConstraint() {
    hook = space.CreateStaticBody(0.0f, 10.0f, 0.0f, 0.0f, 0.0f, 1, 10);
    hook->AddCircleShape(0.0f, 0.0f, 0.1f, 0.0f, 0.5f);
    hook->EnableCollisionDetectionAndResponse();
    bob = Ball(3.0f, 10.0f, 2);
  }
  // Runs before the base destructor releases the space, so both refs are dropped while their space
  // is still alive.
  ~CollisionConstraint() override {
    hook = nullptr;
    bob = nullptr;
  }
  // A circle of radius 0.5 and mass 1, host ids `host` and `host * 10`; a negative moment gives a
  // body that cannot turn.
  RefC<CollisionShapeC> Ball(float x, float y, int32_t host, float moment = 0.125f) {
    RefC<CollisionShapeC> ball = space.CreateBody(x, y, 0.0f, 1.0f, moment, host, host * 10);
    ball->AddCircleShape(0.0f, 0.0f, 0.5f, 0.0f, 0.5f);
    ball->EnableCollisionDetectionAndResponse();
    return ball;
  }
  RigidCollisionShapeC& R(const RefC<CollisionShapeC>& ref) { return *Rigid(ref); }
  // Counts entries still alive in the space's constraint cache, whichever shapes they join.
  size_t LiveConstraints() { return space.ConstraintCache().GetNumAlive(); }
};

// The bob swings down on each kind of rod; the rod keeps its length within tolerance all the way.
TEST_F(CollisionConstraint, PendulumsKeepTheirLengthOnEveryRigidJoint) {
  space.DeleteBody(bob);  // each pendulum brings its own bob
  for (int kind = 0; kind < 2; kind++) {
    SCOPED_TRACE(kind == 0 ? "pin joint" : "pivot joint");
    RefC<CollisionShapeC> ball = Ball(3.0f, 10.0f, 5 + kind);
    // The pin anchors both centres, so its length is the starting distance 3; the pivot anchors
    // the hook's centre, which sits at (-3, 0) in the ball's frame.
    ASSERT_TRUE((kind == 0 ? space.CreatePinJoint(hook, ball, {0, 0}, {0, 0}, indexA, indexB)
                           : space.CreatePivotJoint(hook, ball, {0, 0}, {-3, 0}, indexA, indexB))
                    .IsValid());
    // Starts at the release height, 10; dropping below 7.5 shows the bob swung rather than hung
    // still.
    float lowest = 10.0f;
    for (int step = 0; step < 90; step++) {
      Run(1);
      EXPECT_NEAR(Distance(hook->GetPosition(), ball->GetPosition()), 3.0f, 0.05f)
          << "step " << step;
      lowest = std::fmin(lowest, ball->GetPosition().y);
    }
    EXPECT_LT(lowest, 7.5f);  // it really swung down
    space.DeleteBody(ball);
  }
}

TEST_F(CollisionConstraint, ASpringHangsItsBobAtRestLengthPlusTheStretchOfItsWeight) {
  // Placed 4 below the hook, one more than the rest length of 3, so the spring acts vertically and
  // x stays 0.
  bob->SetPosition({0.0f, 6.0f});  // stretched by one unit, straight below the hook
  ASSERT_TRUE(
      space.CreateSpring(hook, bob, {0, 0}, {0, 0}, 3.0f, 200.0f, 5.0f, indexA, indexB).IsValid());
  Run(20);
  EXPECT_GT(bob->GetPosition().y, 6.5f);  // pulled up
  Run(580);
  const Vector4 p = bob->GetPosition();
  EXPECT_NEAR(p.x, 0.0f, 1e-4f);
  // Gravity 19.6 on mass 1 stretches a stiffness of 200 by 0.098.
  EXPECT_NEAR(Distance(hook->GetPosition(), p), 3.098f, 0.02f);
  // The spring still carries the bob's weight at rest, so its impulse is nonzero.
  EXPECT_NE(R(hook).GetConstraintAsSpring(0)->GetImpulse(), 0.0f);
}

TEST_F(CollisionConstraint, ARotarySpringTurnsTheBodyBackToTheRestAngle) {
  bob->SetRotation(1.0f);
  ASSERT_TRUE(space.CreateRotarySpring(hook, bob, 0.0f, 50.0f, 2.0f, indexA, indexB).IsValid());
  // 600 steps at 1/60 s is 10 s for a stiffness of 50 and damping of 2 to bring one radian back to
  // 0.
  Run(600);
  EXPECT_NEAR(bob->GetRotation(), 0.0f, 0.02f);
}

TEST_F(CollisionConstraint, RefusedPairsGiveAnEmptyHandleAndLeaveTheListsAlone) {
  RefC<CollisionShapeC> wall = space.CreateStaticBody(5.0f, 0.0f, 0.0f, 0.0f, 0.0f, 3, 30);
  RefC<CollisionShapeC> fixedA = Ball(10.0f, 10.0f, 4, -1.0f);  // infinite moments
  RefC<CollisionShapeC> fixedB = Ball(12.0f, 10.0f, 5, -1.0f);
  // A second space with its own world, so `foreign` belongs to a different space than `bob`.
  RigidCollisionSpaceC other(0);
  other.Initialize();
  RefC<CollisionShapeC> foreign = other.CreateBody(0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 6, 60);

  StdoutCapture out;
  EXPECT_FALSE(space.CreatePinJoint(hook, wall, {0, 0}, {0, 0}, indexA, indexB).IsValid());
  EXPECT_FALSE(
      space.CreateRotarySpring(fixedA, fixedB, 0.0f, 1.0f, 1.0f, indexA, indexB).IsValid());
  // Joining two static bodies, or a rotary spring between two bodies that cannot turn, fails
  // without printing.
  EXPECT_EQ(out.Text(), "");  // these two are refused silently
  EXPECT_EQ(indexA, -1);
  EXPECT_FALSE(
      space.CreateSpring(bob, bob, {0, 0}, {1, 0}, 1.0f, 1.0f, 1.0f, indexA, indexB).IsValid());
  EXPECT_FALSE(space.CreatePivotJoint(bob, foreign, {0, 0}, {0, 0}, indexA, indexB).IsValid());
  EXPECT_FALSE(space.CreatePivotJoint(RefC<CollisionShapeC>(), bob, {0, 0}, {0, 0}, indexA, indexB)
                   .IsValid());
  EXPECT_EQ(
      out.Text(),
      ErrorText("RigidCollisionSpaceC::CreateSpring", " cannot join a collision shape to itself") +
          ErrorText("RigidCollisionSpaceC::CreatePivotJoint",
                    " cannot join collision shapes that do not both belong to this space") +
          ErrorText("RigidCollisionSpaceC::CreatePivotJoint",
                    " cannot join an empty collision shape reference"));
  EXPECT_EQ(indexA, -1);
  EXPECT_EQ(indexB, -1);
  for (const auto* shape : {&R(hook), &R(wall), &R(bob), &R(fixedA), &R(fixedB)})
    EXPECT_EQ(shape->GetNumConstraintHandles(), 0);
  EXPECT_EQ(LiveConstraints(), 0u);

  // A pivot joint between the two bodies that cannot turn is fine.
  EXPECT_TRUE(space.CreatePivotJoint(fixedA, fixedB, {0, 0}, {0, 0}, indexA, indexB).IsValid());
  EXPECT_EQ(indexA, 0);
  EXPECT_EQ(indexB, 0);
  // Dropped before `other` is released, as the fixture does with its own refs.
  foreign = nullptr;
  other.Release();
}

TEST_F(CollisionConstraint, HandleIndexesNeverShiftAndDeadOnesAreReported) {
  CollisionConstraintHandleC first =
      space.CreatePinJoint(hook, bob, {0, 0}, {0, 0}, indexA, indexB);
  EXPECT_EQ(indexA, 0);
  EXPECT_EQ(indexB, 0);
  // The deleted pin leaves slot 0 dead on both shapes; the spring takes slot 1 instead of reusing
  // it.
  space.DeleteConstraint(first);
  EXPECT_FALSE(first.IsValid());
  EXPECT_TRUE(
      space.CreateSpring(hook, bob, {0, 0}, {0, 0}, 3.0f, 1.0f, 1.0f, indexA, indexB).IsValid());
  EXPECT_EQ(indexA, 1);
  EXPECT_EQ(indexB, 1);
  EXPECT_EQ(LiveConstraints(), 1u);

  StdoutCapture out;
  EXPECT_FALSE(space.GetConstraintHandle(bob, 0).IsValid());
  EXPECT_FALSE(space.GetConstraintHandle(bob, 2).IsValid());
  EXPECT_TRUE(R(bob).GetConstraint(0, "Lua").IsNull());
  EXPECT_TRUE(R(bob).GetConstraint(-1, "Lua").IsNull());
  EXPECT_TRUE(R(bob).GetConstraintAsPinJoint(1).IsNull());
  const std::string get = "RigidCollisionShapeC::GetConstraintHandle";
  const std::string message = " passed invalid index to RigidCollisionShapeC::GetConstraint(): ";
  // Slot 0 is dead and 2 is past the list's length of two; -1 is out of range, and slot 1 holds a
  // spring (kind 1), not a pin.
  EXPECT_EQ(out.Text(), ErrorText(get, message + "0. Index referred to a dead constraint") +
                            ErrorText(get, message + "2. Max was: 2") +
                            ErrorText("RigidCollisionShapeC::GetConstraint",
                                      " index: 0 passed to function: Lua was referring to a handle "
                                      "that was no longer valid") +
                            ErrorText("RigidCollisionShapeC::GetConstraint",
                                      " index: -1 passed to function: Lua was out of range") +
                            ErrorText("GetConstraintAs",
                                      " index: 1 passed to function: "
                                      "RigidCollisionShapeC::GetConstraintAsPinJoint was referring "
                                      "to a constraint that was not correct type: type was: 1"));
  RefC<SpringC> spring = R(hook).GetConstraintAsSpring(1);
  ASSERT_FALSE(spring.IsNull());
  EXPECT_TRUE(spring->IsSpring());
  EXPECT_EQ(spring->GetKind(), 1);
  // Both shapes' slot 1 refer to the same cache entry.
  EXPECT_EQ(space.GetConstraintHandle(hook, 1).index, space.GetConstraintHandle(bob, 1).index);

  out.Clear();
  space.DeleteConstraint(first);  // already gone
  EXPECT_EQ(
      out.Text(),
      ErrorText("RigidCollisionSpaceC::DeleteConstraint",
                " passed handle to RigidCollisionSpaceC::DeleteConstraint() that was invalid"));
}

// On `bob`, slot 0 is the spring, 1 the pin and 2 the rotary spring, in creation order.
TEST_F(CollisionConstraint, SettersReachTheLibraryAndARotarySpringHasNoImpulse) {
  space.CreateSpring(hook, bob, {0, 0}, {0, 0}, 3.0f, 1.0f, 1.0f, indexA, indexB);
  space.CreatePinJoint(hook, bob, {0, 0}, {0, 0}, indexA, indexB);
  space.CreateRotarySpring(hook, bob, 0.0f, 1.0f, 1.0f, indexA, indexB);
  RefC<SpringC> spring = R(bob).GetConstraintAsSpring(0);
  spring->SetRestLength(4.5f);
  spring->SetStiffness(7.0f);
  spring->SetAnchor2({0.25f, 0.0f});
  // The cast relies on `Constraint()` pointing at the library's damped-spring record; the set
  // values are exact in float, so plain equality holds.
  const auto* record = reinterpret_cast<const rbDampedSpring*>(spring->Constraint());
  EXPECT_EQ(record->restLength, 4.5);
  EXPECT_EQ(record->stiffness, 7.0);
  EXPECT_EQ(record->anchr2.x, 0.25);
  RefC<PinJointC> pin = R(bob).GetConstraintAsPinJoint(1);
  EXPECT_EQ(reinterpret_cast<const rbPinJoint*>(pin->Constraint())->dist,
            3.0);  // the distance at creation
  pin->SetLength(2.0f);
  EXPECT_EQ(reinterpret_cast<const rbPinJoint*>(pin->Constraint())->dist, 2.0);

  StdoutCapture out;
  // A rotary spring reports no impulse: it returns 0 and prints a warning.
  EXPECT_EQ(R(bob).GetConstraintAsRotarySpring(2)->GetImpulse(), 0.0f);
  EXPECT_EQ(
      out.Text(),
      "WARNING: using RotarySpringC::GetImpulse(), a spring does not work with this function\n");
}

TEST_F(CollisionConstraint, ThePivotIsDrawnAtTheAnchorsMidpointInBodyASpace) {
  RefC<CollisionShapeC> turned =
      space.CreateBody(0.0f, 0.0f, static_cast<float>(M_PI / 2), 1.0f, 1.0f, 7, 70);
  RefC<CollisionShapeC> right = space.CreateBody(4.0f, 0.0f, 0.0f, 1.0f, 1.0f, 8, 80);
  space.CreatePivotJoint(turned, right, {0, 0}, {0, 0}, indexA, indexB);
  RefC<PivotJointC> pivot = R(turned).GetConstraintAsPivotJoint(0);
  // The anchors' world midpoint is (2, 0); in the frame of `turned`, rotated by pi/2, that is (0,
  // -2).
  EXPECT_NEAR(pivot->pivot.x, 0.0f, 1e-5f);
  EXPECT_NEAR(pivot->pivot.y, -2.0f, 1e-5f);

  space.DebugDraw();
  // The fixture turns the space's own drawing off, so shapes appear only once a component sets
  // `debugDraw`.
  EXPECT_TRUE(space.debugShapes.empty());  // no component asks for drawing
  right->debugDraw = 1;
  space.DebugDraw();
  EXPECT_FALSE(space.debugShapes.empty());
  ClearDebugShapes(space.debugShapes);
}

// Hook-bob pin takes slot 0 on both; bob-other spring takes bob's slot 1 and other's slot 0;
// hook-other pin takes slot 1 on both. Deleting `bob` must remove the first two from the partners,
// the cache and the library world.
TEST_F(CollisionConstraint, DeletingAComponentDeletesItsConstraintsEverywhere) {
  RefC<CollisionShapeC> other = Ball(-3.0f, 10.0f, 3);
  space.CreatePinJoint(hook, bob, {0, 0}, {0, 0}, indexA, indexB);
  space.CreateSpring(bob, other, {0, 0}, {0, 0}, 6.0f, 1.0f, 1.0f, indexA, indexB);
  space.CreatePinJoint(hook, other, {0, 0}, {0, 0}, indexA, indexB);
  EXPECT_EQ(space.World()->constraints->count, 3);

  StdoutCapture out;
  space.DeleteBody(bob);
  EXPECT_EQ(out.Text(), "");  // no lingering handles
  EXPECT_EQ(LiveConstraints(), 1u);
  EXPECT_EQ(space.World()->constraints->count, 1);
  EXPECT_FALSE(R(hook).GetConstraintHandle(0).IsValid());
  EXPECT_TRUE(R(hook).GetConstraintHandle(1).IsValid());
  EXPECT_FALSE(R(other).GetConstraintHandle(0).IsValid());
  EXPECT_EQ(R(hook).GetValidConstraintHandles().size(), 1u);
  Run(5);  // the world no longer reaches the freed body
}

// A wrapper never joined to bodies reports its release, and its impulse reads 0.
TEST(CollisionConstraintWrapper, ReleasingAWrapperWithoutAConstraintReportsAndDoesNothing) {
  StdoutCapture out;
  {
    PinJointC joint(0);
    joint.Release();
    EXPECT_EQ(joint.GetImpulse(), 0.0f);
  }
  // The destructor also runs at the brace, and the exact match shows it adds no second report.
  EXPECT_EQ(
      out.Text(),
      ErrorText(
          "CollisionConstraintC::Release",
          " called CollisionConstraintC::Release() on a constraint that was not initialized"));
}

}  // namespace
