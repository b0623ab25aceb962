#pragma once
// The test actor: a type without state that answers every common query with constants and
// offers three value-returning methods of different shapes, so a script can exercise the
// actor-class binding end to end. Its arithmetic is on 32-bit floats.

#include "foundation/type_name.h"
#include "game/actor_class.h"

class MyActorC : public ActorExtC {
 public:
  static constexpr const char* kTypeName = "MyActorC";

  MyActorC() : ActorExtC(kTypeName) {}

  void Initialize() override {}
  void StaticUpdate() override {}
  void SyncProperties() override {}
  void SetPosition(float, float) override {}
  void SetRotation(float) override {}
  void SetScale(float, float) override {}
  void SetOffset(float, float) override {}
  Vector2 GetPosition() override { return Vector2(7.0f, 0.0f); }
  float GetRotation() override { return 1.0f; }
  Vector2 GetScale() override { return Vector2(1.0f, 1.0f); }
  Vector2 GetOffset() override { return Vector2(-60.0f, 0.0f); }
  void Stabilize() override {}
  RefC<ActorExtC> Clone() override;
  void RegisterScriptMethods(ScriptVmC* vm) override;
  void Update(float) override {}

  // The dot product of (a, b) and (c, d), given twice: the script receives it as two results.
  Vector2 Dot(Vector2 ab, Vector2 cd);
  float TestFunc(float x) { return x + 1.0f; }
  float TestFunc2(float a, float b) { return a + b; }

  static const ActorClassC kScriptClass;
};
VP_CLASS_NAME(MyActorC)
