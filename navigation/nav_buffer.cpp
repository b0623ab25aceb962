/*
 * Keeps a named navigation map's agents, keyed by unique id and cloned from one prototype, and
 * turns the collision world into a walk grid. InitializeBase must run before CreateAgent and
 * MapProcess, because it creates the probe body and stores the prototype; without them, both of
 * those calls report an error and give nothing. MapWorld first prepares the world and the probe.
 * It then hands the grid's bounds to a quadtree rasterizer, which moves and resizes that one probe
 * for each region it tests and writes 1 into each cell it finds occupied. Release deletes the
 * probe and the prototype, and the destructor deletes the agents.
 */
#include "navigation/nav_buffer.h"

#include <algorithm>
#include <iostream>

#include "foundation/config.h"
#include "foundation/stream_line.h"
#include "foundation/streams.h"
#include "foundation/unique_id.h"
#include "navigation/world_queries_internal.h"

namespace {

// The probe never sees layers 8 to 15.
constexpr uint32_t kHiddenLayersFirst = 8;
// Inclusive: MapWorld's loop disables both ends, eight layers in all.
constexpr uint32_t kHiddenLayersLast = 15;
// Used only when the grid has no columns, so no leaf width can come from the grid.
constexpr float kLeafWidth = 0.5f;
// Pulls each corner sample 0.001 inside the region, so no sample sits exactly on the edge shared
// with a neighbouring region.
constexpr float kCornerInset = 0.001f;

}  // namespace

NavBufferC::NavBufferC(std::string name, RefC<RigidCollisionSpaceC> world, RefC<NavSpaceC> space)
    : world_(std::move(world)), space_(std::move(space)), name_(std::move(name)) {}

NavBufferC::~NavBufferC() { DeleteAgents(); }

// Swapping into a local leaves agents_ empty before the first Delete, and each entry is cleared
// before its agent is deleted, so no map ever holds a reference to a deleted agent.
void NavBufferC::DeleteAgents() {
  std::map<unsigned int, RefC<NavAgentBaseC>> agents;
  agents.swap(agents_);
  for (auto& entry : agents) {
    RefC<NavAgentBaseC> agent = entry.second;
    entry.second = RefC<NavAgentBaseC>();
    agent.Delete();
  }
}

// A null world ends the call before a probe is made, leaving probe and prototype both unset; a
// null prototype still leaves the probe created.
void NavBufferC::InitializeBase(RefC<NavAgentBaseC> prototype) {
  WriteStreamLine(std::cout, "initializing nav buffer");
  if (world_.IsNull()) {
    StreamLockC lock(StreamMutex());
    ReportError(VP_METHOD("NavBufferC::InitializeBase"), " collision space is not initialized");
    return;
  }
  probe_ = CreateProbe(*world_);
  if (!prototype.IsNull()) {
    prototype_ = std::move(prototype);
  } else {
    ReportError(VP_METHOD("NavBufferC::InitializeBase"),
                " nav buffer creation requires prototype agent to be passed");
  }
}

RefC<NavAgentBaseC> NavBufferC::CreateAgent(const HostIdC& host) {
  if (prototype_.IsNull()) {
    ReportError(VP_METHOD("NavBufferC::CreateAgent"), " nav buffer ", name_,
                " has no prototype agent to clone");
    return RefC<NavAgentBaseC>();
  }
  // The map is keyed by the clone's own uniqueId, so a clone reporting a key already present
  // replaces that entry.
  const uint32_t id = GetNewUniqueId(0);
  RefC<NavAgentBaseC> agent = prototype_->Clone(id, host, RefC<NavBufferC>(this), space_);
  agents_[agent->uniqueId] = agent;
  return agent;
}

// Only drops the map's reference; the agent itself is not deleted here, unlike in DeleteAgents. An
// unknown id is reported and changes nothing.
void NavBufferC::RemoveAgent(const RefC<NavAgentBaseC>& agent) {
  const unsigned int id = agent->uniqueId;
  auto it = agents_.find(id);
  if (it == agents_.end()) {
    ReportError(VP_METHOD("NavBufferC::RemoveAgent"), " agent: ", id, " not found in buffer ",
                name_);
    return;
  }
  agents_.erase(it);
}

// Agents are left to DeleteAgents. The probe is deleted from the world only when both exist, and
// the prototype is released before its reference is deleted.
void NavBufferC::Release() {
  WriteStreamLine(std::cout, "DEBUG: releasing nav buffer");
  if (!probe_.IsNull() && !world_.IsNull()) world_->DeleteBody(probe_);
  if (!prototype_.IsNull()) {
    prototype_->Release();
    prototype_.Delete();
  }
}

void NavBufferC::ProcessRequests() {
  if (agents_.empty()) return;
  unsigned long total = 0;
  // Purging comes before counting, so the sum covers only the requests that survive this pass.
  // Above kCachedRequestLimit (2000) the total is only reported; nothing is dropped.
  for (auto& entry : agents_) {
    entry.second->PurgeRequests();
    total += entry.second->GetNumRequests();
  }
  if (total > kCachedRequestLimit) {
    StreamLockC lock(StreamMutex());
    gErrorStream << "total paths cached is TOO DAMN HIGH: " << total << LineEnd;
  }
}

// ---- Map process -------------------------------------------------------------------------------

namespace {

// The quadtree over one world with one probe.
class RasterizerC {
 public:
  RasterizerC(RigidCollisionSpaceC& world, CollisionShapeC& probe,
              const RefC<CollisionShapeC>& probeRef, const std::atomic<bool>* stop)
      : world_(world), probe_(probe), probeRef_(probeRef), stop_(stop) {}

  // Each call does one of four things: it marks a leaf, drops an empty region after one overlap
  // query, fills a region inside one part, or splits into four quadrants. Example: a grid from 0
  // to 64 with 128 columns gives leaves 0.5 wide, reached after seven halvings of 64.
  void Region(const Vector2& lower, const Vector2& upper, WalkGridC& grid) {
    // A world with boundaries everywhere takes minutes; whoever waits for a stopped build must
    // not wait for all of them.
    if (StopAsked(stop_)) return;
    const Vector2 centre{(lower.x + upper.x) * 0.5f, (lower.y + upper.y) * 0.5f};
    // A leaf is narrower than a cell and probed as the cell that holds its centre.
    const float leaf =
        grid.countX > 0 ? (grid.maxX - grid.minX) / static_cast<float>(grid.countX) : kLeafWidth;
    if (upper.x - lower.x <= leaf) {
      Vector2 cell;
      // The leaf's centre picks the cell, and the probe is placed at that cell's position with the
      // cell's width both ways, so a leaf straddling cell bounds still tests one whole cell.
      const int index = grid.GetCellIndexAtPosition(centre.x, centre.y, cell);
      MoveProbe(grid.GetCellPosition(index), leaf, leaf);
      // Only 1 is ever written; cells found empty keep whatever value they already had.
      if (navquery::PartOverlapsAny(world_, probeRef_)) grid.GetCellData(index) = 1;
      return;
    }
    // The unit box scaled to the region's full size covers the whole region in one query.
    MoveProbe(centre, upper.x - lower.x, upper.y - lower.y);
    if (!navquery::PartOverlapsAny(world_, probeRef_)) return;
    if (IsOccluded(lower, upper)) {
      Fill(lower, upper, grid);
      return;
    }
    // Quadrants in order: upper right, lower left, upper left, lower right. Only the x extent
    // decides a leaf, so the height simply halves alongside it.
    Region(centre, upper, grid);
    Region(lower, centre, grid);
    Region({lower.x, centre.y}, {centre.x, upper.y}, grid);
    Region({centre.x, lower.y}, {upper.x, centre.y}, grid);
  }

 private:
  // The probe is a unit box, so component 0's scale equals the size in world units; Reindex
  // follows every move so the next query sees the new place.
  void MoveProbe(const Vector2& centre, float width, float height) {
    probe_.SetPosition(centre);
    probe_.SetComponentScale(0, width, height);
    probe_.Reindex();
  }

  // Answers false as soon as one corner touches nothing. Otherwise it is true only when one part
  // appears at all four corners; for a convex part, that means the whole rectangle lies inside it.
  // Example: a region straddling boxes A and B finds A at two corners and B at two, so it is
  // split.
  bool IsOccluded(const Vector2& lower, const Vector2& upper) {
    const Vector2 corners[4] = {{lower.x + kCornerInset, lower.y + kCornerInset},
                                {upper.x - kCornerInset, upper.y - kCornerInset},
                                {lower.x + kCornerInset, upper.y - kCornerInset},
                                {upper.x - kCornerInset, lower.y + kCornerInset}};
    // The same layer and group filter that MapWorld set on the probe.
    const uint32_t layers = probe_.GetLayers();
    const uint32_t group = probe_.GetGroup();
    for (int i = 0; i < 4; ++i) {
      // clear keeps each vector's capacity, so repeated calls reuse the same storage.
      cornerParts_[i].clear();
      navquery::PartsNearPoint(world_, corners[i], 0.0f, layers, group, probe_, cornerParts_[i]);
      if (cornerParts_[i].empty()) return false;
    }
    for (const void* part : cornerParts_[0]) {
      bool everywhere = true;
      for (int i = 1; i < 4 && everywhere; ++i)
        everywhere = std::find(cornerParts_[i].begin(), cornerParts_[i].end(), part) !=
                     cornerParts_[i].end();
      if (everywhere) return true;
    }
    return false;
  }

  static void Fill(const Vector2& lower, const Vector2& upper, WalkGridC& grid) {
    Vector2 low;
    Vector2 high;
    grid.GetCellIndexAtPosition(lower.x, lower.y, low);
    grid.GetCellIndexAtPosition(upper.x, upper.y, high);
    // high's cell index plus one is passed as the end, so the cell holding the upper corner
    // belongs to the range.
    grid.FillRegion(static_cast<int>(low.x), static_cast<int>(low.y), static_cast<int>(high.x) + 1,
                    static_cast<int>(high.y) + 1);
  }

  RigidCollisionSpaceC& world_;
  CollisionShapeC& probe_;
  // Refers to the caller's handle, which must outlive the rasterizer; in MapWorld the rasterizer
  // is a temporary that ends first.
  const RefC<CollisionShapeC>& probeRef_;
  const std::atomic<bool>* stop_;
  std::vector<const void*> cornerParts_[4];
};

}  // namespace

RefC<CollisionShapeC> NavBufferC::CreateProbe(RigidCollisionSpaceC& world) {
  // A unit body at the origin; AddBoxShape gives it the 1 x 1 box that MoveProbe later scales to
  // each region's size.
  RefC<CollisionShapeC> probe = world.CreateBody(0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0, 0);
  if (!probe.IsNull()) {
    probe->AddBoxShape(1.0f, 1.0f, 0.0f, 0.0f);
    probe->SetGroup(8);
  }
  return probe;
}

// Needs the probe made by InitializeBase; it passes no stop flag, so the build always runs to its
// end.
bool NavBufferC::MapProcess(WalkGridC& grid, uint32_t group) {
  if (world_.IsNull() || probe_.IsNull()) {
    ReportError(VP_METHOD("NavBufferC::MapProcess"), " nav buffer ", name_,
                " has no collision space or probe to map with");
    return false;
  }
  return MapWorld(*world_, *probe_, grid, group);
}

bool NavBufferC::MapWorld(RigidCollisionSpaceC& world, CollisionShapeC& probe, WalkGridC& grid,
                          uint32_t group, const std::atomic<bool>* stop) {
  // Shapes placed by scripts since the last step reach the world's index here.
  world.Step(1.0);
  // Nothing gathers a navigation world's debug queue: what the step drew would pile up.
  ClearDebugShapes(world.debugShapes);
  // Reindexing comes after the step and the clearing, so static shapes are indexed before the
  // first probe query.
  world.ReindexStatic();
  WriteStreamLine(std::cout, "DEBUG: starting map process");

  // The probe is configured anew on each run: collisions on, the caller's group, and every layer
  // but the hidden range.
  probe.EnableCollisionDetectionAndResponse();
  probe.SetGroup(group);
  probe.EnableAllLayers();
  for (uint32_t layer = kHiddenLayersFirst; layer <= kHiddenLayersLast; ++layer)
    probe.DisableLayer(layer);

  // The queries take the probe by reference; a non-owning one around the body does.
  const RefC<CollisionShapeC> probeRef(&probe);
  RasterizerC(world, probe, probeRef, stop)
      .Region({grid.minX, grid.minY}, {grid.maxX, grid.maxY}, grid);

  // Removal comes before the stop check, so a stopped build also takes the probe back out of the
  // world.
  probe.RemoveFromSpace();
  if (StopAsked(stop)) return false;

  // The share of non-zero cells, used for the log only. Example: 2048 of 16384 cells gives 0.125;
  // a grid with no cells reports 0.
  const long long occupied = std::count_if(grid.storage.cells.begin(), grid.storage.cells.end(),
                                           [](char c) { return c != 0; });
  const float share = grid.totalCells > 0
                          ? static_cast<float>(occupied) / static_cast<float>(grid.totalCells)
                          : 0.0f;
  StreamLockC lock(StreamMutex());
  std::cout << "DEBUG: ending map process: " << share << " of grid was occluded" << std::endl;
  return true;
}
