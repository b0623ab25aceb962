// The game's script classes held against their checked-in catalogue, lib_methods.txt: the
// classes in registration order, each class's methods in binding order with their argument type
// names and result counts, and what a game area publishes: the "lib_" tables, the declarations
// handed to the scripts' class generator, and the glue each method reports under.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <lua.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/actor_class.h"
#include "game/wobrin_world.h"
#include "script_api/manifest.h"
#include "tests/game/game_fixture.h"
#include "tests/support/list_differences.h"
#include "tests/support/test_support.h"

namespace {

using vptest::ListDifferences;
using vptest::ListEntryC;

// Classes still being written: they may be missing from the game's registration; once one is
// registered it is compared like every other, and it must then leave this set.
const std::set<std::string> kPendingClasses = {};

// A method's detail is "types<TAB>results<TAB>glue"; the glue is left off where only the rows
// are compared.
struct ClassC {
  std::string typeName;
  std::vector<ListEntryC> methods;
};

std::vector<ClassC> ReadCatalogue(bool withGlue) {
  std::ifstream in(std::string(VORPANE_SOURCE_DIR) + "/tests/game/lib_methods.txt");
  EXPECT_TRUE(in) << "cannot read lib_methods.txt";
  std::vector<ClassC> classes;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> f = vptest::SplitTabs(line);
    if (f.size() == 3 && f[0] == "class" && f[1] == std::to_string(classes.size() + 1)) {
      classes.push_back({f[2], {}});
    } else if (f.size() == 5 && !classes.empty() && f[0] == classes.back().typeName) {
      const std::string types = f[2] == "-" ? "" : f[2];
      classes.back().methods.push_back({f[1], types + "\t" + f[3] + (withGlue ? "\t" + f[4] : "")});
    } else {
      ADD_FAILURE() << "lib_methods.txt line " << number << " is malformed: " << line;
    }
  }
  return classes;
}

const char* TypeName(ActorArgumentE argument) {
  switch (argument) {
    case ActorArgumentE::kInteger: return "integer";
    case ActorArgumentE::kNonnegativeInteger: return "nonnegative_integer";
    default: return "number";
  }
}

// The rows of a class as the catalogue writes them (glue left off).
std::vector<ListEntryC> Rows(const ActorClassC& scriptClass) {
  std::vector<ListEntryC> rows;
  for (const ActorMethodC& method : scriptClass.methods) {
    std::string types;
    for (ActorArgumentE argument : method.arguments) {
      const int values = argument == ActorArgumentE::kVector ? 2 : 1;
      for (int i = 0; i < values; ++i)
        types += (types.empty() ? "" : ",") + std::string(TypeName(argument));
    }
    rows.push_back({method.name, types + "\t" + std::to_string(method.resultCount)});
  }
  return rows;
}

std::vector<ListEntryC> Names(const std::vector<ClassC>& classes) {
  std::vector<ListEntryC> names;
  for (const ClassC& c : classes) names.push_back({c.typeName, ""});
  return names;
}

std::vector<ListEntryC> RegisteredNames() {
  std::vector<ListEntryC> names;
  for (const ActorClassC* c : GameActorClasses()) names.push_back({c->typeName, ""});
  return names;
}

// The catalogue without the pending classes the game does not register yet.
std::vector<ClassC> Expected(bool withGlue) {
  std::set<std::string> registered;
  for (const ActorClassC* c : GameActorClasses()) registered.insert(c->typeName);
  std::vector<ClassC> expected;
  for (ClassC& c : ReadCatalogue(withGlue))
    if (!kPendingClasses.count(c.typeName) || registered.count(c.typeName)) expected.push_back(c);
  return expected;
}

TEST(LibCatalogue, ClassesAreRegisteredInOrder) {
  const std::string diff = ListDifferences(Names(Expected(false)), RegisteredNames(), "");
  EXPECT_TRUE(diff.empty()) << "game actor classes:\n" << diff;
  for (const ActorClassC* c : GameActorClasses())
    EXPECT_FALSE(kPendingClasses.count(c->typeName))
        << c->typeName << " is registered now: take it out of kPendingClasses";
  std::set<std::string> known;
  for (const ClassC& c : ReadCatalogue(false)) known.insert(c.typeName);
  for (const std::string& pending : kPendingClasses)
    EXPECT_TRUE(known.count(pending)) << pending << " is not a class of the catalogue";
}

TEST(LibCatalogue, EveryClassBindsItsMethodsInOrder) {
  std::ostringstream out;
  for (const ClassC& expected : Expected(false)) {
    for (const ActorClassC* c : GameActorClasses()) {
      if (expected.typeName != c->typeName) continue;
      const std::string diff = ListDifferences(expected.methods, Rows(*c), "types and results");
      if (!diff.empty()) out << expected.typeName << ":\n" << diff;
    }
  }
  EXPECT_TRUE(out.str().empty()) << out.str();
}

// What one method looks like from a game area's scripts: its declared argument types and result
// count, and, called with nothing, the glue its reports name and its failure result.
std::string Published(lua_State* state, const std::string& typeName, const std::string& method) {
  const std::string declared = "declared['" + typeName + "']";
  const std::string code = "local d = " + declared + "\nreturn table.concat(d.arguments['" +
                           method + "'], ','), d.results['" + method + "']";
  EXPECT_EQ(luaL_dostring(state, code.c_str()), LUA_OK) << typeName << " " << method;
  std::string detail = std::string(lua_tostring(state, -2) ? lua_tostring(state, -2) : "?") + "\t" +
                       (lua_tostring(state, -1) ? lua_tostring(state, -1) : "?");
  lua_settop(state, 0);
  return detail;
}

class LibCatalogueTest : public vptest::GameWorldTest {};

TEST_F(LibCatalogueTest, AreaPublishesEveryClassAsCatalogued) {
  const uint32_t area = LoadGameArea();
  lua_State* state = Area(area).GetVm().GetVm();
  TakeConsole();
  std::ostringstream out;
  for (ClassC& expected : Expected(true)) {
    const std::string table = "lib_" + expected.typeName;
    lua_getglobal(state, table.c_str());
    if (!lua_istable(state, -1)) {
      out << table << " is not published\n";
      lua_settop(state, 0);
      continue;
    }
    std::vector<std::string> names;
    for (lua_pushnil(state); lua_next(state, -2) != 0; lua_pop(state, 1)) {
      // A key that is not a string is left as it is: converting it would derail lua_next.
      const std::string key =
          lua_type(state, -2) == LUA_TSTRING ? lua_tostring(state, -2) : "(not a string)";
      if (key.rfind("Cpp", 0) == 0 && lua_isfunction(state, -1))
        names.push_back(key.substr(3));
      else
        out << table << "." << key << " is not a method\n";
    }
    lua_settop(state, 0);
    std::vector<ListEntryC> actual;
    for (const std::string& name : names) {
      std::string detail = Published(state, expected.typeName, name);
      // Without an actor every call fails: the glue reports, then gives its failure result.
      const std::string call = "return " + table + ".Cpp" + name + "()";
      EXPECT_EQ(luaL_dostring(state, call.c_str()), LUA_OK) << call;
      const bool zero =
          lua_gettop(state) == 1 && lua_isnumber(state, 1) && lua_tonumber(state, 1) == 0;
      const bool nothing = lua_gettop(state) == 0;
      lua_settop(state, 0);
      const std::string console = TakeConsole();
      const bool noRet = console.find("LuaFuncNoRet") != std::string::npos;
      const bool callFunc = console.find("LuaCallFunc") != std::string::npos;
      if (noRet && !callFunc && zero)
        detail += "\tLuaFuncNoRet";
      else if (callFunc && !noRet && nothing)
        detail += "\tLuaCallFunc";
      else
        detail += "\tunclear glue:\n" + console;
      actual.push_back({name, detail});
    }
    // The published table is in key order, whatever the binding order was.
    const auto byName = [](const ListEntryC& a, const ListEntryC& b) { return a.name < b.name; };
    std::sort(expected.methods.begin(), expected.methods.end(), byName);
    std::sort(actual.begin(), actual.end(), byName);
    const std::string diff = ListDifferences(expected.methods, actual, "types, results and glue");
    if (!diff.empty()) out << table << ":\n" << diff;
  }
  EXPECT_TRUE(out.str().empty()) << out.str();
}

// Every method of every class carries its line of the reference, and the checked-in reference
// holds them after the libraries. A method added without a summary is named here: write its line
// (what it does, the units of its numbers) as the second argument of its ActorMethod.
TEST(GameScriptClasses, EveryMethodCarriesItsSummaryAndTheReferenceListsIt) {
  for (const ActorClassC* c : GameActorClasses()) {
    for (const ActorMethodC& method : c->methods) {
      const std::string summary = method.summary != nullptr ? method.summary : "";
      EXPECT_TRUE(summary.find(' ') != std::string::npos && summary.ends_with("."))
          << c->typeName << "." << method.name << " has no summary";
    }
  }
  const std::string reference = ScriptApiReference() + ActorClassReference(GameActorClasses());
  EXPECT_EQ(vptest::ReadFile(std::string(VORPANE_SOURCE_DIR) + "/docs/script-api.md"), reference)
      << "docs/script-api.md is stale: build the target script_api_docs";
  EXPECT_NE(reference.find("### TorchCpp\n"), std::string::npos);
  EXPECT_NE(reference.find("- `CppSetRGB(envIndex integer, actIndex integer, number, number, "
                           "number)` -> nothing"),
            std::string::npos);
}

}  // namespace
