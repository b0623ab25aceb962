#pragma once
// An instrumented element type for the object caches: a unique id, its own alive flag, a
// release that can be told to leave the object alive, and a count of releases and live copies.

#include <cstdint>

#include "foundation/checkable.h"
#include "foundation/type_name.h"

namespace vptest {

struct ElementStatsC {
  int releases = 0;
  int live = 0;  // constructed minus destroyed
};

}  // namespace vptest

class TestElementC : public CheckableC {
 public:
  explicit TestElementC(uint32_t id = 0, vptest::ElementStatsC* stats = nullptr)
      : id(id), stats(stats) {
    if (stats) ++stats->live;
  }
  TestElementC(const TestElementC& other)
      : CheckableC(other),
        id(other.id),
        alive(other.alive),
        staysAlive(other.staysAlive),
        stats(other.stats) {
    if (stats) ++stats->live;
  }
  TestElementC& operator=(const TestElementC&) = default;
  ~TestElementC() override {
    if (stats) --stats->live;
  }

  bool IsAlive() const { return alive; }
  uint32_t GetUniqueId() const { return id; }
  void Release() {
    if (stats) ++stats->releases;
    alive = staysAlive;
  }

  uint32_t id;
  bool alive = true;
  bool staysAlive = false;  // a faulty release that leaves the object alive
  vptest::ElementStatsC* stats;
};

VP_CLASS_NAME(TestElementC)
