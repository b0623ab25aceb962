#pragma once
// Sprite sheets for the sprite tests without a graphics device: image files that hold only their
// header (their size can be read, their pixels cannot) become sheets whose textures the texture
// database still registers, each with its own id.

#include <memory>
#include <string>

#include "foundation/handle.h"
#include "graphics/sprite_sheet.h"
#include "graphics/texture_database.h"
#include "tests/support/png_writer.h"
#include "tests/support/test_support.h"

namespace vptest {

class SpriteSheetsFixtureC {
 public:
  // Sheets and textures are made for the whole run; tearing them down early only reports so.
  ~SpriteSheetsFixtureC() {
    StdoutCapture quiet;
    assets_.reset();
  }

  // One frame covering the whole image, in a one-second clip.
  HandleC<SpriteClipC> ImageClip(const std::string& name, int width, int height,
                                 float pivotX = 0.5f, float pivotY = 0.5f) {
    WriteImage(name, width, height);
    return Ready(assets_->sheets.GetOrLoadSheetFromImage(name, pivotX, pivotY, 16.0f));
  }
  // As ImageClip, with a normal map beside the image ("nameNormal.png").
  HandleC<SpriteClipC> NormalMappedClip(const std::string& name, int width, int height) {
    WriteImage(MakeNormalMapName(name), width, height);
    return ImageClip(name, width, height);
  }
  // `frames` frames of frameWidth x frameHeight in one row, played over one second.
  HandleC<SpriteClipC> StripClip(const std::string& name, int frameWidth, int frameHeight,
                                 unsigned int frames) {
    WriteImage(name, frameWidth * static_cast<int>(frames), frameHeight);
    return Ready(assets_->sheets.GetOrLoadSheetFromSegmentedImage(
        name, static_cast<unsigned int>(frameWidth), static_cast<unsigned int>(frameHeight), frames,
        frames, 0.5f, 0.5f, 16.0f));
  }
  HandleC<SpriteSheetC> Sheet(const std::string& name) {
    return assets_->sheets.GetHandleFromLookup(name);
  }

 private:
  struct AssetsC {
    TextureDatabaseC textures;
    SpriteSheetDatabaseC sheets;
  };

  void WriteImage(const std::string& name, int width, int height) {
    dir_.WriteFile(name, AsText(MakePng(width, height, {}, /*headerOnly=*/true)));
  }
  HandleC<SpriteClipC> Ready(const HandleC<SpriteSheetC>& sheet) {
    StdoutCapture quiet;  // loading pixels that are not there is reported, and beside the point
    assets_->sheets.LoadTextures(assets_->textures);
    return sheet->GetClip("default");
  }

  TempWorkDir dir_;
  std::unique_ptr<AssetsC> assets_ = std::make_unique<AssetsC>();
};

}  // namespace vptest
