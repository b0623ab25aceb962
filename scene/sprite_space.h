#pragma once
// The sprite space of an area: owns the area's sprites and sprite joints, files every sprite in a
// uniform-grid spatial hash, advances their animation, and once a frame builds the draw list of
// the visible sprites in the order the render passes consume them.
//
// Sprites and joints are created and deleted on the main thread (script phase); Update and
// BuildDrawList run on the area's sprites worker between the two barrier waits of a frame. The
// cache lock is a flag around the walks, not a mutex: while it is set creation is refused, and a
// deletion is reported and still carried out (the object layer's deferred deletion cannot wait).
//
// Sprites hold handles to clips in the area's sprite-sheet database, which must outlive the
// space.
//
// Only the hash keeps the per-frame gather near the camera: sprites beyond z = 5 are taken
// without a spatial query and never culled.

#include <cstdint>
#include <utility>
#include <vector>

#include "foundation/checkable.h"
#include "foundation/frustum.h"
#include "foundation/handle.h"
#include "foundation/spatial_hash.h"
#include "foundation/type_name.h"
#include "foundation/vector.h"
#include "foundation/vorurozez_object_cache.h"
#include "space/subsystem.h"
#include "scene/camera.h"
#include "scene/sprite.h"
#include "scene/sprite_draw_list.h"

// Pins one custom corner of a sprite to a point that moves with another sprite. A joint lives as
// long as both of its sprites.
class SpriteJointC : public CheckableC {
 public:
  SpriteJointC(const HostIdC& pinned, const HostIdC& anchor, const Vector2& anchorPoint,
               uint32_t cornerIndex, uint32_t uniqueId);

  bool IsAlive() const { return alive; }
  uint32_t GetUniqueId() const { return uniqueId; }
  void Release() { alive = false; }

  HostIdC pinned;
  HostIdC anchor;
  // A point of the anchor sprite's unit square: (0.5, 0.5) is its centre.
  Vector2 anchorPoint;
  uint32_t cornerIndex = 0;
  uint32_t uniqueId = 0;
  bool alive = true;
};
VP_CLASS_NAME(SpriteJointC)

// What the gather needs of a camera: the circle of the hash query, the six frustum planes and
// the opacity depth range.
struct SpriteViewC {
  Vector2 centre;
  float radius = 0.0f;
  FrustumPlanes planes;
  int32_t lowerDepth = -100;
  int32_t upperDepth = 100;
};

class GraphicalSpaceC : public MinimalSubsystemC {
 public:
  explicit GraphicalSpaceC(uint32_t areaIndex);
  GraphicalSpaceC(const GraphicalSpaceC&) = delete;
  GraphicalSpaceC& operator=(const GraphicalSpaceC&) = delete;
  ~GraphicalSpaceC();

  // Lays the hash grid over min..max with square cells of spriteSize world units.
  void Initialize(const Vector2& min, const Vector2& max, float spriteSize);

  HandleC<SpriteC> CreateSprite();
  HandleC<SpriteJointC> CreateSpriteJoint(const HandleC<SpriteC>& pinned,
                                          const HandleC<SpriteC>& anchor, uint32_t cornerIndex,
                                          const Vector2& anchorPoint);
  void DeleteSprite(HandleC<SpriteC>& handle);
  int GetNumSprites();

  // The per-frame step: joints, animation, hash, debug drawing.
  void Update(double dt);
  // For the area camera: the gather circle spans the screen's corners on the plane z = 0.
  void BuildDrawList(SpriteDrawListC& list, const CameraC& camera);
  void BuildDrawList(SpriteDrawListC& list, const SpriteViewC& view);

  // Releases the hash and reports sprite handles still held.
  void Release();

  VorurozezObjectCacheC<SpriteC>& GetSpriteCache() { return sprites_; }
  VorurozezObjectCacheC<SpriteJointC>& GetJointCache() { return joints_; }
  SpatialHashC& GetHash() { return hash_; }

 private:
  void UpdateJoints();
  void DebugDrawSprites();
  HandleC<SpriteC> ResolveSprite(const HostIdC& hostId);
  void GatherVisible(SpriteDrawListC& list, const SpriteViewC& view);
  void SortDrawList(SpriteDrawListC& list);
  void EnableInstancing(SpriteDrawListC& list);
  void Append(SpriteDrawListC& list, SpriteC& sprite);

  // The hash is declared first so that it outlives the sprites, whose entity handles point
  // into it.
  SpatialHashC hash_;
  VorurozezObjectCacheC<SpriteC> sprites_;
  VorurozezObjectCacheC<SpriteJointC> joints_;
  std::vector<SpatialHashC::HostPairC> queryResults_;
  std::vector<HandleC<SpriteC>> queryHandles_;
  // Scratch of the gather: host ids of the query, and the stamp per slot that marks a sprite
  // already taken this frame.
  std::vector<HostIdC> queryIds_;
  std::vector<uint32_t> takenStamp_;
  uint32_t stamp_ = 0;
  // Scratch of the sort: the key words from least to most significant, and the entry's place.
  struct SortKeyC {
    uint32_t order;
    uint32_t low;
    uint32_t middle;
    uint32_t high;
    uint32_t index;
  };
  static void RadixSortKeys(std::vector<SortKeyC>& keys, std::vector<SortKeyC>& scratch);
  std::vector<SortKeyC> sortKeys_;
  // Sprites noted by the animation walk for debug drawing, in slot order.
  std::vector<const SpriteC*> debugSprites_;
  std::vector<SortKeyC> sortScratch_;
  SpriteDrawListC sorted_;
};

class SpriteSpaceC : public GraphicalSpaceC {
 public:
  using GraphicalSpaceC::GraphicalSpaceC;
};
VP_CLASS_NAME(GraphicalSpaceC)
VP_CLASS_NAME(SpriteSpaceC)
