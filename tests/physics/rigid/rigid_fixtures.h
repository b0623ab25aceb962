#pragma once
// Small fixtures for the rigid-body tests: shapes on their own bodies, placed in the world.

#include <gmock/gmock.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "physics/rigid/body.h"
#include "physics/rigid/shape.h"

namespace rigidtest {

// A body with one shape, its world data refreshed at the given place.
struct Placed {
  rbBody* body = nullptr;
  rbShape* shape = nullptr;
  Placed(rbShape* (*make)(rbBody*), rbVec2 p, double angle = 0.0) {
    body = rbBodyCreate(1.0, 1.0);
    shape = make(body);
    MoveTo(p, angle);
  }
  ~Placed() {
    rbShapeDelete(shape);
    rbBodyDelete(body);
  }
  Placed(const Placed&) = delete;
  Placed& operator=(const Placed&) = delete;
  void MoveTo(rbVec2 p, double angle = 0.0) {
    rbBodyMoveTo(body, p);
    rbBodyTurnTo(body, angle);
    rbShapeRefresh(shape, body->p, body->rot);
  }
};

// Shape makers shared by the tables.
inline rbShape* UnitCircle(rbBody* body) { return rbCircleShapeCreate(body, 1.0, rbV(0, 0)); }
inline rbShape* ThinSegment(rbBody* body) {
  return rbSegShapeCreate(body, rbV(-2, 0), rbV(2, 0), 0.0);
}
inline rbShape* ThickSegment(rbBody* body) {
  return rbSegShapeCreate(body, rbV(-2, 0), rbV(2, 0), 0.5);
}
inline rbShape* Box2(rbBody* body) { return rbBoxShapeCreate(body, 2, 2); }
inline rbShape* Box2x4(rbBody* body) { return rbBoxShapeCreate(body, 2, 4); }

// The sink's report up to the source line, which names the given file.
inline testing::Matcher<const std::string&> AbortReport(const std::string& message,
                                                        const std::string& condition,
                                                        const std::string& file) {
  return testing::AllOf(
      testing::HasSubstr("Aborting due to rigid-body error: " + message +
                         "\n\tFailed condition: " + condition + "\n\tSource:"),
      testing::ContainsRegex("\tSource:[^\n]*physics/rigid/" + file + ":[0-9]+\n"));
}

// Positions, angles and velocities of the bodies, bit for bit.
inline uint64_t HashBodies(const std::vector<rbBody*>& bodies) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](double d) {
    unsigned char bytes[sizeof d];
    std::memcpy(bytes, &d, sizeof d);
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  };
  for (const rbBody* body : bodies) {
    mix(body->p.x);
    mix(body->p.y);
    mix(body->a);
    mix(body->v.x);
    mix(body->v.y);
    mix(body->w);
  }
  return h;
}

// Shape ids order the indexes' visits, and they come from one counter for the whole process: a
// scene replays bit for bit only from the same first id.
inline void StartShapeIdsAt(uint32_t first) {
  rbCircleShape scratch;
  rbCircleShapeConstruct(&scratch, nullptr, 1.0, rbV(0, 0));
  ASSERT_LT(scratch.shape.id, first) << "more shapes in this process than the scene allows for";
  while (scratch.shape.id + 1 < first) rbCircleShapeConstruct(&scratch, nullptr, 1.0, rbV(0, 0));
}

}  // namespace rigidtest

inline std::ostream& operator<<(std::ostream& os, rbVec2 v) {
  return os << "(" << v.x << ", " << v.y << ")";
}
inline bool operator==(rbVec2 a, rbVec2 b) { return a.x == b.x && a.y == b.y; }

MATCHER_P2(VecNear, expected, tolerance, "") {
  return std::fabs(arg.x - expected.x) <= tolerance && std::fabs(arg.y - expected.y) <= tolerance;
}
