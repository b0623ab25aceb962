#pragma once
// An area's actors. The set hands out actor indices (the scripts' "actIndex"), which are always
// the actor's slot in the pool: an index and its slot are freed together and both are reused
// oldest first, so an actor's host id is (unique id, actor index). Unique ids come from the
// area's counter and are never reused.
//
// Beside the pool it keeps an index from object unique ids to their actors (for collision, AI
// and query results that carry only ids), a spatial hash with one entity per actor, and the
// dependency graph between actors (the pool's slot graph). The per-frame walks of the script
// phase live here, and so does the teardown that releases every component of every object.
//
// Everything runs on the main thread, in the script phase or the release path.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/handle.h"
#include "foundation/spatial_hash.h"
#include "foundation/vorurozez_object_cache.h"
#include "world/actor.h"
#include "space/world_links.h"
#include "world/zorvel_listeners.h"

class ActorSetC : public ActorDirectoryC {
 public:
  using Handle = HandleC<ActorC>;

  explicit ActorSetC(uint32_t areaIndex);
  ActorSetC(const ActorSetC&) = delete;
  ActorSetC& operator=(const ActorSetC&) = delete;

  // The actor hash grid; the area uses 20 x 20 cells over (-2048, -2048)..(2048, 2048).
  void Initialize(float minX, float minY, float maxX, float maxY, int cellsX, int cellsY);

  // ---- Lookups (each reports and answers the null handle on failure) ----
  // Negative and out-of-range indices are invalid alike.
  // The caller's name is only read for the report: a view, so the lookup every script call
  // makes builds no string.
  const Handle& GetActor(int64_t index, std::string_view callerName);
  Handle GetActorHandleWithHostId(const HostIdC& hostId);
  Handle GetActorFromObjectUniqueId(uint32_t objectUid, const std::string& callerName);
  bool RemoveObjectUniqueIdLookup(uint32_t objectUid);

  // ---- Creation and release ----
  // The prototype may be null (an actor without type). Answers the actor index.
  uint32_t CreateActor(const RefC<ActorExtC>& prototype);
  // kNoIndex when the actor handle is not valid.
  uint32_t CreateObject(const Handle& actor);
  bool ReleaseObject(int64_t actorIndex, int64_t objectIndex, const ObjectSpacesC& spaces);
  void ReleaseActor(int64_t actorIndex, const ObjectSpacesC& spaces);
  void ReleaseAllActors(const ObjectSpacesC& spaces);

  // ---- Dependencies ----
  void AddDependency(const Handle& a, const Handle& b);
  void RemoveDependency(const Handle& a, const Handle& b);
  void GetDependentActors(uint32_t index, std::vector<Handle>& handles);

  // ---- Per-frame walks ----
  void UpdateExtensions(float dt);
  void PassReceivedEvents(ScriptVmC& vm);
  void AutoBatchSync();
  void TestPassZorvelEventsToActors(ScriptVmC& vm);
  void DrawDependencies(DebugShapeQueueC& debugShapes);

  // ---- ActorDirectoryC ----
  bool IsLiveActor(const HostIdC& actor) const override;
  std::string GetActorName(const HostIdC& actor) const override;

  VorurozezObjectCacheC<ActorC>& GetPool() { return pool_; }
  SpatialHashC& GetHash() { return hash_; }
  const ZorvelEventResultsC& GetListenerResults() const { return listenerResults_; }
  size_t GetNumObjectIds() const { return objectActors_.size(); }
  uint32_t GetAreaIndex() const { return areaIndex_; }

  uint8_t drawDependencies = 0;

 private:
  // Refills the scratch list with handles to every live actor, in slot order.
  std::vector<Handle>& AllActors();

  VorurozezObjectCacheC<ActorC> pool_;
  std::vector<Handle> actors_;
  std::deque<uint32_t> freeIndices_;
  Handle nullHandle_;
  std::unordered_map<uint32_t, Handle> objectActors_;
  SpatialHashC hash_;
  std::vector<Handle> scratch_;
  std::vector<Handle> dependents_;
  ZorvelEventResultsC listenerResults_;
  uint32_t areaIndex_;
};
