/*
 * Implements the sprite's setters and queries. Setters refuse non-finite floats and out-of-range
 * values with a report, leaving the old value in place, and keep the spatial-hash entry's position
 * and radius current. Frame-dependent queries go through CurrentFrame and Sheet, which ask the
 * clip for the frame at secondsPlayed_ and return null when there is no valid clip, so every
 * texture and geometry query has a fallback for that case. Frame geometry is the frame's pixel
 * size divided by the unit resolution and multiplied by the scale, then rotated and moved to the
 * position. Custom corners replace the standard quad once PrepCustomCorners has filled the corner
 * and texture-coordinate vectors.
 */
#include "scene/sprite.h"

#include <cmath>
#include <stdexcept>

#include "foundation/config.h"
#include "foundation/stream_line.h"
#include "foundation/streams.h"

namespace {

// The two overloads let each setter test one or two values in a single call; both give false for
// NaN and for infinities.
bool Finite(float a) { return std::isfinite(a); }
bool Finite(float a, float b) { return std::isfinite(a) && std::isfinite(b); }

// A non-finite value would poison the hash grid, the sort keys and every corner; such values are
// refused where they enter.
template <class... Values>
bool RefuseNonFinite(bool finite, const char* method, const char* call, Values... values) {
  // Returns false on finite input, so callers return early only on refusal and the member keeps
  // its old value.
  if (finite) return false;
  // One value is reported as it is; two are unpacked into an array and reported as a parenthesised
  // pair such as (1, nan).
  if constexpr (sizeof...(Values) == 1) {
    ReportError(VP_METHOD(method), " value passed to ", call,
                " was not a finite number: ", values...);
  } else {
    const float pair[] = {values...};
    ReportError(VP_METHOD(method), " value passed to ", call, " was not a finite number: (",
                pair[0], ", ", pair[1], ")");
  }
  return true;
}

// Counter-clockwise rotation about the origin: (1, 0) rotated by pi/2 gives (0, 1), up to
// rounding.
Vector2 Rotate(const Vector2& p, float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  return {p.x * c - p.y * s, p.x * s + p.y * c};
}

// Eight layers fit the eight-bit stencilLayers_; throwing before set or reset leaves the bits
// unchanged.
void CheckLayer(int layer) {
  if (layer < 0 || layer > 7) throw std::out_of_range("invalid bitset<N> position");
}

}  // namespace

SpriteC::~SpriteC() {
  shaderPack_.reset();
  customTexCoords_.clear();
  customCorners_.clear();
  hashEntity_.Invalidate();
  clip_.Invalidate();
}

// ---- Placement -------------------------------------------------------------------------------

void SpriteC::SetPosition(float x, float y) {
  // Besides position_, the hash entry's coordinates are overwritten and flagged changed so the
  // hash refiles the sprite; without a valid entry only position_ changes.
  if (RefuseNonFinite(Finite(x, y), "SpriteC::SetPosition", "SpriteC::SetPosition()", x, y)) return;
  position_ = {x, y};
  if (hashEntity_.IsValid()) {
    SpatialEntityC* entity = hashEntity_.operator->();
    entity->x = x;
    entity->y = y;
    entity->changed = true;
  }
}

void SpriteC::SetScale(float x, float y) {
  // Scale multiplies the frame size, so the hash radius is recomputed after it is stored.
  if (RefuseNonFinite(Finite(x, y), "SpriteC::SetScale", "SpriteC::SetScale()", x, y)) return;
  scale_ = {x, y};
  RefreshHashRadius();
}

void SpriteC::SetPivotOffset(float x, float y) {
  if (RefuseNonFinite(Finite(x, y), "SpriteC::SetPivotOffset", "SpriteC::SetPivotOffset()", x, y)) {
    return;
  }
  pivotOffset_ = {x, y};
}

void SpriteC::SetRotation(float radians) {
  if (RefuseNonFinite(Finite(radians), "SpriteC::SetRotation", "SpriteC::SetRotation()", radians)) {
    return;
  }
  rotation_ = radians;
}

// z_ is the third coordinate IsOutsideFrustum tests against every plane, and the batch writes it
// as the instance's third position component.
void SpriteC::SetZ(float z) {
  if (RefuseNonFinite(Finite(z), "SpriteC::SetZ", "SpriteC::SetZ()", z)) return;
  z_ = z;
}

// Does nothing until the sprite has a hash entry; otherwise it stores the radius from
// GetHashRadius and sets changed so the hash refiles the entry.
void SpriteC::RefreshHashRadius() {
  if (!hashEntity_.IsValid()) return;
  SpatialEntityC* entity = hashEntity_.operator->();
  entity->radius = GetHashRadius();
  entity->changed = true;
}

// ---- Look ------------------------------------------------------------------------------------

void SpriteC::SetOpacity(float value) {
  // The range test is negated so that NaN, which fails both comparisons, is refused too; 0 and 1
  // themselves are accepted.
  if (!(value >= 0.0f && value <= 1.0f)) {
    WriteErrorLine("ERROR: cannot set sprite opacity below 0 or above 1");
    return;
  }
  opacity_ = value;
}

void SpriteC::SetFps(float fps) {
  if (RefuseNonFinite(Finite(fps), "SpriteC::SetFps", "SpriteC::SetFps()", fps)) return;
  fps_ = fps;
}

void SpriteC::SetUnitResolution(uint32_t x, uint32_t y) {
  // A zero here would be the divisor in GetFrameSizeInUnits.
  if (x == 0 || y == 0) {
    ReportError(VP_METHOD("SpriteC::SetUnitResolution"),
                " SpriteC::SetUnitResolution(), either res passed in cannot be 0: (", x, ", ", y,
                ")");
    return;
  }
  unitResX_ = x;
  unitResY_ = y;
  // The frame size in units changed, so the hash entry must grow or shrink with it.
  RefreshHashRadius();
}

// ---- Clip and playback -----------------------------------------------------------------------

void SpriteC::SetClip(const HandleC<SpriteClipC>& clip) {
  // A handle counts as null only when both its counts and slots pointers are null, and that clears
  // the clip unchecked; any other handle must be valid and its clip must have at least one frame.
  const bool isNull = clip.counts == nullptr && clip.slots == nullptr;
  if (!isNull && (!clip.IsValid() || clip.operator->()->GetNumFrames() == 0)) {
    ReportError(VP_METHOD("SpriteC::SetClip"),
                " clip passed to SpriteC::SetClip() was not a clip with frames of its sheet; the "
                "sprite keeps its clip");
    return;
  }
  clip_ = clip;
  // A new clip can change the frame size, so the hash radius follows it.
  RefreshHashRadius();
}

// Unlike Pause, Stop also rewinds the play position to the clip's start.
void SpriteC::Stop() {
  playing_ = false;
  secondsPlayed_ = 0.0;
}

void SpriteC::SetAnimationProgress(float fraction) {
  if (RefuseNonFinite(Finite(fraction), "SpriteC::SetAnimationProgress",
                      "SpriteC::SetAnimationProgress()", fraction)) {
    return;
  }
  if (!HasValidClip()) {
    ReportError(VP_METHOD("SpriteC::SetAnimationProgress"),
                " cannot call SpriteC::SetAnimationProgress() when sprite had no clip!");
    return;
  }
  // Progress is a fraction of the clip's duration: duration 2.0 and fraction 0.25 put the play
  // position at 0.5 seconds; a fraction above 1 lands past the end, which the frame lookup wraps.
  secondsPlayed_ = static_cast<float>(clip_.operator->()->GetDuration()) * fraction;
}

float SpriteC::GetNumTimesClipPlayed() const {
  if (!HasValidClip()) {
    ReportError(VP_METHOD("SpriteC::GetNumTimesClipPlayed"),
                " cannot call SpriteC::GetNumTimesClipPlayed() on a sprite with no clip!");
    return 0.0f;
  }
  const double duration = clip_.operator->()->GetDuration();
  // Guards the division below; 5.0 seconds played over a 2.0-second clip gives 2.5 plays.
  if (duration == 0.0) {
    // The warning is written under the stream lock because gWarningStream is shared.
    StreamLockC lock(StreamMutex());
    gWarningStream << "WARNING: number of times clip played cannot be queried when length of clip "
                      "is 0"
                   << LineEnd;
    return 0.0f;
  }
  return static_cast<float>(secondsPlayed_ / duration);
}

void SpriteC::UpdateAnimation(double dt) {
  // A NaN or infinite dt would stay in secondsPlayed_ for good, so it is refused even before the
  // playing check.
  if (!std::isfinite(dt)) {
    ReportError(VP_METHOD("SpriteC::UpdateAnimation"),
                " value passed to SpriteC::UpdateAnimation() was not a finite number: ", dt);
    return;
  }
  if (!playing_) return;
  // fps_ is measured against 30: at 30 fps one second of dt advances one clip second, and at 60
  // fps a dt of 0.5 also advances 1.0.
  secondsPlayed_ += static_cast<double>(fps_ / 30.0f) * dt;
  // The frame, and with it the frame size, can change from one frame to the next. An entry whose
  // radius stayed is not forced through re-filing: the hash would find it in the same cells.
  if (!hashEntity_.IsValid()) return;
  SpatialEntityC* entity = hashEntity_.operator->();
  const float radius = GetHashRadius();
  if (radius != entity->radius) {
    entity->radius = radius;
    entity->changed = true;
  }
}

// Null when there is no valid clip; the callers below use that as their signal to fall back.
const SpriteFrameC* SpriteC::CurrentFrame() const {
  if (!HasValidClip()) return nullptr;
  return clip_.operator->()->GetSpriteFrameAt(secondsPlayed_);
}

SpriteSheetC* SpriteC::Sheet() const {
  if (!HasValidClip()) return nullptr;
  return clip_.operator->()->GetSheet().GetPtr();
}

// ---- Textures --------------------------------------------------------------------------------

bool SpriteC::IsDrawable() const { return HasColorTexture(); }

// Opacity 0 counts as not ready, so a fully transparent sprite returns false even when its
// textures are loaded.
bool SpriteC::IsReadyToDraw() const {
  const SpriteSheetC* sheet = Sheet();
  return sheet != nullptr && sheet->AreTexturesReady() && opacity_ > 0.0f;
}

bool SpriteC::HasColorTexture() const {
  const SpriteSheetC* sheet = Sheet();
  return sheet != nullptr && sheet->HasTexture();
}

bool SpriteC::HasNormalMap() const {
  const SpriteSheetC* sheet = Sheet();
  return sheet != nullptr && sheet->HasNormalMap();
}

// A missing sheet is reported; a sheet without a colour texture gives null without a report.
PixelBufferC* SpriteC::GetPixelBuffer() const {
  const SpriteSheetC* sheet = Sheet();
  if (sheet == nullptr) {
    ReportError(VP_METHOD("SpriteC::GetPixelBuffer"),
                " when calling SpriteC::GetPixelBuffer(), sprites clip and geometry was invalid!");
    return nullptr;
  }
  return sheet->HasTexture() ? sheet->GetTexture() : nullptr;
}

PixelBufferC* SpriteC::GetNormalBuffer() const {
  const SpriteSheetC* sheet = Sheet();
  if (sheet == nullptr) {
    ReportError(VP_METHOD("SpriteC::GetNormalBuffer"), "");
    return nullptr;
  }
  return sheet->HasNormalMap() ? sheet->GetNormalMap() : nullptr;
}

// 0 stands for no clip, so every clipless sprite compares equal on texture in SharesBatchWith.
uint32_t SpriteC::GetTextureId() const {
  return HasValidClip() ? clip_.operator->()->GetTextureId() : 0;
}

// Batchmates need the same texture id and identical stencil bits, because a batch is drawn under
// one texture binding and one depth-stencil state.
bool SpriteC::SharesBatchWith(const SpriteC& other) const {
  return GetTextureId() == other.GetTextureId() && stencilLayers_ == other.stencilLayers_;
}

float SpriteC::GetClipImageSizeX() const {
  if (!HasValidClip()) {
    ReportError(VP_METHOD("SpriteC::GetClipImageSizeX"),
                " when calling SpriteC::GetClipImageSizeX(), sprites clip and texture coordinates "
                "was invalid!");
    // Returns 1 rather than 0 on failure, so a caller dividing by the image size never divides by
    // zero.
    return 1.0f;
  }
  return clip_.operator->()->GetSheetSize().x;
}

float SpriteC::GetClipImageSizeY() const {
  if (!HasValidClip()) {
    ReportError(VP_METHOD("SpriteC::GetClipImageSizeY"),
                " when calling SpriteC::GetClipImageSizeY(), sprites clip and texture coordinates "
                "was invalid!");
    return 1.0f;
  }
  return clip_.operator->()->GetSheetSize().y;
}

// ---- Frame geometry --------------------------------------------------------------------------

void SpriteC::GetTextureCoords(Vector2& uv0, Vector2& uv1) const {
  const SpriteFrameC* frame = CurrentFrame();
  if (frame == nullptr) {
    ReportError(VP_METHOD("SpriteC::GetTextureCoords"),
                " when calling SpriteC::GetTextureCoords(), sprites clip and texture coordinates "
                "was invalid!");
    // Without a frame, the whole texture from (0, 0) to (1, 1) is used after the report, and the
    // offset is not added.
    uv0 = {0.0f, 0.0f};
    uv1 = {1.0f, 1.0f};
    return;
  }
  frame->GetFrameMinMax(uv0, uv1);
  // The offset moves both corners, sliding the frame window across the sheet without changing its
  // size.
  uv0 = uv0 + texOffset_;
  uv1 = uv1 + texOffset_;
}

Vector2 SpriteC::GetFrameSizeInUnits() const {
  const SpriteFrameC* frame = CurrentFrame();
  if (frame == nullptr) return {};
  const Vector2 pixels = frame->GetPixelSize();
  // A 32 by 64 pixel frame at the default 16 pixels per unit is 2 by 4 units; no frame gives (0,
  // 0).
  return {pixels.x / static_cast<float>(unitResX_), pixels.y / static_cast<float>(unitResY_)};
}

Vector2 SpriteC::GetFramePivot() const {
  const SpriteFrameC* frame = CurrentFrame();
  return frame != nullptr ? frame->GetPivotOffset() : Vector2{};
}

Vector2 SpriteC::GetScaledFrameSize() const {
  const Vector2 size = GetFrameSizeInUnits();
  return {scale_.x * size.x, scale_.y * size.y};
}

// Extent is the frame's UV size times the repeat. A flip moves the origin to the far edge and
// negates the extent: with UVs 0.25 to 0.5 and repeat 1, a horizontal flip gives origin 0.5 and
// extent -0.25. The frame pivot is mirrored on a flipped axis, and pivotOffset_ is then added
// unmirrored.
void SpriteC::GetDrawRect(Vector2& origin, Vector2& extent, Vector2& pivot) const {
  Vector2 uv0;
  Vector2 uv1;
  GetTextureCoords(uv0, uv1);
  origin = uv0;
  extent = {(uv1.x - uv0.x) * texRepeat_.x, (uv1.y - uv0.y) * texRepeat_.y};
  float fx = 1.0f;
  float fy = 1.0f;
  if (horizontalFlip_) {
    origin.x += extent.x;
    extent.x = -extent.x;
    fx = -1.0f;
  }
  if (verticalFlip_) {
    origin.y += extent.y;
    extent.y = -extent.y;
    fy = -1.0f;
  }
  const Vector2 framePivot = GetFramePivot();
  pivot = {framePivot.x * fx + pivotOffset_.x, framePivot.y * fy + pivotOffset_.y};
}

void SpriteC::GetStandardCorners(std::vector<Vector2>& corners) const {
  // A unit square centred on the origin, y up, clockwise from the top left.
  static constexpr Vector2 kUnit[4] = {{-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}, {-0.5f, -0.5f}};
  // Without a colour texture the shift is one half, which puts the position at the quad's
  // bottom-left corner: scale (2, 2) gives position plus (0, 2), (2, 2), (2, 0) and (0, 0).
  Vector2 shift{0.5f, 0.5f};
  if (IsDrawable()) {
    const Vector2 framePivot = GetFramePivot();
    const float f = horizontalFlip_ ? -1.0f : 1.0f;
    // The pivot's x is mirrored by a horizontal flip and its y is used as it is; the shift is
    // applied before scaling, so it is in frame-sized units.
    shift = {framePivot.x * f + pivotOffset_.x, framePivot.y + pivotOffset_.y};
  }
  corners.clear();
  for (const Vector2& unit : kUnit) {
    const Vector2 local{(unit.x + shift.x) * scale_.x, (unit.y + shift.y) * scale_.y};
    // Scale, then rotate about the position, then translate; corners come out in kUnit's order.
    corners.push_back(Rotate(local, rotation_) + position_);
  }
}

void SpriteC::GetCorners(std::vector<Vector2>& corners) const {
  if (HasCustomCorners()) {
    // Custom corners are already world points, so position, scale and rotation do not apply to
    // them.
    corners = customCorners_;
  } else {
    GetStandardCorners(corners);
  }
}

Vector2 SpriteC::LocalToWorld(const Vector2& point) const {
  // Maps quad space from 0 to 1 into the world: (0.5, 0.5) is the position itself, and (0, 0) lies
  // minus half the scale on each axis before rotation.
  const Vector2 local{(point.x - 0.5f) * scale_.x, (point.y - 0.5f) * scale_.y};
  return Rotate(local, rotation_) + position_;
}

Vector2 SpriteC::GetPointInLocalPixelSpace(const Vector2& world) const {
  // Ignores rotation and pivot: the scaled frame is taken as centred on the position, with pixel y
  // growing downward from its top edge. With position (10, 5), a 4 by 2 scaled size and a 64 by 32
  // image, world (8, 6) is pixel (0, 0) and world (12, 4) is pixel (64, 32).
  const Vector2 size = GetScaledFrameSize();
  const float left = position_.x - size.x / 2.0f;
  const float top = position_.y + size.y / 2.0f;
  const Vector2 image = HasValidClip() ? clip_.operator->()->GetSheetSize() : Vector2{};
  return {(world.x - left) / size.x * image.x, -(world.y - top) / size.y * image.y};
}

// The inverse of GetPointInLocalPixelSpace: the image is spread over the unrotated scaled frame
// centred on the position, so a pixel maps back to the world point that was asked about.
Vector2 SpriteC::GetPointInWorldSpace(const Vector2& pixel) const {
  // Falls back to a 1 by 1 image; in the example above, pixel (0, 0) gives u 0 and v 1, which is
  // world (8, 6).
  const Vector2 image = HasValidClip() ? clip_.operator->()->GetSheetSize() : Vector2{1.0f, 1.0f};
  const float u = pixel.x / image.x;
  const float v = (image.y - pixel.y) / image.y;
  const Vector2 size = GetScaledFrameSize();
  return {position_.x - size.x / 2.0f + u * size.x, position_.y - size.y / 2.0f + v * size.y};
}

Vector2 SpriteC::GetCentre() const {
  if (!HasCustomCorners()) return position_;
  Vector2 sum;
  for (const Vector2& corner : customCorners_) sum = sum + corner;
  // Custom corners always number four, since both setters and PrepCustomCorners keep exactly four,
  // so a quarter of their sum is their mean.
  return sum * 0.25f;
}

// Custom sprites use the squared distance from position_ to the farthest corner. Standard sprites
// use the squared diagonal of the whole scaled frame, so a 2 by 4 frame gives 20.
float SpriteC::GetExtentSquared() const {
  if (HasCustomCorners()) {
    float largest = 0.0f;
    for (const Vector2& corner : customCorners_) {
      const Vector2 d = corner - position_;
      largest = std::max(largest, d.x * d.x + d.y * d.y);
    }
    return largest;
  }
  const Vector2 size = GetScaledFrameSize();
  return size.x * size.x + size.y * size.y;
}

// For the 2 by 4 frame the radius is the square root of 20, about 4.47.
float SpriteC::GetHashRadius() const { return std::sqrt(GetExtentSquared()); }

bool SpriteC::IsOutsideFrustum(const FrustumPlanes& planes) const {
  const Vector2 centre = GetCentre();
  const float r2 = GetExtentSquared();
  for (const Plane& plane : planes) {
    const float s = plane.a * centre.x + plane.b * centre.y + plane.c * z_ + plane.d;
    // s times its absolute value keeps the sign of s while squaring it, so this tests s < -r
    // without a square root: s = -3 against r² = 4 gives -9 < -4, which is outside. Any one plane
    // is enough to cull.
    if (s * std::fabs(s) < -r2) return true;
  }
  return false;
}

// ---- Custom corners --------------------------------------------------------------------------

void SpriteC::PrepCustomCorners() {
  // Non-empty texture coordinates mean the prep has already run; repeating it would wipe the
  // corners and coordinates already set.
  if (!customTexCoords_.empty()) {
    WriteErrorLine("INTERNAL ERROR: prepping corners on custom sprites that were already prepped!");
    return;
  }
  customCorners_.assign(4, Vector2{});
  // Corners stay at four zeros until SetCustomCorners; coordinates start as the full texture in
  // corner order.
  customTexCoords_ = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
}

void SpriteC::SetCustomCorners(const std::vector<Vector2>& points) {
  // Anything but four points is reported, and the sprite keeps its corners and whether it is
  // custom.
  if (points.size() != 4) {
    ReportError(VP_METHOD("SpriteC::SetCustomCorners"),
                " vector passed to SetCustomCorners() must have 4 members, vector had: ",
                static_cast<unsigned long>(points.size()));
    return;
  }
  if (!HasCustomCorners()) PrepCustomCorners();
  customCorners_ = points;
  // The hash entry must reach the corners wherever they are put, or the gather would miss a
  // sprite whose corners lie away from its position.
  RefreshHashRadius();
}

void SpriteC::GetCustomCorners(std::vector<Vector2>& out) const {
  // On a standard sprite, out is left untouched after the report.
  if (!HasCustomCorners()) {
    ReportError(VP_METHOD("SpriteC::GetCustomCorners"),
                " called SpriteC::GetCustomCorners() on a sprite without custom corners enabled");
    return;
  }
  out = customCorners_;
}

void SpriteC::SetCustomTexCoords(const std::vector<Vector2>& points) {
  if (points.size() != 4) {
    ReportError(VP_METHOD("SpriteC::SetCustomTexCoords"),
                " vector passed to SetCustomTexCoords() must have 4 members, vector had: ",
                static_cast<unsigned long>(points.size()));
    return;
  }
  if (!HasCustomCorners()) PrepCustomCorners();
  customTexCoords_ = points;
}

void SpriteC::GetCustomTexCoords(std::vector<Vector2>& out) const {
  if (!HasCustomCorners()) {
    ReportError(VP_METHOD("SpriteC::GetCustomTexCoords"),
                " called SpriteC::GetCustomTexCoords() on a sprite without custom corners enabled");
    return;
  }
  out = customTexCoords_;
}

void SpriteC::SetCustomTangent(float x, float y) {
  // The tangent is stored before the prep, which does not touch it, and this call alone makes the
  // sprite custom-cornered.
  customTangent_ = {x, y};
  if (!HasCustomCorners()) PrepCustomCorners();
}

Vector2 SpriteC::GetCustomTangent() const {
  if (!HasCustomCorners()) {
    ReportError(VP_METHOD("SpriteC::GetCustomTangent"),
                " called SpriteC::GetCustomTangent() on a sprite without custom corners enabled");
    return {};
  }
  return customTangent_;
}

// ---- Stencil layers and shading -------------------------------------------------------------

void SpriteC::EnableStencilLayer(int layer) {
  CheckLayer(layer);
  stencilLayers_.set(static_cast<std::size_t>(layer));
}

void SpriteC::DisableStencilLayer(int layer) {
  CheckLayer(layer);
  stencilLayers_.reset(static_cast<std::size_t>(layer));
}

ShaderPackC& SpriteC::GetShaderPack() {
  // Created on the first call. Copies made before that do not share the new pack; copies made
  // afterwards do.
  if (shaderPack_ == nullptr) shaderPack_ = std::make_shared<ShaderPackC>();
  return *shaderPack_;
}

void SpriteC::DebugDraw(DebugShapeQueueC& queue) const {
  std::vector<Vector2> corners;
  GetCorners(corners);
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const Vector2& a = corners[i];
    // The modulo joins the last corner back to the first; with no corners the loop does not run.
    const Vector2& b = corners[(i + 1) % corners.size()];
    PushDebugLine(queue, a.x, a.y, b.x, b.y, 1.0f, 1.0f, 1.0f, 0.35f);
  }
}

// Unlike the destructor, it leaves the corner vectors and the hash handle as they are, and only
// drops this sprite's reference to the shader pack.
void SpriteC::Release() {
  alive_ = false;
  shaderPack_.reset();
  clip_.Invalidate();
}
