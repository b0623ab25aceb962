#include "scene/sprite_space.h"

#include <algorithm>
#include <cmath>

#include "foundation/config.h"
#include "foundation/host_settings.h"
#include "foundation/streams.h"
#include "foundation/unique_id.h"

namespace {

constexpr float kFarSpriteZ = 5.0f;
constexpr std::size_t kMaxSaneRuns = 100000;
constexpr const char* kDeleteContext = "GraphicalSpaceC::DeleteSprite";

// Prints the sanity line once for every run past the limit.
void ReportRunOverflow(std::size_t runs, const char* method) {
  for (std::size_t run = kMaxSaneRuns; run < runs; ++run) {
    StreamLockC lock(StreamMutex());
    gErrorStream << "ERROR: sanity check fained in " << method << LineEnd;
  }
}

std::size_t CountPassRuns(const SpriteDrawListC& list) {
  std::size_t runs = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i == 0 || list[i].pass != list[i - 1].pass) ++runs;
  }
  return runs;
}

// Keys that order like signed values when compared unsigned.
uint32_t OrderedBits(int32_t value) { return static_cast<uint32_t>(value) ^ 0x80000000u; }

// Within a pass: the main, refraction and reflection groups draw back to front (largest depth
// first), the additive and water groups front to back; other keys keep their order.
uint32_t DepthKey(int32_t pass, int32_t depth) {
  switch (pass) {
    case kSpritePassMain:
    case kSpritePassRefraction:
    case kSpritePassReflection: return ~OrderedBits(depth);
    case kSpritePassAdditive:
    case kSpritePassWater: return OrderedBits(depth);
    default: return 0;
  }
}

// Whether two neighbours of the sorted list may be drawn in one instanced batch. Both entries are
// asked, so a refraction or custom-shaded sprite never ends up in a batch behind a plain one.
bool CanShareBatch(const SpriteDrawEntryC& d, const SpriteDrawEntryC& e) {
  const auto batchable = [](const SpriteDrawEntryC& entry) {
    return entry.pass != kSpritePassRefraction && entry.pass != kSpritePassReflection &&
           !entry.shaded;
  };
  return d.textureId == e.textureId && d.stencilLayers == e.stencilLayers && d.pass == e.pass &&
         batchable(d) && batchable(e);
}

}  // namespace

// Least significant byte first over the four key words; each byte pass is stable, so the
// result orders by (high, middle, low, order) with ties in input order.
void GraphicalSpaceC::RadixSortKeys(std::vector<SortKeyC>& keys, std::vector<SortKeyC>& scratch) {
  constexpr int kDigits = 16;
  const auto digit = [](const SortKeyC& key, int d) -> uint32_t {
    const uint32_t word = d < 4 ? key.order : d < 8 ? key.low : d < 12 ? key.middle : key.high;
    return (word >> (8 * (d % 4))) & 0xFFu;
  };
  static thread_local std::vector<uint32_t> counts;
  counts.assign(kDigits * 256, 0);
  for (const SortKeyC& key : keys) {
    for (int d = 0; d < kDigits; ++d) ++counts[std::size_t(d * 256) + digit(key, d)];
  }
  scratch.resize(keys.size());
  for (int d = 0; d < kDigits; ++d) {
    uint32_t* count = &counts[std::size_t(d * 256)];
    if (keys.empty() || count[digit(keys[0], d)] == keys.size()) continue;  // one value: no move
    uint32_t offset = 0;
    for (int b = 0; b < 256; ++b) {
      const uint32_t n = count[b];
      count[b] = offset;
      offset += n;
    }
    for (const SortKeyC& key : keys) scratch[count[digit(key, d)]++] = key;
    keys.swap(scratch);
  }
}

std::pair<std::size_t, std::size_t> GetSpritePassRange(const SpriteDrawListC& list, int32_t pass) {
  const auto first = std::partition_point(
      list.begin(), list.end(), [pass](const SpriteDrawEntryC& e) { return e.pass < pass; });
  const auto last = std::partition_point(
      first, list.end(), [pass](const SpriteDrawEntryC& e) { return e.pass == pass; });
  return {static_cast<std::size_t>(first - list.begin()),
          static_cast<std::size_t>(last - list.begin())};
}

// ---- SpriteJointC ----------------------------------------------------------------------------

SpriteJointC::SpriteJointC(const HostIdC& pinned, const HostIdC& anchor, const Vector2& anchorPoint,
                           uint32_t cornerIndex, uint32_t uniqueId)
    : pinned(pinned),
      anchor(anchor),
      anchorPoint(anchorPoint),
      cornerIndex(cornerIndex),
      uniqueId(uniqueId) {
  if (cornerIndex > 3) {
    ReportError(VP_METHOD("SpriteJointC::SpriteJointC"),
                " cannot create SpriteJointC with corner index of: ", cornerIndex);
  }
}

// ---- GraphicalSpaceC -------------------------------------------------------------------------

GraphicalSpaceC::GraphicalSpaceC(uint32_t areaIndex)
    : MinimalSubsystemC(areaIndex),
      hash_(static_cast<int>(areaIndex), "spriteHash"),
      sprites_("SpriteCache"),
      joints_("SpriteJointCache") {}

GraphicalSpaceC::~GraphicalSpaceC() = default;

void GraphicalSpaceC::Initialize(const Vector2& min, const Vector2& max, float spriteSize) {
  if (!(spriteSize > 0.0f)) {
    ReportError(VP_METHOD("GraphicalSpaceC::Initialize"),
                "ERROR: spriteSize passed was negative or 0");
    return;
  }
  const auto cells = [spriteSize](float from, float to) {
    const float count = std::trunc((to - from) / spriteSize);
    return std::isfinite(count) && count < 2147483647.0f ? static_cast<int>(count) : 0;
  };
  hash_.Create(min.x, min.y, max.x, max.y, cells(min.x, max.x), cells(min.y, max.y));
}

HandleC<SpriteC> GraphicalSpaceC::CreateSprite() {
  HandleC<SpriteC> handle =
      sprites_.CreateObject(SpriteC(GetNewUniqueId(static_cast<int>(areaIndex))));
  if (!handle.IsValid()) return handle;
  const HostIdC host = handle.GetHostId();
  handle->SetHashEntity(hash_.CreateEntity(1.0f, 0.0f, 0.0f, static_cast<int32_t>(host.uniqueId),
                                           static_cast<int32_t>(host.index)));
  return handle;
}

HandleC<SpriteJointC> GraphicalSpaceC::CreateSpriteJoint(const HandleC<SpriteC>& pinned,
                                                         const HandleC<SpriteC>& anchor,
                                                         uint32_t cornerIndex,
                                                         const Vector2& anchorPoint) {
  return joints_.CreateObject(SpriteJointC(pinned.GetHostId(), anchor.GetHostId(), anchorPoint,
                                           cornerIndex,
                                           GetNewUniqueId(static_cast<int>(areaIndex))));
}

void GraphicalSpaceC::DeleteSprite(HandleC<SpriteC>& handle) {
  if (handle.IsValid() && handle.counts == &sprites_.GetHandleCounts()) {
    hash_.DeleteEntity(handle->GetHashEntity());
  }
  sprites_.DeleteAndReleaseObject(handle, kDeleteContext);
  // The checked cache refuses while locked, after its report; the deferred deletion must still
  // happen, or the object layer would lose track of a sprite it believes gone.
  if (sprites_.IsLocked() && handle.IsValid()) {
    sprites_._Unlock();
    sprites_.DeleteAndReleaseObject(handle, kDeleteContext);
    sprites_._Lock();
  }
}

int GraphicalSpaceC::GetNumSprites() {
  int count = 0;
  sprites_.ForEachLocked([&count](SpriteC&) { ++count; });
  return count;
}

void GraphicalSpaceC::Update(double dt) {
  UpdateJoints();
  // The animation walk also notes the sprites that draw their outline, so the debug drawing
  // after the hash update needs no second walk over every sprite.
  debugSprites_.clear();
  const bool noting = debugDraw;
  sprites_.ForEachLocked([this, dt, noting](SpriteC& sprite) {
    sprite.UpdateAnimation(dt);
    if (noting && sprite.debugDraw != 0) debugSprites_.push_back(&sprite);
  });
  hash_.Update();
  if (debugDraw) DebugDrawSprites();
}

void GraphicalSpaceC::DebugDrawSprites() {
  std::vector<HandleC<SpriteJointC>> joints;
  joints_.GetAllHandles(joints);
  for (HandleC<SpriteJointC>& joint : joints) {
    const HandleC<SpriteC> pinned = ResolveSprite(joint->pinned);
    const HandleC<SpriteC> anchor = ResolveSprite(joint->anchor);
    if (!pinned.IsValid() || pinned->debugDraw == 0 || !anchor.IsValid()) continue;
    const Vector2 point = anchor->LocalToWorld(joint->anchorPoint);
    PushDebugFilledCircle(debugShapes, point.x, point.y, 0.3f, 1.0f, 0.0f, 0.0f, 0.5f);
  }
  for (const SpriteC* sprite : debugSprites_) {
    if (sprite->IsAlive()) sprite->DebugDraw(debugShapes);
  }
}

HandleC<SpriteC> GraphicalSpaceC::ResolveSprite(const HostIdC& hostId) {
  return sprites_.IsValidHostId(hostId) ? sprites_.GetHandleWithHostId(hostId) : HandleC<SpriteC>();
}

void GraphicalSpaceC::UpdateJoints() {
  std::vector<HandleC<SpriteJointC>> joints;
  joints_.GetAllHandles(joints);
  std::vector<Vector2> corners;
  for (HandleC<SpriteJointC>& joint : joints) {
    const HandleC<SpriteC> pinned = ResolveSprite(joint->pinned);
    const HandleC<SpriteC> anchor = ResolveSprite(joint->anchor);
    if (!pinned.IsValid() || !anchor.IsValid()) {
      joints_.DeleteAndReleaseObject(joint, "GraphicalSpaceC::UpdateJoints");
      continue;
    }
    // A corner index past the four corners was reported when the joint was made; it moves nothing.
    if (joint->cornerIndex > 3) continue;
    corners.clear();
    pinned->GetCustomCorners(corners);
    if (corners.size() != 4) continue;
    corners[joint->cornerIndex] = anchor->LocalToWorld(joint->anchorPoint);
    pinned->SetCustomCorners(corners);
  }
}

// ---- Draw list -------------------------------------------------------------------------------

void GraphicalSpaceC::BuildDrawList(SpriteDrawListC& list, const CameraC& camera) {
  SpriteViewC view;
  const Vector2 a = camera.ScreenToWorldPlanePoint({0.0f, static_cast<float>(GetScreenHeight())});
  const Vector2 b = camera.ScreenToWorldPlanePoint({static_cast<float>(GetScreenWidth()), 0.0f});
  view.radius = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y)) / 2.0f;
  view.centre = {camera.GetPosition().x, camera.GetPosition().y};
  camera.GetFrustumPlanes(view.planes);
  view.lowerDepth = camera.GetLowerDepthLimit();
  view.upperDepth = camera.GetUpperDepthLimit();
  BuildDrawList(list, view);
}

void GraphicalSpaceC::BuildDrawList(SpriteDrawListC& list, const SpriteViewC& view) {
  list.clear();
  GatherVisible(list, view);
  SortDrawList(list);
  for (SpriteDrawEntryC& entry : list) {
    entry.inDepthWindow = !(entry.depth < view.lowerDepth || entry.depth > view.upperDepth);
  }
  EnableInstancing(list);
}

void GraphicalSpaceC::Append(SpriteDrawListC& list, SpriteC& sprite) {
  SpriteDrawEntryC entry;
  entry.sprite = RefC<SpriteC>(&sprite);
  entry.pass = sprite.GetPass();
  entry.depth = sprite.GetDepth();
  entry.textureId = sprite.GetTextureId();
  entry.stencilLayers = sprite.GetStencilLayers();
  entry.shaded = sprite.HasShaderPack();
  entry.creation = sprite.GetUniqueId();
  list.push_back(entry);
}

void GraphicalSpaceC::GatherVisible(SpriteDrawListC& list, const SpriteViewC& view) {
  queryResults_.clear();
  queryHandles_.clear();
  // A new stamp per gather marks the sprites already taken without clearing the marks.
  takenStamp_.resize(sprites_.GetNumSlots(), 0);
  if (++stamp_ == 0) {
    std::fill(takenStamp_.begin(), takenStamp_.end(), 0);
    stamp_ = 1;
  }

  // Far sprites (the backdrop) are always taken and never culled.
  auto [position, end] = sprites_.LockGetRange();
  while (position != end) {
    SpriteC& sprite = *position;
    if (sprite.GetZ() > kFarSpriteZ && sprite.IsReadyToDraw()) {
      Append(list, sprite);
      takenStamp_[position.Index()] = stamp_;
    }
    ++position;
    position.IncreaseWhileOnDead();
  }
  sprites_._Unlock();

  hash_.QueryCircle(view.centre, view.radius, queryResults_);
  queryIds_.clear();
  for (const auto& [uniqueId, index] : queryResults_) {
    queryIds_.push_back({static_cast<uint32_t>(uniqueId), static_cast<uint32_t>(index)});
  }
  sprites_.LockGetHandlesWithHostIdList(queryHandles_, queryIds_);
  for (const HandleC<SpriteC>& handle : queryHandles_) {
    if (!handle.IsValid() || takenStamp_[handle.index] == stamp_) continue;
    SpriteC& sprite = *handle.operator->();
    if (!sprite.IsOutsideFrustum(view.planes) && sprite.IsReadyToDraw()) {
      Append(list, sprite);
      takenStamp_[handle.index] = stamp_;
    }
  }
  sprites_._Unlock();
  queryHandles_.clear();
}

void GraphicalSpaceC::SortDrawList(SpriteDrawListC& list) {
  // One stable sort on a composite key gives the order of the Part's three sorts (pass key; then
  // depth within a pass; then, stably, texture id descending); ties go in creation order (the
  // sprites' unique ids rise as they are made), not in the order the gather met them, which
  // follows slots and hash cells and would let overlapping sprites of one layer swap places as
  // the camera moves. The key is sorted by byte, least significant first, skipping the bytes
  // that all entries share: the list is rebuilt every frame and holds few distinct passes,
  // textures and depths, and ids made close together share their high bytes.
  std::vector<SortKeyC>& keys = sortKeys_;
  keys.resize(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    const SpriteDrawEntryC& e = list[i];
    keys[i] = {e.creation, DepthKey(e.pass, e.depth), 0xFFFFFFFFu - e.textureId,
               OrderedBits(e.pass), static_cast<uint32_t>(i)};
  }
  RadixSortKeys(keys, sortScratch_);
  sorted_.clear();
  for (const SortKeyC& key : keys) sorted_.push_back(list[key.index]);
  list.swap(sorted_);

  // The depth pass and the texture pass each walk the runs of equal pass key.
  const std::size_t runs = CountPassRuns(list);
  ReportRunOverflow(runs, "GraphicalSpaceC::OptimalPartitionSort");
  ReportRunOverflow(runs, "GraphicalSpaceC::OptimalPartitionSort");
}

void GraphicalSpaceC::EnableInstancing(SpriteDrawListC& list) {
  std::size_t runs = 0;
  std::size_t first = 0;
  for (std::size_t i = 0; i <= list.size(); ++i) {
    if (i > 0 && i < list.size() && CanShareBatch(list[i - 1], list[i])) continue;
    if (i > first) {
      ++runs;
      const bool instanced = i - first >= 4;
      for (std::size_t k = first; k < i; ++k) list[k].instanced = instanced;
    }
    first = i;
  }
  ReportRunOverflow(runs, "GraphicalSpaceC::EnableInstancing");
}

void GraphicalSpaceC::Release() {
  hash_.Release();
  sprites_.ReportLingeringHandles();
}
