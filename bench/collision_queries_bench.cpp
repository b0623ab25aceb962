// Queries and projectiles against the collision layer's benchmark scene after it has settled
// for two seconds. Per frame: 10,000 segment queries (half 35-unit ground probes falling across
// the whole terrain, half 10-unit horizontal sight lines through the piles), and the update of
// 1,000 live projectiles fired down onto the piles at 60 units per second (the dead ones are
// replaced after each update, so the pool stays full). "Frame" is the area's whole physics step
// with the pool attached, plus the queries.

#include <benchmark/benchmark.h>

#include <vector>

#include "bench/collision_scene.h"
#include "physics/projectile.h"
#include "physics/rigid/queries.h"

namespace {

using collisionbench::SceneC;

constexpr int kSettleSteps = 120;
constexpr int kQueries = 10000;
constexpr int kProjectiles = 1000;
constexpr uint32_t kAll = 0xFFFFFFFFu;

struct Segment {
  Vector2 start;
  Vector2 end;
};

std::vector<Segment> QuerySegments() {
  std::vector<Segment> segments;
  for (int i = 0; i < kQueries / 2; i++) {
    const float x = -100.0f + 200.0f * static_cast<float>(i) / (kQueries / 2);
    segments.push_back({{x, 30.0f}, {x + 3.0f, -5.0f}});
  }
  for (int i = 0; i < kQueries / 2; i++) {
    const float y = 20.0f * static_cast<float>(i % 100) / 100.0f;
    const float x = -60.0f + 110.0f * static_cast<float>(i / 100) / 50.0f;
    segments.push_back({{x, y}, {x + 10.0f, y + 0.5f}});
  }
  return segments;
}

// A settled scene, a gun with a full pool and the query segments.
struct Fixture {
  SceneC scene;
  ProjectileSpaceC* pool;
  std::vector<Segment> segments = QuerySegments();
  std::vector<ProjectileIdC> ids;
  bool gatherAll;
  CollisionSpaceC::ShapeListC shapes;
  std::vector<Vector2> points;
  std::vector<Vector2> normals;

  explicit Fixture(bool gatherAll) : gatherAll(gatherAll) {
    for (int i = 0; i < kSettleSteps; i++) scene.Step();
    RigidCollisionShapeC* gun = SceneC::Rigid(scene.space.CreateBody(0, 100, 0, 1, 1, -2, -2));
    pool = gun->GetProjectileSpace().GetPtr();
    for (int i = 0; i < kProjectiles; i++) ids.push_back(Fire(i));
  }
  // A replacement starts where the first of its line was, so the pool keeps its spread of
  // heights instead of moving in step.
  ProjectileIdC Fire(int i) {
    const float x = -60.0f + 0.11f * static_cast<float>(i);
    const ProjectileIdC id =
        pool->SpawnProjectile({x, 25.0f}, {x + 10.0f, -5.0f}, 60.0f, 0, kAll, gatherAll);
    pool->GetProjectile(id.index, id.uniqueId)->SetDistanceTraveled(static_cast<float>(i % 30));
    return id;
  }
  void Refill() {
    for (int i = 0; i < kProjectiles; i++)
      if (pool->GetProjectile(ids[i].index, ids[i].uniqueId) == nullptr) ids[i] = Fire(i);
  }
  size_t Queries() {
    size_t hits = 0;
    for (const Segment& s : segments) {
      shapes.clear();
      points.clear();
      normals.clear();
      scene.space.SegmentQuery(s.start, s.end, kAll, 0, shapes, points, normals);
      hits += shapes.size();
    }
    return hits;
  }
};

void BM_SegmentQueries(benchmark::State& state) {
  Fixture fixture(false);
  size_t hits = 0;
  for (auto _ : state) hits = fixture.Queries();
  state.counters["hits_per_frame"] = static_cast<double>(hits);
}

// The same segments through the library alone, counting the shapes it reports: the difference
// is what turning shapes into components costs.
void BM_SegmentQueriesBare(benchmark::State& state) {
  Fixture fixture(false);
  size_t hits = 0;
  rbSpace* world = fixture.scene.space.World();
  for (auto _ : state) {
    hits = 0;
    for (const Segment& s : fixture.segments) {
      rbSpaceCastSegment(
          world, rbV(s.start.x, s.start.y), rbV(s.end.x, s.end.y), kAll, 0,
          [](rbShape*, double, rbVec2, void* data) { ++*static_cast<size_t*>(data); }, &hits);
    }
  }
  state.counters["hits_per_frame"] = static_cast<double>(hits);
}

void BM_Projectiles(benchmark::State& state) {
  Fixture fixture(state.range(0) != 0);
  double hits = 0;
  for (auto _ : state) {
    fixture.pool->Update(fixture.scene.space, collisionbench::kDt);
    hits += static_cast<double>(fixture.pool->GetIntersections().size());
    fixture.Refill();
  }
  state.counters["hits_per_frame"] = hits / static_cast<double>(state.iterations());
}

void BM_Frame(benchmark::State& state) {
  Fixture fixture(false);
  for (auto _ : state) {
    fixture.scene.Step();
    benchmark::DoNotOptimize(fixture.Queries());
    fixture.Refill();
  }
}

BENCHMARK(BM_SegmentQueries)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SegmentQueriesBare)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Projectiles)->ArgName("gather_all")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);

}  // namespace
