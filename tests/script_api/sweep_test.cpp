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
#include "navigation/ground_nav.h"
#include "physics/collision_space.h"
#include "physics/projectile.h"
#include "script_api/component_kinds.h"
#include "world/actor.h"
#include "world/actor_set.h"
#include "world/area.h"
#include "platform/os/console.h"
#include "script_api/manifest.h"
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
  // No call may wait for a person: the dialogs are cancelled and the console is at its end.
  ScriptedPerson person;
  std::istringstream noConsoleInput;
  os::SetConsoleInput(&noConsoleInput);
  struct RestoreConsoleC {
    ~RestoreConsoleC() { os::SetConsoleInput(nullptr); }
  } restoreConsole;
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

// Area 0 with a live object that carries one component of every kind, so every function also
// runs its success path (and, with values it cannot read, its default-reading path).
class LiveSweepTest : public vptest::AreaWorldTest {
 protected:
  LiveSweepTest() {
    Area(first_).GetObjectSpaces().navigation->CreateBuffer<GroundNavC>("ground");
    MakeLiveObject();
    TakeConsole();
  }

  // A new actor with one object carrying every kind; the address scripts use for it.
  void MakeLiveObject() {
    ActorSetC& actors = *Area(first_).GetActorSet();
    actor_ = static_cast<int>(actors.CreateActor(RefC<ActorExtC>()));
    actorId_ = actors.GetActor(actor_, "sweep")->GetUniqueId();
    object_ = static_cast<int>(actors.CreateObject(actors.GetActor(actor_, "sweep")));
    const ObjectSpacesC spaces = Area(first_).GetObjectSpaces();
    ObjectC& object = *actors.GetActor(actor_, "sweep")->GetObjectA(object_);
    for (const ComponentAttachC& kind : ComponentKinds())
      EXPECT_TRUE(kind.attach(object, spaces)) << kind.lookup;
    MakeLiveJointsAndProjectile();
  }

  // One joint of every kind between the live object's body and a partner's, and one projectile
  // in flight, so the joint and projectile functions reach live ones.
  void MakeLiveJointsAndProjectile() {
    ActorSetC& actors = *Area(first_).GetActorSet();
    const HandleC<ActorC>& actor = actors.GetActor(actor_, "sweep");
    const uint32_t partner = actors.CreateObject(actor);
    const ObjectSpacesC spaces = Area(first_).GetObjectSpaces();
    ASSERT_TRUE(
        actor->GetObjectA(partner)->CreateCollisionShape(*spaces.collision, 1.0f, 1.0f, false));
    const RefC<CollisionShapeC> a = actor->GetObjectA(object_)->collisionShape;
    const RefC<CollisionShapeC> b = actor->GetObjectA(partner)->collisionShape;
    CollisionSpaceC& space = *spaces.collision;
    int indexB = 0;
    joints_[0] = space.CreateSpring(a, b, {0, 0}, {0, 0}, 1, 1, 1, jointIndex_[0], indexB);
    joints_[1] = space.CreateRotarySpring(a, b, 0, 1, 1, jointIndex_[1], indexB);
    joints_[2] = space.CreatePivotJoint(a, b, {0, 0}, {0, 0}, jointIndex_[2], indexB);
    joints_[3] = space.CreatePinJoint(a, b, {0, 0}, {1, 0}, jointIndex_[3], indexB);
    for (const CollisionConstraintHandleC& joint : joints_) EXPECT_TRUE(joint.IsValid());
    projectile_ =
        static_cast<RigidCollisionShapeC*>(a.Get())->GetProjectileSpace()->SpawnProjectile(
            {0, 0}, {100, 0}, 1, 0, 0xFFFFFFFFu, true);
  }

  bool LiveJointsAndProjectile(ObjectC& object) {
    for (const CollisionConstraintHandleC& joint : joints_)
      if (!joint.IsValid()) return false;
    auto* zorvel = static_cast<RigidCollisionShapeC*>(object.collisionShape.Get());
    return zorvel->ProjectilePool() != nullptr &&
           zorvel->ProjectilePool()->GetProjectile(projectile_.index, projectile_.uniqueId) !=
               nullptr;
  }

  // The live object, made again when a function released it, its actor or a component.
  void KeepLiveObject() {
    ActorSetC& actors = *Area(first_).GetActorSet();
    const HandleC<ActorC> actor =
        actors.GetActorHandleWithHostId({actorId_, static_cast<uint32_t>(actor_)});
    bool whole = actor.IsValid();
    if (whole) {
      const RefC<ObjectC> object = actor->GetObjectA(object_);
      whole = !object.IsNull() && object->alive && object->sprite.IsValid() &&
              !object->collisionShape.IsNull() && object->eventObject.IsValid() &&
              LiveJointsAndProjectile(*object);
    }
    if (!whole) MakeLiveObject();
    TakeConsole();
  }

  // Arguments a script would pass to reach the live object: the address by name, then a
  // plain value of each type.
  std::string LiveArguments(const ScriptFunctionRowC& row) const {
    std::string arguments;
    std::string rest = row.arguments;
    while (!rest.empty()) {
      const std::size_t comma = rest.find(", ");
      const std::string entry = rest.substr(0, comma);
      rest = comma == std::string::npos ? "" : rest.substr(comma + 2);
      const std::string name = entry.substr(0, entry.find(' '));
      const std::string type = entry.substr(entry.find(' ') + 1);
      std::string value = "1";
      if (name.rfind("envIndex", 0) == 0)
        value = std::to_string(first_);
      else if (name.rfind("actIndex", 0) == 0)
        value = std::to_string(actor_);
      else if (name.rfind("obIndex", 0) == 0)
        value = std::to_string(object_);
      else if (name == "constraintIndex")
        value = std::to_string(JointIndexFor(row.name));
      else if (name == "uid")
        value = std::to_string(projectile_.uniqueId);
      else if (name == "index" && HasArgument(row, "uid"))
        value = std::to_string(projectile_.index);
      else if (type == "boolean")
        value = "true";
      else if (type == "string")
        value = "'sweep'";
      else if (type == "table")
        value = "{1, 2}";
      else if (type == "GraphMt")
        value = "CppCreateGraph()";
      else if (type == "CurveMt")
        value = "CppCreateCurve(0, 0, 1, 1, 2, 0, 1)";
      else if (type == "NavPathRefMeta")
        value = "CppPushNavRequest(" + std::to_string(first_) + ", " + std::to_string(actor_) +
                ", " + std::to_string(object_) + ", 0, 0, 1, 0)";
      else if (type == "userdata")
        value = "CppCreateSimProxy(" + std::to_string(first_) + ", " + std::to_string(actor_) +
                ", " + std::to_string(first_) + ", " + std::to_string(actor_) + ", 'P')";
      else if (type != "number" && type != "integer" && type != "unsigned")
        value = "nil";
      arguments += (arguments.empty() ? "" : ", ") + value;
    }
    return arguments;
  }

  static bool HasArgument(const ScriptFunctionRowC& row, const std::string& name) {
    return (", " + std::string(row.arguments)).find(", " + name + " ") != std::string::npos;
  }

  // The live joint of the kind a joint function's name says.
  int JointIndexFor(const std::string& function) const {
    if (function.find("RotarySpring") != std::string::npos) return jointIndex_[1];
    if (function.find("PivotJoint") != std::string::npos) return jointIndex_[2];
    if (function.find("PinJoint") != std::string::npos) return jointIndex_[3];
    return jointIndex_[0];
  }

  int actor_ = 0;
  uint32_t actorId_ = 0;
  int object_ = 0;
  CollisionConstraintHandleC joints_[4];  // spring, rotary spring, pivot joint, pin joint
  int jointIndex_[4] = {};
  ProjectileIdC projectile_;
};

TEST_F(LiveSweepTest, EveryFunctionOnALiveObjectGivesItsSuccessOrItsFamilyFailure) {
  lua_State* state = AreaState(first_);
  SweepRecorderC recorder("live object");
  std::size_t logSeen = log_.Text().size();
  // No call may wait for a person: the dialogs are cancelled and the console is at its end.
  {
    vptest::ScriptedPerson person;
    std::istringstream noConsoleInput;
    os::SetConsoleInput(&noConsoleInput);
    struct RestoreConsoleC {
      ~RestoreConsoleC() { os::SetConsoleInput(nullptr); }
    } restoreConsole;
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
