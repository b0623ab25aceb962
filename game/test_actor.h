#pragma once
// The test actor: a type without state that answers every common query with constants and
// offers three value-returning methods of different shapes, so a script can exercise the
// actor-class binding end to end. Its arithmetic is on 32-bit floats.

#include "foundation/type_name.h"
#include "game/actor_class.h"
#include "game/constant_actor.h"

class MyActorC : public ScriptedActorC<MyActorC, ConstantActorC> {
 public:
  static constexpr const char* kTypeName = "MyActorC";

  MyActorC() = default;

  // The dot product of (a, b) and (c, d), given twice: the script receives it as two results.
  Vector2 Dot(Vector2 ab, Vector2 cd);
  float TestFunc(float x) { return x + 1.0f; }
  float TestFunc2(float a, float b) { return a + b; }

  static const std::span<const ActorMethodC> kMethods;
};
VP_CLASS_NAME(MyActorC)
