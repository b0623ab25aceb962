// Every registered function, called with nothing and with each kind of wrong value: none may
// raise or crash, and each must leave what its family promises. Built with the sanitizers, this
// is the guard against reading past the stack or through a foreign userdata.

#include <gtest/gtest.h>

#include <lua.hpp>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/config.h"
#include "script_api/manifest.h"
#include "tests/script_api/live_object.h"
#include "tests/script_api/sweep.h"
#include "tests/support/lua_fixture.h"
#include "tests/support/scripted_person.h"

namespace {

struct WrongValueC {
  const char* lua;      // pushed for every argument
  bool failsEveryRead;  // every reader of the functions here refuses it
};

// Runs name(value, value, ...) with `count` copies; the results stay on the stack above `top`.
// -1 when the call raised.
int CallWith(lua_State* state, const std::string& name, const char* value, int count) {
  std::string code = "return " + name + "(";
  for (int i = 0; i < count; ++i) code += (i ? ", " : "") + std::string(value);
  code += ")";
  const int top = lua_gettop(state);
  if (luaL_loadstring(state, code.c_str()) != LUA_OK) {
    ADD_FAILURE() << "cannot load " << code;
    lua_settop(state, top);
    return -1;
  }
  if (lua_pcall(state, 0, LUA_MULTRET, 0) != LUA_OK) {
    ADD_FAILURE() << name << " raised: " << lua_tostring(state, -1);
    lua_settop(state, top);
    return -1;
  }
  return lua_gettop(state) - top;
}

// True when the `count` values on top are the row's failure result, as its family pushes it.
bool IsFailureResult(lua_State* state, const ScriptFunctionRowC& row, int count) {
  const int first = lua_gettop(state) - count + 1;
  const int expected = PushFailureResult(state, row.family, row.results);
  bool same = expected == count && FamilyOf(row.family).failure != ScriptFailureE::kNever;
  for (int i = 0; same && i < count; ++i) same = lua_rawequal(state, first + i, first + count + i);
  lua_pop(state, expected);
  return same;
}

// Arguments that begin with an area, actor or object address, in a function that can fail.
bool NeedsTheWorld(const ScriptFunctionRowC& row) {
  if (FamilyOf(row.family).failure == ScriptFailureE::kNever) return false;
  const std::string arguments = row.arguments;
  return arguments.rfind(VP_SCRIPT_ACTOR, 0) == 0 || arguments.rfind("envIndex unsigned", 0) == 0;
}

}  // namespace

namespace vptest {

namespace {

std::string ValueText(lua_State* state, int index) {
  switch (lua_type(state, index)) {
    case LUA_TNUMBER: {
      std::ostringstream text;
      text.precision(17);
      text << lua_tonumber(state, index);
      return text.str();
    }
    case LUA_TBOOLEAN: return lua_toboolean(state, index) ? "true" : "false";
    case LUA_TSTRING: return "'" + std::string(lua_tostring(state, index)) + "'";
    case LUA_TNIL: return "nil";
    default: return luaL_typename(state, index);
  }
}

}  // namespace

std::string ResultsText(lua_State* state, int count) {
  std::string text;
  const int first = lua_gettop(state) - count + 1;
  for (int i = first; i < first + count; ++i) {
    text += i == first ? "" : ", ";
    if (lua_type(state, i) != LUA_TTABLE) {
      text += ValueText(state, i);
      continue;
    }
    // Keys in a stable order: a table's traversal order is not part of what a function promises.
    std::vector<std::string> entries;
    lua_pushnil(state);
    while (lua_next(state, i) != 0) {
      entries.push_back(ValueText(state, -2) + "=" + ValueText(state, -1));
      lua_pop(state, 1);
    }
    std::sort(entries.begin(), entries.end());
    text += "{";
    for (const std::string& entry : entries) text += entry + ";";
    text += "}";
  }
  return text;
}

void SweepEveryFunction(lua_State* state, bool worldIsEmpty, const SweepRecordFn& record) {
  const Unattended unattended;
  lua_settop(state, 0);
  const std::vector<WrongValueC> values = {
      {"", true},           // nothing at all
      {"{}", true},         // a table where anything else belongs
      {"io.stdout", true},  // a userdata of another library
      {"'x'", false},       // text: a string argument takes it
      {"0/0", false},       // NaN
      {"1/0", false},       // infinity
      {"-1e30", false},     // far below every range
      {"16777217", false},  // beyond single precision
      {"-5", false},        // negative index or id
      {"true", false},      // a boolean: only booleans take it
  };
  for (const ScriptFunctionC& function : ScriptFunctions()) {
    const ScriptFunctionRowC& row = *function.row;
    const int arguments = ArgumentCount(row);
    for (const WrongValueC& value : values) {
      SCOPED_TRACE(std::string(row.name) + " with " + (*value.lua ? value.lua : "nothing"));
      const int count = *value.lua ? arguments : 0;
      const int results = CallWith(state, row.name, value.lua, count);
      ASSERT_GE(results, 0);
      if (record) record(row.name + std::string(" with ") + value.lua, ResultsText(state, results));
      const bool failed = IsFailureResult(state, row, results);
      lua_pop(state, results);
      EXPECT_EQ(lua_gettop(state), 0);
      // The release build's readers skip their type tests, so only an empty stack fails there.
      const bool refused = value.failsEveryRead && (kChecked || *value.lua == '\0');
      if (refused && worldIsEmpty && NeedsTheWorld(row)) {
        EXPECT_TRUE(failed) << results << " results";
      } else {
        const bool succeeded = results >= RequiredResultCount(row) && results <= ResultCount(row);
        EXPECT_TRUE(failed || succeeded) << results << " results";
      }
    }
  }
}

}  // namespace vptest

namespace {

using vptest::ScriptApiTest;

// With VORPANE_SWEEP_RECORD set to a file, the sweeps append every call, its results and what it
// printed and logged there: a refactoring of the bindings must leave that file the same.
class SweepRecorderC {
 public:
  explicit SweepRecorderC(const char* sweep) {
    if (const char* path = std::getenv("VORPANE_SWEEP_RECORD")) {
      out_.open(path, std::ios::app);
      out_ << "==== " << sweep << "\n";
    }
  }
  bool On() const { return out_.is_open(); }
  void Add(const std::string& call, const std::string& results, const std::string& console,
           const std::string& log) {
    out_ << call << " -> " << results << "\n" << console;
    if (!log.empty()) out_ << "[log]\n" << log;
  }

 private:
  std::ofstream out_;
};

TEST_F(ScriptApiTest, SweepNoFunctionRaisesAndEachKeepsItsFamily) {
  SweepRecorderC recorder("empty world");
  std::size_t logSeen = log_.Text().size();
  vptest::SweepRecordFn record;
  if (recorder.On()) {
    TakeConsole();
    record = [&](const std::string& call, const std::string& results) {
      const std::string log = log_.Text();
      recorder.Add(call, results, TakeConsole(), log.substr(std::min(logSeen, log.size())));
      logSeen = log.size();
    };
  }
  vptest::SweepEveryFunction(L(), true, record);
}

using LiveSweepTest = vptest::LiveObjectTest;

TEST_F(LiveSweepTest, EveryFunctionOnALiveObjectGivesItsSuccessOrItsFamilyFailure) {
  lua_State* state = AreaState(first_);
  SweepRecorderC recorder("live object");
  std::size_t logSeen = log_.Text().size();
  {
    const vptest::Unattended unattended;
    for (const ScriptFunctionC& function : ScriptFunctions()) {
      const ScriptFunctionRowC& row = *function.row;
      // Ending the program or the area would end the sweep's own world.
      if (std::string(row.name) == "CppEnvironmentKill") continue;
      KeepLiveObject();
      const std::string arguments = LiveArguments(row);
      SCOPED_TRACE(std::string(row.name) + "(" + arguments + ")");
      lua_settop(state, 0);
      const int top = lua_gettop(state);
      ASSERT_EQ(luaL_loadstring(
                    state, ("return " + std::string(row.name) + "(" + arguments + ")").c_str()),
                LUA_OK);
      ASSERT_EQ(lua_pcall(state, 0, LUA_MULTRET, 0), LUA_OK) << lua_tostring(state, -1);
      const int results = lua_gettop(state) - top;
      if (recorder.On()) {
        const std::string log = log_.Text();
        recorder.Add(std::string(row.name) + "(" + arguments + ")",
                     vptest::ResultsText(state, results), TakeConsole(),
                     log.substr(std::min(logSeen, log.size())));
        logSeen = log.size();
      }
      const bool failed = IsFailureResult(state, row, results);
      const bool succeeded = results >= RequiredResultCount(row) && results <= ResultCount(row);
      EXPECT_TRUE(failed || succeeded) << results << " results";
      lua_settop(state, 0);
    }
  }
  KeepLiveObject();
  // Values no reader takes, with the live object at hand for the readers' defaults.
  vptest::SweepRecordFn record;
  if (recorder.On()) {
    record = [&](const std::string& call, const std::string& results) {
      const std::string log = log_.Text();
      recorder.Add(call, results, TakeConsole(), log.substr(std::min(logSeen, log.size())));
      logSeen = log.size();
    };
  }
  vptest::SweepEveryFunction(state, false, record);
}

}  // namespace
