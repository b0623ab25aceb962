#pragma once
// A named navigation map inside a navigation space: the agents that navigate on it, the
// prototype they are cloned from, and a probe body in the collision world the map rasterises.
//
// The map process turns that world into an occupancy grid by quadtree: a region the probe finds
// empty is dropped with one query, a region lying inside one convex part is filled at once, and
// only regions on shape boundaries are split further, down to leaves narrower than a cell. The
// probe sees every layer but 8 to 15.
//
// Threads: the request pass, Update and DebugDraw run on the area's navigation worker; the rest
// runs on the main thread while the workers wait at the barrier.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "foundation/grid.h"
#include "foundation/ref.h"
#include "navigation/nav_agent.h"
#include "physics/collision_space.h"
#include "space/debug_shapes.h"

using WalkGridC = GridC<char, GridPtrC<char>>;

// A build's stop flag, set by whoever no longer wants the build (none: it runs to its end).
inline bool StopAsked(const std::atomic<bool>* stop) {
  return stop != nullptr && stop->load(std::memory_order_relaxed);
}

// Where an agent's host object stands now; false when it cannot tell.
using HostPositionFn = std::function<bool(const HostIdC&, Vector2&)>;

class NavBufferC {
 public:
  static constexpr unsigned int kCachedRequestLimit = 2000;

  NavBufferC(std::string name, RefC<RigidCollisionSpaceC> world, RefC<NavSpaceC> space);
  // Destroys the agents still in the map (their hosts must be gone by then).
  virtual ~NavBufferC();
  NavBufferC(const NavBufferC&) = delete;
  NavBufferC& operator=(const NavBufferC&) = delete;

  // Clones the prototype; empty (reported) when the map has none.
  virtual RefC<NavAgentBaseC> CreateAgent(const HostIdC& host);
  virtual void Build() = 0;
  virtual void DebugDraw(DebugShapeQueueC& queue) = 0;
  virtual void SetupSpace() = 0;
  virtual void Update() = 0;
  // Deletes the probe body and the prototype.
  virtual void Release();

  void InitializeBase(RefC<NavAgentBaseC> prototype);
  // Destroys every agent still in the map; their hosts must hold no reference any more.
  void DeleteAgents();
  void RemoveAgent(const RefC<NavAgentBaseC>& agent);
  void ProcessRequests();
  bool MapProcess(WalkGridC& grid, uint32_t group);
  // The map process over any world with its own probe (a copy of the occluder world, away from
  // the frame). A set `stop` ends it early, with the grid half made and false for an answer.
  static bool MapWorld(RigidCollisionSpaceC& world, CollisionShapeC& probe, WalkGridC& grid,
                       uint32_t group, const std::atomic<bool>* stop = nullptr);
  // A probe body for a world: a unit box in group 8, outside the world until a map process.
  static RefC<CollisionShapeC> CreateProbe(RigidCollisionSpaceC& world);

  // A rebuild away from the frame (the ground map's; other maps have none): begun by the space
  // on a copy of the occluder world, finished at a frame boundary. FinishRebuild answers true
  // when a new map was put in place.
  virtual bool HasBeenBuilt() const { return true; }
  virtual bool StartRebuild(RefC<RigidCollisionSpaceC>) { return false; }
  virtual bool IsRebuilding() const { return false; }
  virtual bool FinishRebuild(bool) { return false; }
  void SetHostPositionSource(HostPositionFn source) { hostPosition_ = std::move(source); }

  const std::string& GetName() const { return name_; }
  const std::map<unsigned int, RefC<NavAgentBaseC>>& Agents() const { return agents_; }
  const RefC<RigidCollisionSpaceC>& GetWorld() const { return world_; }
  const RefC<CollisionShapeC>& GetProbe() const { return probe_; }

 protected:
  RefC<CollisionShapeC> probe_;
  RefC<RigidCollisionSpaceC> world_;
  RefC<NavSpaceC> space_;
  std::map<unsigned int, RefC<NavAgentBaseC>> agents_;
  RefC<NavAgentBaseC> prototype_;
  std::string name_;
  HostPositionFn hostPosition_;
};
