#pragma once
// The answers the game's simplest actor types share: a position of (7, 0), a rotation of 1, a
// scale of (1, 1) and an offset of (-60, 0), whatever a script set, and nothing to do on the
// other operations. A type overrides what it does differently.

#include "world/extensions.h"

class ConstantActorC : public ActorExtC {
 public:
  using ActorExtC::ActorExtC;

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
  void Update(float) override {}
};
