#pragma once
// StepPhysics(envIndex, n) for Lua tests: n steps of the area's collision space, as its physics
// worker runs them (projectiles move in each step too).

#include <lua.hpp>

#include "physics/collision_space.h"
#include "world/area.h"
#include "world/world.h"

namespace vptest {

inline int StepPhysics(lua_State* state) {
  const auto envIndex = static_cast<uint32_t>(luaL_checkinteger(state, 1));
  const int steps = static_cast<int>(luaL_checkinteger(state, 2));
  RefC<AreaC> area = WorldC::Instance()->GetArea(envIndex);
  for (int i = 0; i < steps; ++i) area->GetCollisionSpace()->Step(1.0 / 60.0);
  return 0;
}

}  // namespace vptest
