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
// nothing here takes a lock. A remap of a map already built copies the occluders into a world of
// its own and rebuilds on a thread of its own (ground_nav.h); FinishRemaps, at a frame boundary,
// puts finished maps in place. A remap asked for while one runs is made once it has finished, from
// the occluders of that time.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/handle.h"
#include "foundation/ref.h"
#include "foundation/vorurozez_object_cache.h"
#include "navigation/ground_nav.h"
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

  // A ground map with its own grid and jump reach; empty (reported) when the name is taken or the
  // description cannot be built.
  RefC<NavBufferC> CreateGroundMap(const std::string& name, const GroundNavDescC& desc);

  RefC<NavAgentBaseC> CreateAgent(const std::string& mapName, const HostIdC& host);
  // Removes the agent from its map, releases it, destroys it and empties the caller's reference.
  void DeleteAgent(RefC<NavAgentBaseC>& agent);
  // Rebuilds the named map from the occluders present now: at once the first time, on a thread
  // of its own after that.
  void RemapSpace(const std::string& mapName);
  // Puts in place the maps whose rebuild has finished (all of them, waiting, when `wait`), and
  // starts the remaps asked for meanwhile. Answers how many maps were put in place.
  int FinishRemaps(bool wait);
  bool IsRemapping() const;
  // A copy of the enabled occluders in a new world of their own, owned by the caller. Not const:
  // the handles it takes to walk the occluders are counted in the pool.
  RefC<RigidCollisionSpaceC> CopyOccluderWorld();
  // Where agents' hosts stand, for the paths a rebuild sends again.
  void SetHostPositionSource(HostPositionFn source);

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
  // True, reported, when a map of the name exists.
  bool NameTaken(const std::string& name) const;
  // Registers a new map under the name with its prototype agent.
  RefC<NavBufferC> AddMap(const std::string& name, NavBufferC* created);
  template <class T>
  HandleC<T> CreateStaticComponent(VorurozezObjectCacheC<T>& pool, RigidCollisionSpaceC& world,
                                   const HostIdC& host);
  template <class T>
  void DeleteStaticComponent(VorurozezObjectCacheC<T>& pool, RigidCollisionSpaceC& world,
                             HandleC<T>& handle, const char* context);

  RefC<RigidCollisionSpaceC> occluderWorld_;
  RefC<RigidCollisionSpaceC> zoneWorld_;
  VorurozezObjectCacheC<NavOccC> occluders_;
  VorurozezObjectCacheC<NavZoneC> zones_;
  std::map<std::string, RefC<NavBufferC>> maps_;
  std::map<std::string, bool> remapAgain_;
  HostPositionFn hostPosition_;
};
