#pragma once
// Objects reached through untyped or possibly stale pointers (cache slots, handle targets,
// device resources) carry a check word, so that the validation code can tell a live object
// from a destroyed or foreign one as long as its memory has not been reused.

#include <cstdint>

inline constexpr uint32_t kCheckLive = 1234567;
inline constexpr uint32_t kCheckDead = 10053;

class CheckableC {
 public:
  CheckableC() : checkValue(kCheckLive) {}
  CheckableC(const CheckableC& other) : checkValue(other.checkValue) {}
  CheckableC& operator=(const CheckableC& other) = default;
  // The dead mark must survive the end of the object's lifetime, so the store may not be
  // dropped as a dead store.
  virtual ~CheckableC() { *static_cast<volatile uint32_t*>(&checkValue) = kCheckDead; }

  uint32_t checkValue;
};
