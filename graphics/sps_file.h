#pragma once
// Sprite-sheet description files: how one image is cut into frames, each frame's collision
// outline, and the named animations that play the frames. The image is the description file's
// name with its extension replaced by ".png".
//
// The file is text in five sections, each ended by a line whose first non-blank character is
// "$": absolute frames, normalized frames, outline point lists, outline index lists, animations.

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "foundation/checkable.h"
#include "foundation/vector.h"

// One frame's rectangle and pivot in image pixels.
struct AbsoluteFrameC {
  std::uint32_t pivotX = 0;
  std::uint32_t pivotY = 0;
  std::int32_t top = 0;
  std::int32_t bottom = 0;
  std::int32_t left = 0;
  std::int32_t right = 0;
};

// The same six values as fractions of the image: x values by its width, y values by its height.
struct NormalizedFrameC {
  float pivotX = 0.0f;
  float pivotY = 0.0f;
  float top = 0.0f;
  float bottom = 0.0f;
  float left = 0.0f;
  float right = 0.0f;

  NormalizedFrameC() = default;
  NormalizedFrameC(const AbsoluteFrameC& frame, int width, int height);
};

class SpriteAnimationC : public CheckableC {
 public:
  int GetFrameByIndex(unsigned int position) const;
  unsigned int GetNumFrames() const { return static_cast<unsigned int>(frames_.size()); }
  float GetDuration() const;
  void AddFrame(int frame) { frames_.push_back(frame); }
  std::string GetName() const { return name_; }
  unsigned int GetFramesPerSecond() const { return framesPerSecond_; }

  friend std::istream& operator>>(std::istream& in, SpriteAnimationC& animation);

 private:
  std::string name_;
  unsigned int framesPerSecond_ = 30;
  std::vector<int> frames_;
};

using PointListC = std::vector<Vector2>;
using IndexListC = std::vector<unsigned int>;

class SpsFileC {
 public:
  void LoadFromFile(const std::string& fileName);
  std::string GetTextureFile() const { return texturePath_; }

  // Past the end of a section these report and answer an empty record.
  const AbsoluteFrameC& GetAbsoluteFrame(std::size_t index) const;
  const NormalizedFrameC& GetNormalizedFrame(std::size_t index) const;
  const PointListC& GetVectorList(std::size_t index) const;
  const IndexListC& GetIndexList(std::size_t index) const;
  const SpriteAnimationC& GetSpriteAnimation(std::size_t index) const;

  std::size_t NumAbsoluteFrames() const { return absoluteFrames_.size(); }
  std::size_t NumNormalizedFrames() const { return normalizedFrames_.size(); }
  std::size_t NumVectorLists() const { return pointLists_.size(); }
  std::size_t NumIndexLists() const { return indexLists_.size(); }
  std::size_t NumAnimations() const { return animations_.size(); }

 private:
  std::string texturePath_;
  std::vector<AbsoluteFrameC> absoluteFrames_;
  std::vector<NormalizedFrameC> normalizedFrames_;
  std::vector<PointListC> pointLists_;
  std::vector<IndexListC> indexLists_;
  std::vector<SpriteAnimationC> animations_;
};

// A point is two floats, x then y; written back each followed by a blank.
std::istream& operator>>(std::istream& in, Vector2& point);
std::ostream& operator<<(std::ostream& out, const Vector2& point);

// Skips white space and answers the next character without taking it; 0 when the stream has
// failed or ended.
char PeekNonSpace(std::istream& in);

// The image a description file names: its name with the extension replaced by ".png".
std::string SpsTexturePath(const std::string& spsFileName);
