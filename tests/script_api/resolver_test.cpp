// The resolvers that turn a script address (envIndex, actIndex, obIndex) into an actor handle or
// an object reference, in a world with real areas: what they find, what they hand back, and the
// exact reports of every step that finds nothing.

#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>
#include <vector>

#include "foundation/config.h"
#include "script_api/binding.h"
#include "tests/support/lua_fixture.h"
#include "tests/support/report_text.h"
#include "world/actor.h"
#include "world/area.h"

namespace {

using vptest::CheckedOnly;
using vptest::ErrorText;

// Tests three resolvers that read an area, actor and object index from the Lua stack and turn them
// into an actor handle, an object reference, or an object with its actor. ResolverE chooses which
// one a case calls. Each table case pushes its arguments by running a Lua chunk and calls the
// chosen resolver. It then checks that the stack is empty, the exact console text, the indices
// written back into the address, and, for a hit, that the result matches a direct lookup in the
// area's actor set. When a lookup finds nothing, the lookup's own report comes first and the
// resolver's report follows it.
enum class ResolverE { kActor, kObject, kPair };

// The name given to each resolver as its caller. The PopInteger and resolver reports repeat it, so
// the expected texts are built from this same constant.
const char* const kCaller = "LuaTestCall";

// Both areas hold actor 0 with objects 0 and 1; area 1 also has actor 1, released.
class ResolverTest : public vptest::AreaWorldTest {
 protected:
  // The cases use envIndex 0 and 1 directly, so they rely on first_ and second_ being those ids as
  // the fixture creates them.
  ResolverTest() {
    for (uint32_t id : {first_, second_}) {
      ActorSetC& actors = *Area(id).GetActorSet();
      const uint32_t index = actors.CreateActor(RefC<ActorExtC>());
      actors.CreateObject(actors.GetActor(index, "test"));
      actors.CreateObject(actors.GetActor(index, "test"));
    }
    ActorSetC& actors = *Area(second_).GetActorSet();
    // The released actor takes index 1 in area 1, which is the address of the "released actor"
    // cases.
    actors.ReleaseActor(actors.CreateActor(RefC<ActorExtC>()), {});
    // Clears what setup printed, so that the first case's console holds only its own reports.
    TakeConsole();
  }
};

// Takes the index as text because the world prints the id unsigned: an envIndex of -1 appears as
// 4294967295.
std::string WorldReport(const std::string& index) {
  return ErrorText("WorldC::GetArea",
                   " areaId was out of range in call to WorldC::GetArea(). Index was: " + index);
}

std::string ActorRangeReport() {
  return ErrorText("ActorSetC::GetActor", " lookup index integer was out of range");
}

std::string ActorGoneReport(const std::string& index, const std::string& resolver) {
  return ErrorText("ActorSetC::GetActor",
                   " actor with handle: " + index +
                       " did not exist in call to ActorSetC::GetActor() from method: " + resolver);
}

std::string ObjectReport(const std::string& index) {
  return ErrorText("ActorC::GetObjectA",
                   " objectIndex: " + index + " was invalid in call to ActorC::GetObject()!");
}

// The type report is passed through CheckedOnly because only the checked build's readers test the
// type of a value.
std::string NotIntegerReport() {
  return CheckedOnly(ErrorText(
      "PopInteger",
      std::string(" call to PopInteger() did not evaluate to an integer value from call to: ") +
          kCaller));
}

// The resolver's own report: `what` is "area", "actor" or "object".
std::string ResolverReport(const std::string& resolver, const std::string& what,
                           const std::string& indices) {
  // indices lists only what the resolver read: envIndex and actIndex for the actor resolver, with
  // obIndex added for the two object resolvers.
  return ErrorText(resolver,
                   " " + what + " accessed was not valid in call to: " + kCaller + indices);
}

TEST_F(ResolverTest, ResolvesAddressesAndReportsEveryStepThatFindsNothing) {
  struct Case {
    const char* name;
    ResolverE resolver;
    std::string args;  // Lua order
    bool found;
    // The resolver writes the indices it read into its out-parameter even when it fails, so a
    // failed case still has an address to compare.
    ScriptAddressC address;  // as handed back
    std::string console;
  };
  const std::string actorIndices = " envIndex: 1 actIndex: 0";
  // A hit prints nothing. A miss prints the report of the lookup that failed, then the resolver's
  // report naming "area", "actor" or "object".
  const std::vector<Case> cases = {
      {"actor", ResolverE::kActor, "1, 0", true, {1, 0, 0}, ""},
      {"object", ResolverE::kObject, "1, 0, 1", true, {1, 0, 1}, ""},
      {"pair", ResolverE::kPair, "0, 0, 1", true, {0, 0, 1}, ""},
      {"no area",
       ResolverE::kActor,
       "7, 0",
       false,
       {7, 0, 0},
       WorldReport("7") + ResolverReport("GetActorSafe", "area", " envIndex: 7 actIndex: 0")},
      {"no area, object",
       ResolverE::kObject,
       "7, 0, 1",
       false,
       {7, 0, 1},
       WorldReport("7") +
           ResolverReport("GetObjectSafe", "area", " envIndex: 7 actIndex: 0 obIndex: 1")},
      {"actor out of range",
       ResolverE::kActor,
       "1, 5",
       false,
       {1, 5, 0},
       ActorRangeReport() + ResolverReport("GetActorSafe", "actor", " envIndex: 1 actIndex: 5")},
      // The actor set names the resolver that asked.
      {"released actor",
       ResolverE::kActor,
       "1, 1",
       false,
       {1, 1, 0},
       ActorGoneReport("1", "GetActorSafe") +
           ResolverReport("GetActorSafe", "actor", " envIndex: 1 actIndex: 1")},
      {"released actor, pair",
       ResolverE::kPair,
       "1, 1, 0",
       false,
       {1, 1, 0},
       ActorGoneReport("1", "GetObjectActorPairSafe") +
           ResolverReport("GetObjectActorPairSafe", "actor",
                          " envIndex: 1 actIndex: 1 obIndex: 0")},
      {"object 99",
       ResolverE::kObject,
       "1, 0, 99",
       false,
       {1, 0, 99},
       ObjectReport("99") +
           ResolverReport("GetObjectSafe", "object", actorIndices + " obIndex: 99")},
      {"object 99, pair",
       ResolverE::kPair,
       "1, 0, 99",
       false,
       {1, 0, 99},
       ObjectReport("99") +
           ResolverReport("GetObjectActorPairSafe", "object", actorIndices + " obIndex: 99")},
      // Negative indices reach the lookups, which find nothing; the world reads ids unsigned.
      {"negative area",
       ResolverE::kActor,
       "-1, 0",
       false,
       {-1, 0, 0},
       WorldReport("4294967295") +
           ResolverReport("GetActorSafe", "area", " envIndex: -1 actIndex: 0")},
      {"negative actor",
       ResolverE::kObject,
       "1, -2, 0",
       false,
       {1, -2, 0},
       ActorRangeReport() +
           ResolverReport("GetObjectSafe", "actor", " envIndex: 1 actIndex: -2 obIndex: 0")},
      {"negative object",
       ResolverE::kObject,
       "1, 0, -3",
       false,
       {1, 0, -3},
       ObjectReport("-3") +
           ResolverReport("GetObjectSafe", "object", actorIndices + " obIndex: -3")},
      // A number without an integer value names nothing, although the index it leaves (0)
      // would name a real area, actor or object.
      {"NaN area",
       ResolverE::kActor,
       "0/0, 0",
       false,
       {0, 0, 0},
       NotIntegerReport() + ResolverReport("GetActorSafe", "area", " envIndex: 0 actIndex: 0")},
      {"huge actor",
       ResolverE::kActor,
       "1, 1e30",
       false,
       {1, 0, 0},
       NotIntegerReport() + ResolverReport("GetActorSafe", "actor", actorIndices)},
      {"2^31 actor",
       ResolverE::kPair,
       "1, 2^31, 1",
       false,
       {1, 0, 1},
       NotIntegerReport() +
           ResolverReport("GetObjectActorPairSafe", "actor", actorIndices + " obIndex: 1")},
      {"infinite object",
       ResolverE::kObject,
       "1, 0, -math.huge",
       false,
       {1, 0, 0},
       NotIntegerReport() +
           ResolverReport("GetObjectSafe", "object", actorIndices + " obIndex: 0")},
  };

  // Every case runs in the state of area 0 but may address area 1, which shows that the resolvers
  // find the area through envIndex and not through the calling state.
  lua_State* state = AreaState(first_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Leaves the stack holding only this case's arguments.
    lua_settop(state, 0);
    // The chunk returns the arguments in Lua order, so the last one ends on top. "0/0", "1e30",
    // "2^31" and "-math.huge" yield numbers that have no 32-bit integer value.
    ASSERT_EQ(luaL_dostring(state, ("return " + c.args).c_str()), LUA_OK);
    // Default indices of 0 are what a non-integer argument leaves behind. For example, "1, 1e30"
    // hands back {1, 0, 0}.
    ScriptAddressC address;
    HandleC<ActorC> actor;
    RefC<ObjectC> object;
    HandleC<ActorC> pairActor;
    switch (c.resolver) {
      case ResolverE::kActor: actor = GetActorSafe(state, kCaller, address); break;
      case ResolverE::kObject: object = GetObjectSafe(state, kCaller, address); break;
      case ResolverE::kPair:
        object = GetObjectActorPairSafe(state, kCaller, address, pairActor);
        break;
    }
    // Each resolver pops all of its arguments, even when a lookup fails partway.
    EXPECT_EQ(lua_gettop(state), 0);
    EXPECT_EQ(TakeConsole(), c.console);
    EXPECT_EQ(address.envIndex, c.address.envIndex);
    EXPECT_EQ(address.actIndex, c.address.actIndex);
    EXPECT_EQ(address.obIndex, c.address.obIndex);

    const bool isActor = c.resolver == ResolverE::kActor;
    // The actor resolver is judged by whether its handle is valid, and the object resolvers by
    // whether their reference is non-null.
    EXPECT_EQ(isActor ? actor.IsValid() : !object.IsNull(), c.found);
    // Failure leaves the pair's actor alone; success hands over the object's own actor.
    EXPECT_EQ(pairActor.IsValid(), c.found && c.resolver == ResolverE::kPair);
    if (!c.found) continue;
    // For a hit, the expected actor comes from a direct lookup in the addressed area.
    ActorSetC& actors = *Area(c.address.envIndex).GetActorSet();
    const HandleC<ActorC>& expected = actors.GetActor(c.address.actIndex, "test");
    if (isActor) {
      EXPECT_EQ(actor.GetHostId().uniqueId, expected.GetHostId().uniqueId);
      continue;
    }
    // The object must carry the requested index and the unique id of the actor that owns it.
    EXPECT_EQ(object->objectIndex, static_cast<uint32_t>(c.address.obIndex));
    EXPECT_EQ(object->actorUniqueId, expected->GetUniqueId());
    if (c.resolver == ResolverE::kPair) {
      EXPECT_EQ(pairActor->GetUniqueId(), expected->GetUniqueId());
    }
  }
}

// An index argument that did not arrive keeps the caller's start value.
TEST_F(ResolverTest, MissingIndicesKeepTheirStartValues) {
  lua_State* state = AreaState(first_);
  lua_settop(state, 0);
  lua_pushnumber(state, 0);  // the only argument, read as the object index
  // Start values are {1, 0, 5}. The single number on the stack is popped first as obIndex (0),
  // replacing the 5. The next two reads find the stack empty and keep envIndex 1 and actIndex 0,
  // so object 0 of actor 0 in area 1 is found.
  ScriptAddressC address{1, 0, 5};
  const RefC<ObjectC> object = GetObjectSafe(state, kCaller, address);
  EXPECT_FALSE(object.IsNull());
  EXPECT_EQ(address.envIndex, 1);
  EXPECT_EQ(address.obIndex, 0);
  const std::string empty =
      std::string(" called PopInteger() on an empty lua stack from call to: ") + kCaller;
  // There is one empty-stack report for each of the two missing indices, actIndex and envIndex.
  EXPECT_EQ(TakeConsole(), CheckedOnly(ErrorText("PopInteger", empty)) +
                               CheckedOnly(ErrorText("PopInteger", empty)));
}

}  // namespace
