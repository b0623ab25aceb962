/*
 * Keeps an actor's objects in a vector of slots, with a min-heap of dead slot indices so that
 * CreateObject reuses the lowest freed slot before it appends, and objects_ never shrinks. Scripts
 * refer to objects, clips and sounds by their positions in these vectors, so each lookup checks
 * the range, and for objects also the alive flag, before it touches an entry. The actor may hold
 * one extension, cloned from a prototype and owned by this actor alone, and one spatial hash
 * handle, each set at most once. Each live object's pending events are drained into a flat list of
 * integer pairs and handed to the script VM in a single call.
 */
#include "world/actor.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "audio/sound_space.h"
#include "foundation/config.h"
#include "foundation/stream_line.h"
#include "foundation/streams.h"
#include "foundation/unique_id.h"
#include "host/script_vm.h"
#include "scene/sprite.h"

namespace {

// More events than this from one object in one call are each reported; none is dropped.
constexpr uint32_t kMaxSaneEventsPerObject = 100000;

}  // namespace

// ---- Life

ActorC::ActorC(ActorC&& other) noexcept : CheckableC(other) { *this = std::move(other); }

ActorC& ActorC::operator=(ActorC&& other) noexcept {
  if (this == &other) return *this;
  CheckableC::operator=(other);
  // The extension has one owner: the source lets go of it, so only one actor ever frees it.
  if (!extension_.IsNull()) extension_.Delete();
  extension_ = other.extension_;
  other.extension_ = RefC<ActorExtC>();
  name_ = std::move(other.name_);
  clips_ = std::move(other.clips_);
  sounds_ = std::move(other.sounds_);
  objects_ = std::move(other.objects_);
  deadSlots_ = std::move(other.deadSlots_);
  alive_ = other.alive_;
  uniqueId_ = other.uniqueId_;
  actorIndex_ = other.actorIndex_;
  areaIndex_ = other.areaIndex_;
  autoSync = other.autoSync;
  hashHandle_ = other.hashHandle_;
  listeners_ = std::move(other.listeners_);
  return *this;
}

// Same order as Release(): the extension is released before it is deleted.
ActorC::~ActorC() {
  if (!extension_.IsNull()) {
    extension_->Release();
    extension_.Delete();
  }
}

// Clears sounds, clips and the extension only; objects_ and deadSlots_ are left as they are, and
// ReleaseAllObjects is the path that frees objects.
void ActorC::Release() {
  for (auto& sound : sounds_) sound.Invalidate();
  if (!extension_.IsNull()) {
    extension_->Release();
    extension_.Delete();
  }
  sounds_.clear();
  clips_.clear();
  name_.clear();
  alive_ = 0;
}

// ---- Extension

void ActorC::SetExtension(const RefC<ActorExtC>& prototype, const ActorHostC& host) {
  // A second call is reported and ignored, so the first extension stays; a null prototype, or a
  // Clone() that gives null, leaves the actor without one.
  if (!extension_.IsNull()) {
    WriteErrorLine("ERROR: cannot set actor extension for actor with session id " +
                   std::to_string(uniqueId_) + ". Actor already had an extension");
    return;
  }
  if (prototype.IsNull()) return;
  extension_ = prototype->Clone();
  if (!extension_.IsNull()) extension_->SetHost(host);
}

RefC<ActorExtC> ActorC::GetExtension() const {
  // The warning is only written out; the null reference is still returned, and callers must check
  // it.
  if (extension_.IsNull()) {
    WriteStreamLine(
        gWarningStream,
        "WARNING: attempting to retirve a null actor extension, this is strongly recommended "
        "against ");
  }
  return extension_;
}

void ActorC::UpdateExtension(float dt) {
  if (!extension_.IsNull()) extension_->Update(dt);
}

void ActorC::SetSpatialHashHandle(const HandleC<SpatialEntityC>& handle) {
  // Assigned at most once: while the current handle is valid, a new one is refused and reported.
  if (hashHandle_.IsValid()) {
    WriteErrorLine("ERROR: attempt to re-assign spatial hash handle in actor with id: " +
                   std::to_string(uniqueId_));
    return;
  }
  hashHandle_ = handle;
}

// ---- Objects

uint32_t ActorC::CreateObject() {
  ObjectC fresh;
  // Each new object, reused slot or not, gets a fresh unique id from the actor's area index.
  fresh.uniqueId = GetNewUniqueId(static_cast<int>(areaIndex_));
  fresh.actorUniqueId = uniqueId_;
  fresh.actorIndex = actorIndex_;
  if (!deadSlots_.empty()) {
    // With std::greater the heap is a min-heap, so pop_heap moves the smallest index to the back.
    // Example: dead slots {5, 2, 7} give 2 to reuse, leaving 5 and 7.
    std::pop_heap(deadSlots_.begin(), deadSlots_.end(), std::greater<>());
    const uint32_t index = deadSlots_.back();
    deadSlots_.pop_back();
    fresh.objectIndex = index;
    objects_[index] = std::move(fresh);
    return index;
  }
  // The index is the size before the push, so the first object gets 0.
  fresh.objectIndex = static_cast<uint32_t>(objects_.size());
  objects_.push_back(std::move(fresh));
  return objects_.back().objectIndex;
}

// Both callers pass only objects that are still alive, so an index enters the heap once for each
// time its slot dies.
void ActorC::MarkSlotDead(ObjectC& object) {
  object.alive = 0;
  deadSlots_.push_back(object.objectIndex);
  std::push_heap(deadSlots_.begin(), deadSlots_.end(), std::greater<>());
}

// The method and call texts are used only in the error messages; the result is null for an index
// out of range or for a dead slot.
ObjectC* ActorC::LiveObject(int64_t index, const char* method, const char* call) {
  if (index < 0 || index >= static_cast<int64_t>(objects_.size())) {
    ReportError(method, " objectIndex: ", index, " was invalid in call to ", call, "!");
    return nullptr;
  }
  ObjectC& object = objects_[static_cast<size_t>(index)];
  if (object.alive == 0) {
    ReportError(method, " objectIndex: ", index, " was a dead object in call to ", call, "!");
    return nullptr;
  }
  return &object;
}

RefC<ObjectC> ActorC::GetObjectA(int64_t index) {
  return RefC<ObjectC>(LiveObject(index, VP_METHOD("ActorC::GetObjectA"), "ActorC::GetObject()"));
}

void ActorC::GetAliveObjects(std::vector<RefC<ObjectC>>& list) {
  for (auto& object : objects_) {
    // Each entry is built from the address of a slot inside objects_.
    if (object.alive != 0) list.emplace_back(&object);
  }
}

void ActorC::GetAliveObjectUniqueIds(std::vector<uint32_t>& list) const {
  for (const auto& object : objects_) {
    if (object.alive != 0) list.push_back(object.uniqueId);
  }
}

uint32_t ActorC::CountAliveObjects() const {
  uint32_t count = 0;
  for (const auto& object : objects_) count += object.alive != 0 ? 1 : 0;
  return count;
}

Vector2 ActorC::GetMeanObjectPosition() const {
  Vector2 sum;
  uint32_t count = 0;
  for (const auto& object : objects_) {
    if (object.alive == 0) continue;
    sum.x += object.x;
    sum.y += object.y;
    ++count;
  }
  // With no live objects, the default Vector2 is returned instead of dividing by zero. Example:
  // live objects at (0,0) and (4,2) give (2,1).
  if (count == 0) return {};
  return {sum.x / static_cast<float>(count), sum.y / static_cast<float>(count)};
}

bool ActorC::ReleaseObject(int64_t index, const ObjectSpacesC& spaces) {
  ObjectC* object = LiveObject(index, VP_METHOD("ActorC::ReleaseObject"), "ActorC::GetObject()");
  if (object == nullptr) return false;
  // The components are released before the slot is marked dead and becomes free for reuse.
  object->ReleaseComponents(spaces);
  MarkSlotDead(*object);
  return true;
}

void ActorC::ReleaseAllObjects(const ObjectSpacesC& spaces) {
  for (auto& object : objects_) {
    if (object.alive == 0) continue;
    object.ReleaseComponents(spaces);
    MarkSlotDead(object);
  }
}

void ActorC::BatchObjectSync() {
  for (auto& object : objects_) {
    if (object.alive != 0) object.StandardZorvelSync();
  }
}

const CollisionEventSourceC* ActorC::GetLiveObjectCollision(uint32_t objectIndex) const {
  // Unlike LiveObject, this gives null without reporting anything, whether the index is out of
  // range, the object is dead or the object has no collision shape.
  if (objectIndex >= objects_.size()) return nullptr;
  const ObjectC& object = objects_[objectIndex];
  if (object.alive == 0 || object.collisionShape.IsNull()) return nullptr;
  return object.collisionShape.operator->();
}

// ---- Clips and sounds

HandleC<SoundC> ActorC::GetSound(int64_t index) const {
  // An out-of-range number is reported and gives an empty handle.
  if (index < 0 || index >= static_cast<int64_t>(sounds_.size())) {
    ReportError(VP_METHOD("ActorC::GetSound"), " sound handle: ", index,
                " was invalid in call to ActorC::GetSound()!");
    return HandleC<SoundC>();
  }
  return sounds_[static_cast<size_t>(index)];
}

uint32_t ActorC::AddSound(const std::string& fileName, int is3d, SoundSpaceC& sound) {
  sounds_.push_back(sound.GetSound(fileName, is3d));
  // The number returned is the new sound's position in sounds_, which is what GetSound takes.
  return static_cast<uint32_t>(sounds_.size() - 1);
}

uint32_t ActorC::AppendClip(const HandleC<SpriteSheetC>& sheet, const std::string& clipName) {
  // The entry is appended even when the sheet has no such clip, so clip numbers stay in step
  // with the script's calls.
  clips_.push_back(sheet.IsValid() ? sheet->GetClip(clipName) : HandleC<SpriteClipC>());
  return static_cast<uint32_t>(clips_.size() - 1);
}

uint32_t ActorC::CreateClipHandle(const std::string& sheetPath, const std::string& clipName,
                                  float unitResolution, SpriteSheetDatabaseC& sheets) {
  return AppendClip(sheets.GetOrLoadSheetFromSps(sheetPath, unitResolution), clipName);
}

uint32_t ActorC::CreateClipHandleFromImage(const std::string& imagePath,
                                           SpriteSheetDatabaseC& sheets) {
  // The sheet is loaded with fixed arguments, and its clip is always looked up as "default".
  return AppendClip(sheets.GetOrLoadSheetFromImage(imagePath, 0.5f, 0.5f, 16.0f), "default");
}

uint32_t ActorC::CreateClipHandleFromSegmentedImage(
    const std::string& imagePath, unsigned int frameWidth, unsigned int frameHeight,
    unsigned int numFramesX, unsigned int numFramesTotal, float pivotX, float pivotY,
    float unitResolution, SpriteSheetDatabaseC& sheets) {
  return AppendClip(
      sheets.GetOrLoadSheetFromSegmentedImage(imagePath, frameWidth, frameHeight, numFramesX,
                                              numFramesTotal, pivotX, pivotY, unitResolution),
      "default");
}

bool ActorC::SetClipOfSpriteComponent(int64_t objectIndex, int64_t clipNumber, SpriteSlotE slot) {
  const char* method = VP_METHOD("ActorC::SetClipOfSpriteComponent");
  // The object is looked up before the clip number is checked, so an invalid object index is
  // reported by GetObjectA even when the clip number turns out bad as well.
  RefC<ObjectC> object = GetObjectA(objectIndex);
  if (clipNumber < 0 || clipNumber >= static_cast<int64_t>(clips_.size())) {
    ReportError(method, " clip handle: ", clipNumber, " was invalid in call to ActorC::SetClip()!");
    return false;
  }
  if (object.IsNull()) {
    // Out-of-range indices were already reported by GetObjectA, so only an in-range index, which
    // means a dead object, gets this extra report.
    if (objectIndex >= 0 && objectIndex < static_cast<int64_t>(objects_.size())) {
      ReportError(method, " objectIndex: ", objectIndex,
                  " was a dead object in call to ActorC::SetClip()!");
    }
    return false;
  }
  // A reference to the object's handle for this slot.
  HandleC<SpriteC>& sprite = object->SpriteSlot(slot);
  if (!sprite.IsValid()) {
    ReportError(method, " objectIndex: ", objectIndex,
                " did not have a valid sprite object in call to ActorC::SetClip()!");
    return false;
  }
  sprite->SetClip(clips_[static_cast<size_t>(clipNumber)]);
  return true;
}

// ---- Events

void ActorC::CollectReceivedEvents(std::vector<int>& list) {
  // Empties every live object's received queue. Example: object 3 holding payloads 10 and 11
  // appends 10, 3, 11, 3, so the list is (payload, objectIndex) pairs.
  for (auto& object : objects_) {
    if (object.alive == 0 || !object.eventObject.IsValid()) continue;
    EventSpaceObjectC* events = object.eventObject.operator->();
    uint32_t popped = 0;
    while (!events->received.empty()) {
      if (++popped > kMaxSaneEventsPerObject) {
        // The stream lock is held while the whole message is written, so its parts form one line.
        StreamLockC lock(StreamMutex());
        gErrorStream << "ERROR: sanity check fained in ";
        gErrorStream.nameFlag = true;
        gErrorStream << VP_METHOD("ActorC::PushRecievedActorEvents");
        gErrorStream.nameFlag = false;
        gErrorStream << LineEnd;
      }
      const LuaEventC event = events->PopRecievedEvent<LuaEventC>();
      list.push_back(event.payload);
      list.push_back(static_cast<int>(object.objectIndex));
    }
  }
}

void ActorC::PushRecievedActorEvents(ScriptVmC& vm) {
  std::vector<int> list;
  CollectReceivedEvents(list);
  // With no events, the script is not called at all.
  if (list.empty()) return;
  vm.LuaSetFunction("PassRecievedEventToActor");
  vm.PushInteger(static_cast<int>(actorIndex_));
  vm.PushIntVector(list);
  // Two arguments: the actor index and the flat pair list.
  vm.CallFunction(2);
}
