#pragma once
// The per-area navigation space: the area's named navigation maps, the pools of navigation zones
// and occluders with the two collision worlds their bodies live in, and the entry point through
// which scripts, objects and the game create and delete navigation components. Once a frame, on
// the area's navigation worker, UpdateBuffers advances every map's path requests.
//
// The space owns its maps and both worlds and frees them when it goes; agents belong to their
// map (the host object holds a reference) and are destroyed by DeleteAgent.
//
// Creation, deletion and remapping run on the main thread while the workers wait at the barrier;
// nothing here takes a lock.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/handle.h"
#include "foundation/ref.h"
#include "foundation/vorurozez_object_cache.h"
#include "navigation/nav_buffer.h"
#include "navigation/nav_zone.h"
#include "physics/collision_space.h"
#include "space/subsystem.h"

class NavSpaceC : public MinimalSubsystemC {
 public:
  explicit NavSpaceC(uint32_t areaIndex);
  ~NavSpaceC();
  NavSpaceC(const NavSpaceC&) = delete;
  NavSpaceC& operator=(const NavSpaceC&) = delete;

  // Creates the occluder world, then the zone world.
  void Initialize();

  // A new map of class MapT under the name, with its prototype agent; empty (reported) when the
  // name is taken. GroundNavC is the one map class.
  template <class MapT>
  RefC<NavBufferC> CreateBuffer(const std::string& name);

  RefC<NavAgentBaseC> CreateAgent(const std::string& mapName, const HostIdC& host);
  // Removes the agent from its map, releases it, destroys it and empties the caller's reference.
  void DeleteAgent(RefC<NavAgentBaseC>& agent);
  // Rebuilds the named map from the occluders present now.
  void RemapSpace(const std::string& mapName);

  HandleC<NavZoneC> CreateZone(const HostIdC& host);
  HandleC<NavOccC> CreateOccluder(const HostIdC& host);
  void DeleteZone(HandleC<NavZoneC>& zone);
  void DeleteOccluder(HandleC<NavOccC>& occluder);

  // The ids of the zones within `radius` of the point and how deep the point lies in each
  // (positive inside), parallel; both vectors are appended to.
  void ZonePointQuery(const Vector2& point, float radius, std::vector<int32_t>& zoneIds,
                      std::vector<float>& depths);

  // The per-frame work: each map's request pass, its update, and its debug drawing when the
  // space's flag is set.
  void UpdateBuffers();

  RefC<NavBufferC> GetBuffer(const std::string& name) const;
  const RefC<RigidCollisionSpaceC>& GetOccluderWorld() const { return occluderWorld_; }
  const RefC<RigidCollisionSpaceC>& GetZoneWorld() const { return zoneWorld_; }
  VorurozezObjectCacheC<NavOccC>& Occluders() { return occluders_; }
  VorurozezObjectCacheC<NavZoneC>& Zones() { return zones_; }

 private:
  template <class T>
  HandleC<T> CreateStaticComponent(VorurozezObjectCacheC<T>& pool, RigidCollisionSpaceC& world,
                                   const HostIdC& host);
  template <class T>
  void DeleteStaticComponent(VorurozezObjectCacheC<T>& pool, RigidCollisionSpaceC& world, HandleC<T>& handle,
                             const char* context);

  RefC<RigidCollisionSpaceC> occluderWorld_;
  RefC<RigidCollisionSpaceC> zoneWorld_;
  VorurozezObjectCacheC<NavOccC> occluders_;
  VorurozezObjectCacheC<NavZoneC> zones_;
  std::map<std::string, RefC<NavBufferC>> maps_;
};
