#pragma once
// The drawable component of the world: a textured, optionally animated quad placed by position,
// scale, rotation, pivot and a view-axis coordinate, drawn from one clip of a sprite sheet with
// the sheet's colour texture and optional normal map.
//
// Sprites live only in the "SpriteCache" of a sprite space, which issues their unique ids and
// files each of them in its spatial hash; the setters that change where or how large a sprite is
// keep that hash entry current. Nothing here locks: the main thread and the sprites worker take
// turns across the area barrier.
//
// Every frame-dependent query asks the clip afresh for the frame at the play position, so a play
// position past the clip's end wraps inside the clip. A sprite only ever holds a clip that has
// frames, so a valid clip always answers a frame.
//
// A sprite is custom-cornered exactly when its custom-corner vector is not empty: it is then
// drawn from four world-space corners instead of its standard quad, for the rest of its life.

#include <bitset>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/frustum.h"
#include "foundation/handle.h"
#include "foundation/ref.h"
#include "foundation/spatial_hash.h"
#include "foundation/type_name.h"
#include "foundation/vector.h"
#include "graphics/effect.h"
#include "graphics/pixel_buffer.h"
#include "graphics/sprite_sheet.h"
#include "space/debug_drawable.h"
#include "space/debug_shapes.h"

// Render-pass keys: which sprite group draws a sprite. Other keys are never drawn.
enum SpritePassE : int32_t {
  kSpritePassMain = 0,
  kSpritePassRefraction = 1,
  kSpritePassReflection = 2,
  kSpritePassAdditive = 3,
  kSpritePassWater = 4,
  kSpritePassMask = 5,
};

// Colour as red, green, blue, alpha.
struct SpriteColorC {
  float r = 1.0f;
  float g = 1.0f;
  float b = 1.0f;
  float a = 1.0f;
};

class SpriteC : public DebugDrawableC {
 public:
  explicit SpriteC(uint32_t uniqueId = 0) : uniqueId_(uniqueId) {}
  ~SpriteC() override;
  SpriteC(const SpriteC&) = default;
  SpriteC& operator=(const SpriteC&) = default;

  // ---- Placement ----
  Vector2 GetPosition() const { return position_; }
  void SetPosition(float x, float y);  // also moves the hash entry
  Vector2 GetScale() const { return scale_; }
  void SetScale(float x, float y);  // also refreshes the hash radius
  Vector2 GetPivotOffset() const { return pivotOffset_; }
  void SetPivotOffset(float x, float y);
  Vector2 GetVelocity() const { return velocity_; }
  void SetVelocity(float x, float y) { velocity_ = {x, y}; }
  float GetRotation() const { return rotation_; }
  void SetRotation(float radians);
  float GetZ() const { return z_; }
  void SetZ(float z);

  // ---- Look ----
  uint32_t GetUniqueId() const { return uniqueId_; }
  bool IsAlive() const { return alive_; }
  float GetOpacity() const { return opacity_; }
  void SetOpacity(float value);  // 0 to 1 inclusive
  int32_t GetDepth() const { return depth_; }
  void SetDepth(int32_t depth) { depth_ = depth; }
  bool GetHorizontalFlip() const { return horizontalFlip_; }
  void SetHorizontalFlip(bool flip) { horizontalFlip_ = flip; }
  bool GetVerticalFlip() const { return verticalFlip_; }
  void SetVerticalFlip(bool flip) { verticalFlip_ = flip; }
  float GetFps() const { return fps_; }
  void SetFps(float fps);
  Vector2 GetTexRepeat() const { return texRepeat_; }
  void SetRes(float x, float y) { texRepeat_ = {x, y}; }  // texture repeat
  Vector2 GetTexCoordOffset() const { return texOffset_; }
  void SetTexCoordOffset(float x, float y) { texOffset_ = {x, y}; }
  SpriteColorC GetColor() const { return color_; }
  void SetColor(float r, float g, float b, float a) { color_ = {r, g, b, a}; }
  int32_t GetPass() const { return pass_; }
  void SetPass(int32_t pass) { pass_ = pass; }
  // Image pixels per world unit; neither may be 0.
  void SetUnitResolution(uint32_t x, uint32_t y);
  uint32_t GetUnitResolutionX() const { return unitResX_; }
  uint32_t GetUnitResolutionY() const { return unitResY_; }
  const HandleC<SpatialEntityC>& GetHashEntity() const { return hashEntity_; }
  HandleC<SpatialEntityC>& GetHashEntity() { return hashEntity_; }
  void SetHashEntity(const HandleC<SpatialEntityC>& entity) { hashEntity_ = entity; }

  // ---- Clip and playback ----
  // A null handle clears the clip; a handle that names no clip, or a clip without frames, is
  // reported and the sprite keeps the clip it had.
  void SetClip(const HandleC<SpriteClipC>& clip);
  const HandleC<SpriteClipC>& GetClip() const { return clip_; }
  bool HasValidClip() const { return clip_.IsValid(); }
  void Play() { playing_ = true; }
  void Pause() { playing_ = false; }
  void Stop();
  bool IsPlaying() const { return playing_; }
  double GetSecondsPlayed() const { return secondsPlayed_; }
  void SetAnimationProgress(float fraction);
  float GetNumTimesClipPlayed() const;
  void UpdateAnimation(double dt);

  // ---- Textures ----
  bool IsDrawable() const;
  bool IsReadyToDraw() const;
  bool HasColorTexture() const;
  bool HasNormalMap() const;
  // Null after a report when the sprite has no valid clip.
  PixelBufferC* GetPixelBuffer() const;
  PixelBufferC* GetNormalBuffer() const;
  // The colour texture's unique id; 0 when the sprite cannot be drawn.
  uint32_t GetTextureId() const;
  bool SharesBatchWith(const SpriteC& other) const;
  float GetClipImageSizeX() const;
  float GetClipImageSizeY() const;

  // ---- Frame geometry ----
  void GetTextureCoords(Vector2& uv0, Vector2& uv1) const;
  Vector2 GetFrameSizeInUnits() const;
  Vector2 GetFramePivot() const;
  Vector2 GetScaledFrameSize() const;
  // The texture rectangle (origin, extent) and draw pivot both render paths use: repeat and
  // flips applied.
  void GetDrawRect(Vector2& origin, Vector2& extent, Vector2& pivot) const;
  void GetStandardCorners(std::vector<Vector2>& corners) const;
  void GetCorners(std::vector<Vector2>& corners) const;
  Vector2 LocalToWorld(const Vector2& point) const;
  Vector2 GetPointInLocalPixelSpace(const Vector2& world) const;
  Vector2 GetPointInWorldSpace(const Vector2& pixel) const;
  Vector2 GetCentre() const;
  float GetExtentSquared() const;
  float GetHashRadius() const;
  bool IsOutsideFrustum(const FrustumPlanes& planes) const;

  // ---- Custom corners ----
  bool HasCustomCorners() const { return !customCorners_.empty(); }
  void PrepCustomCorners();
  void SetCustomCorners(const std::vector<Vector2>& points);
  void GetCustomCorners(std::vector<Vector2>& out) const;
  void SetCustomTexCoords(const std::vector<Vector2>& points);
  void GetCustomTexCoords(std::vector<Vector2>& out) const;
  void SetCustomTangent(float x, float y);
  Vector2 GetCustomTangent() const;

  // ---- Stencil layers and shading ----
  // Layers 0 to 7; a larger number throws std::out_of_range("invalid bitset<N> position") and
  // leaves the set unchanged, for the script layer to turn into a script error.
  void EnableStencilLayer(int layer);
  void DisableStencilLayer(int layer);
  uint32_t GetStencilLayers() const { return static_cast<uint32_t>(stencilLayers_.to_ulong()); }
  bool HasShaderPack() const { return shaderPack_ != nullptr; }
  // Created empty on first request; owned by the sprite until Release.
  ShaderPackC& GetShaderPack();
  // The pack when there is one, without creating it.
  const ShaderPackC* FindShaderPack() const { return shaderPack_.get(); }

  // The outline of GetCorners as four closed white lines.
  void DebugDraw(DebugShapeQueueC& queue) const;

  // Clears the alive flag, deletes the shader pack and lets go of the clip; the sprite cache
  // calls it when the slot is freed.
  void Release();

 private:
  const SpriteFrameC* CurrentFrame() const;
  SpriteSheetC* Sheet() const;
  void RefreshHashRadius();

  // What a script's SetPosition touches (the handle check's id and flag, the position, the hash
  // entry) leads, within one or two cache lines; the sprite is over four lines long.
  Vector2 position_;
  uint32_t uniqueId_;
  bool alive_ = true;
  HandleC<SpatialEntityC> hashEntity_;
  Vector2 scale_{1.0f, 1.0f};
  Vector2 pivotOffset_;
  Vector2 velocity_;
  float rotation_ = 0.0f;
  float z_ = 0.0f;
  HandleC<SpriteClipC> clip_;
  float opacity_ = 1.0f;
  int32_t depth_ = 0;
  bool horizontalFlip_ = false;
  bool verticalFlip_ = false;
  float fps_ = 30.0f;
  Vector2 texRepeat_{1.0f, 1.0f};
  Vector2 texOffset_;
  SpriteColorC color_;
  int32_t pass_ = kSpritePassMain;
  uint32_t unitResX_ = 16;
  uint32_t unitResY_ = 16;
  std::vector<Vector2> customCorners_;
  std::vector<Vector2> customTexCoords_;
  Vector2 customTangent_{1.0f, 0.0f};
  // Copies of a sprite share its pack; Release frees it for all of them.
  std::shared_ptr<ShaderPackC> shaderPack_;
  std::bitset<8> stencilLayers_;
  double secondsPlayed_ = 0.0;
  bool playing_ = false;
};
VP_CLASS_NAME(SpriteC)
