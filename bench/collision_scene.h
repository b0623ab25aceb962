#pragma once
// The collision layer's benchmark scene: 1,000 dynamic bodies (boxes, circles and triangles in
// turn) dropped in rows of 50 onto a static terrain of 200 unit segments (x -100..100), in an
// area's collision space with the area's broad phase (spatial hash, cell size 10, 10000 cells).

#include <cmath>

#include "physics/collision_space.h"

namespace collisionbench {

constexpr double kDt = 1.0 / 60.0;
constexpr int kBodies = 1000;
constexpr int kSegments = 200;
constexpr float kFriction = 0.7f;

inline float TerrainY(int i) { return 2.0f * std::sin(static_cast<float>(i) * 0.3f); }

class SceneC {
 public:
  SceneC() {
    space.Initialize();
    space.UseSpatialHash(10.0);
    space.debugDraw = false;
    RigidCollisionShapeC* terrain = Rigid(space.CreateStaticBody(0, 0, 0, 0, 0, -1, -1));
    for (int i = 0; i < kSegments; i++) {
      const float x = -100.0f + static_cast<float>(i);
      terrain->AddSegmentShape({x, TerrainY(i)}, {x + 1.0f, TerrainY(i + 1)}, 0.2f, 0.0f,
                               kFriction);
    }
    terrain->EnableCollisionDetectionAndResponse();
    const Vector2 triangle[3] = {{-0.5f, -0.4f}, {0.0f, 0.6f}, {0.5f, -0.4f}};
    for (int i = 0; i < kBodies; i++) {
      const float x = -50.0f + 2.0f * static_cast<float>(i % 50);
      const float y = 5.0f + 2.0f * static_cast<float>(i / 50);
      RigidCollisionShapeC* body = nullptr;
      switch (i % 3) {
        case 0:
          body = Rigid(space.CreateBody(x, y, 0, 1.0f, 1.0f / 6.0f, i, i));
          body->AddBoxShape(1.0f, 1.0f, 0.0f, kFriction);
          break;
        case 1:
          body = Rigid(space.CreateBody(x, y, 0, 0.785f, 0.785f * 0.25f / 2.0f, i, i));
          body->AddCircleShape(0, 0, 0.5f, 0.0f, kFriction);
          break;
        default:
          body = Rigid(space.CreateBody(x, y, 0, 0.5f, 0.5f / 6.0f, i, i));
          body->AddTriangleShape(triangle[0], triangle[1], triangle[2], 0.0f, kFriction);
          break;
      }
      body->EnableCollisionDetectionAndResponse();
    }
  }
  ~SceneC() { space.Release(); }
  SceneC(const SceneC&) = delete;
  SceneC& operator=(const SceneC&) = delete;

  void Step() { space.Step(kDt); }
  static RigidCollisionShapeC* Rigid(const RefC<CollisionShapeC>& ref) {
    return static_cast<RigidCollisionShapeC*>(ref.Get());
  }

  RigidCollisionSpaceC space{0};
};

}  // namespace collisionbench
