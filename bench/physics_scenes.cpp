// Physics scenes timed step by step, one line per scene and broad phase, in a form that lines up
// with the same scenes run by other engines:
//   scene=NAME broadphase=tree|hash bodies=N steps=600 median_us=... mean_us=... awake_median_us=...
//   standing=yes|no|- allocs_per_step=...
// median_us and mean_us cover every step, each timed alone; awake_median_us covers the steps before
// every body slept; standing is judged for the pyramids only; allocs_per_step is the median over
// the steps of the heap allocations one step makes (filling the pools, or a group falling asleep,
// are single steps; anything a steady step allocates shows).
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
#include <functional>
#include <string>
#include <vector>

#include "physics/rigid/constraint.h"
#include "physics/rigid/space.h"

// ---- Allocation counting -----------------------------------------------------------------------

// The process's allocator is wrapped so that steps can be checked for allocations.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void __libc_free(void* block);
}
static bool gCounting = false;
static long gAllocations = 0;
extern "C" void* malloc(size_t size) {
  if (gCounting) gAllocations++;
  return __libc_malloc(size);
}
extern "C" void* calloc(size_t count, size_t size) {
  if (gCounting) gAllocations++;
  return __libc_calloc(count, size);
}
extern "C" void* realloc(void* block, size_t size) {
  if (gCounting) gAllocations++;
  return __libc_realloc(block, size);
}
extern "C" void free(void* block) { __libc_free(block); }

namespace {

const double kDt = 1.0 / 60.0;
const int kSteps = 600;
const double kFriction = 0.83666;

// A space, the things in it, and the scene's own verdict on the outcome.
struct World {
  rbSpace* space = rbSpaceCreate();
  std::vector<rbBody*> bodies;
  std::vector<rbShape*> shapes;
  std::vector<rbConstraint*> constraints;
  std::function<bool()> standing;  // empty: not judged

  World() {
    space->gravity = rbV(0, -19.6);
    space->sleepTimeThreshold = 1.0;
    space->idleSpeedThreshold = 0.0;
    space->iterations = 25;
  }
  ~World() {
    rbSpaceDelete(space);
    for (rbConstraint* c : constraints) std::free(c);
    for (rbShape* shape : shapes) rbShapeDelete(shape);
    for (rbBody* body : bodies) rbBodyDelete(body);
  }
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  rbShape* Add(rbShape* shape) {
    shape->e = 0.0;
    shape->u = kFriction;
    rbSpaceInsertShape(space, shape);
    shapes.push_back(shape);
    return shape;
  }
  rbShape* StaticBox(rbBounds box) {
    rbPolyShape* poly = (rbPolyShape*)std::calloc(1, sizeof(rbPolyShape));
    rbBoxShapeConstructBounds(poly, space->staticBody, box);
    return Add(&poly->shape);
  }
  rbBody* Body(double mass, double moment, rbVec2 p) {
    rbBody* body = rbBodyCreate(mass, moment);
    rbBodyMoveTo(body, p);
    rbSpaceInsertBody(space, body);
    bodies.push_back(body);
    return body;
  }
  rbBody* Box(rbVec2 p, double w, double h) {
    rbBody* body = Body(w * h, rbBoxMoment(w * h, w, h), p);
    Add(rbBoxShapeCreate(body, w, h));
    return body;
  }
  rbBody* Ball(rbVec2 p, double radius) {
    double mass = 3.141592653589793 * radius * radius;
    // A solid disc's moment about its centre.
    rbBody* body = Body(mass, mass * radius * radius / 2.0, p);
    Add(rbCircleShapeCreate(body, radius, rbV(0, 0)));
    return body;
  }
};

void Pyramid(World& w, int base) {
  w.StaticBox(rbBoundsMake(-100, -2, 100, 0));
  rbBody* top = nullptr;
  for (int i = 0; i < base; i++)
    for (int k = 0; k < base - i; k++) top = w.Box(rbV((k - (base - i - 1) / 2.0) * 1.05, 0.5 + i), 1, 1);
  const double startY = top->p.y;
  w.standing = [top, startY] { return std::fabs(top->p.y - startY) <= 0.5 && std::fabs(top->p.x) <= 0.5; };
}

void Circles(World& w, int count) {
  w.StaticBox(rbBoundsMake(-22, -2, 22, 0));
  w.StaticBox(rbBoundsMake(-22, 0, -20, 200));
  w.StaticBox(rbBoundsMake(20, 0, 22, 200));
  uint32_t state = 12345;  // linear congruential, fixed so every run builds the same heap
  for (int n = 0; n < count; n++) {
    state = state * 1664525u + 1013904223u;
    double jitter = (state / 4294967296.0) * 0.1 - 0.05;
    int col = n % 32;
    int row = n / 32;
    w.Ball(rbV((col - 15.5) * 1.2 + jitter, 1.0 + row * 1.2), 0.5);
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

void Run(const Scene& scene, bool hash) {
  World w;
  scene.build(w);
  if (hash) rbSpaceSelectSpatialHash(w.space, 1.0, 20000);
  std::vector<double> all;
  std::vector<double> awake;
  std::vector<double> allocations;
  bool everyBodySlept = false;
  for (int i = 0; i < kSteps; i++) {
    everyBodySlept = everyBodySlept || w.space->bodies->count == 0;
    gAllocations = 0;
    gCounting = true;
    auto start = std::chrono::steady_clock::now();
    rbSpaceStep(w.space, kDt);
    auto end = std::chrono::steady_clock::now();
    gCounting = false;
    allocations.push_back((double)gAllocations);
    double us = std::chrono::duration<double, std::micro>(end - start).count();
    all.push_back(us);
    if (!everyBodySlept) awake.push_back(us);
  }
  double mean = 0.0;
  for (double us : all) mean += us;
  mean /= all.size();
  const char* standing = w.standing ? (w.standing() ? "yes" : "no") : "-";
  std::printf(
      "scene=%s broadphase=%s bodies=%zu steps=%d median_us=%.1f mean_us=%.1f awake_median_us=%.1f standing=%s "
      "allocs_per_step=%g\n",
      scene.name, hash ? "hash" : "tree", w.bodies.size(), kSteps, Median(all), mean, Median(awake), standing,
      Median(allocations));
  std::fflush(stdout);
}

}  // namespace

int main() {
  const Scene scenes[] = {
      {"pyramid20", [](World& w) { Pyramid(w, 20); }},
      {"pyramid40", [](World& w) { Pyramid(w, 40); }},
      {"circles1000", [](World& w) { Circles(w, 1000); }},
      {"circles4000", [](World& w) { Circles(w, 4000); }},
  };
  for (const Scene& scene : scenes)
    for (bool hash : {false, true}) Run(scene, hash);
  return 0;
}
