/*
 * Fills, moves, syncs and frees the components an object holds in the area's spaces. Each Create
 * method asks one space for a component only while that slot is free, and stores it only when the
 * space returned one, so a failed create leaves the slot empty. SetPosition and SetRotation write
 * the object's own transform, and the collision body's too. The Sync methods then push that
 * transform out to the other components. ReleaseComponents hands every filled slot back to the
 * space it came from, taken from an ObjectSpacesC.
 */
#include "world/object.h"

#include "audio/sound_emitter.h"
#include "audio/sound_occlusion.h"
#include "audio/sound_space.h"
#include "foundation/config.h"
#include "navigation/agent.h"
#include "navigation/ai_space.h"
#include "navigation/nav_agent.h"
#include "navigation/nav_space.h"
#include "navigation/nav_zone.h"
#include "physics/collision_shape.h"
#include "physics/collision_space.h"
#include "scene/light.h"
#include "scene/light_space.h"
#include "scene/light_space_object.h"
#include "scene/particle_space.h"
#include "scene/sprite.h"
#include "scene/sprite_space.h"
#include "events/event_space.h"

namespace {

// Stores a created component unless the space refused it (an empty handle or reference).
template <class T>
bool Store(HandleC<T>& slot, const HandleC<T>& created) {
  // On failure the slot is left as it was, so a later create can still fill it.
  if (!created.IsValid()) return false;
  slot = created;
  return true;
}

template <class T>
bool Store(RefC<T>& slot, const RefC<T>& created) {
  if (created.IsNull()) return false;
  slot = created;
  return true;
}

}  // namespace

void ObjectC::ReportRedundant() const { ReportComponentAlreadyHeld(uniqueId); }

// True when any one slot is filled. The collision shape and navigation agent are references,
// checked for null; the rest are handles, checked for validity.
bool ObjectC::HasAnyComponent() const {
  return !collisionShape.IsNull() || lightObject.IsValid() || light.IsValid() || sprite.IsValid() ||
         eventObject.IsValid() || soundEmitter.IsValid() || soundOccluder.IsValid() ||
         fluidEmitter.IsValid() || navOccluder.IsValid() || !navAgent.IsNull() ||
         navZone.IsValid() || particleOccluder.IsValid() || aiAgent.IsValid();
}

// ---- Creation

bool ObjectC::CreateCollisionShape(CollisionSpaceC& space, float mass, float moment,
                                   bool isStatic) {
  // The slot is checked before the space is asked, so a held slot never makes the space build a
  // body that nothing stores.
  if (!SlotFree(collisionShape)) return false;
  const float angle = GetAngle();
  // Static and dynamic bodies both start at the object's x, y and angle, and both are given the
  // host's unique id and index.
  return Store(collisionShape,
               isStatic
                   ? space.CreateStaticBody(x, y, angle, mass, moment, HostUniqueId(), HostIndex())
                   : space.CreateBody(x, y, angle, mass, moment, HostUniqueId(), HostIndex()));
}

bool ObjectC::CreateLightObject(LightSpaceC& space) {
  // Both light components are keyed by the object's own unique id and index, while most other
  // spaces get the host's.
  return SlotFree(lightObject) && Store(lightObject, space.CreateObject(uniqueId, objectIndex));
}

bool ObjectC::CreateLight(LightSpaceC& space) {
  return SlotFree(light) && Store(light, space.CreateLight(uniqueId, objectIndex));
}

bool ObjectC::CreateSprite(GraphicalSpaceC& space) {
  // The sprite space is given no ids; the sprite is tied to the object through this slot.
  return SlotFree(sprite) && Store(sprite, space.CreateSprite());
}

bool ObjectC::CreateFluidEmitter(ParticleSpaceC& space) {
  return SlotFree(fluidEmitter) && Store(fluidEmitter, space.CreateFluidEmitter());
}

bool ObjectC::CreateParticleOccluder(ParticleSpaceC& space) {
  return SlotFree(particleOccluder) &&
         Store(particleOccluder, space.CreateOccluder(HostUniqueId(), HostIndex()));
}

bool ObjectC::CreateAiAgent(AiSpaceC& space) {
  // AI and navigation components get the host id alone, not a unique id and index.
  return SlotFree(aiAgent) && Store(aiAgent, space.CreateAgent(HostId()));
}

bool ObjectC::CreateEventObject(EventSpaceC& space) {
  return SlotFree(eventObject) &&
         Store(eventObject, space.CreateEventObject(HostUniqueId(), HostIndex()));
}

bool ObjectC::CreateSoundEmitter(SoundSpaceC& space) {
  return SlotFree(soundEmitter) &&
         Store(soundEmitter, space.CreateSoundEmitter(HostUniqueId(), HostIndex()));
}

bool ObjectC::CreateSoundOccluder(SoundSpaceC& space) {
  return SlotFree(soundOccluder) &&
         Store(soundOccluder, space.CreateSoundOcclusion(HostUniqueId(), HostIndex()));
}

bool ObjectC::CreateNavOccluder(NavSpaceC& space) {
  return SlotFree(navOccluder) && Store(navOccluder, space.CreateOccluder(HostId()));
}

bool ObjectC::CreateNavZone(NavSpaceC& space) {
  return SlotFree(navZone) && Store(navZone, space.CreateZone(HostId()));
}

bool ObjectC::CreateNavAgent(NavSpaceC& space, const std::string& mapName) {
  return SlotFree(navAgent) && Store(navAgent, space.CreateAgent(mapName, HostId()));
}

// ---- Transform

void ObjectC::SetPosition(float newX, float newY) {
  // The body is moved first, so a later SyncToCollisionShape reads back the new place instead of
  // the old one. z is reset to 0, as in the sync from the body. The other components follow only
  // at the next sync.
  if (!collisionShape.IsNull()) collisionShape->SetPosition({newX, newY});
  x = newX;
  y = newY;
  z = 0.0f;
}

void ObjectC::SetRotation(float angle) {
  if (!collisionShape.IsNull()) collisionShape->SetRotation(angle);
  // The angle is kept as a rotation about z, and the other two axes are cleared.
  rotation[0] = 0.0f;
  rotation[1] = 0.0f;
  rotation[2] = angle;
}

// ---- Sync

void ObjectC::StandardZorvelSync() {
  // The object takes its transform from the physics body first, so every component synced after it
  // follows where physics moved the object. Each step runs only for a filled slot, so none of the
  // reports in the sync methods fire from here.
  if (!collisionShape.IsNull()) SyncToCollisionShape();
  if (sprite.IsValid()) SyncSpriteComponent(kSpriteSlot);
  if (lightObject.IsValid()) SyncLightShapeToObject();
  if (light.IsValid()) SyncLightCastToObject();
  if (eventObject.IsValid()) SyncEventObjectToObject();
  if (aiAgent.IsValid()) SyncAgentToObject();
  // The fluid emitter goes through the sprite sync path, by its own slot in SpriteSlot.
  if (fluidEmitter.IsValid()) SyncSpriteComponent(kFluidEmitterSlot);
  if (particleOccluder.IsValid()) SyncParticleOccToObject();
  if (navOccluder.IsValid()) SyncNavOccluderToObject();
  if (navZone.IsValid()) SyncNavZoneToObject();
  if (soundEmitter.IsValid()) SyncSoundEmitterToObject();
  if (soundOccluder.IsValid()) SyncSoundOcclusionToObject();
}

namespace {

// The report of a sync on an empty slot: the method, its message and the object's id.
bool Missing(bool filled, const char* method, const char* message, uint32_t id) {
  // For an empty slot this reports and answers true, so the caller returns. A filled slot answers
  // false with no report. For example, SyncNavZoneToObject on an object without a zone reports its
  // id and leaves every field unchanged.
  if (filled) return false;
  ReportError(method, message, id);
  return true;
}

}  // namespace

void ObjectC::SyncToCollisionShape() {
  if (Missing(!collisionShape.IsNull(), VP_METHOD("ObjectC::SyncToCollisionShape"),
              " canned ObjectC::SyncToCollisionShape() on object with no collision shape! Id was: ",
              uniqueId)) {
    return;
  }
  // Only x and y of the body's position are taken. z is set to 0, and the angle comes from the
  // body's rotation.
  const Vector4 position = collisionShape->GetPosition();
  x = position.x;
  y = position.y;
  z = 0.0f;
  rotation[0] = 0.0f;
  rotation[1] = 0.0f;
  rotation[2] = collisionShape->GetRotation();
}

void ObjectC::SyncSpriteComponent(SpriteSlotE which) {
  HandleC<SpriteC>& slot = SpriteSlot(which);
  if (Missing(slot.IsValid(), VP_METHOD("ObjectC::SyncSpriteComponent"),
              " called sprite sync function on invalid zorvel! Id was: ", uniqueId)) {
    return;
  }
  // Position and rotation are set one by one; the sprite's scale is not touched.
  SpriteC* target = slot.operator->();
  target->SetPosition(x, y);  // moves and marks its hash entity
  target->SetRotation(GetAngle());
}

void ObjectC::SyncLightShapeToObject() {
  if (Missing(lightObject.IsValid(), VP_METHOD("ObjectC::SyncLightShapeToObject"),
              " called ObjectC::SyncProjShapeToObject() on object with no light object! Id was: ",
              uniqueId)) {
    return;
  }
  LightSpaceObjectC* target = lightObject.operator->();
  // The current scale is read back and passed in unchanged, because SetTransform takes the scale
  // along with the place and angle. A shape scaled (2, 3) keeps (2, 3) while its place and angle
  // follow the object.
  const Vector2 kept = target->GetScale();
  target->SetTransform(Vector4{x, y, 0.0f, 1.0f}, GetAngle(), kept.x, kept.y);
}

void ObjectC::SyncLightCastToObject() {
  if (Missing(light.IsValid(), VP_METHOD("ObjectC::SyncLightCastToObject"),
              " called ObjectC::SyncLightCastToObject() on object with no light object! Id was: ",
              uniqueId)) {
    return;
  }
  // Unlike the other syncs, the light takes the object's z as well, with w set to 1.
  light->SetPosition(Vector4{x, y, z, 1.0f});
}

void ObjectC::SyncEventObjectToObject() {
  if (Missing(eventObject.IsValid(), VP_METHOD("ObjectC::SyncEventObjectToObject"),
              " called ObjectC::SyncEventObjectToObject() on object with no event object! Id was: ",
              uniqueId)) {
    return;
  }
  HandleC<SpatialEntityC>& entity = eventObject->entity;
  // An event object without a spatial entity is skipped with no report.
  if (!entity.IsValid()) return;
  SpatialEntityC* target = entity.operator->();
  target->x = x;
  target->y = y;
  target->changed = true;  // re-filed at the next routing
}

void ObjectC::SyncAgentToObject() {
  if (Missing(aiAgent.IsValid(), VP_METHOD("ObjectC::SyncAgentToObject"),
              " canned ObjectC::SyncAiEntityToObject() on object with no ai zorvel! Id was: ",
              uniqueId)) {
    return;
  }
  RefC<AiEntityC>& entity = aiAgent->entity;
  // An AI agent with a null entity is likewise skipped with no report. Otherwise the entity gets
  // the position with z = 0, plus the angle.
  if (entity.IsNull()) return;
  entity->position = Vector3{x, y, 0.0f};
  entity->rotation = GetAngle();
}

void ObjectC::SyncParticleOccToObject() {
  if (Missing(particleOccluder.IsValid(), VP_METHOD("ObjectC::SyncParticleOccToObject"),
              " canned ObjectC::SyncParticleOccToObject() on object with no particle collision "
              "occluder "
              "shape! Id was: ",
              uniqueId)) {
    return;
  }
  ParticleOccluderC* target = particleOccluder.operator->();
  target->SetPosition(x, y);  // each re-indexes the body
  target->SetRotation(GetAngle());
}

void ObjectC::SyncNavOccluderToObject() {
  if (Missing(navOccluder.IsValid(), VP_METHOD("SyncZorvel"),
              " Attempted to sync zorvel component that was not valid", uniqueId)) {
    return;
  }
  navOccluder->SetPosition({x, y});
  navOccluder->SetRotation(GetAngle());
}

void ObjectC::SyncNavZoneToObject() {
  if (Missing(navZone.IsValid(), VP_METHOD("ObjectC::SyncNavZoneToObject"),
              " called sync function on invalid zorvel! Id was: ", uniqueId)) {
    return;
  }
  // Zones follow the object's position alone; their rotation is not set.
  navZone->SetPosition({x, y});
}

void ObjectC::SyncSoundEmitterToObject() {
  if (Missing(
          soundEmitter.IsValid(), VP_METHOD("ObjectC::SyncSoundEmitterToObject"),
          " canned ObjectC::SyncSoundEmitterToObject() on object with no sound emitter! Id was: ",
          uniqueId)) {
    return;
  }
  // Sound emitters take the position alone, while sound occluders below take the rotation too.
  soundEmitter->SetPosition(x, y);
}

void ObjectC::SyncSoundOcclusionToObject() {
  if (Missing(soundOccluder.IsValid(), VP_METHOD("ObjectC::SyncSoundOcclusionToObject"),
              " canned ObjectC::SyncSoundOcclusionToObject() on object with no sound occluder! Id "
              "was: ",
              uniqueId)) {
    return;
  }
  SoundOcclusionC* target = soundOccluder.operator->();
  target->SetPosition(x, y);
  target->SetRotation(GetAngle());
}

// ---- Release

namespace {

// A filled slot whose space was not given cannot be released; its component stays in the pool.
template <class Space>
Space* SpaceFor(Space* space, const char* slotName, uint32_t id) {
  // Reports once for each filled slot whose space is missing and returns null. The caller then
  // skips the delete, and that slot stays as it was.
  if (space == nullptr) {
    ReportError(VP_METHOD("ObjectC::ReleaseComponents"), " no space given to release the ",
                slotName, " of object: ", id);
  }
  return space;
}

}  // namespace

void ObjectC::ReleaseComponents(const ObjectSpacesC& spaces) {
  // Each filled slot is released on its own, so one missing space does not stop the others. The
  // lights, sound, particle and navigation spaces each serve more than one slot.
  if (!collisionShape.IsNull()) {
    if (auto* space = SpaceFor(spaces.collision, "collision shape", uniqueId))
      space->DeleteBody(collisionShape);
  }
  if (eventObject.IsValid()) {
    if (auto* space = SpaceFor(spaces.events, "event object", uniqueId)) {
      space->DeleteEventObject(eventObject);
      eventObject.Invalidate();
    }
  }
  if (sprite.IsValid()) {
    if (auto* space = SpaceFor(spaces.sprites, "sprite", uniqueId)) space->DeleteSprite(sprite);
  }
  if (aiAgent.IsValid()) {
    if (auto* space = SpaceFor(spaces.ai, "AI agent", uniqueId)) space->DeleteAgent(aiAgent);
  }
  if (lightObject.IsValid()) {
    if (auto* space = SpaceFor(spaces.lights, "light object", uniqueId))
      space->DeleteObject(lightObject);
  }
  if (light.IsValid()) {
    if (auto* space = SpaceFor(spaces.lights, "light", uniqueId)) space->DeleteLight(light);
  }
  if (soundEmitter.IsValid()) {
    if (auto* space = SpaceFor(spaces.sound, "sound emitter", uniqueId))
      space->DeleteSoundEmitter(soundEmitter);
  }
  if (soundOccluder.IsValid()) {
    if (auto* space = SpaceFor(spaces.sound, "sound occluder", uniqueId)) {
      space->DeleteSoundOcclusion(soundOccluder);
    }
  }
  if (fluidEmitter.IsValid()) {
    if (auto* space = SpaceFor(spaces.particles, "fluid emitter", uniqueId))
      space->DeleteFluidEmitter(fluidEmitter);
  }
  if (particleOccluder.IsValid()) {
    if (auto* space = SpaceFor(spaces.particles, "particle occluder", uniqueId)) {
      space->DeleteOccluder(particleOccluder);
    }
  }
  if (navOccluder.IsValid()) {
    if (auto* space = SpaceFor(spaces.navigation, "navigation occluder", uniqueId)) {
      space->DeleteOccluder(navOccluder);
    }
  }
  if (!navAgent.IsNull()) {
    if (auto* space = SpaceFor(spaces.navigation, "navigation agent", uniqueId))
      space->DeleteAgent(navAgent);
  }
  if (navZone.IsValid()) {
    if (auto* space = SpaceFor(spaces.navigation, "navigation zone", uniqueId))
      space->DeleteZone(navZone);
  }
}
