#pragma once
// The torch: object 0 carries its light, object 1 the flame sprite. Every frame a flicker factor
// from a randomly advancing phase drives the light's range, colour and height; the flame stays
// 4.5 units above object 0 and its custom shading receives a slowly growing "offsetRefrac".

#include "foundation/type_name.h"
#include "game/actor_class.h"
#include "game/constant_actor.h"

class TorchC : public ScriptedActorC<TorchC, ConstantActorC> {
 public:
  static constexpr const char* kTypeName = "TorchCpp";

  TorchC() = default;

  void Update(float dt) override;

  void SetRGB(float r, float g, float b);
  // 0.85 + 0.15 * (sin(x) + 1) * 0.5, in [0.85, 1], rounded to float at every step.
  static float FlickerFactor(float x);

  float GetElapsed() const { return elapsed_; }
  float GetPhase() const { return phase_; }

  static const std::span<const ActorMethodC> kMethods;

 private:
  float elapsed_ = 0.0f;
  float phase_ = 0.0f;
  float r_ = 1.0f;
  float g_ = 1.0f;
  float b_ = 1.0f;
  float baseRange_ = 5.0f;
};
VP_CLASS_NAME(TorchC)
