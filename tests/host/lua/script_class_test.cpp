// A generated class is the only way scripts reach a native actor type's methods: the library
// table and the five declaration arguments are what the game's scripts build the class from.

#include <gtest/gtest.h>

#include <lua.hpp>

#include "host/script_class.h"
#include "platform/os/console.h"
#include "tests/support/lua_fixture.h"

namespace {

using vptest::LuaFixture;
using vptest::LuaTest;

int SetRGB(lua_State* state) {
  lua_setglobal(state, "blue");
  lua_setglobal(state, "green");
  lua_setglobal(state, "red");
  return 0;
}

int GetRGB(lua_State* state) {
  lua_pushnumber(state, 1);
  lua_pushnumber(state, 2);
  lua_pushnumber(state, 3);
  return 3;
}

// Each test starts from declare.lua. As the expectations show, each declaration call adds one
// record to the global declared, holding its five arguments, their count and the library's type.
class ScriptClassTest : public LuaTest {
 protected:
  void SetUp() override { ASSERT_TRUE(vm_.DoFile(LuaFixture("declare.lua"))); }
};

TEST_F(ScriptClassTest, PublishesLibraryAndDeclaresTheClass) {
  ScriptMethodTableC methods;
  TypeList rgb;
  // The three lists are one number, two numbers and an empty list, flattened into three parameter
  // types. The declaration shows this as SetRGB={"number", "number", "number"}.
  TransformTypeList({MakeNumberTypeList(), MakeNumberNumberTypeList(), {}}, rgb, 3);
  TypeList none;
  // A single empty list yields no parameters, which the declaration shows as GetRGB={}.
  TransformTypeList({{}}, none, 1);
  // The last field is the return count: 0 here and 3 for GetRGB. They reach the declaration as
  // {GetRGB=3, SetRGB=0}.
  methods["SetRGB"] = ScriptMethodDescC{rgb, "SetRGB", SetRGB, 0};
  methods["GetRGB"] = ScriptMethodDescC{none, "GetRGB", GetRGB, 3};
  // Generation publishes each function in the table lib_TorchCpp under a Cpp-prefixed name. It
  // then calls the declaration with the class name, library name, parameter types, return counts
  // and an empty string.
  GenerateScriptClass("TorchCpp", vm_, methods);

  EXPECT_EQ(Eval("declared"),
            "{{\"TorchCpp\", \"lib_TorchCpp\", {GetRGB={}, SetRGB={\"number\", \"number\", "
            "\"number\"}}, {GetRGB=3, SetRGB=0}, \"\", count=5, library=\"table\"}}");
  Run("lib_TorchCpp.CppSetRGB(0.5, 0.25, 1)");
  EXPECT_EQ(Eval("{red, green, blue, lib_TorchCpp.CppGetRGB()}"), "{0.5, 0.25, 1, 1, 2, 3}");
  // Only the prefixed name exists on the library; the method table's key is not published.
  EXPECT_EQ(Eval("lib_TorchCpp.SetRGB"), "nil");
  // The caller's descriptors now carry the published names.
  EXPECT_EQ(methods["SetRGB"].functionName, "CppSetRGB");
  EXPECT_EQ(methods["GetRGB"].functionName, "CppGetRGB");
  // No pushed arguments and no stack slots remain, so the declaration call consumed exactly what
  // was pushed for it.
  EXPECT_EQ(vm_.PushedArgumentCount(), 0);
  EXPECT_EQ(lua_gettop(L()), 0);
  // A balanced call prints the same stack height it logged first.
  EXPECT_EQ(TakeConsole(), "0\n");
  // The log holds the starting height 0 before the registering line, and the done line follows it.
  EXPECT_NE(log_.Text().find("0\nDEBUG: registering lib table: lib_TorchCpp\n"
                             "DEBUG: done registering: TorchCpp\n"),
            std::string::npos);
}

// The warning is printed, but the library table and the declaration are still made, with empty
// type and return tables.
TEST_F(ScriptClassTest, EmptyMethodTableStillDeclaresAnAbstractClass) {
  ScriptMethodTableC methods;
  GenerateScriptClass("WobrinCpp", vm_, methods);
  EXPECT_EQ(Eval("declared"),
            "{{\"WobrinCpp\", \"lib_WobrinCpp\", {}, {}, \"\", count=5, library=\"table\"}}");
  EXPECT_EQ(TakeConsole(),
            "WARNING: no functions to register, class generation will be abstract\n0\n");
}

// With the declaration function gone, the lookup only prints. The library function is still
// published, and the failed call prints the Lua run error.
TEST_F(ScriptClassTest, MissingDeclarationFunctionFailsAsACallButKeepsTheLibrary) {
  Run("_DeclareCppExtActors = nil");
  const unsigned long pauses = os::PauseCount();
  ScriptMethodTableC methods;
  methods["GetRGB"] = ScriptMethodDescC{{}, "GetRGB", GetRGB, 3};
  GenerateScriptClass("TorchCpp", vm_, methods);
  EXPECT_EQ(Eval("type(lib_TorchCpp.CppGetRGB)"), "\"function\"");
  // The pause comes from the failed call, not from the failed lookup.
  EXPECT_EQ(os::PauseCount(), pauses + 1);
  EXPECT_EQ(TakeConsole(),
            std::string("ERROR: ") + (kChecked ? "ScriptVmC::LuaSetFunction" : "") +
                "\n called ScriptVmC::LuaSetFunction with string: _DeclareCppExtActors. No "
                "function was found by that name\n"
                "LUA RUNTIME ERROR!\nrun error\n-LUA ERROR- \nattempt to call a nil value\n0\n");
}

}  // namespace
