#pragma once
// What the constraint, physics query and projectile libraries share: refusing numbers the
// physics world cannot take, and turning the host ids of a component that was hit into the
// script address of its object.

#include <cstdint>
#include <initializer_list>

#include "script_api/binding.h"

class ActorSetC;

// True when every value is a finite number; otherwise reports under `reporter` that a value was
// refused in the call to `label`. The rigid-body library ends the process on such values, and a
// joint or projectile would carry one into every later step.
bool FiniteOrReport(const char* reporter, const char* label, std::initializer_list<float> values);

// Whether a joint's or projectile's setter takes a point (x, y) or one number.
template <class C>
constexpr bool SetsPoint(void (C::*)(const Vector2&)) {
  return true;
}
template <class C>
constexpr bool SetsPoint(void (C::*)(float)) {
  return false;
}

// The setter of a joint or projectile: reads the number or point (x, y) that `Set` takes, then
// `find(state, label, read)` reads the thing's address and answers the thing (or null), clearing
// `read` when one of its own reads failed. The value is handed over only when the thing was
// found, every read succeeded and every number is finite.
template <auto Set, class Find>
int FiniteSetter(lua_State* state, const char* label, Find find) {
  constexpr bool kPoint = SetsPoint(Set);
  float x = 0.0f, y = 0.0f;  // a number is x; y stays 0, which the finite test passes
  bool read = kPoint ? ReadArgs(state, label, x, y) : ReadArgs(state, label, x);
  auto* thing = find(state, label, read);
  if (thing == nullptr || !read || !FiniteOrReport(label, label, {x, y})) return kScriptFailure;
  if constexpr (kPoint) {
    (thing->*Set)(Vector2{x, y});
  } else {
    (thing->*Set)(x);
  }
  return 0;
}

// The actor index and object index of the object whose unique id is hostId1 (its object index is
// hostId2), or (-1, -1) when hostId1 is 0 (a component made for no object) or names no object
// of the area's actors, which the actor set reports under `caller`.
ScriptHitPairC ResolveShapeHost(ActorSetC& actors, int32_t hostId1, int32_t hostId2,
                                const char* caller);

inline bool IsResolved(const ScriptHitPairC& pair) {
  return pair.actIndex != -1 && pair.obIndex != -1;
}
