/*
 * Builds sprite sheets, an image cut into frames plus named clips, from a description file, a
 * whole image or a grid of equal cells, and caches them by path. Each loader calls StartSheet
 * first to fix the image size. It then adds one SpriteFrameC per frame, normalized against that
 * size, and pushes clips into the sheet's clip cache and name map. A clip keeps sheet frame
 * indices in frames_ and clip slots in sequence_; play time is scaled into sequence_ and wrapped.
 * The database builds each sheet in its own cache slot once per path, and its texture passes give
 * every sheet both its texture and normal map or neither.
 */
#include "graphics/sprite_sheet.h"

#include <algorithm>
#include <numeric>
#include <cmath>
#include <cstdint>
#include <limits>

#include <boost/filesystem.hpp>

#include "foundation/path.h"
#include "foundation/streams.h"
#include "graphics/texture_files.h"

// Description files may break their own rules (short sections, odd index counts, indices outside
// a point list, animation frames outside the sheet): such edges and frames are skipped, so no
// list is ever read outside its bounds.

namespace {

// Replaces an image whose dimensions cannot be read; the sheet then drops its normal map and takes
// a square of kFallbackImageSize pixels.
constexpr const char* kFallbackTexture = "Scripts/Temp_Resources/DefaultTex.png";
constexpr float kFallbackImageSize = 128.0f;
// Frames a grid may have on its image header's word alone.
constexpr std::int64_t kFramesBeforeDecoding = std::int64_t{1} << 16;

// Truncation toward zero; values that are not finite or do not fit give 0 instead of an
// undefined conversion.
std::int64_t TruncToInt64(double value) {
  // The bound sits just under the int64 maximum. Examples: 12.9 gives 12, -3.7 gives -3, and NaN
  // or 1e19 gives 0.
  if (!std::isfinite(value) || std::fabs(value) >= 9.2e18) return 0;
  return static_cast<std::int64_t>(value);
}

int TruncToInt(double value) {
  // The same rule for int: 127.9 gives 127 and 3e9 gives 0. Image sizes and pivots pass through
  // here before they become pixel coordinates.
  if (!std::isfinite(value) || std::fabs(value) >= 2147483647.0) return 0;
  return static_cast<int>(value);
}

// The play position's frame slot: the low 32 bits of the truncated position, reduced modulo n.
unsigned int WrapPosition(double position, std::size_t n) {
  // Example: position 5.7 with n = 4 truncates to 5, slot 1. Position -1.2 truncates to -1, whose
  // low 32 bits are 4294967295, and 4294967295 % 4 gives slot 3.
  const auto low = static_cast<std::uint32_t>(static_cast<std::uint64_t>(TruncToInt64(position)));
  return static_cast<unsigned int>(low % n);
}

}  // namespace

// ---- Normal-map naming -----------------------------------------------------------------------

std::string MakeNormalMapName(const std::string& imagePath) {
  std::string name = imagePath;
  // Only the first match of each spelling changes: "Tiles/grass.png" becomes
  // "Tiles/grassNormal.png", and a directory whose name holds ".png" would take the suffix
  // instead.
  if (std::size_t at = name.find(".png"); at != std::string::npos)
    name.replace(at, 4, "Normal.png");
  if (std::size_t at = name.find(".PNG"); at != std::string::npos)
    name.replace(at, 4, "Normal.PNG");
  return name;
}

bool FileExists(const std::string& path) {
  // The error code keeps the check from throwing. Any failure to check counts as a missing file,
  // so the sheet gets no normal map.
  boost::system::error_code ignored;
  return boost::filesystem::exists(ToOpenPath(path), ignored);
}

std::string GetNormalMapPath(const std::string& imagePath) {
  std::string name = MakeNormalMapName(imagePath);
  return FileExists(name) ? name : std::string();
}

// ---- SpriteFrameC ----------------------------------------------------------------------------

SpriteFrameC::SpriteFrameC(const AbsoluteFrameC& absolute, const NormalizedFrameC& normalized,
                           const PointListC& points, const IndexListC& indices,
                           float unitResolution)
    : normalized_(normalized) {
  const NormalizedFrameC& n = normalized;
  // Pivot as a fraction of the frame, with y measured up from the bottom. Example: left 0.25,
  // right 0.5, pivotX 0.3125 gives 0.25; top 0, bottom 0.5, pivotY 0.125 gives 0.75, so the offset
  // below is (0.25, -0.25).
  pivotFraction_ = {(n.pivotX - n.left) / (n.right - n.left),
                    (n.bottom - n.pivotY) / (n.bottom - n.top)};
  pivotOffset_ = {0.5f - pivotFraction_.x, 0.5f - pivotFraction_.y};
  // The subtraction runs in 64 bits, so two far-apart int32 edges cannot overflow before the cast.
  const auto width = static_cast<std::uint32_t>(std::int64_t{absolute.right} - absolute.left);
  const auto height = static_cast<std::uint32_t>(std::int64_t{absolute.bottom} - absolute.top);
  pixelSize_ = {static_cast<float>(width), static_cast<float>(height)};
  if (unitResolution == 0.0f) {
    ReportError(VP_METHOD("SpriteFrameC::SpriteFrameC"),
                " unitRes passed to SpriteFrameC::SpriteFrameC() cannot be 0!");
  }
  // Outline points are image fractions like the normalized frame. Each becomes an offset from the
  // pivot in frame widths and heights, with y flipped so up is positive. In a frame 0.25 wide, a
  // point 0.125 right of the pivot lands at x = 0.5.
  const auto toFrame = [&n](const Vector2& p) {
    return Vector2{(p.x - n.pivotX) / (n.right - n.left), -(p.y - n.pivotY) / (n.bottom - n.top)};
  };
  // Indices come in pairs, one pair per edge, and a trailing odd index is ignored. Each edge is
  // added from its second point to its first.
  for (std::size_t k = 0; k + 1 < indices.size(); k += 2) {
    if (indices[k] >= points.size() || indices[k + 1] >= points.size()) continue;
    const Vector2 a = toFrame(points[indices[k]]);
    const Vector2 b = toFrame(points[indices[k + 1]]);
    outline_.AddEdge(b.x, b.y, a.x, a.y);
  }
}

void SpriteFrameC::GetFrameMinMax(Vector2& min, Vector2& max) const {
  min = {normalized_.left, normalized_.top};
  max = {normalized_.right, normalized_.bottom};
}

// ---- SpriteClipC -----------------------------------------------------------------------------

const SpriteFrameC* SpriteClipC::GetSpriteFrameAt(double seconds) const {
  // Both lists are needed: sequence_ picks entries of frames_, and frames_ names sheet frames.
  if (frames_.empty() || sequence_.empty()) {
    ReportError(VP_METHOD("SpriteClipC::GetSpriteFrameAt"),
                " There were no frames available in call to SpriteClipC::GetSpriteFrameAt()");
    return nullptr;
  }
  std::size_t position = 0;
  // A zero duration skips the division and always shows the clip's first frames_ entry. Example:
  // duration 2 s, eight sequence entries and 0.9 s give 0.45 × 8 = 3.6, which is slot 3, and that
  // slot's entry indexes frames_.
  if (duration_ != 0.0) {
    position = sequence_[WrapPosition(seconds / duration_ * static_cast<double>(sequence_.size()),
                                      sequence_.size())];
  }
  const std::uint32_t frame = frames_[position];
  // The index is checked against the sheet's current frame list. A clip without a sheet, or one
  // naming a frame the sheet lacks, yields null instead of a bad read.
  if (sheet_ == nullptr) return nullptr;
  return frame < sheet_->GetFrames().size() ? &sheet_->GetFrames()[frame] : nullptr;
}

// Unlike GetSpriteFrameAt, this answers the clip-local entry and not a frame; an empty sequence
// gives 0. Four entries at fraction 1.25 give 5 mod 4, which is slot 1.
unsigned int SpriteClipC::GetSequenceIndexAt(double fraction) const {
  if (sequence_.empty()) return 0;
  return sequence_[WrapPosition(fraction * static_cast<double>(sequence_.size()),
                                sequence_.size())];
}

void SpriteClipC::AddFrame(std::uint32_t frameIndex) {
  // Each added frame takes exactly one sequence slot, so clips built this way spend equal time on
  // every frame. AddTimedClip fills sequence_ itself so that a frame can repeat.
  sequence_.push_back(static_cast<unsigned int>(frames_.size()));
  frames_.push_back(frameIndex);
}

Vector2 SpriteClipC::GetSheetSize() const {
  return sheet_ != nullptr ? sheet_->GetImageSize() : Vector2{};
}

unsigned int SpriteClipC::GetTextureId() const {
  return sheet_ != nullptr ? sheet_->GetTextureId() : 0;
}

// ---- SpriteSheetC ----------------------------------------------------------------------------

SpriteSheetC::SpriteSheetC() : clipCache_("ClipCache") {}

SpriteSheetC::SpriteSheetC(const SpriteSheetC& other)
    : CheckableC(other),
      name_(other.name_),
      texture_(other.texture_),
      normalMap_(other.normalMap_),
      texturePath_(other.texturePath_),
      normalMapPath_(other.normalMapPath_),
      imageSize_(other.imageSize_),
      frames_(other.frames_),
      clipCache_(other.clipCache_) {
  // The copied clips belong to this sheet, and the names must reach this sheet's clip slots.
  std::vector<HandleC<SpriteClipC>> clips;
  // The copied cache holds the copied clips. Each clip's sheet_ is re-aimed at this sheet, and
  // each name is rebound to the copied handle at its original handle's slot index. A name whose
  // index lies past the copied handles is dropped.
  clipCache_.GetAllHandles(clips);
  for (HandleC<SpriteClipC>& clip : clips) clip->sheet_ = this;
  for (const auto& [name, handle] : other.clipMap_) {
    if (handle.index < clips.size()) clipMap_.emplace(name, clips[handle.index]);
  }
}

SpriteSheetC::~SpriteSheetC() { clipMap_.clear(); }

HandleC<SpriteClipC> SpriteSheetC::GetClip(const std::string& name) const {
  // A missing name answers the default handle, which callers test with IsValid.
  auto entry = clipMap_.find(name);
  return entry != clipMap_.end() ? entry->second : HandleC<SpriteClipC>();
}

// A clip plays equal slices of its time: each frame takes as many slices as its time holds. A
// slice is the frames' common divisor, made longer where that would need more than kMaxSlices
// (frame times then round to whole slices).
HandleC<SpriteClipC> SpriteSheetC::AddTimedClip(const std::string& name,
                                                const std::vector<TimedFrameC>& frames,
                                                float unitResolution) {
  constexpr std::uint64_t kMaxSlices = 4096;
  // A name already taken returns its clip unchanged, even when the requested frames differ.
  if (HandleC<SpriteClipC> known = GetClip(name); known.IsValid()) return known;
  const int width = TruncToInt(imageSize_.x);
  const int height = TruncToInt(imageSize_.y);
  std::uint64_t total = 0, divisor = 0;
  // Every rectangle is checked before any frame is added, so a rejected clip leaves the sheet's
  // frames untouched. Comparing left with width minus the frame width avoids an overflowing sum.
  for (const TimedFrameC& frame : frames) {
    if (frame.left < 0 || frame.top < 0 || frame.width <= 0 || frame.height <= 0 ||
        frame.left > width - frame.width || frame.top > height - frame.height) {
      return HandleC<SpriteClipC>();
    }
    total += frame.milliseconds;
    // gcd with 0 returns the other value, so frames of no time leave the divisor alone.
    divisor = std::gcd(divisor, std::uint64_t{frame.milliseconds});
  }
  if (total == 0) return HandleC<SpriteClipC>();
  // Example: frames of 100, 150 and 50 ms give total 300 and gcd 50; ceil(300 / 4096) is 1, so the
  // slice is 50. A total of 10,000,000 ms with gcd 1 gives ceil(10,000,000 / 4096) = 2442 ms.
  const std::uint64_t slice = std::max(divisor, (total + kMaxSlices - 1) / kMaxSlices);
  SpriteClipC clip;
  std::uint64_t slices = 0;
  for (const TimedFrameC& frame : frames) {
    if (frame.milliseconds == 0) continue;
    // Rounded to the nearest slice, at least one. With a 50 ms slice the frames above take 2, 3
    // and 1 slices. With a 2442 ms slice a 1000 ms frame gives (1000 + 1221) / 2442 = 0, which is
    // raised to 1.
    const std::uint64_t count =
        std::max<std::uint64_t>(1, (frame.milliseconds + slice / 2) / slice);
    AbsoluteFrameC cell;
    cell.left = frame.left;
    cell.right = frame.left + frame.width;
    cell.top = frame.top;
    cell.bottom = frame.top + frame.height;
    // Integer halving puts the pivot on the left or upper middle pixel: left 32 and width 15 give
    // 39.
    cell.pivotX = static_cast<std::uint32_t>(frame.left + frame.width / 2);
    cell.pivotY = static_cast<std::uint32_t>(frame.top + frame.height / 2);
    clip.frames_.push_back(static_cast<std::uint32_t>(frames_.size()));
    frames_.emplace_back(cell, NormalizedFrameC(cell, width, height), PointListC{}, IndexListC{},
                         unitResolution);
    // The frame's clip slot repeats count times, so its share of play time follows its
    // milliseconds: the example becomes sequence [0, 0, 1, 1, 1, 2].
    clip.sequence_.insert(clip.sequence_.end(), count,
                          static_cast<unsigned int>(clip.frames_.size() - 1));
    slices += count;
  }
  // The duration counts rounded slices: 6 × 50 ms = 0.3 s. It can differ from the raw total once
  // slices have been lengthened.
  clip.SetDuration(static_cast<double>(slices * slice) / 1000.0);
  AddClip(name, clip);
  return GetClip(name);
}

void SpriteSheetC::AddClipToMap(const HandleC<SpriteClipC>& clip, const std::string& name) {
  clipMap_.emplace(name, clip);  // a name already present keeps its first clip
}

bool SpriteSheetC::AreTexturesReady() const {
  // A path left empty counts as ready, so a sheet without a normal map is ready as soon as its
  // texture arrives.
  return (texture_.IsValid() || texturePath_.empty()) &&
         (normalMap_.IsValid() || normalMapPath_.empty());
}

template <class Ask>
void SpriteSheetC::FillTextures(Ask ask) {
  bool complete = true;
  // complete starts true, so handles already held and paths left empty never trigger the reset
  // below. The normal map is still asked for after the texture fails, so both files are asked for
  // on the same pass.
  if (!texture_.IsValid() && !texturePath_.empty()) {
    TextureHandleC answer = ask(texturePath_);
    complete = answer.IsValid();
    if (complete) texture_ = answer;
  }
  if (!normalMap_.IsValid() && !normalMapPath_.empty()) {
    TextureHandleC answer = ask(normalMapPath_);
    if (answer.IsValid()) {
      normalMap_ = answer;
    } else {
      complete = false;
    }
  }
  // Both or neither: the one that arrived is found again in the texture database's lookup.
  if (!complete) {
    texture_.Invalidate();
    normalMap_.Invalidate();
  }
}

void SpriteSheetC::LoadTextures(TextureDatabaseC& textures) {
  FillTextures([&textures](const std::string& file) { return textures.GetTexture(file); });
}

void SpriteSheetC::RequestTextures(TextureDatabaseC& textures) {
  FillTextures([&textures](const std::string& file) { return textures.RequestTexture(file); });
}

void SpriteSheetC::LoadFromSps(const std::string& path, float unitResolution) {
  SpsFileC file;
  // The texture path comes from the parsed file, and the normal map is derived from that texture
  // path. The sheet itself is named by the description file's path.
  file.LoadFromFile(path);
  const std::string texture = file.GetTextureFile();
  CreateSheetFromSps(path, texture, ::GetNormalMapPath(texture), file, unitResolution);
}

void SpriteSheetC::LoadFromImage(const std::string& path, float pivotX, float pivotY,
                                 float unitResolution) {
  // The image path serves as both sheet name and texture path. Its normal map is used only when
  // the derived file exists.
  CreateSheetFromImage(path, path, ::GetNormalMapPath(path), pivotX, pivotY, unitResolution);
}

void SpriteSheetC::LoadFromSegmentedImage(const std::string& path, unsigned int frameWidth,
                                          unsigned int frameHeight, unsigned int numFramesX,
                                          unsigned int numFramesTotal, float pivotX, float pivotY,
                                          float unitResolution) {
  CreateSheetFromFrameFormat(path, path, ::GetNormalMapPath(path), frameWidth, frameHeight,
                             numFramesX, numFramesTotal, pivotX, pivotY, unitResolution);
}

void SpriteSheetC::StartSheet(const std::string& name, const std::string& texturePath,
                              const std::string& normalMapPath) {
  // Every loader calls this first: frames are normalized against imageSize_, so the size must be
  // known before any frame is built.
  name_ = name;
  texturePath_ = texturePath;
  normalMapPath_ = normalMapPath;
  bool found = false;
  imageSize_ = GetImageFileDimensions(texturePath_, found);
  // An unreadable image switches to the fallback texture and size and drops the normal map, so
  // frames are normalized against a non-zero size.
  if (!found) {
    texturePath_ = kFallbackTexture;
    normalMapPath_.clear();
    imageSize_ = {kFallbackImageSize, kFallbackImageSize};
  }
}

void SpriteSheetC::AddClip(const std::string& name, SpriteClipC& clip) {
  // sheet_ is set before the push, so the clip stored in the cache carries this sheet. A duplicate
  // name still stores the clip, but the name keeps its first clip.
  clip.sheet_ = this;
  AddClipToMap(clipCache_.PushObjectHACK(clip), name);
}

void SpriteSheetC::CreateSheetFromSps(const std::string& name, const std::string& texturePath,
                                      const std::string& normalMapPath, const SpsFileC& file,
                                      float unitResolution) {
  StartSheet(name, texturePath, normalMapPath);
  const std::size_t frameCount = file.NumAbsoluteFrames();
  // Each absolute frame pairs with the normalized frame, point list and index list at the same
  // index. A shorter section yields the getters' reported empty records, not an out-of-range read.
  frames_.reserve(frameCount);
  for (std::size_t i = 0; i < frameCount; ++i) {
    frames_.emplace_back(file.GetAbsoluteFrame(i), file.GetNormalizedFrame(i),
                         file.GetVectorList(i), file.GetIndexList(i), unitResolution);
  }
  for (std::size_t a = 0; a < file.NumAnimations(); ++a) {
    const SpriteAnimationC& animation = file.GetSpriteAnimation(a);
    SpriteClipC clip;
    const unsigned int rate = animation.GetFramesPerSecond();
    // Frame count over frames per second: 12 frames at 24 fps give 0.5 s. The count includes any
    // frames skipped below. A rate of 0 gives 0, so the clip shows only its first frame.
    clip.SetDuration(rate == 0 ? 0.0
                               : static_cast<double>(static_cast<float>(animation.GetNumFrames()) *
                                                     (1.0f / static_cast<float>(rate))));
    for (unsigned int j = 0; j < animation.GetNumFrames(); ++j) {
      const int frame = animation.GetFrameByIndex(j);
      if (frame >= 0 && static_cast<std::size_t>(frame) < frames_.size()) {
        clip.AddFrame(static_cast<std::uint32_t>(frame));
      }
    }
    AddClip(animation.GetName(), clip);
  }
}

void SpriteSheetC::CreateSheetFromImage(const std::string& name, const std::string& texturePath,
                                        const std::string& normalMapPath, float pivotX,
                                        float pivotY, float unitResolution) {
  StartSheet(name, texturePath, normalMapPath);
  const int width = TruncToInt(imageSize_.x);
  const int height = TruncToInt(imageSize_.y);
  AbsoluteFrameC frame;
  // Pivot fractions scale the image size and truncate: a 64 × 32 image at (0.5, 0.5) pivots at
  // pixel (32, 16).
  frame.pivotX = static_cast<std::uint32_t>(TruncToInt(static_cast<double>(width) * pivotX));
  frame.pivotY = static_cast<std::uint32_t>(TruncToInt(static_cast<double>(height) * pivotY));
  frame.top = 0;
  frame.bottom = height;
  frame.left = 0;
  frame.right = width;
  frames_.emplace_back(frame, NormalizedFrameC(frame, width, height), PointListC{}, IndexListC{},
                       unitResolution);
  SpriteClipC clip;
  // One second over a single frame, so every play position shows frame 0.
  clip.SetDuration(1.0);
  clip.AddFrame(0);
  AddClip("default", clip);
}

void SpriteSheetC::CreateSheetFromFrameFormat(const std::string& name,
                                              const std::string& texturePath,
                                              const std::string& normalMapPath,
                                              unsigned int frameWidth, unsigned int frameHeight,
                                              unsigned int numFramesX, unsigned int numFramesTotal,
                                              float pivotX, float pivotY, float unitResolution) {
  StartSheet(name, texturePath, normalMapPath);
  // Both checks return after StartSheet, so the sheet keeps its name, paths and size but has no
  // frames and no clip.
  if (numFramesTotal == 0) {
    ReportError(VP_METHOD("SpriteSheetC::CreateSheetFromFrameFormat"),
                " call to SpriteSheetC::CreateSheetFromFrameFormat() must have more than 0 total "
                "frames");
    return;
  }
  if (numFramesX > numFramesTotal) {
    ReportError(VP_METHOD("SpriteSheetC::CreateSheetFromFrameFormat"),
                " call to SpriteSheetC::CreateSheetFromFrameFormat() cannot have more numFramesX "
                "than numFramesTotal");
    return;
  }
  const int width = TruncToInt(imageSize_.x);
  const int height = TruncToInt(imageSize_.y);
  // Every frame is a cell of the image, so no grid has more frames than its image has pixels.
  // A count past that (a negative number read as unsigned comes to four billion) would only
  // ask for more frames than memory holds. The header only claims a size (33 bytes can claim
  // 16384 x 16384): a count that would cost more than a few megabytes of frames must be held by
  // the pixels the image decodes to.
  std::int64_t pixels =
      std::max<std::int64_t>(1, static_cast<std::int64_t>(width) * std::max(height, 0));
  if (numFramesX != 0 && numFramesTotal > kFramesBeforeDecoding && numFramesTotal <= pixels)
    pixels = GetDecodedImagePixels(texturePath_);
  if (numFramesX != 0 && numFramesTotal > pixels) {
    ReportError(VP_METHOD("SpriteSheetC::CreateSheetFromFrameFormat"),
                " call to SpriteSheetC::CreateSheetFromFrameFormat() cannot have more frames (",
                numFramesTotal, ") than the image has pixels (", pixels, ")");
    return;
  }
  const auto fw = static_cast<std::int64_t>(frameWidth);
  const auto fh = static_cast<std::int64_t>(frameHeight);
  // Row by row from the top, left to right; a grid without columns has no cells.
  frames_.reserve(numFramesX == 0 ? 0 : numFramesTotal);
  for (unsigned int cell = 0; numFramesX != 0 && cell < numFramesTotal; ++cell) {
    // Example: numFramesX 4 with 32 × 16 cells puts cell 5 at column 1, row 1, so left 32 and top
    // 16. The products run in 64 bits before narrowing to the int32 fields.
    const std::int64_t left = (cell % numFramesX) * fw;
    const std::int64_t top = (cell / numFramesX) * fh;
    AbsoluteFrameC frame;
    frame.left = static_cast<std::int32_t>(left);
    frame.right = static_cast<std::int32_t>(left + fw);
    frame.top = static_cast<std::int32_t>(top);
    frame.bottom = static_cast<std::int32_t>(top + fh);
    // The pivot is a fraction of the cell, offset by the cell's top-left corner.
    frame.pivotX = static_cast<std::uint32_t>(left + TruncToInt(static_cast<double>(fw) * pivotX));
    frame.pivotY = static_cast<std::uint32_t>(top + TruncToInt(static_cast<double>(fh) * pivotY));
    frames_.emplace_back(frame, NormalizedFrameC(frame, width, height), PointListC{}, IndexListC{},
                         unitResolution);
  }
  SpriteClipC clip;
  // The whole grid plays once per second, so 10 frames show 0.1 s each. A grid without columns
  // still gets an empty default clip.
  clip.SetDuration(1.0);
  for (std::uint32_t i = 0; i < frames_.size(); ++i) clip.AddFrame(i);
  AddClip("default", clip);
}

PixelBufferC* SpriteSheetC::GetTexture() const {
  texture_.DebugAssertValid();
  return texture_.IsValid() ? texture_->object : nullptr;
}

PixelBufferC* SpriteSheetC::GetNormalMap() const {
  normalMap_.DebugAssertValid();
  return normalMap_.IsValid() ? normalMap_->object : nullptr;
}

unsigned int SpriteSheetC::GetTextureId() const {
  // 0 stands for no texture, the same value SpriteClipC::GetTextureId gives without a sheet.
  return texture_.IsValid() ? texture_->object->GetUniqueId() : 0;
}

// ---- SpriteSheetDatabaseC --------------------------------------------------------------------

SpriteSheetDatabaseC::SpriteSheetDatabaseC() : DatabaseC("SpriteDatabase", kMaxSpriteSheets) {}

template <class Load>
HandleC<SpriteSheetC> SpriteSheetDatabaseC::GetOrLoad(const std::string& path, Load load) {
  // A path already in the lookup answers its sheet without reloading, whatever loader or arguments
  // the new call passes.
  HandleC<SpriteSheetC> handle = GetHandleFromLookup(path);
  if (handle.IsValid()) return handle;
  // The empty sheet is pushed first and loaded in its slot, so the clips' sheet_ pointers name the
  // slot's sheet and not a temporary. When the push fails, the null handle returns and the path
  // stays unregistered.
  handle = cache.PushObjectHACK(SpriteSheetC());
  handle.DebugAssertValid();
  if (!handle.IsValid()) return HandleC<SpriteSheetC>();
  load(*handle.operator->());
  // The path is registered even when the image fell back, so later calls with the same path get
  // the fallback sheet without another load.
  AddHandleToLookup(path, handle);
  return handle;
}

HandleC<SpriteSheetC> SpriteSheetDatabaseC::GetOrLoadSheetFromSps(const std::string& path,
                                                                  float unitResolution) {
  return GetOrLoad(path, [&](SpriteSheetC& sheet) { sheet.LoadFromSps(path, unitResolution); });
}

HandleC<SpriteSheetC> SpriteSheetDatabaseC::GetOrLoadSheetFromImage(const std::string& path,
                                                                    float pivotX, float pivotY,
                                                                    float unitResolution) {
  return GetOrLoad(path, [&](SpriteSheetC& sheet) {
    sheet.LoadFromImage(path, pivotX, pivotY, unitResolution);
  });
}

HandleC<SpriteSheetC> SpriteSheetDatabaseC::GetOrLoadSheetFromSegmentedImage(
    const std::string& path, unsigned int frameWidth, unsigned int frameHeight,
    unsigned int numFramesX, unsigned int numFramesTotal, float pivotX, float pivotY,
    float unitResolution) {
  return GetOrLoad(path, [&](SpriteSheetC& sheet) {
    sheet.LoadFromSegmentedImage(path, frameWidth, frameHeight, numFramesX, numFramesTotal, pivotX,
                                 pivotY, unitResolution);
  });
}

HandleC<SpriteSheetC> SpriteSheetDatabaseC::LoadBlankNormalSheet() {
  // Centre pivot and unit resolution 16; the sheet is cached under its file path like any other
  // image sheet.
  return GetOrLoadSheetFromImage(kBlankNormalFile, 0.5f, 0.5f, 16.0f);
}

void SpriteSheetDatabaseC::LoadTextures(TextureDatabaseC& textures) {
  // Every cached sheet fills its own textures, and each ends holding both handles or neither, as
  // FillTextures decides.
  cache.ForEachLocked([&textures](SpriteSheetC& sheet) { sheet.LoadTextures(textures); });
}

void SpriteSheetDatabaseC::RequestTextures(TextureDatabaseC& textures) {
  cache.ForEachLocked([&textures](SpriteSheetC& sheet) { sheet.RequestTextures(textures); });
}

void SpriteSheetDatabaseC::Release() {
  cache.ForEachLocked([](SpriteSheetC&) {});
  for (const auto& [path, handle] : GetLookup()) RemoveHandleFromLookup(path);
}
