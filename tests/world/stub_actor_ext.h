#pragma once
// An actor extension whose script-facing operations do nothing, so a test type overrides only
// what it observes (cloning, updates, registration).

#include <string>
#include <utility>

#include "world/extensions.h"

namespace vptest {

class StubActorExtC : public ActorExtC {
 public:
  explicit StubActorExtC(std::string name) : ActorExtC(std::move(name)) {}
  void Initialize() override {}
  void StaticUpdate() override {}
  void SyncProperties() override {}
  void SetPosition(float, float) override {}
  void SetRotation(float) override {}
  void SetScale(float, float) override {}
  void SetOffset(float, float) override {}
  Vector2 GetPosition() override { return {}; }
  float GetRotation() override { return 0.0f; }
  Vector2 GetScale() override { return {}; }
  Vector2 GetOffset() override { return {}; }
  void Stabilize() override {}
  void RegisterScriptMethods(ScriptVmC*) override {}
  void Update(float) override {}
};

}  // namespace vptest
