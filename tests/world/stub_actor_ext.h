#pragma once
// An actor extension whose script-facing operations do nothing, so a test type overrides only
// what it observes (cloning, updates, registration).

#include <string>
#include <utility>

#include "world/extensions.h"

namespace vptest {

class StubActorExtC : public FixedActorExtC {
 public:
  explicit StubActorExtC(std::string name) : FixedActorExtC(std::move(name), {}) {}
  void RegisterScriptMethods(ScriptVmC*) override {}
};

}  // namespace vptest
