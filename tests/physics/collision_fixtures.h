#pragma once
// An initialised collision space that is released with the test, and makers for the usual
// components: a static floor whose top is at y = 0 and unit boxes dropped on it.

#include <gtest/gtest.h>

#include "physics/collision_space.h"

namespace collisiontest {

struct SpaceFixture : testing::Test {
  RigidCollisionSpaceC space{0};

  SpaceFixture() {
    space.Initialize();
    space.debugDraw = 0;
  }
  ~SpaceFixture() override { space.Release(); }

  static RigidCollisionShapeC* Rigid(const RefC<CollisionShapeC>& ref) {
    return ref.IsNull() ? nullptr : static_cast<RigidCollisionShapeC*>(ref.Get());
  }
  RigidCollisionShapeC* Dynamic(float x, float y, int32_t host1 = 0, int32_t host2 = 0,
                                float mass = 1.0f) {
    return Rigid(space.CreateBody(x, y, 0.0f, mass, space.ComputeMomentForBox(mass, 1.0f, 1.0f),
                                  host1, host2));
  }
  // A unit box at (x, y), in the world.
  RigidCollisionShapeC* Box(float x, float y, int32_t host1 = 0, int32_t host2 = 0) {
    RigidCollisionShapeC* box = Dynamic(x, y, host1, host2);
    box->AddBoxShape(1.0f, 1.0f, 0.0f, 0.7f);
    box->EnableCollisionDetectionAndResponse();
    return box;
  }
  // A static slab 40 wide and 2 high, its top at y = 0, in the world.
  RigidCollisionShapeC* Floor(int32_t host1 = 0, int32_t host2 = 0) {
    RigidCollisionShapeC* floor =
        Rigid(space.CreateStaticBody(0.0f, -1.0f, 0.0f, 0.0f, 0.0f, host1, host2));
    floor->AddBoxShape(40.0f, 2.0f, 0.0f, 0.7f);
    floor->EnableCollisionDetectionAndResponse();
    return floor;
  }
  void Run(int steps) {
    for (int i = 0; i < steps; i++) space.Step(1.0 / 60.0);
  }
};

}  // namespace collisiontest
