#pragma once
// The crystal: no state of its own. Its transform setters print what they were given, its
// getters answer constants, and every frame it prints ">" (paused or not), all on standard
// output only.

#include "foundation/type_name.h"
#include "game/actor_class.h"

class CrystalC : public ActorExtC {
 public:
  static constexpr const char* kTypeName = "CrystalCpp";

  CrystalC() : ActorExtC(kTypeName) {}

  void Initialize() override {}
  void StaticUpdate() override {}
  void SyncProperties() override {}
  void SetPosition(float x, float y) override;
  void SetRotation(float angle) override;
  void SetScale(float x, float y) override;
  void SetOffset(float x, float y) override;
  Vector2 GetPosition() override { return Vector2(7.0f, 0.0f); }
  float GetRotation() override { return 1.0f; }
  Vector2 GetScale() override { return Vector2(1.0f, 1.0f); }
  Vector2 GetOffset() override { return Vector2(-60.0f, 0.0f); }
  void Stabilize() override {}
  RefC<ActorExtC> Clone() override;
  void RegisterScriptMethods(ScriptVmC* vm) override;
  void Update(float dt) override;

  static const ActorClassC kScriptClass;
};
VP_CLASS_NAME(CrystalC)
