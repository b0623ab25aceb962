#pragma once
// The light space of an area (and, a second one, of its AI's vision cones): the lights, the
// light objects (shadow casters and lit objects) indexed in a spatial hash, and the per-frame
// update that runs on the area's lights-and-events worker. The update decides which lights the
// camera sees, keeps each visible light's occluders current (gathering only where something in
// its region changed), rebuilds shadow data where something moved, and sums how strongly each
// light object is lit. The renderer then reads the visible lights and their shadow geometry
// (LightC::GetProjectionGeometry) while the workers are parked, without locks.
//
// Lights refer to light objects through plain references into the light-object cache, and the
// update and its callers work through pointers to lights, so neither cache ever grows past the
// room reserved for it at construction: their slots never move. Creation beyond kMaxLights or
// kMaxLightObjects is refused in both builds; freed slots are reused.

#include <cstdint>
#include <vector>

#include "foundation/frustum.h"
#include "foundation/handle.h"
#include "foundation/spatial_hash.h"
#include "foundation/type_name.h"
#include "foundation/vorurozez_object_cache.h"
#include "physics/collision_space.h"
#include "scene/camera.h"
#include "scene/light.h"
#include "scene/light_space_object.h"
#include "space/subsystem.h"

class LightSpaceC : public MinimalSubsystemC {
 public:
  using LightHandleC = HandleC<LightC>;
  using ObjectHandleC = HandleC<LightSpaceObjectC>;

  static constexpr uint32_t kMaxLights = 2048;
  static constexpr uint32_t kMaxLightObjects = 8192;
  // Lights are first updated once this many worker phases of the area have completed.
  static constexpr uint32_t kFirstLightPhase = 5;

  explicit LightSpaceC(uint32_t areaIndex);

  // Lays the hash's 40 x 40 cells over the rectangle and sets up the collision space.
  void Initialize(float minX, float minY, float maxX, float maxY);
  // The light and object of an actor object, given the object's unique id and index. A locked
  // cache (or a full light-object cache) refuses with the null handle.
  LightHandleC CreateLight(uint32_t objectUniqueId, uint32_t objectIndex);
  ObjectHandleC CreateObject(uint32_t objectUniqueId, uint32_t objectIndex);
  // Takes the object out of every light that holds it before it goes.
  void DeleteObject(ObjectHandleC& object);
  void DeleteLight(LightHandleC& light);

  // One frame's work; `visible` receives the lights the camera sees, in cache order.
  void Update(const CameraC& camera, std::vector<LightHandleC>& visible);
  // All-zero planes cull nothing (a light space with no camera, such as one for vision cones).
  void Update(const FrustumPlanes& planes, std::vector<LightHandleC>& visible);
  // The worker's call: nothing (false) until the area has completed kFirstLightPhase worker
  // phases, so lights start from settled objects.
  bool UpdateForPhase(uint32_t completedPhases, const CameraC& camera,
                      std::vector<LightHandleC>& visible);

  void Release();

  VorurozezObjectCacheC<LightC>& GetLightCache() { return lightCache_; }
  VorurozezObjectCacheC<LightSpaceObjectC>& GetLightObjectCache() { return lightObjectCache_; }
  SpatialHashC& GetLightHash() { return lightHash_; }
  // The space's own collision world ("irradiance grid"), set up and released with the space;
  // nothing in the light update queries it.
  RigidCollisionSpaceC& GetCollisionSpace() { return collisionSpace_; }
  bool GetDebugDraw() const { return debugDraw; }
  void SetDebugDraw(bool on) { debugDraw = on; }

 private:
  void CullLights(const FrustumPlanes& planes, std::vector<LightHandleC>& visible);
  void GatherOccluders(LightC& light);
  void ResetIllumination();
  void DrawDebugShapes();

  // Declared before the object cache: objects hold handles into the hash until they go.
  SpatialHashC lightHash_;
  VorurozezObjectCacheC<LightC> lightCache_{"lightCache", kMaxLights};
  VorurozezObjectCacheC<LightSpaceObjectC> lightObjectCache_{"lightObjectCache", kMaxLightObjects};
  std::vector<SpatialHashC::HostPairC> hashHits_;
  std::vector<HostIdC> hostIds_;
  std::vector<ObjectHandleC> objectHandles_;
  GrowableBitsetC updateBits_;
  std::vector<LightHandleC> allLights_;
  RigidCollisionSpaceC collisionSpace_;
};
VP_CLASS_NAME(LightSpaceC)
