#include "navigation/nav_buffer.h"

#include <algorithm>
#include <iostream>

#include "foundation/config.h"
#include "foundation/streams.h"
#include "foundation/unique_id.h"
#include "navigation/world_queries_internal.h"

namespace {

void PrintConsoleLine(const std::string& text) {
  StreamLockC lock(StreamMutex());
  std::cout << text << std::endl;
}

// The probe never sees layers 8 to 15.
constexpr uint32_t kHiddenLayersFirst = 8;
constexpr uint32_t kHiddenLayersLast = 15;
constexpr float kLeafWidth = 0.5f;
constexpr float kCornerInset = 0.001f;

}  // namespace

NavBufferC::NavBufferC(std::string name, RefC<RigidCollisionSpaceC> world, RefC<NavSpaceC> space)
    : world_(std::move(world)), space_(std::move(space)), name_(std::move(name)) {}

NavBufferC::~NavBufferC() {
  for (auto& entry : agents_) {
    RefC<NavAgentBaseC> agent = entry.second;
    agent.Delete();
  }
  agents_.clear();
}

void NavBufferC::InitializeBase(RefC<NavAgentBaseC> prototype) {
  PrintConsoleLine("initializing nav buffer");
  if (world_.IsNull()) {
    StreamLockC lock(StreamMutex());
    ReportError(VP_METHOD("NavBufferC::InitializeBase"), " collision space is not initialized");
    return;
  }
  probe_ = world_->CreateBody(0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0, 0);
  if (!probe_.IsNull()) {
    probe_->AddBoxShape(1.0f, 1.0f, 0.0f, 0.0f);
    probe_->SetGroup(8);
  }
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
  const uint32_t id = GetNewUniqueId(0);
  RefC<NavAgentBaseC> agent = prototype_->Clone(id, host, RefC<NavBufferC>(this), space_);
  agents_[agent->uniqueId] = agent;
  return agent;
}

void NavBufferC::RemoveAgent(const RefC<NavAgentBaseC>& agent) {
  const unsigned int id = agent->uniqueId;
  auto it = agents_.find(id);
  if (it == agents_.end()) {
    ReportError(VP_METHOD("NavBufferC::RemoveAgent"), " agent: ", id, " not found in buffer ", name_);
    return;
  }
  agents_.erase(it);
}

void NavBufferC::Release() {
  PrintConsoleLine("DEBUG: releasing nav buffer");
  if (!probe_.IsNull() && !world_.IsNull()) world_->DeleteBody(probe_);
  if (!prototype_.IsNull()) {
    prototype_->Release();
    prototype_.Delete();
  }
}

void NavBufferC::ProcessRequests() {
  if (agents_.empty()) return;
  unsigned long total = 0;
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

bool NavBufferC::MapProcess(WalkGridC& grid, uint32_t group) {
  if (world_.IsNull() || probe_.IsNull()) {
    ReportError(VP_METHOD("NavBufferC::MapProcess"), " nav buffer ", name_,
                " has no collision space or probe to map with");
    return false;
  }
  // Shapes placed by scripts since the last step reach the world's index here.
  world_->Step(1.0);
  // Nothing gathers a navigation world's debug queue: what the step drew would pile up.
  ClearDebugShapes(world_->debugShapes);
  world_->ReindexStatic();
  PrintConsoleLine("DEBUG: starting map process");

  probe_->EnableCollisionDetectionAndResponse();
  probe_->SetGroup(group);
  probe_->EnableAllLayers();
  for (uint32_t layer = kHiddenLayersFirst; layer <= kHiddenLayersLast; ++layer)
    probe_->DisableLayer(layer);

  RasterizeRegion({grid.minX, grid.minY}, {grid.maxX, grid.maxY}, grid);

  probe_->RemoveFromSpace();

  const long long occupied =
      std::count_if(grid.storage.cells.begin(), grid.storage.cells.end(), [](char c) { return c != 0; });
  const float share = grid.totalCells > 0 ? static_cast<float>(occupied) / static_cast<float>(grid.totalCells)
                                          : 0.0f;
  StreamLockC lock(StreamMutex());
  std::cout << "DEBUG: ending map process: " << share << " of grid was occluded" << std::endl;
  return true;
}

void NavBufferC::MoveProbe(const Vector2& centre, float width, float height) {
  probe_->SetPosition(centre);
  probe_->SetComponentScale(0, width, height);
  probe_->Reindex();
}

void NavBufferC::RasterizeRegion(const Vector2& lower, const Vector2& upper, WalkGridC& grid) {
  const Vector2 centre{(lower.x + upper.x) * 0.5f, (lower.y + upper.y) * 0.5f};
  if (upper.x - lower.x <= kLeafWidth) {
    Vector2 cell;
    const int index = grid.GetCellIndexAtPosition(centre.x, centre.y, cell);
    MoveProbe(grid.GetCellPosition(index), kLeafWidth, kLeafWidth);
    if (navquery::PartOverlapsAny(*world_, probe_)) grid.GetCellData(index) = 1;
    return;
  }
  MoveProbe(centre, upper.x - lower.x, upper.y - lower.y);
  if (!navquery::PartOverlapsAny(*world_, probe_)) return;
  if (IsRegionOccluded(lower, upper)) {
    FillRegionCells(lower, upper, grid);
    return;
  }
  RasterizeRegion(centre, upper, grid);
  RasterizeRegion(lower, centre, grid);
  RasterizeRegion({lower.x, centre.y}, {centre.x, upper.y}, grid);
  RasterizeRegion({centre.x, lower.y}, {upper.x, centre.y}, grid);
}

bool NavBufferC::IsRegionOccluded(const Vector2& lower, const Vector2& upper) {
  const Vector2 corners[4] = {{lower.x + kCornerInset, lower.y + kCornerInset},
                              {upper.x - kCornerInset, upper.y - kCornerInset},
                              {lower.x + kCornerInset, upper.y - kCornerInset},
                              {upper.x - kCornerInset, lower.y + kCornerInset}};
  const uint32_t layers = probe_->GetLayers();
  const uint32_t group = probe_->GetGroup();
  for (int i = 0; i < 4; ++i) {
    cornerParts_[i].clear();
    navquery::PartsNearPoint(*world_, corners[i], 0.0f, layers, group, *probe_, cornerParts_[i]);
    if (cornerParts_[i].empty()) return false;
  }
  for (const void* part : cornerParts_[0]) {
    bool everywhere = true;
    for (int i = 1; i < 4 && everywhere; ++i)
      everywhere = std::find(cornerParts_[i].begin(), cornerParts_[i].end(), part) != cornerParts_[i].end();
    if (everywhere) return true;
  }
  return false;
}

void NavBufferC::FillRegionCells(const Vector2& lower, const Vector2& upper, WalkGridC& grid) {
  Vector2 low;
  Vector2 high;
  grid.GetCellIndexAtPosition(lower.x, lower.y, low);
  grid.GetCellIndexAtPosition(upper.x, upper.y, high);
  grid.FillRegion(static_cast<int>(low.x), static_cast<int>(low.y), static_cast<int>(high.x) + 1,
                  static_cast<int>(high.y) + 1);
}
