/*
 * Manages an area's actors and the indices that point at them. CreateActor takes an actor index
 * from the front of the free queue, or appends a new one, and builds the actor in the pool with a
 * fresh unique id, an extension and one spatial-hash entity. actors_ holds each slot's handle by
 * actor index. objectActors_ maps each live object's unique id to its actor; CreateObject,
 * ReleaseObject and ReleaseActor keep it in step with the objects. The per-frame walks fill
 * scratch_ through AllActors and empty it once their walk ends.
 */
#include "world/actor_set.h"

#include "foundation/config.h"
#include "foundation/streams.h"
#include "foundation/unique_id.h"
#include "host/script_vm.h"

ActorSetC::ActorSetC(uint32_t areaIndex)
    : pool_("ActorCache"),
      hash_(static_cast<int>(areaIndex), "domainHash"),
      areaIndex_(areaIndex) {}

void ActorSetC::Initialize(float minX, float minY, float maxX, float maxY, int cellsX, int cellsY) {
  hash_.Create(minX, minY, maxX, maxY, cellsX, cellsY);
}

// ---- Lookups

const ActorSetC::Handle& ActorSetC::GetActor(int64_t index, std::string_view callerName) {
  // An index equal to the size is already past the last slot. Both failures answer nullHandle_, a
  // member, so the returned reference stays valid after the call.
  if (index < 0 || index >= static_cast<int64_t>(actors_.size())) {
    ReportError(VP_METHOD("ActorSetC::GetActor"), " lookup index integer was out of range");
    return nullHandle_;
  }
  // A slot inside the range can still hold a handle that no longer validates, because a released
  // actor's slot stays in actors_ until CreateActor reuses it.
  const Handle& handle = actors_[static_cast<size_t>(index)];
  if (!handle.IsValid()) {
    ReportError(
        VP_METHOD("ActorSetC::GetActor"), " actor with handle: ", index,
        " did not exist in call to ActorSetC::GetActor() from method: ", std::string(callerName));
    return nullHandle_;
  }
  return handle;
}

ActorSetC::Handle ActorSetC::GetActorHandleWithHostId(const HostIdC& hostId) {
  // An unknown host id answers the default null handle, and the pool is not asked for it.
  if (!pool_.IsValidHostId(hostId)) return Handle();
  return pool_.GetHandleWithHostId(hostId);
}

ActorSetC::Handle ActorSetC::GetActorFromObjectUniqueId(uint32_t objectUid,
                                                        const std::string& callerName) {
  const auto found = objectActors_.find(objectUid);
  if (found == objectActors_.end()) {
    ReportError(VP_METHOD("ActorSetC::GetActorFromObjectUniqueId"),
                " call to ActorSetC::GetActorFromObjectUniqueId(), object not found with unique "
                "object Id: ",
                objectUid, ". Called from method: ", callerName);
    return Handle();
  }
  return found->second;
}

bool ActorSetC::RemoveObjectUniqueIdLookup(uint32_t objectUid) {
  // erase answers how many entries it removed, so zero means the id was never registered or was
  // already removed.
  if (objectActors_.erase(objectUid) == 0) {
    ReportError(
        VP_METHOD("ActorSetC::RemoveObjectUniqueIdLookup"),
        " call to ActorSetC::RemoveObjectUniqueIdLookup(), unique id was not found: ", objectUid);
    return false;
  }
  return true;
}

// ---- Creation and release

uint32_t ActorSetC::CreateActor(const RefC<ActorExtC>& prototype) {
  // Example: with 3 slots and an empty queue the actor gets index 3 and is appended. Once slot 1
  // has been released, the next actor takes index 1 from the front of the queue.
  uint32_t index = static_cast<uint32_t>(actors_.size());
  if (!freeIndices_.empty()) {
    index = freeIndices_.front();
    freeIndices_.pop_front();
  }
  // The unique id is drawn before the pool is asked, so a refused creation still uses up one id
  // from the area's counter.
  const uint32_t uniqueId = GetNewUniqueId(static_cast<int>(areaIndex_));
  Handle handle = pool_.CreateObject(ActorC(uniqueId, index, areaIndex_));
  if (!handle.IsValid()) {
    // The pool refused (a walk holds it locked): the index goes back to the front of the queue.
    if (index < actors_.size()) freeIndices_.push_front(index);
    return kNoIndex;
  }
  // The extension is set only once the pool has accepted the actor. Its host is the (unique id,
  // index) pair and this set.
  handle->SetExtension(prototype, ActorHostC({uniqueId, index}, this));
  // The entity is tagged with the actor's unique id and index. Its handle is kept on the actor so
  // that ReleaseActor can delete it.
  handle->SetSpatialHashHandle(hash_.CreateEntity(1.0f, 0.0f, 0.0f, static_cast<int32_t>(uniqueId),
                                                  static_cast<int32_t>(index)));
  // index equals the size only when no index came from the free queue.
  if (index == actors_.size()) {
    actors_.push_back(handle);
  } else {
    actors_[index] = handle;
  }
  return index;
}

uint32_t ActorSetC::CreateObject(const Handle& actor) {
  if (!actor.IsValid()) {
    ReportError(VP_METHOD("ActorSetC::CreateObject"),
                " cannot create an object in an actor that does not exist");
    return kNoIndex;
  }
  // The unique id is read only after CreateObject has run, because an append may move the object
  // vector. insert_or_assign overwrites any entry already held for that id.
  ActorC* owner = actor.operator->();
  const uint32_t objectIndex = owner->CreateObject();
  objectActors_.insert_or_assign(owner->GetObjects()[objectIndex].uniqueId, actor);
  return objectIndex;
}

bool ActorSetC::ReleaseObject(int64_t actorIndex, int64_t objectIndex,
                              const ObjectSpacesC& spaces) {
  const Handle& actor = GetActor(actorIndex, "ReleaseActor");
  if (!actor.IsValid()) return false;
  RefC<ObjectC> object = actor->GetObjectA(objectIndex);
  if (object.IsNull()) return false;
  // The lookup entry goes first. If it is missing, the object stays live and false is returned.
  if (!RemoveObjectUniqueIdLookup(object->uniqueId)) return false;
  return actor->ReleaseObject(objectIndex, spaces);
}

void ActorSetC::ReleaseActor(int64_t actorIndex, const ObjectSpacesC& spaces) {
  // The bad-index report comes from GetActor.
  if (!GetActor(actorIndex, "ReleaseActor").IsValid()) return;
  const auto index = static_cast<uint32_t>(actorIndex);
  Handle& handle = actors_[index];
  ActorC* actor = handle.operator->();
  std::vector<uint32_t> objectIds;
  // Ids are collected while the objects are still alive, because only live slots yield ids. After
  // ReleaseAllObjects none would be left to unmap.
  actor->GetAliveObjectUniqueIds(objectIds);
  for (uint32_t id : objectIds) RemoveObjectUniqueIdLookup(id);
  hash_.DeleteEntity(actor->GetSpatialHashHandle());
  actor->ReleaseAllObjects(spaces);
  // The index joins the back of the queue, so freed indices are reused oldest first. The pool
  // deletion comes last and runs the actor's own Release.
  freeIndices_.push_back(index);
  pool_.DeleteAndReleaseObject(handle, VP_METHOD("ActorSetC::ReleaseActor"));
}

void ActorSetC::ReleaseAllActors(const ObjectSpacesC& spaces) {
  // Slots without a live actor are skipped here, so ReleaseActor's lookup never reports them.
  for (uint32_t index = 0; index < actors_.size(); ++index) {
    if (actors_[index].IsValid()) ReleaseActor(index, spaces);
  }
  // The hash is released only after ReleaseActor has deleted each actor's entity from it.
  hash_.Release();
}

// ---- Dependencies

void ActorSetC::AddDependency(const Handle& a, const Handle& b) {
  if (!pool_.ActorPairAssert(a, b, "AddDependency")) return;
  pool_.AddEdge(a.index, b.index);
}

void ActorSetC::RemoveDependency(const Handle& a, const Handle& b) {
  if (!pool_.ActorPairAssert(a, b, "RemoveDependency")) return;
  pool_.RemoveEdge(a.index, b.index);
}

void ActorSetC::GetDependentActors(uint32_t index, std::vector<Handle>& handles) {
  pool_.GetDependentHandles(index, handles);
}

// ---- Per-frame walks

std::vector<ActorSetC::Handle>& ActorSetC::AllActors() {
  // The list is a member, so its capacity carries over from frame to frame. Each caller clears it
  // after its walk.
  pool_.GetAllHandles(scratch_);
  return scratch_;
}

void ActorSetC::UpdateExtensions(float dt) {
  for (Handle& actor : AllActors()) {
    if (actor.IsValid()) actor->UpdateExtension(dt);
  }
  scratch_.clear();
}

void ActorSetC::PassReceivedEvents(ScriptVmC& vm) {
  for (Handle& actor : AllActors()) {
    if (actor.IsValid()) actor->PushRecievedActorEvents(vm);
  }
  scratch_.clear();
}

void ActorSetC::AutoBatchSync() {
  // The pool stays locked for the whole walk, so an actor created from inside it is refused and
  // CreateActor answers kNoIndex.
  pool_.ForEachLocked([](ActorC& actor) { actor.AutoBatchSync(); });
}

void ActorSetC::TestPassZorvelEventsToActors(ScriptVmC& vm) {
  // Results are cleared first, so the script receives only this frame's listener results.
  listenerResults_.Clear();
  pool_.ForEachLocked([this](ActorC& actor) { actor.RunZorvelEventListeners(listenerResults_); });
  PassZorvelEventsToScript(vm, listenerResults_);
}

void ActorSetC::DrawDependencies(DebugShapeQueueC& debugShapes) {
  for (Handle& actor : AllActors()) {
    if (!actor.IsValid()) continue;
    // An arrow runs from each actor's mean object position to the mean position of each of its
    // dependents.
    const Vector2 head = actor->GetMeanObjectPosition();
    // The shared dependents_ list is emptied before it is filled and again after use, so no handle
    // carries over to the next actor.
    dependents_.clear();
    pool_.GetDependentHandles(actor.index, dependents_);
    for (Handle& other : dependents_) {
      if (!other.IsValid()) continue;
      const Vector2 tail = other->GetMeanObjectPosition();
      PushDebugArrow(debugShapes, head.x, head.y, tail.x, tail.y, 0.2f, 0.2f, 1.0f, 0.0f, 0.0f,
                     0.3f);
    }
    dependents_.clear();
  }
  scratch_.clear();
}

// ---- ActorDirectoryC

bool ActorSetC::IsLiveActor(const HostIdC& actor) const { return pool_.IsValidHostId(actor); }

std::string ActorSetC::GetActorName(const HostIdC& actor) const {
  // A host id the pool rejects, such as one from a released actor, answers an empty name.
  if (!pool_.IsValidHostId(actor)) return std::string();
  const auto& handle = actors_[actor.index];
  return handle.IsValid() ? handle.operator->()->GetName() : std::string();
}
