#pragma once
// Fonts for on-screen text, on FreeType: a face is opened at a pixel cell height and its glyphs
// for the single-byte character set (codes 32 to 255, read as Latin-1) are rendered once into a
// one-channel atlas image, which the caller uploads as a texture. The two face names the game
// asks for are stood in for by DejaVu: "Arial" by DejaVu Sans, "Consolas" by DejaVu Sans Mono;
// a weight of 600 or more takes the bold face. Unknown names fall back to DejaVu Sans.
//
// No GPU object is touched here; any thread may build a font.

#include <cstdint>
#include <string>
#include <vector>

namespace fx {

struct FontRequest {
  std::string face;
  int cellHeight = 0;  // pixels from the top of the tallest glyph to the bottom of the lowest
  int emHeight = 0;    // when above 0, the em in pixels instead (a typesetter's pixel size)
  int weight = 0;
  bool italic = false;
};

struct Glyph {
  // Place in the atlas, pixels.
  int atlasX = 0, atlasY = 0, width = 0, height = 0;
  // From the pen (on the baseline) to the bitmap's top-left corner; y grows downwards.
  int offsetX = 0, offsetY = 0;
  int advance = 0;
};

class Font {
 public:
  static constexpr int kFirstCode = 32;
  static constexpr int kLastCode = 255;

  // False (with `error` filled) when the face file cannot be opened or rendered.
  bool Open(const FontRequest& request, std::string* error);

  // Null for codes outside 32..255.
  const Glyph* GetGlyph(unsigned char code) const;
  int Ascender() const { return ascender_; }
  int LineHeight() const { return lineHeight_; }
  int AtlasWidth() const { return atlasWidth_; }
  int AtlasHeight() const { return atlasHeight_; }
  // AtlasWidth x AtlasHeight coverage bytes, rows top to bottom.
  const std::vector<std::uint8_t>& AtlasPixels() const { return atlas_; }
  const std::string& FilePath() const { return path_; }

 private:
  std::vector<Glyph> glyphs_;
  std::vector<std::uint8_t> atlas_;
  std::string path_;
  int atlasWidth_ = 0, atlasHeight_ = 0;
  int ascender_ = 0, lineHeight_ = 0;
};

// The DejaVu file that stands in for a face name at a weight.
std::string FontFileFor(const std::string& face, int weight, bool italic);

}  // namespace fx
