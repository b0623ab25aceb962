#pragma once
// Sprite sheets: one image (with an optional normal map) cut into frames, and named clips that
// play those frames. A sheet comes from a description file, from a single image (one frame), or
// from an image cut into a grid of equal frames; the last two get one clip named "default".
//
// Every area keeps its sheets in a SpriteSheetDatabaseC by the path they were loaded from, so a
// sheet is built once per area. Textures come from the global texture database: loaded at once
// when the area starts, requested without waiting at the end of every frame afterwards, and a
// sheet holds both of its textures or neither.
//
// Clips name their frames by index into the sheet's frame vector, and reach their sheet through a
// pointer that stays put: sheets live in slots reserved up front, and a copied sheet re-points
// its copied clips at itself.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/checkable.h"
#include "foundation/database.h"
#include "foundation/handle.h"
#include "foundation/outline.h"
#include "foundation/ref.h"
#include "foundation/type_name.h"
#include "foundation/vector.h"
#include "foundation/vorurozez_object_cache.h"
#include "graphics/sps_file.h"
#include "graphics/texture_database.h"

class SpriteSheetC;

inline constexpr const char* kBlankNormalFile = "Scripts/Temp_Resources/blankNormal.png";
// Every texel of that file, (128, 128, 255, 255), as a shader reads it: each byte over 255.
inline constexpr float kBlankNormalTexel[4] = {128.0f / 255.0f, 128.0f / 255.0f, 1.0f, 1.0f};
inline constexpr std::uint32_t kMaxSpriteSheets = 300;

class SpriteFrameC : public CheckableC {
 public:
  SpriteFrameC(const AbsoluteFrameC& absolute, const NormalizedFrameC& normalized,
               const PointListC& points, const IndexListC& indices, float unitResolution);

  // (left, top) and (right, bottom) of the frame's texture rectangle, as image fractions.
  void GetFrameMinMax(Vector2& min, Vector2& max) const;
  Vector2 GetPivotOffset() const { return pivotOffset_; }
  Vector2 GetPixelSize() const { return pixelSize_; }
  Vector2 GetPivotFraction() const { return pivotFraction_; }
  const NormalizedFrameC& GetNormalizedFrame() const { return normalized_; }
  const OutlineC<CommonIntersectionC>& GetOutline() const { return outline_; }

 private:
  OutlineC<CommonIntersectionC> outline_;
  NormalizedFrameC normalized_;
  Vector2 pivotFraction_;
  Vector2 pivotOffset_;
  Vector2 pixelSize_;
};

class SpriteClipC : public CheckableC {
 public:
  // The frame at a play position in seconds; positions past the duration wrap to the start,
  // negative ones wrap through an unsigned reduction. Null when the clip has no frames.
  const SpriteFrameC* GetSpriteFrameAt(double seconds) const;
  // The sequence entry at a fraction of the clip.
  unsigned int GetSequenceIndexAt(double fraction) const;
  void AddFrame(std::uint32_t frameIndex);
  double GetDuration() const { return duration_; }
  void SetDuration(double duration) { duration_ = duration; }
  RefC<SpriteSheetC> GetSheet() const { return RefC<SpriteSheetC>(sheet_); }
  Vector2 GetSheetSize() const;
  unsigned int GetTextureId() const;
  std::size_t GetNumFrames() const { return frames_.size(); }

 private:
  friend class SpriteSheetC;
  std::vector<std::uint32_t> frames_;  // indices into the sheet's frames
  double duration_ = 0.0;
  std::vector<unsigned int> sequence_;
  SpriteSheetC* sheet_ = nullptr;
};
VP_CLASS_NAME(SpriteClipC)
// Clips and sheets have no identity of their own and are never freed one by one: every slot is
// live and carries id 0, so a handle stays valid for whatever its slot holds.
template <>
struct CacheElementTraitsC<SpriteClipC> : ZeroIdElementTraitsC<SpriteClipC> {};

class SpriteSheetC : public CheckableC {
 public:
  SpriteSheetC();
  SpriteSheetC(const SpriteSheetC& other);
  SpriteSheetC& operator=(const SpriteSheetC&) = delete;
  ~SpriteSheetC() override;

  HandleC<SpriteClipC> GetClip(const std::string& name) const;
  // A clip of rectangles of the sheet's image, each shown for its own time (a map's animated
  // tiles), named `name`; a name already taken answers its clip as it is. The rectangles join the
  // sheet's frames, pivoted at their centres. Frames of no time are never shown; the null handle
  // when no frame has time or a rectangle leaves the image.
  struct TimedFrameC {
    std::int32_t left = 0, top = 0, width = 0, height = 0;
    std::uint32_t milliseconds = 0;
  };
  HandleC<SpriteClipC> AddTimedClip(const std::string& name, const std::vector<TimedFrameC>& frames,
                                    float unitResolution);
  void AddClipToMap(const HandleC<SpriteClipC>& clip, const std::string& name);
  bool AreTexturesReady() const;
  void LoadTextures(TextureDatabaseC& textures);
  void RequestTextures(TextureDatabaseC& textures);

  void LoadFromSps(const std::string& path, float unitResolution);
  void LoadFromImage(const std::string& path, float pivotX, float pivotY, float unitResolution);
  void LoadFromSegmentedImage(const std::string& path, unsigned int frameWidth,
                              unsigned int frameHeight, unsigned int numFramesX,
                              unsigned int numFramesTotal, float pivotX, float pivotY,
                              float unitResolution);

  void CreateSheetFromSps(const std::string& name, const std::string& texturePath,
                          const std::string& normalMapPath, const SpsFileC& file,
                          float unitResolution);
  void CreateSheetFromImage(const std::string& name, const std::string& texturePath,
                            const std::string& normalMapPath, float pivotX, float pivotY,
                            float unitResolution);
  void CreateSheetFromFrameFormat(const std::string& name, const std::string& texturePath,
                                  const std::string& normalMapPath, unsigned int frameWidth,
                                  unsigned int frameHeight, unsigned int numFramesX,
                                  unsigned int numFramesTotal, float pivotX, float pivotY,
                                  float unitResolution);

  std::string GetName() const { return name_; }
  Vector2 GetImageSize() const { return imageSize_; }
  bool HasTexture() const { return texture_.IsValid(); }
  bool HasNormalMap() const { return normalMap_.IsValid(); }
  PixelBufferC* GetTexture() const;
  PixelBufferC* GetNormalMap() const;
  unsigned int GetTextureId() const;
  std::string GetTexturePath() const { return texturePath_; }
  std::string GetNormalMapPath() const { return normalMapPath_; }
  const std::vector<SpriteFrameC>& GetFrames() const { return frames_; }
  std::size_t GetNumClips() const { return clipCache_.GetNumSlots(); }

 private:
  void StartSheet(const std::string& name, const std::string& texturePath,
                  const std::string& normalMapPath);
  void AddClip(const std::string& name, SpriteClipC& clip);
  template <class Ask>
  void FillTextures(Ask ask);

  std::string name_;
  TextureHandleC texture_;
  TextureHandleC normalMap_;
  std::string texturePath_;
  std::string normalMapPath_;
  Vector2 imageSize_;
  std::vector<SpriteFrameC> frames_;
  VorurozezObjectCacheC<SpriteClipC> clipCache_;
  std::map<std::string, HandleC<SpriteClipC>> clipMap_;
};
VP_CLASS_NAME(SpriteSheetC)
template <>
struct CacheElementTraitsC<SpriteSheetC> : ZeroIdElementTraitsC<SpriteSheetC> {};

class SpriteSheetDatabaseC : public DatabaseC<SpriteSheetC, std::string> {
 public:
  SpriteSheetDatabaseC();

  HandleC<SpriteSheetC> GetOrLoadSheetFromSps(const std::string& path, float unitResolution);
  HandleC<SpriteSheetC> GetOrLoadSheetFromImage(const std::string& path, float pivotX, float pivotY,
                                                float unitResolution);
  HandleC<SpriteSheetC> GetOrLoadSheetFromSegmentedImage(const std::string& path,
                                                         unsigned int frameWidth,
                                                         unsigned int frameHeight,
                                                         unsigned int numFramesX,
                                                         unsigned int numFramesTotal, float pivotX,
                                                         float pivotY, float unitResolution);
  HandleC<SpriteSheetC> LoadBlankNormalSheet();
  void LoadTextures(TextureDatabaseC& textures);
  void RequestTextures(TextureDatabaseC& textures);
  void Release();

 private:
  template <class Load>
  HandleC<SpriteSheetC> GetOrLoad(const std::string& path, Load load);

  SpriteSheetC emptySheet_;
};
VP_CLASS_NAME(SpriteSheetDatabaseC)

// The image path with its first ".png" made "Normal.png", then its first ".PNG" made
// "Normal.PNG". A path with neither stays as it is.
std::string MakeNormalMapName(const std::string& imagePath);
bool FileExists(const std::string& path);
// The normal map's path when that file exists, empty otherwise.
std::string GetNormalMapPath(const std::string& imagePath);
