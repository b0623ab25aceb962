/*
 * Tests the rigid collision component through its public calls and through the rigid-body
 * library's own reads of its parts. Covered are refusal of bad arguments, scaling and offsets of
 * parts, layer and group propagation, point queries, forces, coordinate transforms, insertion and
 * removal, and rogue collision. A Snapshot records every value a refused call must leave
 * untouched. The refusal test compares a snapshot from before and after each bad call, along with
 * the exact report printed. Helpers read part vertices and radii from the library, so the checks
 * see what the world actually simulates.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "collision_fixtures.h"
#include "physics/collision_space.h"
#include "tests/support/report_text.h"
#include "tests/support/test_support.h"

namespace {

using collisiontest::SpaceFixture;
using vptest::ErrorText;
using vptest::StdoutCapture;

using CollisionShape = SpaceFixture;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Reads a polygon part's vertices in body-local coordinates, narrowed to float so they compare
// directly with Vector2 lists.
std::vector<Vector2> LocalVerts(const rbShape* part) {
  std::vector<Vector2> verts;
  for (int i = 0; i < rbPolyShapeGetNumVerts(part); i++) {
    const rbVec2 v = rbPolyShapeReadVert(part, i);
    verts.push_back({static_cast<float>(v.x), static_cast<float>(v.y)});
  }
  return verts;
}

// Everything a refused call must leave as it was.
struct Snapshot {
  // The space's body-slot count and default layers, so refused creations and layer calls are shown
  // to leave the space alone too.
  uint32_t slots;
  uint32_t defaultLayers;
  int parts;
  float mass;
  float moment;
  Vector4 position;
  Vector4 velocity;
  float angularVelocity;
  uint32_t layers;
  uint32_t exceptionLayers;
  // Vertices of part 0 and the radius of part 1; these rely on the component holding a box first
  // and a circle second.
  std::vector<Vector2> boxVerts;
  double radius;
  // Defaulted memberwise equality, including the vertex vector. Every value compared is finite, so
  // NaN inequality never breaks the comparison.
  bool operator==(const Snapshot&) const = default;
};

// Part 0 is read as a polygon and part 1 as a circle, matching the order in which the refusal test
// builds each component.
Snapshot Take(const RigidCollisionSpaceC& space, const RigidCollisionShapeC& c) {
  return {space.GetNumBodySlots(),
          space.GetDefaultLayers(),
          c.GetNumComponents(),
          c.GetMass(),
          c.GetMomentOfInertia(),
          c.GetPosition(),
          c.GetVelocity(),
          c.GetAngularVelocity(),
          c.GetLayers(),
          c.GetMaskExceptionLayers(),
          LocalVerts(c.GetShapeComponent(0).Get()),
          rbCircleShapeReadRadius(c.GetShapeComponent(1).Get())};
}

// Name is the trace label, call makes the bad request, and output is the exact stdout it must
// print.
struct RefusalRow {
  const char* name;
  std::function<void(RigidCollisionSpaceC&, RigidCollisionShapeC&)> call;
  std::string output;
};

// Every value the library would end the process over, and every value the layer refuses by
// rule, stops at the layer with its report and changes nothing.
TEST_F(CollisionShape, RefusedCallsReportAndLeaveTheSpaceUnchanged) {
  // The refused value is printed after this text, as in 0, -1, nan or inf.
  const std::string kMass = " mass must be a finite number above 0, mass was: ";
  const std::string kMoment =
      " moment of inertia must be a finite number above 0 (or -1 for an infinite moment), was: ";
  const std::string kLayer =
      " cannot use value: 32. Only up to layer 31 allowed in call to CallFuncOnLayerSet()";
  // Builds the report for a non-finite argument, which names the method both as the source and in
  // the message.
  auto notFinite = [](const std::string& method) {
    return ErrorText(method, " refused a value that is not a finite number in call to " + method);
  };
  const std::string kTriangle =
      ErrorText("RigidCollisionShapeC::AddTriangleShape",
                " unable to allocate new triangle shape from the rigid-body library in "
                "RigidCollisionShapeC::AddTriangleShape() (check winding order)!");
  const std::string kSegment =
      ErrorText("RigidCollisionShapeC::AddSegmentShape",
                " unable to allocate new segment shape from the rigid-body library in "
                "RigidCollisionShapeC::AddSegmentShape()!");
  // Returns a row call that tries to create a body and expects a null reference back.
  auto create = [](float x, float mass, float moment) {
    return [=](RigidCollisionSpaceC& s, RigidCollisionShapeC&) {
      EXPECT_TRUE(s.CreateBody(x, 0, 0, mass, moment, 0, 0).IsNull());
    };
  };
  const RefusalRow rows[] = {
      {"zero mass", create(0, 0, 1), ErrorText("RigidCollisionSpaceC::CreateBody", kMass + "0")},
      {"negative mass", create(0, -1, 1),
       ErrorText("RigidCollisionSpaceC::CreateBody", kMass + "-1")},
      {"NaN mass", create(0, kNaN, 1),
       ErrorText("RigidCollisionSpaceC::CreateBody", kMass + "nan")},
      {"zero moment", create(0, 1, 0),
       ErrorText("RigidCollisionSpaceC::CreateBody", kMoment + "0")},
      {"negative moment", create(0, 1, -2),
       ErrorText("RigidCollisionSpaceC::CreateBody", kMoment + "-2")},
      {"infinite moment given as a number", create(0, 1, kInf),
       ErrorText("RigidCollisionSpaceC::CreateBody", kMoment + "inf")},
      {"NaN position", create(kNaN, 1, 1),
       ErrorText("RigidCollisionSpaceC::CreateBody",
                 " position and angle must be finite numbers, were: (nan, 0), 0")},
      {"default layer 32",
       [](RigidCollisionSpaceC& s, RigidCollisionShapeC&) { s.EnableDefaultLayer(32); },
       ErrorText("CallFuncOnLayerSet", kLayer)},
      {"layer 32", [](RigidCollisionSpaceC&, RigidCollisionShapeC& c) { c.EnableLayer(32); },
       ErrorText("CallFuncOnLayerSet", kLayer)},
      {"mask-exception layer 32",
       [](RigidCollisionSpaceC&, RigidCollisionShapeC& c) { c.EnableMaskExceptionLayer(32); },
       ErrorText("CallFuncOnLayerSet", kLayer)},
      {"zero radius",
       [](RigidCollisionSpaceC&, RigidCollisionShapeC& c) {
         // The refused add returns 3, matching the three parts already present, and adds no part.
         EXPECT_EQ(c.AddCircleShape(0, 0, 0, 0, 0), 3);
       },
       ErrorText("RigidCollisionShapeC::AddCircleShape",
                 " radius cannot be negative or 0 in RigidCollisionShapeC::AddCircleShape. Radius "
                 "was: 0")},
      {"NaN circle offset",
       [](RigidCollisionSpaceC&, RigidCollisionShapeC& c) {
         EXPECT_EQ(c.AddCircleShape(kNaN, 0, 1, 0, 0), 3);
       },
       notFinite("RigidCollisionShapeC::AddCircleShape")},
      {"box of width 0",
       [](RigidCollisionSpaceC&, RigidCollisionShapeC& c) {
         EXPECT_EQ(c.AddBoxShape(0, 2, 0, 0), 3);
       },
       ErrorText("RigidCollisionShapeC::AddBoxShape",
                 " width or height cannot be negative or 0 in RigidCollisionShapeC::AddBoxShape. "
                 "Dimensons were: "
                 "(0, 2)")},
      {"segment of thickness 0",
       [](RigidCollisionSpaceC&, RigidCollisionShapeC& c) {
         EXPECT_EQ(c.AddSegmentShape({0, 0}, {1, 0}, 0, 0, 0), 3);
       },
       ErrorText("RigidCollisionShapeC::AddSegmentShape",
                 " thickness cannot be negative or 0 in RigidCollisionShapeC::AddSegmentShape. "
                 "Thickness was: (0)")},
      {"segment of length 0",
       [](RigidCollisionSpaceC&, RigidCollisionShapeC& c) {
         // Equal end points give a segment the library will not create, so the report is about
         // allocation rather than a named rule.
         EXPECT_EQ(c.AddSegmentShape({1, 1}, {1, 1}, 0.5f, 0, 0), 3);
       },
       kSegment},
      {"counter-clockwise triangle",
       [](RigidCollisionSpaceC&, RigidCollisionShapeC& c) {
         // These points wind counter-clockwise and are refused, with a report that hints at
         // winding order.
         EXPECT_EQ(c.AddTriangleShape({0, 0}, {1, 0}, {0, 1}, 0, 0), 3);
       },
       kTriangle},
      {"collinear triangle",
       [](RigidCollisionSpaceC&, RigidCollisionShapeC& c) {
         // Collinear points enclose no area, so the library refuses them with the same report.
         EXPECT_EQ(c.AddTriangleShape({0, 0}, {1, 1}, {2, 2}, 0, 0), 3);
       },
       kTriangle},
      {"scaling a segment",
       [](RigidCollisionSpaceC&, RigidCollisionShapeC& c) { c.SetComponentScale(2, 2, 2); },
       ErrorText("RigidCollisionShapeC::SetComponentScale",
                 " cannot scale component with index: 2, it is a segment")},
      {"scaling a box to no width",
       [](RigidCollisionSpaceC&, RigidCollisionShapeC& c) { c.SetComponentScale(0, 0, 1); },
       ErrorText("RigidCollisionShapeC::SetComponentScale",
                 " invalid scale passed to CollisionShapeC::SetComponentScale(): 0, 1")},
      {"negative part index",
       [](RigidCollisionSpaceC&, RigidCollisionShapeC& c) { c.SetComponentFriction(-1, 1); },
       ErrorText("RigidCollisionShapeC::GetShapeIndexSafe",
                 " shape index was out of bounds for function: "
                 "RigidCollisionShapeC::SetComponentFriction. Index "
                 "was: -1")},
      {"negative surface-velocity index",
       [](RigidCollisionSpaceC&, RigidCollisionShapeC& c) {
         c.SetSurfaceVelocity(-1, {1, 1});
       },
       ErrorText("RigidCollisionShapeC::SetSurfaceVelocity",
                 " shape index is invalid in call to: SetSurfaceVelocity(): -1")},
      {"zero mass later", [](RigidCollisionSpaceC&, RigidCollisionShapeC& c) { c.SetMass(0); },
       ErrorText("RigidCollisionShapeC::SetMass", kMass + "0")},
      {"zero moment later",
       [](RigidCollisionSpaceC&, RigidCollisionShapeC& c) { c.SetMomentOfInertia(0); },
       ErrorText("RigidCollisionShapeC::SetMomentOfInertia", kMoment + "0")},
      {"negative moment later",
       [](RigidCollisionSpaceC&, RigidCollisionShapeC& c) { c.SetMomentOfInertia(-2); },
       ErrorText("RigidCollisionShapeC::SetMomentOfInertia",
                 " moment of inertia cannot be set below 0!")},
      {"infinite position",
       [](RigidCollisionSpaceC&, RigidCollisionShapeC& c) {
         // An infinite coordinate is refused before it reaches the body.
         c.SetPosition({kInf, 0});
       },
       notFinite("RigidCollisionShapeC::SetPosition")},
      {"NaN impulse",
       [](RigidCollisionSpaceC&, RigidCollisionShapeC& c) {
         c.ApplyImpulse({kNaN, 0}, {0, 0});
       },
       notFinite("RigidCollisionShapeC::ApplyImpulse")},
      {"NaN gravity basis",
       [](RigidCollisionSpaceC&, RigidCollisionShapeC& c) {
         c.SetGravityBasisA({kNaN, 0}, {0, 1});
       },
       notFinite("RigidCollisionShapeC::SetResponseProxyBasisX")},
  };
  // Each row gets a fresh component at (1, 2) with a box, a circle and a segment in that order,
  // the layout Take and the index rows rely on.
  for (const RefusalRow& row : rows) {
    SCOPED_TRACE(row.name);
    RigidCollisionShapeC* c = Dynamic(1, 2);
    c->AddBoxShape(4, 2, 0, 0);
    c->AddCircleShape(0, 0, 1, 0, 0);
    c->AddSegmentShape({0, 0}, {1, 0}, 0.1f, 0, 0);
    c->EnableCollisionDetectionAndResponse();
    const Snapshot before = Take(space, *c);
    {
      StdoutCapture out;
      row.call(space, *c);
      EXPECT_EQ(out.Text(), row.output);
    }
    // The whole snapshot must match, so a refusal that changed any one field would fail here.
    EXPECT_TRUE(Take(space, *c) == before);
    // Stepping once more shows the world still runs after the refusal.
    Run(1);  // the world is still sound
  }
}

TEST_F(CollisionShape, ScalingStartsFromTheAddedVerticesAndCirclesTakeTheLargerScale) {
  RigidCollisionShapeC* c = Dynamic(0, 0);
  c->AddBoxShape(4, 2, 0, 0);
  c->AddCircleShape(0, 0, 1, 0, 0);
  // A 4x2 box gives corners at plus or minus 2 and plus or minus 1, listed from the top left
  // clockwise.
  EXPECT_EQ(c->VertexList(0), (std::vector<Vector2>{{-2, 1}, {2, 1}, {2, -1}, {-2, -1}}));

  // Scaling by (2, 3) starts from the added corners: (-2, 1) becomes (-4, 3).
  c->SetComponentScale(0, 2, 3);
  EXPECT_EQ(LocalVerts(c->GetShapeComponent(0).Get()),
            (std::vector<Vector2>{{-4, 3}, {4, 3}, {4, -3}, {-4, -3}}));
  // Scaling back to (1, 1) restores the added corners exactly, which shows scales do not
  // accumulate.
  c->SetComponentScale(0, 1, 1);
  EXPECT_EQ(LocalVerts(c->GetShapeComponent(0).Get()), c->VertexList(0));

  // A circle takes the larger of its two scales: a radius of 1 becomes 2.
  c->SetComponentScale(1, 0.5f, 2);
  EXPECT_EQ(rbCircleShapeReadRadius(c->GetShapeComponent(1).Get()), 2.0);

  StdoutCapture out;
  // A negative scale is refused with a report, captured here, and sets the invalid-scale flag. The
  // next valid scale clears the flag.
  c->SetComponentScale(0, -1, 1);
  EXPECT_TRUE(c->InvalidScale());
  c->SetComponentScale(0, 1, 1);
  EXPECT_FALSE(c->InvalidScale());
}

TEST_F(CollisionShape, AnOffsetMovesOnlyItsOwnPart) {
  RigidCollisionShapeC* c = Dynamic(0, 0);
  c->AddBoxShape(2, 2, 0, 0);
  c->AddBoxShape(2, 2, 0, 0);
  const std::vector<Vector2> added = LocalVerts(c->GetShapeComponent(0).Get());
  // Part 1's corners at plus or minus 1 shift by 2 in x, to x 1..3. Part 0 keeps its added
  // corners.
  c->SetComponentOffset(1, 2, 0);
  EXPECT_EQ(LocalVerts(c->GetShapeComponent(0).Get()), added);
  EXPECT_EQ(LocalVerts(c->GetShapeComponent(1).Get()),
            (std::vector<Vector2>{{1, 1}, {3, 1}, {3, -1}, {1, -1}}));
}

TEST_F(CollisionShape, LayersAndGroupReachEveryPart) {
  RigidCollisionShapeC* c = Dynamic(0, 0);
  {
    StdoutCapture out;
    // With no parts, SetGroup prints a report and changes nothing.
    c->SetGroup(5);
    EXPECT_EQ(
        out.Text(),
        ErrorText(
            "RigidCollisionShapeC::SetGroup",
            " cannot call to RigidCollisionShapeC::EnableLayer() on a shape with no objects!"));
  }
  c->AddBoxShape(1, 1, 0, 0);
  c->AddCircleShape(0, 0, 1, 0, 0);
  // The group is set on the two parts present. The third part is added afterwards and starts in
  // group 0, while the component still reports 5.
  c->SetGroup(5);
  c->AddCircleShape(1, 0, 1, 0, 0);
  EXPECT_EQ(c->GetGroup(), 5u);
  EXPECT_EQ(c->GetShapeComponent(1).Get()->group, 5u);
  EXPECT_EQ(c->GetShapeComponent(2).Get()->group, 0u);  // parts added later start in group 0

  // Layer 3 is bit 3, a value of 8, and it reaches all three parts, including the one added after
  // SetGroup.
  c->SetLayer(3);
  for (int i = 0; i < 3; i++) EXPECT_EQ(c->GetShapeComponent(i).Get()->layers, 8u);
  StdoutCapture out;
  // Layer 40 is out of range and reported. Afterwards the layers read 0 on the component and on
  // every part.
  c->SetLayer(40);
  EXPECT_EQ(
      out.Text(),
      ErrorText(
          "CallFuncOnLayerSet",
          " cannot use value: 40. Only up to layer 31 allowed in call to CallFuncOnLayerSet()"));
  EXPECT_EQ(c->GetLayers(), 0u);
  for (int i = 0; i < 3; i++) EXPECT_EQ(c->GetShapeComponent(i).Get()->layers, 0u);
}

// The part reported is the one farthest from the point, so a point inside only the first of
// two overlapping circles is not inside the component.
TEST_F(CollisionShape, PointQueryAnswersForTheFarthestPart) {
  // Circles of radius 1 centred at x 0 and x 1.5 overlap on x 0.5..1.
  RigidCollisionShapeC* c = Dynamic(0, 0);
  c->AddCircleShape(0, 0, 1, 0, 0);
  c->AddCircleShape(1.5f, 0, 1, 0, 0);
  float distance = 0;
  Vector2 nearest;
  int index = -1;
  // At x = -0.8 the point is 0.2 inside circle 0 but 1.3 outside circle 1. Part 1 is the farther,
  // so the answer is false with a distance of 1.3.
  EXPECT_FALSE(c->GetPointQuery({-0.8f, 0}, distance, nearest, index));
  EXPECT_EQ(index, 1);
  EXPECT_NEAR(distance, 1.3f, 1e-5f);
  // At x = 0.75 both circles give a distance of -0.25. Part 0 wins the tie, and its nearest
  // surface point is at x = 1.
  EXPECT_TRUE(c->GetPointQuery({0.75f, 0}, distance, nearest, index));
  EXPECT_EQ(index, 0);  // the first of equals
  EXPECT_NEAR(nearest.x, 1.0f, 1e-5f);
}

TEST_F(CollisionShape, ResetForcesStopsLinearMotionButNotSpinning) {
  RigidCollisionShapeC* c = Dynamic(0, 0);
  c->AddBoxShape(1, 1, 0, 0);
  // A velocity of (3, 4), a spin of 2, and a force applied off-centre, which also puts torque on
  // the body.
  c->SetVelocity({3, 4});
  c->SetAngularVelocity(2);
  c->ApplyForce({10, 0}, {0, 1});
  c->ResetForces();
  // Linear velocity comes back as zero, with a w of 1, and the body's force and torque are
  // cleared, while the spin of 2 remains.
  EXPECT_EQ(c->GetVelocity(), (Vector4{0, 0, 0, 1}));
  EXPECT_EQ(c->GetAngularVelocity(), 2.0f);
  EXPECT_EQ(c->Body()->f.x, 0.0);
  EXPECT_EQ(c->Body()->t, 0.0);
}

TEST_F(CollisionShape, SpaceAndBodyTransformsAreInverses) {
  RigidCollisionShapeC* c = Dynamic(3, -2);
  // The body sits at (3, -2), turned 0.5 radians.
  c->SetRotation(0.5f);
  const Vector2 local = c->WorldToBodySpace({4, 1});
  const Vector2 back = c->BodyToWorldSpace(local);
  EXPECT_NEAR(back.x, 4.0f, 1e-5f);
  EXPECT_NEAR(back.y, 1.0f, 1e-5f);
  // The body's unit x axis lands at its position plus (cos 0.5, sin 0.5).
  const Vector2 axis = c->BodyToWorldSpace({1, 0});
  EXPECT_NEAR(axis.x, 3.0f + std::cos(0.5f), 1e-5f);
  EXPECT_NEAR(axis.y, -2.0f + std::sin(0.5f), 1e-5f);
}

// Parts join the world with their component, also when added afterwards; removal and deletion
// take out exactly what is in.
TEST_F(CollisionShape, InsertionAndRemovalFollowTheComponent) {
  Floor();
  RigidCollisionShapeC* c = Dynamic(0, 3);
  c->AddCircleShape(0, 0, 0.5f, 0, 0);
  rbSpace* world = space.World();
  // Before enabling, the part has no space.
  EXPECT_EQ(c->GetShapeComponent(0).Get()->space, nullptr);
  c->EnableCollisionDetectionAndResponse();
  EXPECT_EQ(c->Body()->space, world);
  // A part added to a component already in the world joins the world at once.
  c->AddBoxShape(1, 1, 0, 0);
  EXPECT_EQ(c->GetShapeComponent(1).Get()->space, world);
  {
    StdoutCapture out;
    // Both calls are refused while the component is enabled, and each prints its own report.
    c->EnableCollisionAsRogue();
    c->Release();
    EXPECT_EQ(out.Text(),
              ErrorText("RigidCollisionShapeC::_AddToSpace",
                        " cannot call RigidCollisionShapeC::DisableCollisionDetectionAndResponse() "
                        "when when object is "
                        "enabled!") +
                  ErrorText("RigidCollisionShapeC::Release",
                            " cannot release a rigid-body collision shape in "
                            "RigidCollisionShapeC::Release() while "
                            "physics were enabled on that object!"));
  }
  Run(120);
  // The late box part has a half height of 0.5, so the body rests near y 0.5 on the floor's top,
  // within the slop.
  EXPECT_NEAR(c->GetPosition().y, 0.5f, 0.21f);  // the box part, added late, stands on the floor

  // Removal takes out the body and the late part together.
  c->RemoveFromSpace();
  EXPECT_EQ(c->Body()->space, nullptr);
  EXPECT_EQ(c->GetShapeComponent(1).Get()->space, nullptr);
  {
    StdoutCapture out;
    // A second removal has nothing to take out and prints a report.
    c->RemoveFromSpace();
    EXPECT_EQ(
        out.Text(),
        ErrorText("RigidCollisionShapeC::RemoveFromSpace",
                  " cannot call RigidCollisionShapeC::DisableCollisionDetectionAndResponse() when "
                  "when object is not enabled!"));
  }
  // The component is enabled again so DeleteBody takes out a component that is in the world, and
  // the step after it runs on what remains.
  c->EnableCollisionDetectionAndResponse();
  RefC<CollisionShapeC> ref = space.GetShapeFromBody(c->Body());
  space.DeleteBody(ref);
  Run(1);
}

// A rogue component's parts collide but its body is not simulated: gravity does not move it.
TEST_F(CollisionShape, ARogueComponentCollidesWithoutMoving) {
  RigidCollisionShapeC* rogue = Dynamic(0, 0);
  // A 4x1 box with its top at y 0.5.
  rogue->AddBoxShape(4, 1, 0, 0.7f);
  rogue->EnableCollisionAsRogue();
  // The box's bottom at 0.45 overlaps the rogue's top at 0.5.
  RigidCollisionShapeC* box = Box(0, 0.95f);
  Run(1);
  // The rogue body is not in the space, so gravity leaves it at y = 0, yet both sides record the
  // two corner contacts.
  EXPECT_EQ(rogue->GetPosition().y, 0.0f);
  EXPECT_EQ(rogue->Body()->space, nullptr);
  EXPECT_EQ(box->Records().size(), 2u);
  EXPECT_EQ(rogue->Records().size(), 2u);
}

}  // namespace
