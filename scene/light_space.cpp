/*
 * Runs the light space's frame update and creates and deletes its lights and objects. Update culls
 * lights against the frustum, syncs each visible light's shapes and quad, and gathers occluders
 * for lights whose region or state changed. A second loop then recomputes those lights' shadows,
 * and finally object illumination is zeroed and summed again. The light cache stays locked through
 * all of these steps. The scratch vectors are members that are cleared and reused each frame
 * rather than rebuilt.
 */
#include "scene/light_space.h"

#include "foundation/config.h"
#include "foundation/streams.h"
#include "foundation/unique_id.h"

namespace {

// Whether the cache can take one more object without growing past its reservation.
template <class T>
bool HasRoom(const VorurozezObjectCacheC<T>& cache, uint32_t capacity, const char* method) {
  // A freed slot is reused first; otherwise a new slot is taken only while the slot count is below
  // the reservation, so with 2048 slots in use and none free the next creation is refused.
  if (!cache.GetFreeIndices().empty() || cache.GetNumSlots() < capacity) return true;
  // Only the warning depends on the checked build; the refusal happens in both.
  if constexpr (kChecked) {
    ReportWarning(method, " ", cache.name, " is full (", capacity, " objects). Nothing created!");
  }
  return false;
}

}  // namespace

LightSpaceC::LightSpaceC(uint32_t areaIndex)
    : MinimalSubsystemC(areaIndex),
      lightHash_(static_cast<int>(areaIndex), "lightHash"),
      collisionSpace_(areaIndex) {
  // Gathers of up to 500 hash hits reuse this storage without reallocating.
  hashHits_.reserve(500);
  hostIds_.reserve(500);
  objectHandles_.reserve(500);
  // On by default, so Update queues debug shapes every frame until SetDebugDraw(false).
  debugDraw = true;
}

void LightSpaceC::Initialize(float minX, float minY, float maxX, float maxY) {
  gDebugStream << "DEBUG: initializing light space hash" << LineEnd;
  lightHash_.Create(minX, minY, maxX, maxY, 40, 40);
  gDebugStream << "DEBUG: initializing light space irradiance grid" << LineEnd;
  collisionSpace_.Initialize();
}

LightSpaceC::LightHandleC LightSpaceC::CreateLight(uint32_t objectUniqueId, uint32_t objectIndex) {
  if (!HasRoom(lightCache_, kMaxLights, VP_METHOD("LightSpaceC::CreateLight"))) return {};
  const uint32_t id = GetNewUniqueId(static_cast<int>(areaIndex));
  return lightCache_.CreateObject(LightC(id, {objectUniqueId, objectIndex}));
}

LightSpaceC::ObjectHandleC LightSpaceC::CreateObject(uint32_t objectUniqueId,
                                                     uint32_t objectIndex) {
  if (!HasRoom(lightObjectCache_, kMaxLightObjects, VP_METHOD("LightSpaceC::CreateObject")))
    return {};
  const uint32_t id = GetNewUniqueId(static_cast<int>(areaIndex));
  ObjectHandleC handle =
      lightObjectCache_.CreateObject(LightSpaceObjectC(id, {objectUniqueId, objectIndex}));
  // A refused creation returns before any hash entity is made for it.
  if (!handle.IsValid()) return handle;
  LightSpaceObjectC* object = handle.operator->();
  object->SetSlotIndex(handle.index);
  // The entity starts at the origin with radius 1 and carries the unique id and slot index, which
  // GatherOccluders turns back into host ids; a later SetTransform places it properly.
  object->SetHashHandle(lightHash_.CreateEntity(1.0f, 0.0f, 0.0f, static_cast<int32_t>(id),
                                                static_cast<int32_t>(handle.index)));
  return handle;
}

void LightSpaceC::DeleteObject(ObjectHandleC& object) {
  if (object.IsValid()) {
    lightCache_.ForEachLocked([&object](LightC& light) {
      if (light.HasOccluder(object)) light.RemoveOccluder(object);
    });
    // The hash entity is deleted while the handle still reaches the object, before the cache frees
    // its slot.
    lightHash_.DeleteEntity(object.operator->()->HashHandle());
  }
  lightObjectCache_.DeleteAndReleaseObject(object, "LightSpaceC::DeleteObject");
}

void LightSpaceC::DeleteLight(LightHandleC& light) {
  lightCache_.DeleteAndReleaseObject(light, "LightSpaceC::DeleteLight");
}

bool LightSpaceC::UpdateForPhase(uint32_t completedPhases, const CameraC& camera,
                                 std::vector<LightHandleC>& visible) {
  if (completedPhases < kFirstLightPhase) return false;
  Update(camera, visible);
  return true;
}

void LightSpaceC::Update(const CameraC& camera, std::vector<LightHandleC>& visible) {
  FrustumPlanes planes;
  // Planes come from the camera's current view and projection, so culling follows this frame's
  // camera.
  CameraC::ExtractFrustumPlanes(planes, camera.GetView(), camera.GetProjection());
  Update(planes, visible);
}

void LightSpaceC::CullLights(const FrustumPlanes& planes, std::vector<LightHandleC>& visible) {
  // Fills allLights_ with every handle in cache order; it is cleared at the end so the next frame
  // starts empty.
  lightCache_.GetAllHandles(allLights_);
  for (const LightHandleC& handle : allLights_) {
    LightC* light = handle.operator->();
    if (light->IsActive() && !light->IsCulled(planes)) {
      visible.push_back(handle);
    } else if (light->GetShadowOpacity() != 0.0f) {
      // Hidden lights hand their pooled targets back; the lighting pass borrows again later.
      light->ResetRenderTargets();
    }
  }
  allLights_.clear();
}

void LightSpaceC::GatherOccluders(LightC& light) {
  const LightQuadC& quad = light.GetQuad();
  // The half-diagonal radius gives a circle around the whole quad at any rotation.
  lightHash_.QueryCircle({quad.centreX, quad.centreY}, quad.Radius(), hashHits_);
  hostIds_.clear();
  for (const auto& [uniqueId, slot] : hashHits_)
    hostIds_.push_back({static_cast<uint32_t>(uniqueId), static_cast<uint32_t>(slot)});
  // The object cache is locked only while the light takes its occluder handles, and unlocked right
  // after.
  lightObjectCache_.LockGetHandlesWithHostIdList(objectHandles_, hostIds_);
  light.GatherOccluders(objectHandles_.data(), objectHandles_.data() + objectHandles_.size());
  lightObjectCache_._Unlock();
  objectHandles_.clear();
}

void LightSpaceC::ResetIllumination() {
  lightObjectCache_.ForEachLocked([](LightSpaceObjectC& object) {
    object.SetIllumination({0.0f, 0.0f, 0.0f, 0.0f});
  });
}

void LightSpaceC::Update(const FrustumPlanes& planes, std::vector<LightHandleC>& visible) {
  visible.clear();
  // Must run before the IsRegionDirty tests below, so objects that moved since the last frame
  // dirty their cells in time.
  lightHash_.Update();
  // Held until the end of the update; while it is held CreateLight refuses.
  lightCache_._Lock();

  CullLights(planes, visible);

  for (const LightHandleC& handle : visible) {
    LightC* light = handle.operator->();
    light->CullShapes();
    // Syncing here comes before the quad is read for the dirty-region test and the hash query.
    if (light->GetQuadAutoSync()) light->SyncQuad();
  }

  // Occluders are gathered only where something changed: objects moved in the light's region,
  // or the light itself moved, turned or lost shapes.
  updateBits_.Clear();
  for (std::size_t i = 0; i < visible.size(); ++i) {
    // Every visible light gets a bit, even one that does not cast, so bit i always matches
    // visible[i].
    updateBits_.AddBit();
    LightC* light = visible[i].operator->();
    if (!light->CastsLogically()) continue;
    const LightQuadC& quad = light->GetQuad();
    if (lightHash_.IsRegionDirty({quad.centreX, quad.centreY}, quad.Radius()) ||
        light->NeedsUpdate()) {
      updateBits_.Set(i);
      GatherOccluders(*light);
    }
    // Only casting lights are marked; the next frame's NeedsUpdate then reflects changes made
    // after this point.
    light->MarkUpToDate();
  }

  for (std::size_t i = 0; i < visible.size(); ++i) {
    LightC* light = visible[i].operator->();
    // Runs after every gather has finished, and only for the lights flagged above.
    if (updateBits_.Test(i) && light->CastsLogically()) light->RecomputeShadows();
  }

  // Every object is zeroed, alpha included, so an object that no casting light reaches ends the
  // frame unlit.
  ResetIllumination();
  for (const LightHandleC& handle : visible) {
    LightC* light = handle.operator->();
    if (light->CastsLogically()) light->AccumulateLogicalLight();
  }

  lightCache_._Unlock();
  // Runs after the light cache is unlocked, because ForEachLocked takes each cache's lock itself.
  if (debugDraw) DrawDebugShapes();
}

void LightSpaceC::DrawDebugShapes() {
  lightCache_.ForEachLocked([this](LightC& light) {
    if (light.debugDraw) light.DebugDraw(debugShapes);
  });
  lightObjectCache_.ForEachLocked([this](LightSpaceObjectC& object) {
    if (object.debugDraw) object.DebugDraw(debugShapes);
  });
}

void LightSpaceC::Release() {
  // Every entity is removed before the hash itself is released; objects still in the cache are
  // then reported as lingering.
  lightObjectCache_.ForEachLocked(
      [this](LightSpaceObjectC& object) { lightHash_.DeleteEntity(object.HashHandle()); });
  lightHash_.Release();
  hashHits_.clear();
  hostIds_.clear();
  objectHandles_.clear();
  updateBits_.Clear();
  allLights_.clear();
  lightObjectCache_.ReportLingeringHandles();
  collisionSpace_.Release();
}
