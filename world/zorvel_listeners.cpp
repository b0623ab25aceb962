/*
 * Gives each listener kind its collision test, runs an actor's listeners over its live objects
 * into per-type result lists, and passes the non-empty lists to the script as one table. Results
 * build up across actors until Clear.
 */
#include "world/zorvel_listeners.h"

#include <iostream>
#include <utility>

#include "host/script_vm.h"

const char* const kZorvelEventTypeNames[kZorvelEventTypeCount] = {"none", "OnAwake", "OnCollision",
                                                                  "OnProjectileHit"};

namespace {

// Each test only reads the component. kTests maps kinds to these tests, and slot 0 stays null
// because Add never accepts kind 0.
bool IsAwake(const CollisionEventSourceC& component) { return component.IsAwake(); }
bool Collided(const CollisionEventSourceC& component) { return component.HasCollisionRecords(); }
bool WasHit(const CollisionEventSourceC& component) {
  return component.HasProjectileIntersections();
}

// Indexed by kind.
constexpr ZorvelEventListenersC::TestFn kTests[kZorvelEventTypeCount] = {nullptr, IsAwake, Collided,
                                                                         WasHit};

}  // namespace

void ZorvelEventResultsC::Clear() {
  for (auto& list : lists) list.clear();
}

bool ZorvelEventResultsC::IsEmpty() const {
  for (const auto& list : lists) {
    if (!list.empty()) return false;
  }
  return true;
}

// Range-checking first keeps the null test in slot 0 out of tests. A kind added twice runs twice
// and writes two groups.
void ZorvelEventListenersC::Add(int32_t kind) {
  if (kind < kEventOnAwake || kind > kEventOnProjectileHit) {
    std::cout << "KEY: " << kind << "not found!" << std::endl;
    return;
  }
  tests.push_back(kTests[kind]);
  kinds.push_back(kind);
}

// The actor index goes in only before the first passing object, and -1 only if something went in.
// Example: actor 4 with objects 1 and 3 passing gives 4, 1, 3, -1.
void ZorvelEventListenersC::Run(const ListenedActorC& actor, ZorvelEventResultsC& results) const {
  for (size_t i = 0; i < tests.size(); ++i) {
    std::vector<int32_t>& list = results.lists[static_cast<size_t>(kinds[i])];
    const size_t before = list.size();
    for (uint32_t object = 0; object < actor.GetNumObjects(); ++object) {
      const CollisionEventSourceC* component = actor.GetLiveObjectCollision(object);
      if (component == nullptr || !tests[i](*component)) continue;
      if (list.size() == before) list.push_back(actor.GetActorIndex());
      list.push_back(static_cast<int32_t>(object));
    }
    if (list.size() != before) list.push_back(-1);
  }
}

// Each pair is an event type and its list converted to int; the table is pushed as the single
// argument counted by CallFunction(1).
void PassZorvelEventsToScript(ScriptVmC& vm, const ZorvelEventResultsC& results) {
  if (results.IsEmpty()) return;
  std::vector<std::pair<int, std::vector<int>>> table;
  for (int type = 0; type < kZorvelEventTypeCount; ++type) {
    const auto& list = results.lists[static_cast<size_t>(type)];
    if (!list.empty()) table.emplace_back(type, std::vector<int>(list.begin(), list.end()));
  }
  vm.LuaSetFunction("TestPassZorvelEventsToActors");
  vm.PushIntVectorTable(table);
  vm.CallFunction(1);
}
