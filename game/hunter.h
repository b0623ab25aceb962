#pragma once
// The hunter: an actor that keeps a navigation goal for its scripts and, when placed, moves its
// object 0 with that object's light and sound emitter. It does nothing over time; its scripts
// move it towards the goal.

#include <utility>

#include "foundation/type_name.h"
#include "game/actor_class.h"
#include "game/constant_actor.h"

// Scale (1, 1) and offset (0, 0) whatever is set; nothing to do over time.
class HunterC : public ScriptedActorC<HunterC, FixedActorExtC> {
 public:
  static constexpr const char* kTypeName = "HunterCpp";

  HunterC() : ScriptedActorC(kPlacedActorAnswers) {}

  void SetPosition(float x, float y) override;
  void SetRotation(float angle) override;
  Vector2 GetPosition() override;
  float GetRotation() override;

  void SetNavGoal(Vector2 goal) { goal_ = goal; }
  Vector2 GetNavGoal() { return goal_; }

  static const std::span<const ActorMethodC> kMethods;

 private:
  Vector2 goal_{0.0f, 0.0f};
};
VP_CLASS_NAME(HunterC)
