// Listeners on collision components: the result lists in their table form and the hand-over to
// the script function.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "host/script_vm.h"
#include "tests/support/test_support.h"
#include "world/zorvel_listeners.h"

namespace {

// Each flag answers exactly one of the three queries a listener asks of a component.
struct ComponentStateC : CollisionEventSourceC {
  bool awake = false, collided = false, hit = false;
  bool IsAwake() const override { return awake; }
  bool HasCollisionRecords() const override { return collided; }
  bool HasProjectileIntersections() const override { return hit; }
};

// Objects by index; a missing entry is a dead object or one without collision component.
struct ActorFixtureC : ListenedActorC {
  // This index opens each group that the listeners write.
  int32_t GetActorIndex() const override { return index; }
  uint32_t GetNumObjects() const override { return count; }
  // A null return stands for a dead object or one with no collision component, and such an object
  // adds nothing to any group.
  const CollisionEventSourceC* GetLiveObjectCollision(uint32_t object) const override {
    auto found = components.find(object);
    return found == components.end() ? nullptr : &found->second;
  }
  int32_t index = 0;
  uint32_t count = 0;
  std::map<uint32_t, ComponentStateC> components;
};

TEST(ZorvelListenersTest, ResultListsTakeTheTableForm) {
  ActorFixtureC actor;
  actor.index = 5;
  // Objects 0 to 4 are scanned; object 4 has no entry and adds nothing.
  actor.count = 5;
  actor.components[0].collided = true;
  actor.components[2].awake = true;  // object 1 is dead or has no component
  actor.components[3].collided = true;
  actor.components[3].awake = true;
  ZorvelEventListenersC listeners;
  listeners.Add(kEventOnCollision);
  listeners.Add(kEventOnAwake);
  listeners.Add(kEventOnProjectileHit);  // nothing fires: no entry at all
  listeners.Add(kEventOnCollision);      // a second listener of a kind adds its own group
  ZorvelEventResultsC results;
  results.lists[kEventOnAwake] = {9, 1, -1};  // another actor ran first
  listeners.Run(actor, results);
  // Objects 0 and 3 collided, giving 5,0,3,-1; the second collision listener appends a second
  // identical group.
  EXPECT_EQ(results.lists[kEventOnCollision], (std::vector<int32_t>{5, 0, 3, -1, 5, 0, 3, -1}));
  // Objects 2 and 3 are awake, so the group 5,2,3,-1 is appended after the 9,1,-1 that was already
  // there.
  EXPECT_EQ(results.lists[kEventOnAwake], (std::vector<int32_t>{9, 1, -1, 5, 2, 3, -1}));
  EXPECT_TRUE(results.lists[kEventOnProjectileHit].empty());
  // No listener writes to the kEventNone list.
  EXPECT_TRUE(results.lists[kEventNone].empty());
  results.Clear();
  EXPECT_TRUE(results.IsEmpty());
}

TEST(ZorvelListenersTest, UnknownKindsArePrintedAndIgnored) {
  ZorvelEventListenersC listeners;
  vptest::StdoutCapture capture;
  // Neither 4 nor 0 is a listener kind; each prints the key with no space before "not found!" and
  // is added to neither tests nor kinds.
  listeners.Add(4);
  listeners.Add(0);
  EXPECT_EQ(capture.Text(), "KEY: 4not found!\nKEY: 0not found!\n");
  EXPECT_TRUE(listeners.tests.empty());
  EXPECT_TRUE(listeners.kinds.empty());
}

TEST(ZorvelListenersTest, ScriptGetsOneTableKeyedByEventTypeAndNothingWhenQuiet) {
  vptest::StdoutCapture capture;
  ScriptVmC vm;
  vm.Initialize();
  vm.DoString(
      "calls = 0 seen = ''\n"
      "function TestPassZorvelEventsToActors(t)\n"
      "  calls = calls + 1\n"
      "  for key = 0, 3 do\n"
      "    if t[key] then\n"
      "      seen = seen .. key .. ':' .. table.concat(t[key], ',') .. ';'\n"
      "    end\n"
      "  end\n"
      "end\n");
  ZorvelEventResultsC results;
  // Empty results do not call the script, so the call count ends at 1, not 2.
  PassZorvelEventsToScript(vm, results);
  results.lists[kEventOnCollision] = {7, 0, 3, -1};
  results.lists[kEventOnProjectileHit] = {2, 1, -1};
  PassZorvelEventsToScript(vm, results);
  vm.DoString("seen = seen .. '#' .. calls");
  bool found = false;
  // Keys 2 and 3 are the indices of OnCollision and OnProjectileHit, so each result list reaches
  // the script under its event type.
  EXPECT_EQ(vm.GetGlobalString("seen", found), "2:7,0,3,-1;3:2,1,-1;#1");
  EXPECT_TRUE(found);
  // The Lua stack is left balanced after both hand-overs.
  EXPECT_EQ(vm.GetTop(), 0);
  vm.Release();
}

TEST(ZorvelListenersTest, EventTypeNamesInOrder) {
  // The names are listed in index order, none 0 to OnProjectileHit 3, which are the same indices
  // the script table is keyed by.
  const std::vector<std::string> names(kZorvelEventTypeNames, kZorvelEventTypeNames + 4);
  EXPECT_EQ(names, (std::vector<std::string>{"none", "OnAwake", "OnCollision", "OnProjectileHit"}));
}

}  // namespace
