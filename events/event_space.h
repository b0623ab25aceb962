#pragma once
// Events between objects. An object's event component pushes events (an integer payload, a
// delivery radius and a filter tag) during the script phase; once a frame, on the
// lights-and-events worker, the area's event space routes every event pushed since the last
// routing: to one addressed target, to every component (radius -1), or to the components whose
// circles meet the event's circle, skipping the sender and the components that filter the tag.
// Scripts read what arrived in the next script phase.
//
// Ownership: an event belongs to the broadcast queue of its sender until it is routed, then to
// the space's global queue, which destroys it at the start of the next routing. Received queues
// only borrow it until they are emptied, which happens first in every routing.
//
// Pushing, popping, creation and deletion requests run on the main thread; Update runs on the
// worker while no script runs. The pool locks are the pool's guard against creation during a
// walk, not thread locks.

#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/handle.h"
#include "foundation/ref.h"
#include "foundation/spatial_hash.h"
#include "foundation/type_name.h"
#include "foundation/vorurozez_object_cache.h"
#include "space/subsystem.h"
#include "space/zorvel.h"

// Every event that scripts make.
inline constexpr uint32_t kLuaEventKind = 1;
// No radius limit: the event reaches every component of the area.
inline constexpr float kEveryComponent = -1.0f;

class EventC {
 public:
  virtual ~EventC() = default;

  uint32_t kind = kLuaEventKind;
  HostIdC sender;
  // A unique id of 0 means no target.
  HostIdC target;
  float radius = kEveryComponent;
  float x = 0.0f;
  float y = 0.0f;
  uint32_t filterTag = 0;
};
VP_CLASS_NAME(EventC)

class LuaEventC : public EventC {
 public:
  int32_t payload = 0;
};
VP_CLASS_NAME(LuaEventC)

using EventRefC = RefC<EventC>;

// An event with its routing fields stamped in.
class EventNodeC {
 public:
  EventNodeC(const EventRefC& event, const HostIdC& sender, const HostIdC& target,
             const Vector2& position, uint32_t filterTag, float radius);
  // A node for an event whose fields are stamped already.
  explicit EventNodeC(const EventRefC& event) : event(event) {}

  EventRefC event;
};

class EventSpaceObjectC : public ZorvelC {
 public:
  EventSpaceObjectC() = default;
  EventSpaceObjectC(int32_t hostUniqueId, int32_t hostObjectIndex, uint32_t uniqueId)
      : ZorvelC(hostUniqueId, hostObjectIndex, uniqueId) {}

  // Queues an event from this component's current position; routed at the next Update.
  void PushEvent(uint32_t filterTag, float radius, int32_t payload);
  // The oldest received event, as a copy. An empty queue is reported and answers a default
  // event: payload 0, radius -1.
  template <class ET>
  ET PopRecievedEvent();

  void SetPosition(float x, float y);
  void SetRadius(float radius);
  Vector2 GetPosition() const;
  float GetRadius() const;
  void AddFilterTag(uint32_t tag) { filterTags.insert(tag); }

  // Frees the events it still broadcasts (never routed) and forgets the borrowed ones.
  void Release();

  HandleC<SpatialEntityC> entity;
  std::deque<EventRefC> broadcast;
  std::deque<EventRefC> received;
  std::set<uint32_t> filterTags;
  uint8_t debugDraw = 0;
};
VP_CLASS_NAME(EventSpaceObjectC)

template <>
LuaEventC EventSpaceObjectC::PopRecievedEvent<LuaEventC>();

class EventSpaceC : public MinimalSubsystemC {
 public:
  using Handle = HandleC<EventSpaceObjectC>;
  using HostPairC = SpatialHashC::HostPairC;

  explicit EventSpaceC(uint32_t areaIndex);
  EventSpaceC(const EventSpaceC&) = delete;
  EventSpaceC& operator=(const EventSpaceC&) = delete;

  // The hash grid; the area uses 20 x 20 cells over (-100, -100)..(100, 100).
  void Initialize(float minX, float minY, float maxX, float maxY, int cellsX, int cellsY);

  // A new component of the object (unique id, object index), on all layers, entered into the
  // hash at the origin with radius 1.
  Handle CreateEventObject(int32_t hostUniqueId, int32_t hostObjectIndex);
  // The component leaves after the next routing; events reaching it until then are dropped
  // with it. The caller invalidates its own handle.
  void DeleteEventObject(const Handle& handle);
  // Appends the host object ids of the components whose circles meet the circle.
  void ProxyQuery(std::vector<HostPairC>& list, float x, float y, float radius);

  // The routing step, once per worker phase.
  void Update();
  // Frees every queued event, runs the pending deletions and releases the hash.
  void Release();

  VorurozezObjectCacheC<EventSpaceObjectC>& GetPool() { return pool_; }
  SpatialHashC& GetHash() { return hash_; }
  const std::vector<EventNodeC>& GetGlobalQueue() const { return globalQueue_; }

 private:
  void DeleteAllEventsInGlobalQueue();
  void EmptyReceivedQueues();
  void GatherBroadcasts();
  void Route(const EventNodeC& node);
  void Deliver(const EventNodeC& node, EventSpaceObjectC& receiver);
  void DrawDebug();
  void RunPendingDeletions();

  VorurozezObjectCacheC<EventSpaceObjectC> pool_;
  std::vector<EventNodeC> globalQueue_;
  std::deque<Handle> pendingDeletions_;
  std::vector<HostPairC> queryResults_;
  std::vector<HostIdC> scratchHostIds_;
  std::vector<Handle> receivers_;
  SpatialHashC hash_;
};
VP_CLASS_NAME(EventSpaceC)

// A filled circle at the component's position and radius: red while events wait in its
// received queue, else blue.
void DebugDrawEventObject(const EventSpaceObjectC& component, DebugShapeQueueC& queue);
