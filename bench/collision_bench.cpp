// The physics worker's step of an area: 1,000 dynamic bodies (boxes, circles and triangles in
// turn) dropped on a static terrain of 200 segments, with the area's broad phase (spatial hash,
// cell size 10, 10000 cells). "Layer" steps the collision space (record queues, previous
// places, the pair handler queueing every contact on both components); "Bare" steps the same
// scene built straight on the rigid-body library with its built-in pair handler. Both follow the
// same trajectories, so the difference is the layer's own cost.
//
// Each iteration builds a fresh scene, lets it fall for 60 steps untimed, then times the next
// 120 steps (landing and piling up, the busiest part); us_per_step is the mean over those.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "physics/collision_space.h"
#include "physics/rigid/space.h"

namespace {

constexpr double kDt = 1.0 / 60.0;
constexpr int kWarmSteps = 60;
constexpr int kTimedSteps = 120;
constexpr int kBodies = 1000;
constexpr int kSegments = 200;
constexpr float kFriction = 0.7f;

float TerrainY(int i) { return 2.0f * std::sin(static_cast<float>(i) * 0.3f); }
Vector2 BodyPlace(int i) {
  return {-50.0f + 2.0f * static_cast<float>(i % 50), 5.0f + 2.0f * static_cast<float>(i / 50)};
}
const Vector2 kTriangle[3] = {{-0.5f, -0.4f}, {0.0f, 0.6f}, {0.5f, -0.4f}};

struct Kind {
  float mass;
  float moment;
};
Kind KindOf(int i) {
  switch (i % 3) {
    case 0: return {1.0f, 1.0f / 6.0f};              // unit box
    case 1: return {0.785f, 0.785f * 0.25f / 2.0f};  // circle of radius 0.5
    default: return {0.5f, 0.5f / 6.0f};             // triangle
  }
}

class LayerScene {
 public:
  LayerScene() {
    space_.Initialize();
    space_.UseSpatialHash(10.0);
    space_.debugDraw = false;
    RigidCollisionShapeC* terrain = Rigid(space_.CreateStaticBody(0, 0, 0, 0, 0, 0, 0));
    for (int i = 0; i < kSegments; i++) {
      const float x = -100.0f + static_cast<float>(i);
      terrain->AddSegmentShape({x, TerrainY(i)}, {x + 1.0f, TerrainY(i + 1)}, 0.2f, 0.0f,
                               kFriction);
    }
    terrain->EnableCollisionDetectionAndResponse();
    for (int i = 0; i < kBodies; i++) {
      const Vector2 p = BodyPlace(i);
      const Kind k = KindOf(i);
      RigidCollisionShapeC* body = Rigid(space_.CreateBody(p.x, p.y, 0, k.mass, k.moment, i, i));
      if (i % 3 == 0) body->AddBoxShape(1.0f, 1.0f, 0.0f, kFriction);
      if (i % 3 == 1) body->AddCircleShape(0, 0, 0.5f, 0.0f, kFriction);
      if (i % 3 == 2)
        body->AddTriangleShape(kTriangle[0], kTriangle[1], kTriangle[2], 0.0f, kFriction);
      body->EnableCollisionDetectionAndResponse();
    }
  }
  ~LayerScene() { space_.Release(); }
  void Step() { space_.Step(kDt); }
  size_t Records() const {
    size_t n = 0;
    for (uint32_t i = 0; i < space_.GetNumBodySlots(); i++)
      n += space_.ComponentAt(i)->Records().size();
    return n;
  }

 private:
  static RigidCollisionShapeC* Rigid(const RefC<CollisionShapeC>& ref) {
    return static_cast<RigidCollisionShapeC*>(ref.Get());
  }
  RigidCollisionSpaceC space_{0};
};

class BareScene {
 public:
  BareScene() {
    space_ = rbSpaceCreate();
    space_->gravity = rbV(0.0, static_cast<double>(-19.6f));
    space_->iterations = 25;
    space_->damping = 0.7;
    space_->sleepTimeThreshold = 1.0;
    space_->collisionSlop = static_cast<double>(0.2f);
    rbSpaceSelectSpatialHash(space_, 10.0, 10000);
    terrain_ = rbBodyCreateStatic();
    for (int i = 0; i < kSegments; i++) {
      const double x = -100.0 + i;
      Add(rbSegShapeCreate(terrain_, rbV(x, TerrainY(i)), rbV(x + 1.0, TerrainY(i + 1)), 0.2f));
    }
    const rbVec2 triangle[3] = {{kTriangle[0].x, kTriangle[0].y},
                                {kTriangle[1].x, kTriangle[1].y},
                                {kTriangle[2].x, kTriangle[2].y}};
    for (int i = 0; i < kBodies; i++) {
      const Vector2 p = BodyPlace(i);
      const Kind k = KindOf(i);
      rbBody* body = rbBodyCreate(k.mass, k.moment);
      rbBodyMoveTo(body, rbV(p.x, p.y));
      rbSpaceInsertBody(space_, body);
      bodies_.push_back(body);
      if (i % 3 == 0) Add(rbBoxShapeCreate(body, 1.0, 1.0));
      if (i % 3 == 1) Add(rbCircleShapeCreate(body, 0.5, rbV(0, 0)));
      if (i % 3 == 2) Add(rbPolyShapeCreate(body, triangle, rbV(0, 0)));
    }
  }
  ~BareScene() {
    for (rbShape* shape : shapes_) rbSpaceDetachShape(space_, shape);
    for (rbBody* body : bodies_) rbSpaceDetachBody(space_, body);
    rbSpaceDelete(space_);
    for (rbShape* shape : shapes_) rbShapeDelete(shape);
    for (rbBody* body : bodies_) rbBodyDelete(body);
    rbBodyDelete(terrain_);
  }
  void Step() { rbSpaceStep(space_, kDt); }
  size_t Records() const { return 0; }

 private:
  void Add(rbShape* shape) {
    shape->u = kFriction;
    rbSpaceInsertShape(space_, shape);
    shapes_.push_back(shape);
  }
  rbSpace* space_;
  rbBody* terrain_;
  std::vector<rbBody*> bodies_;
  std::vector<rbShape*> shapes_;
};

template <class Scene>
void StepArea(benchmark::State& state) {
  double seconds = 0.0;
  size_t records = 0;
  for (auto _ : state) {
    Scene scene;
    for (int i = 0; i < kWarmSteps; i++) scene.Step();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kTimedSteps; i++) scene.Step();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(elapsed.count());
    seconds += elapsed.count();
    records = scene.Records();
  }
  state.counters["us_per_step"] =
      seconds * 1e6 / (static_cast<double>(state.iterations()) * kTimedSteps);
  state.counters["records_last_step"] = static_cast<double>(records);
}

void BM_AreaStepLayer(benchmark::State& state) { StepArea<LayerScene>(state); }
void BM_AreaStepBare(benchmark::State& state) { StepArea<BareScene>(state); }

BENCHMARK(BM_AreaStepLayer)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_AreaStepBare)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
