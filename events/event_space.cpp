/*
 * Runs one area's event frame. Update first empties every received queue and frees the events
 * routed last frame. It then moves each component's broadcast queue into the global queue, updates
 * the hash, and routes each global node, to its addressed target, to all components, or to the
 * components found by a circle query in the hash. Queued component deletions run last. Deliver
 * appends the same reference to each receiver, so one event can sit in many received queues while
 * only the global queue deletes it. Release follows the same order, so no queue is left holding a
 * freed event.
 */
#include "events/event_space.h"

#include <iostream>

#include "foundation/config.h"
#include "foundation/streams.h"
#include "foundation/unique_id.h"

namespace {

// Deletes each non-null event and then empties the deque. It is only called on broadcast queues,
// which own their events, never on received queues, which borrow them.
void FreeEvents(std::deque<EventRefC>& events) {
  for (EventRefC& event : events) {
    if (!event.IsNull()) event.Delete();
  }
  events.clear();
}

}  // namespace

// ---- Events and nodes

EventNodeC::EventNodeC(const EventRefC& event, const HostIdC& sender, const HostIdC& target,
                       const Vector2& position, uint32_t filterTag, float radius)
    : event(event) {
  // A null event cannot be stamped, so the node keeps the null reference. Route and
  // DeleteAllEventsInGlobalQueue report such nodes and skip them.
  if (event.IsNull()) {
    ReportError(VP_METHOD("EventNodeC::EventNodeC"),
                " cannot assign event as NULL in EventHost Constructor");
    return;
  }
  // The fields are written through the shared pointer, so every reference to this event sees them;
  // the node itself holds only the reference.
  EventC* stamped = event.GetPtr();
  stamped->sender = sender;
  stamped->target = target;
  stamped->x = position.x;
  stamped->y = position.y;
  stamped->filterTag = filterTag;
  stamped->radius = radius;
}

// ---- Event components

void EventSpaceObjectC::PushEvent(uint32_t filterTag, float radius, int32_t payload) {
  // The event is owned by this component's broadcast queue until GatherBroadcasts moves it. The
  // node only stamps it with a default target, and the position comes from GetPosition, which
  // gives the origin when the entity is invalid.
  auto* event = new LuaEventC();
  event->payload = payload;
  const EventNodeC node(EventRefC(static_cast<EventC*>(event)), GetHostId(), HostIdC{},
                        GetPosition(), filterTag, radius);
  broadcast.push_back(node.event);
}

template <>
LuaEventC EventSpaceObjectC::PopRecievedEvent<LuaEventC>() {
  constexpr const char* kMethod = "EventSpaceObjectC::PopRecievedEvent";
  if (received.empty()) {
    ReportError(VP_METHOD(kMethod),
                " attempted to pop a recieved event from an empty queue in call to "
                "PopRecievedEvent<ET>()");
    return LuaEventC();
  }
  // The reference is copied before pop_front. The event stays alive because the global queue owns
  // it until the next Update.
  const EventRefC front = received.front();
  received.pop_front();
  if (front.IsNull()) {
    ReportError(VP_METHOD(kMethod), " attempted to pop a recieved node with a NULL event pointer!");
    return LuaEventC();
  }
  // A kind mismatch is only reported; the pop still answers an event.
  if (front.GetPtr()->kind != kLuaEventKind) {
    ReportError(VP_METHOD(kMethod), "n PopRecievedEvent!", front.GetPtr()->kind);
  }
  // Only script events are ever made; anything else is answered by its common part.
  if (const auto* event = dynamic_cast<const LuaEventC*>(front.GetPtr())) return *event;
  // For a non-script event only the common fields are copied, so payload stays 0.
  LuaEventC copy;
  static_cast<EventC&>(copy) = *front.GetPtr();
  return copy;
}

void EventSpaceObjectC::SetPosition(float x, float y) {
  // After Release invalidates the entity, position and radius writes are ignored, and the getters
  // answer the origin and 0.
  if (!entity.IsValid()) return;
  entity->x = x;
  entity->y = y;
}

void EventSpaceObjectC::SetRadius(float radius) {
  if (entity.IsValid()) entity->radius = radius;
}

Vector2 EventSpaceObjectC::GetPosition() const {
  if (!entity.IsValid()) return {};
  return {entity->x, entity->y};
}

float EventSpaceObjectC::GetRadius() const { return entity.IsValid() ? entity->radius : 0.0f; }

// Broadcast events are owned and deleted, while received ones are borrowed and only forgotten. The
// hash entry itself is not deleted here.
void EventSpaceObjectC::Release() {
  FreeEvents(broadcast);
  received.clear();
  entity.Invalidate();
  ZorvelC::Release();
}

void DebugDrawEventObject(const EventSpaceObjectC& component, DebugShapeQueueC& queue) {
  const Vector2 position = component.GetPosition();
  // A waiting component is drawn in red (1, 0, 0), otherwise in blue (0, 0, 1), both at alpha 0.5.
  const bool waiting = !component.received.empty();
  PushDebugFilledCircle(queue, position.x, position.y, component.GetRadius(), waiting ? 1.0f : 0.0f,
                        0.0f, waiting ? 0.0f : 1.0f, 0.5f);
}

// ---- Event space

EventSpaceC::EventSpaceC(uint32_t areaIndex)
    : MinimalSubsystemC(areaIndex),
      pool_("EventObjects"),
      hash_(static_cast<int>(areaIndex), "eventHash") {}

void EventSpaceC::Initialize(float minX, float minY, float maxX, float maxY, int cellsX,
                             int cellsY) {
  hash_.Create(minX, minY, maxX, maxY, cellsX, cellsY);
}

EventSpaceC::Handle EventSpaceC::CreateEventObject(int32_t hostUniqueId, int32_t hostObjectIndex) {
  // One id serves as both the component's unique id and the hash entity's id, together with the
  // slot index. This is how hash query pairs map back to pool handles through HostIdC.
  const uint32_t uniqueId = GetNewUniqueId(static_cast<int>(areaIndex));
  Handle handle = pool_.CreateObject(EventSpaceObjectC(hostUniqueId, hostObjectIndex, uniqueId));
  // If the pool cannot create the object, the invalid handle is returned and no hash entity is
  // made.
  if (!handle.IsValid()) return handle;
  EventSpaceObjectC* component = handle.operator->();
  component->slotIndex = handle.index;
  component->entity = hash_.CreateEntity(1.0f, 0.0f, 0.0f, static_cast<int32_t>(uniqueId),
                                         static_cast<int32_t>(handle.index));
  return handle;
}

// Deletion is deferred so that the component stays in the pool while routing walks it. It leaves
// at the end of the next Update.
void EventSpaceC::DeleteEventObject(const Handle& handle) { pendingDeletions_.push_back(handle); }

// The hash answers (unique id, index) pairs; for example, (7, 3) becomes HostIdC{7, 3}, and the
// pool resolves it to a handle.
void EventSpaceC::ProxyQuery(std::vector<HostPairC>& list, float x, float y, float radius) {
  hash_.QueryCircle({x, y}, radius, queryResults_);
  std::vector<HostIdC>& hostIds = scratchHostIds_;
  hostIds.clear();
  for (const HostPairC& pair : queryResults_) {
    hostIds.push_back({static_cast<uint32_t>(pair.first), static_cast<uint32_t>(pair.second)});
  }
  // The pool lookup may lock the pool. The lock is released only if this call took it, so a caller
  // already inside a locked walk keeps its lock.
  const bool wasLocked = pool_.IsLocked();
  pool_.LockGetHandlesWithHostIdList(receivers_, hostIds);
  for (const Handle& handle : receivers_) {
    const EventSpaceObjectC* component = handle.operator->();
    list.emplace_back(component->hostUniqueId, component->hostObjectIndex);
  }
  receivers_.clear();
  if (!wasLocked && pool_.IsLocked()) pool_._Unlock();
}

void EventSpaceC::Update() {
  // Received queues borrow from the global queue, so they let go before its events die.
  EmptyReceivedQueues();
  // Freeing last frame's events before gathering the new ones means an event lives from its
  // routing until the next Update.
  DeleteAllEventsInGlobalQueue();
  GatherBroadcasts();
  // The hash is updated after gathering and before routing, so the circle queries below see its
  // updated state.
  hash_.Update();
  for (const EventNodeC& node : globalQueue_) Route(node);
  if (debugDraw) DrawDebug();
  // Deletions run last, so components deleted this frame still received events; those events are
  // dropped with them.
  RunPendingDeletions();
}

void EventSpaceC::DeleteAllEventsInGlobalQueue() {
  for (EventNodeC& node : globalQueue_) {
    if (node.event.IsNull()) {
      ReportError(VP_METHOD("EventSpaceC::DeleteAllEventsInGlobalQueue"),
                  " event node attempted to be deleted in "
                  "EventSpaceC::DeleteAllEventsInGlobalQueue() that had a NULL event pointer");
      continue;
    }
    node.event.Delete();
  }
  globalQueue_.clear();
}

void EventSpaceC::EmptyReceivedQueues() {
  pool_.ForEachLocked([](EventSpaceObjectC& component) { component.received.clear(); });
}

void EventSpaceC::GatherBroadcasts() {
  pool_.ForEachLocked([this](EventSpaceObjectC& component) {
    // The broadcast queue is cleared without deleting anything, because the global queue now owns
    // these references.
    for (EventRefC& event : component.broadcast) globalQueue_.push_back(EventNodeC{event});
    component.broadcast.clear();
  });
}

void EventSpaceC::Route(const EventNodeC& node) {
  if (node.event.IsNull()) {
    ReportError(VP_METHOD("EventSpaceC::Update"),
                " event node attempted to be distributed in EventSpaceC::Update() that had a "
                "NULL event pointer");
    return;
  }
  const EventC& event = *node.event.GetPtr();
  // An addressed event bypasses the sender and filter-tag checks in offer, so it reaches its
  // target even if the target filters the tag.
  if (event.target.uniqueId != 0) {
    // A target that died since the event was addressed is skipped, never reached.
    if (!pool_.IsValidHostId(event.target)) return;
    Handle target = pool_.GetHandleWithHostId(event.target);
    Deliver(node, *target.operator->());
    return;
  }
  const auto offer = [&](EventSpaceObjectC& receiver) {
    if (receiver.uniqueId == event.sender.uniqueId) return;
    if (receiver.filterTags.count(event.filterTag) != 0) return;
    Deliver(node, receiver);
  };
  // This is an exact comparison with -1; any other radius, including other negative ones, goes
  // through the hash query.
  if (event.radius == kEveryComponent) {
    // Every live component in slot order; no handles needed while the pool is locked.
    pool_.ForEachLocked(offer);
    return;
  }
  hash_.QueryCircle({event.x, event.y}, event.radius, queryResults_);
  scratchHostIds_.clear();
  for (const HostPairC& pair : queryResults_) {
    scratchHostIds_.push_back(
        {static_cast<uint32_t>(pair.first), static_cast<uint32_t>(pair.second)});
  }
  pool_.LockGetHandlesWithHostIdList(receivers_, scratchHostIds_);
  for (const Handle& handle : receivers_) offer(*handle.operator->());
  receivers_.clear();
  if (pool_.IsLocked()) pool_._Unlock();
}

void EventSpaceC::Deliver(const EventNodeC& node, EventSpaceObjectC& receiver) {
  receiver.received.push_back(node.event);
  if (!debugDraw) return;
  const EventC& event = *node.event.GetPtr();
  const Vector2 to = receiver.GetPosition();
  // The arrow runs from the receiver's position to the event's origin.
  PushDebugArrow(debugShapes, to.x, to.y, event.x, event.y, 0.4f, 0.4f, 0.0f, 0.5f, 0.5f, 0.4f);
}

void EventSpaceC::DrawDebug() {
  for (const EventNodeC& node : globalQueue_) {
    // The test !(radius >= 0) skips NaN radii as well as negative ones, including the
    // every-component radius -1.
    if (node.event.IsNull() || !(node.event.GetPtr()->radius >= 0.0f)) continue;
    const EventC& event = *node.event.GetPtr();
    PushDebugCircle(debugShapes, event.x, event.y, event.radius, 0.0f, 1.0f, 1.0f, 0.23f);
  }
  pool_.ForEachLocked(
      [this](EventSpaceObjectC& component) { DebugDrawEventObject(component, debugShapes); });
}

void EventSpaceC::RunPendingDeletions() {
  while (!pendingDeletions_.empty()) {
    Handle& handle = pendingDeletions_.front();
    // The hash entity is removed while the component can still be reached; the pool deletion
    // follows.
    if (handle.IsValid()) {
      EventSpaceObjectC* component = handle.operator->();
      if (component->entity.IsValid()) hash_.DeleteEntity(component->entity);
    }
    pool_.DeleteAndReleaseObject(handle, "EventSpaceC::Update");
    handle.Invalidate();
    pendingDeletions_.pop_front();
  }
}

void EventSpaceC::Release() {
  // Nothing queued may outlive the space: routed events, and events pushed since the last
  // routing, are freed here.
  EmptyReceivedQueues();
  DeleteAllEventsInGlobalQueue();
  pool_.ForEachLocked([](EventSpaceObjectC& component) { FreeEvents(component.broadcast); });
  queryResults_.clear();
  receivers_.clear();
  RunPendingDeletions();
  hash_.Release();
  // Runs after every queue, deletion and the hash have been released, so any handles it reports
  // are held outside the space.
  pool_.ReportLingeringHandles();
}
