#pragma once
// The crystal: no state of its own. Its transform setters print what they were given, its
// getters answer constants, and every frame it prints ">" (paused or not), all on standard
// output only.

#include "foundation/type_name.h"
#include "game/actor_class.h"
#include "game/constant_actor.h"

class CrystalC : public ScriptedActorC<CrystalC, ConstantActorC> {
 public:
  static constexpr const char* kTypeName = "CrystalCpp";

  CrystalC() = default;

  void SetPosition(float x, float y) override;
  void SetRotation(float angle) override;
  void SetScale(float x, float y) override;
  void SetOffset(float x, float y) override;
  void Update(float dt) override;

  static const std::span<const ActorMethodC> kMethods;
};
VP_CLASS_NAME(CrystalC)
