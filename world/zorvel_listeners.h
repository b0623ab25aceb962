#pragma once
// Actors' listeners on their objects' collision components. An actor registers listeners by
// kind (the event types 1 to 3); once a script phase the actor set runs every actor's listeners
// into four result lists, one per event type, and hands the non-empty ones to the script
// function "TestPassZorvelEventsToActors" as one table keyed by event type.
//
// A result list holds, per listener that fired, the actor index, the indices of the objects
// whose components passed the test, and -1: [actIndex, obIndex, obIndex, -1, actIndex, ...].

#include <array>
#include <cstdint>
#include <vector>

#include "space/world_links.h"

class ScriptVmC;

// The names table of event types, shared by every unit, in this order.
enum ZorvelEventTypeE : int32_t {
  kEventNone = 0,
  kEventOnAwake = 1,
  kEventOnCollision = 2,
  kEventOnProjectileHit = 3,
};
inline constexpr int kZorvelEventTypeCount = 4;
extern const char* const kZorvelEventTypeNames[kZorvelEventTypeCount];

// What the listeners read of an actor; the actor implements it.
class ListenedActorC {
 public:
  virtual int32_t GetActorIndex() const = 0;
  virtual uint32_t GetNumObjects() const = 0;
  // The collision component of a live object; null for a dead object or one without.
  virtual const CollisionEventSourceC* GetLiveObjectCollision(uint32_t objectIndex) const = 0;

 protected:
  ~ListenedActorC() = default;
};

// One list per event type; the list of type 0 stays empty.
struct ZorvelEventResultsC {
  std::array<std::vector<int32_t>, kZorvelEventTypeCount> lists;

  void Clear();
  bool IsEmpty() const;
};

// An actor's listeners: the tests and their kinds, in the order added.
class ZorvelEventListenersC {
 public:
  using TestFn = bool (*)(const CollisionEventSourceC&);

  // Kinds 1 to 3; any other is printed on standard output ("KEY: " kind "not found!") and
  // adds nothing.
  void Add(int32_t kind);
  void Run(const ListenedActorC& actor, ZorvelEventResultsC& results) const;

  std::vector<TestFn> tests;
  std::vector<int32_t> kinds;
};

// Calls "TestPassZorvelEventsToActors" with the non-empty lists; nothing when all are empty.
void PassZorvelEventsToScript(ScriptVmC& vm, const ZorvelEventResultsC& results);
