// Physics scenes timed step by step, one line per scene and broad phase, in a form that lines up
// with the same scenes run by other engines:
//   scene=NAME broadphase=tree|hash|hash1 bodies=N steps=600 median_us=... mean_us=...
//   awake_median_us=... standing=yes|no|- allocs_per_step=... state=...
// median_us and mean_us cover every step, each timed alone; awake_median_us covers the steps before
// every body slept; hash is the grid hash with the collision layer's setting (cells 10 across,
// 10000 of them), hash1 one tuned to these scenes' unit-sized bodies (cells 1 across, 20000);
// standing is judged for the pyramids only; allocs_per_step is the median over the steps of the
// heap allocations one step makes (filling the pools, or a group falling asleep, are single steps;
// anything a steady step allocates shows).
//
// state hashes every body's final position, angle and velocities: builds that simulate alike print
// the same value, so a faster build can be checked against an older one.
//
// Every scene: dt 1/60, gravity (0, -19.6), sleeping after 1.0 s with the idle speed derived from
// gravity, 25 iterations, elasticity 0 and friction 0.83666 on every shape (each contact's product
// is 0.7), density 1.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/allocation_count.h"
#include "physics/rigid/constraint.h"
#include "physics/rigid/pivot_joint.h"
#include "physics/rigid/space.h"
#include "tests/support/space_fixtures.h"

namespace {

const double kDt = 1.0 / 60.0;
const int kSteps = 600;
const double kFriction = 0.83666;

// A scene's space with the engine's settings, and the scene's own verdict on the outcome.
struct World : rigidtest::Scene {
  std::vector<rbConstraint*> constraints;
  std::function<bool()> standing;  // empty: not judged

  World() {
    EngineSettings();
    space->idleSpeedThreshold = 0.0;
    space->iterations = 25;
  }
  ~World() {
    for (rbConstraint* c : constraints) {
      rbSpaceDetachConstraint(space, c);
      rbConstraintDelete(c);
    }
  }
};

void Pyramid(World& w, int base) {
  w.Ground(0.0, 200.0, kFriction);
  rbBody* top = nullptr;
  for (int i = 0; i < base; i++)
    for (int k = 0; k < base - i; k++)
      top = w.Box(rbV((k - (base - i - 1) / 2.0) * 1.05, 0.5 + i), 1, 1, kFriction);
  const double startY = top->p.y;
  // A top box that rose slightly still stands; one that sank or slid off does not.
  w.standing = [top, startY] { return top->p.y >= startY - 0.5 && std::fabs(top->p.x) <= 0.5; };
}

void Circles(World& w, int count) {
  // Floor 1 thick, walls 1 thick and 200 high standing on it.
  w.StaticBox(rbBoundsMake(-21, -1, 21, 0), kFriction);
  w.StaticBox(rbBoundsMake(-21, 0, -20, 200), kFriction);
  w.StaticBox(rbBoundsMake(20, 0, 21, 200), kFriction);
  uint32_t state = 12345;  // linear congruential, fixed so every run builds the same heap
  for (int n = 0; n < count; n++) {
    state = state * 1664525u + 1013904223u;
    double jitter = (state / 4294967296.0) * 0.1 - 0.05;
    int col = n % 32;
    int row = n / 32;
    w.Ball(rbV((col - 15.5) * 1.2 + jitter, 1.0 + row * 1.2), 0.5, 0.0, kFriction);
  }
}

// Links of one chain pass through each other only at their own joints.
bool NotNeighbours(rbArbiter* arb, rbSpace*, void*) {
  intptr_t a = (intptr_t)arb->a->userData;
  intptr_t b = (intptr_t)arb->b->userData;
  return a - b != 1 && b - a != 1;
}
bool Accept(rbArbiter*, rbSpace*, void*) { return true; }
void Ignore(rbArbiter*, rbSpace*, void*) {}

void Chain(World& w, int links) {
  rbSpaceSetDefaultPairHandler(w.space, NotNeighbours, Accept, Ignore, Ignore, nullptr);
  rbBody* previous = w.space->staticBody;
  for (int i = 0; i < links; i++) {
    rbBody* link = w.Box(rbV(0.5 + i, 50), 1.0, 0.25, kFriction);
    link->shapeList->userData = (void*)(intptr_t)(i + 1);
    // The joint sits at (i, 50): the previous link's right end, or that point of the anchor.
    rbVec2 onPrevious = i == 0 ? rbV(0, 50) : rbV(0.5, 0);
    rbConstraint* joint = rbPivotJointCreate(previous, link, onPrevious, rbV(-0.5, 0));
    rbSpaceInsertConstraint(w.space, joint);
    w.constraints.push_back(joint);
    previous = link;
  }
}

struct Scene {
  const char* name;
  std::function<void(World&)> build;
};

double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

struct Broadphase {
  const char* name;
  double cellSize;  // 0: the space's own tree
  int cells;
};

uint64_t StateHash(const std::vector<rbBody*>& bodies) {
  uint64_t h = 14695981039346656037ull;
  auto mix = [&h](double value) {
    unsigned char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    for (unsigned char byte : bytes) h = (h ^ byte) * 1099511628211ull;
  };
  for (const rbBody* body : bodies)
    for (double value : {body->p.x, body->p.y, body->a, body->v.x, body->v.y, body->w}) mix(value);
  return h;
}

void Run(const Scene& scene, const Broadphase& broadphase) {
  World w;
  scene.build(w);
  if (broadphase.cellSize > 0.0)
    rbSpaceSelectSpatialHash(w.space, broadphase.cellSize, broadphase.cells);
  std::vector<double> all;
  std::vector<double> awake;
  std::vector<double> allocations;
  bool everyBodySlept = false;
  for (int i = 0; i < kSteps; i++) {
    everyBodySlept = everyBodySlept || w.space->bodies->count == 0;
    vpbench::gAllocations = 0;
    vpbench::gCountAllocations = true;
    auto start = std::chrono::steady_clock::now();
    rbSpaceStep(w.space, kDt);
    auto end = std::chrono::steady_clock::now();
    vpbench::gCountAllocations = false;
    allocations.push_back((double)vpbench::gAllocations);
    double us = std::chrono::duration<double, std::micro>(end - start).count();
    all.push_back(us);
    if (!everyBodySlept) awake.push_back(us);
  }
  double mean = 0.0;
  for (double us : all) mean += us;
  mean /= all.size();
  const char* standing = w.standing ? (w.standing() ? "yes" : "no") : "-";
  std::printf(
      "scene=%s broadphase=%s bodies=%zu steps=%d median_us=%.1f mean_us=%.1f awake_median_us=%.1f "
      "standing=%s "
      "allocs_per_step=%g state=%016llx\n",
      scene.name, broadphase.name, w.bodies.size(), kSteps, Median(all), mean, Median(awake),
      standing, Median(allocations), (unsigned long long)StateHash(w.bodies));
  std::fflush(stdout);
}

}  // namespace

// Arguments, when given, pick the scenes and broad phases to run by name (for profiling one row).
bool Picked(int argc, char** argv, const char* name) {
  if (argc < 2) return true;
  for (int i = 1; i < argc; i++)
    if (std::string(argv[i]) == name) return true;
  return false;
}

int main(int argc, char** argv) {
  const Scene scenes[] = {
      {"pyramid20", [](World& w) { Pyramid(w, 20); }},
      {"pyramid40", [](World& w) { Pyramid(w, 40); }},
      {"circles1000", [](World& w) { Circles(w, 1000); }},
      {"circles4000", [](World& w) { Circles(w, 4000); }},
      {"chain100", [](World& w) { Chain(w, 100); }},
  };
  const Broadphase broadphases[] = {{"tree", 0.0, 0}, {"hash", 10.0, 10000}, {"hash1", 1.0, 20000}};
  bool anyScene = false, anyBroadphase = false;
  for (const Scene& scene : scenes) anyScene = anyScene || Picked(argc, argv, scene.name);
  for (const Broadphase& b : broadphases)
    anyBroadphase = anyBroadphase || Picked(argc, argv, b.name);
  for (const Scene& scene : scenes)
    for (const Broadphase& b : broadphases)
      if ((!anyScene || Picked(argc, argv, scene.name)) &&
          (!anyBroadphase || Picked(argc, argv, b.name)))
        Run(scene, b);
  return 0;
}
