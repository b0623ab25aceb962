// The object, actor, event and simulation proxy libraries, driven from Lua in a real area. The
// scripts check results; the texts the functions print and the engine state behind them are
// checked here.

#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/lua_fixture.h"
#include "tests/support/report_text.h"
#include "world/actor.h"
#include "world/actor_set.h"
#include "world/area.h"

namespace {

using vptest::CheckedOnly;
using vptest::ErrorText;

class CoreLibraryTest : public vptest::AreaWorldTest {
 protected:
  CoreLibraryTest() {
    Run(first_, "env = " + std::to_string(first_));
    TakeConsole();
  }
  bool Printed(const std::string& console, const std::string& text) {
    return console.find(text) != std::string::npos;
  }
  ObjectC& Object(int actor, int object) {
    return *Area(first_).GetActorSet()->GetActor(actor, "test")->GetObjectA(object);
  }
  int Global(const char* name) { return std::stoi(Run(first_, std::string("return ") + name)); }
};

TEST_F(CoreLibraryTest, ObjectsAreCreatedPlacedAndReleasedInIndexOrder) {
  EXPECT_EQ(RunScript(first_, "objects.lua"), "");
  const std::string console = TakeConsole();
  EXPECT_TRUE(Printed(
      console, ErrorText("LuaCreateObject", " actor index invalid in call to: LuaCreateObject()")));
  EXPECT_TRUE(Printed(console, ErrorText("LuaGetObjectPosition",
                                         " object invalid in call to: LuaGetObjectPosition()")));
  EXPECT_TRUE(Printed(console,
                      ErrorText("LuaGetObjectScale", " LuaGetObjectScale() was not implemented!")));
  EXPECT_TRUE(Printed(console, ErrorText("LuaReleaseObject",
                                         " could not retrieve area in call to "
                                         "LuaReleaseObject(). envIndex: 49")));
}

TEST_F(CoreLibraryTest, ActorsCarryTheirClipsSoundsAndSwitches) {
  EXPECT_EQ(RunScript(first_, "actors.lua"), "");
  const std::string console = TakeConsole();
  EXPECT_TRUE(Printed(console, "actor creation failed because type: NoSuchType was not found"));
  EXPECT_TRUE(Printed(console, ErrorText("LuaGetActorId",
                                         " could not retrieve actor in call to LuaGetActorId()."
                                         " envIndex: " +
                                             std::to_string(first_))));
  // An actor made with an empty type has no listener under key 7. Comparing the whole console, not
  // a substring, shows that this one line is the only output.
  Run(first_, "CppActorAddZorvelEventListener(env, CppCreateActor(env, ''), 7)");
  EXPECT_EQ(TakeConsole(), "KEY: 7not found!\n");
}

// Automatic sync happens after the script step of the script phase; only the actors that asked
// for it are synced.
TEST_F(CoreLibraryTest, AutomaticSyncMovesComponentsOnlyForActorsThatAskedForIt) {
  // Both actors get the same object and event zorvel with a radius of 1. Their script position is
  // set to (4, 5) while the event object stays at its start, and only `synced` is flagged for
  // automatic batch sync.
  Run(first_,
      "synced = CppCreateActor(env, '') still = CppCreateActor(env, '')"
      "for _, a in ipairs({synced, still}) do"
      "  CppCreateObject(env, a) CppCreateEventZorvel(env, a, 0, 0, 0, 1)"
      "  CppSetObjectPosition(env, a, 0, 4, 5) end "
      "CppActorSetAutoBatchObjectSync(env, synced, true)");
  // Calling the sync directly, instead of running a script phase, fixes the exact moment the
  // positions are copied across.
  Area(first_).GetActorSet()->AutoBatchSync();
  // `Global` reads the actor index back from Lua. Object 0 is the one `CppCreateObject` made for
  // each actor in the loop above.
  const Vector2 synced = Object(Global("synced"), 0).eventObject->GetPosition();
  const Vector2 still = Object(Global("still"), 0).eventObject->GetPosition();
  EXPECT_EQ(synced.x, 4.0f);
  EXPECT_EQ(synced.y, 5.0f);
  // The unflagged actor's event object still reads x = 0 after the sync, so the sync skipped it.
  EXPECT_EQ(still.x, 0.0f);
}

TEST_F(CoreLibraryTest, EventsReachOtherComponentsInTheNextScriptPhase) {
  EXPECT_EQ(RunScript(first_, "events.lua"), "");
  // `events.lua` causes one zorvel allocation to fail, for actor 0, object 0. The report names the
  // area index after "was:".
  EXPECT_TRUE(
      Printed(TakeConsole(), ErrorText("LuaCreateEventZorvel",
                                       " zorvel allocation failed for object. Object "
                                       "was:" +
                                           std::to_string(first_) + " actIndex: 0 obIndex: 0")));
  // The worker phase routes, the next script phase hands the events to the actors' scripts.
  EXPECT_EQ(Run(first_, "return #received"), "0\n");
  // Until these two calls `received` stays empty, so events pushed inside `events.lua` are not
  // seen by scripts in the same phase.
  Area(first_).GetObjectSpaces().events->Update();
  Area(first_).GetActorSet()->PassReceivedEvents(Area(first_).GetVm());
  EXPECT_EQ(RunScript(first_, "events_after.lua"), "");
  // This is a reference into the engine's event object, not a copy. The checks after the later
  // `Run` calls therefore see those calls' changes.
  const EventSpaceObjectC& far =
      *Object(Global("eventActor"), Global("far")).eventObject.operator->();
  EXPECT_EQ(far.GetPosition().y, 50.0f);
  EXPECT_EQ(far.GetRadius(), 60.0f);
  TakeConsole();
  // One value more in front: still applied, and reported.
  Run(first_, "CppSetEventObjectPosition(9, env, eventActor, far, 1, 2)");
  EXPECT_EQ(TakeConsole(), "STOP: top not equal to \n");
  // x = 1 shows the last two arguments were used as the position, even though an extra 9 came
  // first.
  EXPECT_EQ(far.GetPosition().x, 1.0f);
  Run(first_, "CppPushEventToEventZorvel(env, eventActor, 42, 1, 1, 0)");
  EXPECT_TRUE(Printed(TakeConsole(), ErrorText("LuaPushEventToEventZorvel",
                                               " object accessed was not valid in call to: "
                                               "LuaPushEventToEventZorvel() envIndex: 0 "
                                               "actIndex: 0 obIndex: 0")));
}

TEST_F(CoreLibraryTest, ProxiesCountTheirDependencyAndRefuseForeignValues) {
  EXPECT_EQ(RunScript(first_, "proxies.lua"), "");
  const std::string console = TakeConsole();
  EXPECT_TRUE(Printed(console, "Creating new metatable: ProxyMt\n"));
  EXPECT_EQ(console.find("Creating new metatable: ProxyMt\n"),
            console.rfind("Creating new metatable: ProxyMt\n"));
  EXPECT_TRUE(Printed(console, "ERROR: simproxy was not valid in call to LuaKillSimProxy\n"));
  EXPECT_TRUE(Printed(console, "ERROR: actor B was not valid in call to LuaCreateSimProxy\n"));
  EXPECT_TRUE(Printed(console, "ERROR: area was not valid in call to LuaGetActorDependencies\n"));
  // Its actor gone, the proxy names nothing: no result, no report.
  EXPECT_EQ(Run(first_, "return select('#', CppKillSimProxy(env, gone))"), "0\n");
  EXPECT_EQ(TakeConsole(), "");
}

// The three ways a proxy once passed for another kind: named "GraphMt" and collected after a
// graph was made, handed to a graph function, named "NavPathRefMeta" and read as a path. Each
// must now be refused with a report and end no run; the script checks the rest.
TEST_F(CoreLibraryTest, AProxyNeverPassesForAnotherKindOfUserdata) {
  // Each pair holds the metatable name a proxy asks for and the Lua code that then uses `p` as
  // that kind.
  const std::vector<std::pair<std::string, std::string>> reproductions = {
      {"GraphMt", "p = nil collectgarbage()"},
      {"GraphMt", "return CppAddGraphNode(p, 1)"},
      {"NavPathRefMeta", "return CppGetNavPathMaxTime(p)"},
  };
  // A graph is made before the loop, so the `GraphMt` cases run with an engine graph already
  // present.
  Run(first_, "CppCreateGraph() a = CppCreateActor(env, '') b = CppCreateActor(env, '')");
  for (const auto& [name, use] : reproductions) {
    SCOPED_TRACE(name + ": " + use);
    // The console is cleared here so that only this case's report is searched.
    TakeConsole();
    // Creation is refused and returns nil, so `use` below runs with `p` nil. The test only needs
    // that run to end without stopping the VM.
    EXPECT_EQ(Run(first_, "p = CppCreateSimProxy(env, b, env, a, '" + name + "') return p"),
              "nil\n");
    EXPECT_TRUE(
        Printed(TakeConsole(), "ERROR: metatable " + name +
                                   " belongs to the engine and cannot be given to a proxy in "
                                   "call to LuaCreateSimProxy\n"));
    Run(first_, use);
  }
  TakeConsole();
  EXPECT_EQ(RunScript(first_, "proxy_kinds.lua"), "");
  const std::string console = TakeConsole();
  EXPECT_TRUE(Printed(console,
                      "ERROR: __PopUserData\n userdata was not a GraphMt made by the engine in "
                      "call to: LuaAddGraphNode\nERROR: failed to get user graph in: "
                      "LuaAddGraphNode\n"))
      << console;
  EXPECT_TRUE(Printed(console, "ERROR: failed to get navigation path in: LuaGetNavPathMaxTime\n"))
      << console;
  EXPECT_TRUE(Printed(console, "ERROR: simproxy was not valid in call to LuaKillSimProxy\n"))
      << console;
}

TEST_F(CoreLibraryTest, AProxyOfOneAreaIsRefusedInAnother) {
  const std::string other = std::to_string(second_);
  // `a`, `b` and `p` belong to the first area, while `c` is created in the second through its
  // numeric index.
  Run(first_,
      "a = CppCreateActor(env, '') b = CppCreateActor(env, '')"
      "p = CppCreateSimProxy(env, b, env, a, 'ProxyMt')"
      "c = CppCreateActor(" +
          other + ", '')");
  TakeConsole();
  // Killing with the wrong area index returns one value, 0, and reports the proxy as not valid.
  EXPECT_EQ(Run(first_, "return CppKillSimProxy(" + other + ", p)"), "0\n");
  // A proxy between actors of two areas is refused. It returns no values and prints the "not in
  // one area" report checked below.
  EXPECT_EQ(Run(first_, "return select('#', CppCreateSimProxy(env, b, " + other + ", c, 'P'))"),
            "0\n");
  const std::string console = TakeConsole();
  EXPECT_TRUE(Printed(console, "ERROR: simproxy was not valid in call to LuaKillSimProxy\n"));
  EXPECT_TRUE(Printed(console, "were not in one area"));
  EXPECT_EQ(Run(first_, "return select('#', CppKillSimProxy(env, p))"), "0\n");
}

}  // namespace
