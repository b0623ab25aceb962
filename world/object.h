#pragma once
// An object of an actor: a transform and one slot per component kind. The components live in the
// pools of their spaces; the object holds a counted handle (or, for the collision shape and the
// navigation agent, a reference) and the ids that tie the component back to it.
//
// Syncing copies the object's transform into its components in one fixed order, except the
// collision shape, which leads: the physics body moves the object, then the object moves the
// rest. Scale is never synced.
//
// Components enter through the Create operations below, which check the slot before they ask
// the space, so a full slot never leaves a second component behind in the pool, and a creation
// the space refuses leaves the slot empty. Release deletes every component from its space; the
// event component only leaves at the event space's next routing.
//
// Objects live by value in their actor's vector and are moved, never copied: a copy would hold
// a second set of handles to the same components, one of them stale after a release.

#include <cstdint>
#include <string>

#include "foundation/handle.h"
#include "foundation/ref.h"
#include "foundation/streams.h"
#include "foundation/type_name.h"
#include "foundation/vector.h"

#include "audio/sound_emitter.h"
#include "audio/sound_occlusion.h"
#include "navigation/agent.h"
#include "navigation/nav_agent.h"
#include "navigation/nav_zone.h"
#include "physics/collision_shape.h"
#include "scene/light.h"
#include "scene/light_space_object.h"
#include "scene/particle_occluder.h"
#include "scene/sprite.h"
#include "events/event_space.h"

class AiSpaceC;
class CollisionSpaceC;
class EventSpaceC;
class GraphicalSpaceC;
class LightSpaceC;
class NavSpaceC;
class ParticleSpaceC;
class SoundSpaceC;

// The area's spaces that hold an object's components (fluid emitters and particle occluders in
// the particle space). A space left null may hold none of the components released through it.
struct ObjectSpacesC {
  CollisionSpaceC* collision = nullptr;
  EventSpaceC* events = nullptr;
  GraphicalSpaceC* sprites = nullptr;
  LightSpaceC* lights = nullptr;
  SoundSpaceC* sound = nullptr;
  NavSpaceC* navigation = nullptr;
  ParticleSpaceC* particles = nullptr;
  AiSpaceC* ai = nullptr;
};

// Which of the two sprite-typed slots an operation means.
enum SpriteSlotE : int32_t { kSpriteSlot = 0, kFluidEmitterSlot = 1 };

class ObjectC {
 public:
  ObjectC() = default;
  ObjectC(const ObjectC&) = delete;
  ObjectC& operator=(const ObjectC&) = delete;
  ObjectC(ObjectC&&) = default;
  ObjectC& operator=(ObjectC&&) = default;

  // Stores value when the slot holds no live component; otherwise reports, keeps the old one and
  // answers false.
  template <class Slot>
  bool CheckSetRedundancy(Slot& slot, const Slot& value) {
    if (IsFilled(slot)) {
      ReportRedundant();
      return false;
    }
    slot = value;
    return true;
  }

  // ---- Creation through the spaces (false: reported, or refused by the space) ----
  bool CreateCollisionShape(CollisionSpaceC& space, float mass, float moment, bool isStatic);
  bool CreateLightObject(LightSpaceC& space);
  bool CreateLight(LightSpaceC& space);
  bool CreateSprite(GraphicalSpaceC& space);
  bool CreateFluidEmitter(ParticleSpaceC& space);
  bool CreateParticleOccluder(ParticleSpaceC& space);
  bool CreateAiAgent(AiSpaceC& space);
  bool CreateEventObject(EventSpaceC& space);
  bool CreateSoundEmitter(SoundSpaceC& space);
  bool CreateSoundOccluder(SoundSpaceC& space);
  bool CreateNavOccluder(NavSpaceC& space);
  bool CreateNavZone(NavSpaceC& space);
  bool CreateNavAgent(NavSpaceC& space, const std::string& mapName);

  // ---- Transform ----
  // A collision shape is moved first, so the next sync keeps the new place.
  void SetPosition(float x, float y);
  void SetRotation(float angle);
  Vector2 GetPosition() const { return {x, y}; }
  float GetAngle() const { return rotation[2]; }

  // ---- Sync ----
  void StandardZorvelSync();
  void SyncToCollisionShape();
  void SyncSpriteComponent(SpriteSlotE which);
  void SyncLightShapeToObject();
  void SyncLightCastToObject();
  void SyncEventObjectToObject();
  void SyncAgentToObject();
  void SyncParticleOccToObject();
  void SyncNavOccluderToObject();
  void SyncNavZoneToObject();
  void SyncSoundEmitterToObject();
  void SyncSoundOcclusionToObject();

  // Deletes every component from its space. The references are emptied and the handles left
  // stale, so nothing reaches a freed component through a released object.
  void ReleaseComponents(const ObjectSpacesC& spaces);

  HandleC<SpriteC>& SpriteSlot(SpriteSlotE which) {
    return which == kFluidEmitterSlot ? fluidEmitter : sprite;
  }
  bool HasAnyComponent() const;

  // The lookup every script call makes reads the alive flag and a component slot, most often
  // the sprite's: they lead, so a call mostly touches one cache line of the object, not two or
  // three.
  uint32_t uniqueId = 0;
  uint8_t alive = 1;
  HandleC<SpriteC> sprite;
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float scale = 1.0f;
  float rotation[3] = {0.0f, 0.0f, 0.0f};

  RefC<CollisionShapeC> collisionShape;
  HandleC<LightSpaceObjectC> lightObject;
  HandleC<LightC> light;
  HandleC<EventSpaceObjectC> eventObject;
  HandleC<SoundEmitterC> soundEmitter;
  HandleC<SoundOcclusionC> soundOccluder;
  HandleC<SpriteC> fluidEmitter;
  HandleC<NavOccC> navOccluder;
  RefC<NavAgentBaseC> navAgent;
  HandleC<NavZoneC> navZone;
  HandleC<ParticleOccluderC> particleOccluder;
  HandleC<AgentC> aiAgent;

  uint32_t actorUniqueId = 0;
  uint32_t actorIndex = 0;
  uint32_t objectIndex = 0;

 private:
  template <class T>
  static bool IsFilled(const HandleC<T>& slot) {
    return slot.IsValid();
  }
  template <class T>
  static bool IsFilled(const RefC<T>& slot) {
    return !slot.IsNull();
  }
  void ReportRedundant() const;
  // Reports on a slot that is full already; creation then asks no space.
  template <class Slot>
  bool SlotFree(const Slot& slot) const {
    if (!IsFilled(slot)) return true;
    ReportRedundant();
    return false;
  }
  int32_t HostUniqueId() const { return static_cast<int32_t>(uniqueId); }
  int32_t HostIndex() const { return static_cast<int32_t>(objectIndex); }
  HostIdC HostId() const { return {uniqueId, objectIndex}; }
};
VP_CLASS_NAME(ObjectC)
