#pragma once
// The hunter: an actor that keeps a navigation goal for its scripts and, when placed, moves its
// object 0 with that object's light and sound emitter. It does nothing over time; its scripts
// move it towards the goal.

#include <utility>

#include "foundation/type_name.h"
#include "game/actor_class.h"

class HunterC : public ActorExtC {
 public:
  static constexpr const char* kTypeName = "HunterCpp";

  HunterC() : ActorExtC(kTypeName) {}

  void Initialize() override {}
  void StaticUpdate() override {}
  void SyncProperties() override {}
  void SetPosition(float x, float y) override;
  void SetRotation(float angle) override;
  void SetScale(float, float) override {}
  void SetOffset(float, float) override {}
  Vector2 GetPosition() override;
  float GetRotation() override;
  Vector2 GetScale() override { return Vector2(1.0f, 1.0f); }
  Vector2 GetOffset() override { return Vector2(0.0f, 0.0f); }
  void Stabilize() override {}
  RefC<ActorExtC> Clone() override;
  void RegisterScriptMethods(ScriptVmC* vm) override;
  void Update(float) override {}

  void SetNavGoal(Vector2 goal) { goal_ = goal; }
  Vector2 GetNavGoal() { return goal_; }

  static const ActorClassC kScriptClass;

 private:
  Vector2 goal_{0.0f, 0.0f};
};
VP_CLASS_NAME(HunterC)
