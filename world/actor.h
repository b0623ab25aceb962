#pragma once
// An actor: a game entity of an area with an optional actor-type extension, its objects held by
// value, and the clip and sound handles its objects' components use.
//
// Object slots are never removed: a released object stays as a dead slot until CreateObject
// reuses it (lowest index first) with a new unique id, so the index of a live object is stable.
// The dead slots are kept in a min-heap, so finding the lowest costs a logarithm, not a walk
// over every slot (a map puts all its tiles on one actor).
// A reference from GetObjectA points into the object vector and lasts only until the next
// CreateObject that appends.
//
// Actors live in the actor set's pool and are moved there, never copied: the extension belongs
// to exactly one actor.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/checkable.h"
#include "foundation/handle.h"
#include "foundation/ref.h"
#include "foundation/spatial_hash.h"
#include "foundation/type_name.h"
#include "foundation/vector.h"
#include "audio/sound.h"
#include "graphics/sprite_sheet.h"
#include "host/script_class.h"
#include "world/extensions.h"
#include "world/object.h"
#include "world/zorvel_listeners.h"

class ScriptVmC;
class SoundSpaceC;

class ActorC : public CheckableC, public ListenedActorC {
 public:
  ActorC() = default;
  ActorC(uint32_t uniqueId, uint32_t actorIndex, uint32_t areaIndex)
      : uniqueId_(uniqueId), actorIndex_(actorIndex), areaIndex_(areaIndex) {}
  ActorC(const ActorC&) = delete;
  ActorC& operator=(const ActorC&) = delete;
  ActorC(ActorC&& other) noexcept;
  ActorC& operator=(ActorC&& other) noexcept;
  // An extension still held (the actor was never released) is freed, not lost.
  ~ActorC() override;

  // ---- Identity (the pool reads these) ----
  bool IsAlive() const { return alive_ != 0; }
  uint32_t GetUniqueId() const { return uniqueId_; }
  uint32_t GetAreaIndex() const { return areaIndex_; }
  const std::string& GetName() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }

  // ---- Extension ----
  // Clones the prototype and hosts the clone here; a second extension is reported and ignored.
  void SetExtension(const RefC<ActorExtC>& prototype, const ActorHostC& host);
  // Warns when there is none.
  RefC<ActorExtC> GetExtension() const;
  bool HasExtension() const { return !extension_.IsNull(); }
  void UpdateExtension(float dt);

  void SetSpatialHashHandle(const HandleC<SpatialEntityC>& handle);
  HandleC<SpatialEntityC>& GetSpatialHashHandle() { return hashHandle_; }

  // ---- Objects ----
  uint32_t CreateObject();
  // Null after a report for an index that is negative, past the end or dead.
  RefC<ObjectC> GetObjectA(int64_t index);
  void GetAliveObjects(std::vector<RefC<ObjectC>>& list);
  void GetAliveObjectUniqueIds(std::vector<uint32_t>& list) const;
  uint32_t CountAliveObjects() const;
  Vector2 GetMeanObjectPosition() const;
  const std::vector<ObjectC>& GetObjects() const { return objects_; }

  bool ReleaseObject(int64_t index, const ObjectSpacesC& spaces);
  void ReleaseAllObjects(const ObjectSpacesC& spaces);
  // Run by the pool when the actor is deleted: extension released and freed, sounds and clips
  // dropped, name emptied, dead.
  void Release();

  // ---- Sync ----
  void BatchObjectSync();
  void AutoBatchSync() {
    if (autoSync == 1) BatchObjectSync();
  }
  uint8_t autoSync = 0;

  // ---- Clips and sounds ----
  HandleC<SoundC> GetSound(int64_t index) const;
  uint32_t AddSound(const std::string& fileName, int is3d, SoundSpaceC& sound);
  uint32_t CreateClipHandle(const std::string& sheetPath, const std::string& clipName,
                            float unitResolution, SpriteSheetDatabaseC& sheets);
  uint32_t CreateClipHandleFromImage(const std::string& imagePath, SpriteSheetDatabaseC& sheets);
  uint32_t CreateClipHandleFromSegmentedImage(const std::string& imagePath, unsigned int frameWidth,
                                              unsigned int frameHeight, unsigned int numFramesX,
                                              unsigned int numFramesTotal, float pivotX,
                                              float pivotY, float unitResolution,
                                              SpriteSheetDatabaseC& sheets);
  bool SetClipOfSpriteComponent(int64_t objectIndex, int64_t clipNumber, SpriteSlotE slot);
  const std::vector<HandleC<SpriteClipC>>& GetClips() const { return clips_; }

  // ---- Events ----
  // Hands the events its event objects received to "PassRecievedEventToActor".
  void PushRecievedActorEvents(ScriptVmC& vm);
  // Pops every received event as (payload, object index) pairs; what PushRecievedActorEvents
  // passes on.
  void CollectReceivedEvents(std::vector<int>& list);
  void AddZorvelEventListener(int32_t kind) { listeners_.Add(kind); }
  void RunZorvelEventListeners(ZorvelEventResultsC& results) const {
    listeners_.Run(*this, results);
  }

  // ---- What the listeners read ----
  int32_t GetActorIndex() const override { return static_cast<int32_t>(actorIndex_); }
  uint32_t GetNumObjects() const override { return static_cast<uint32_t>(objects_.size()); }
  const CollisionEventSourceC* GetLiveObjectCollision(uint32_t objectIndex) const override;

 private:
  ObjectC* LiveObject(int64_t index, const char* method, const char* call);
  uint32_t AppendClip(const HandleC<SpriteSheetC>& sheet, const std::string& clipName);
  // Kills a live object's slot and offers it to the next CreateObject.
  void MarkSlotDead(ObjectC& object);

  RefC<ActorExtC> extension_;
  std::string name_;
  std::vector<HandleC<SpriteClipC>> clips_;
  std::vector<HandleC<SoundC>> sounds_;
  std::vector<ObjectC> objects_;
  std::vector<uint32_t> deadSlots_;  // min-heap of the indices of dead slots
  uint8_t alive_ = 1;
  uint32_t uniqueId_ = 0;
  uint32_t actorIndex_ = 0;
  uint32_t areaIndex_ = 0;
  HandleC<SpatialEntityC> hashHandle_;
  ZorvelEventListenersC listeners_;
};
VP_CLASS_NAME(ActorC)

// Publishes an actor type's script class "lib_" + the extension's type name.
inline void GenerateScriptClass(const ActorExtC& extension, ScriptVmC& vm,
                                ScriptMethodTableC& methods) {
  GenerateScriptClass(extension.GetTypeName(), vm, methods);
}
