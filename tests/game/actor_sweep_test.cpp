// Every "lib_" method of every game actor class, taken from the classes' own method tables:
// called with nothing, with each kind of wrong value, on an actor of another class and on its
// own class. None may raise; each leaves its family's results (no-result methods: nothing, or
// the number 0 on failure; methods with results: their results, or nothing on failure).

#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>
#include <vector>

#include "foundation/config.h"
#include "game/actor_class.h"
#include "game/wobrin_world.h"
#include "tests/game/game_fixture.h"

namespace {

using vptest::GameWorldTest;

// The results of the call as Lua sees them; n = -1 when it raised.
struct CallResultC {
  int n = 0;
  bool zero = false;  // exactly one result, the number 0
};

CallResultC Call(lua_State* state, const std::string& call) {
  const int top = lua_gettop(state);
  CallResultC result;
  if (luaL_loadstring(state, ("return " + call).c_str()) != LUA_OK ||
      lua_pcall(state, 0, LUA_MULTRET, 0) != LUA_OK) {
    ADD_FAILURE() << call << " raised: " << lua_tostring(state, -1);
    result.n = -1;
  } else {
    result.n = lua_gettop(state) - top;
    result.zero =
        result.n == 1 && lua_type(state, -1) == LUA_TNUMBER && lua_tonumber(state, -1) == 0;
  }
  lua_settop(state, top);
  return result;
}

int ValueCount(const ActorMethodC& method) {
  int count = 0;
  for (ActorArgumentE argument : method.arguments)
    count += argument == ActorArgumentE::kVector ? 2 : 1;
  return count;
}

// Methods without results fail with the number 0, the others with nothing.
int FailureCount(const ActorMethodC& method) { return method.resultCount == 0 ? 1 : 0; }

std::string Arguments(const std::string& address, const char* value, int count) {
  std::string text = address;
  for (int i = 0; i < count; ++i) text += (text.empty() ? "" : ", ") + std::string(value);
  return text;
}

TEST_F(GameWorldTest, SweepEveryLibMethodKeepsItsFamily) {
  const uint32_t area = LoadGameArea();
  lua_State* state = Area(area).GetVm().GetVm();
  const auto classes = GameActorClasses();
  ASSERT_GE(classes.size(), 2u);
  std::vector<uint32_t> actors;
  for (const ActorClassC* actorClass : classes)
    actors.push_back(CreateActor(area, actorClass->typeName));

  struct WrongValueC {
    const char* lua;
    bool refused;  // every reader refuses it
  };
  const std::vector<WrongValueC> values = {
      {"{}", kChecked},    {"io.stdout", kChecked}, {"'x'", kChecked},
      {"0/0", false},      {"1/0", false},          {"-1e30", false},
      {"16777217", false}, {"-5", false},           {"true", kChecked},
  };
  for (size_t c = 0; c < classes.size(); ++c) {
    const std::string env = std::to_string(area);
    const std::string own = env + ", " + std::to_string(actors[c]);
    const std::string other = env + ", " + std::to_string(actors[(c + 1) % actors.size()]);
    for (const ActorMethodC& method : classes[c]->methods) {
      const std::string function =
          std::string("lib_") + classes[c]->typeName + ".Cpp" + method.name;
      auto call = [&](const std::string& address, const char* value, int count) {
        return Call(state, function + "(" + Arguments(address, value, count) + ")");
      };
      SCOPED_TRACE(function);
      const int count = ValueCount(method);
      auto expectFailure = [&](const CallResultC& result) {  // the number 0, or nothing
        if (method.resultCount == 0)
          EXPECT_TRUE(result.zero);
        else
          EXPECT_EQ(result.n, 0);
      };
      // Without arguments the identity reads fail and the look-up goes on with area 0 and
      // actor 0, which this area's first actor answers: only a method with arguments fails.
      const CallResultC bare = Call(state, function + "()");
      if (count > 0) expectFailure(bare);
      expectFailure(call(other, "1", count));
      EXPECT_EQ(call(own, "1", count).n, method.resultCount);
      for (const WrongValueC& value : values) {
        SCOPED_TRACE(value.lua);
        const CallResultC result = call(own, value.lua, count);
        ASSERT_GE(result.n, 0);
        EXPECT_EQ(lua_gettop(state), 0);
        if (value.refused && count > 0)
          expectFailure(result);
        else
          EXPECT_TRUE(result.n == method.resultCount || result.n == FailureCount(method));
      }
    }
  }
}

}  // namespace
