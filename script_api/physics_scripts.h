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

// The actor index and object index of the object whose unique id is hostId1 (its object index is
// hostId2), or (-1, -1) when hostId1 is 0 (a component made for no object) or names no object
// of the area's actors, which the actor set reports under `caller`.
ScriptHitPairC ResolveShapeHost(ActorSetC& actors, int32_t hostId1, int32_t hostId2,
                                const char* caller);

inline bool IsResolved(const ScriptHitPairC& pair) {
  return pair.actIndex != -1 && pair.obIndex != -1;
}
