// FreeType fonts rendered into a glyph atlas.

#include "platform/fx/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

namespace fx {

namespace {

constexpr const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";
constexpr int kAtlasWidth = 512;
constexpr int kPadding = 1;

struct LibraryC {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~LibraryC() {
    if (face != nullptr) FT_Done_Face(face);
    if (library != nullptr) FT_Done_FreeType(library);
  }
};

}  // namespace

// Example: ("Consolas", 700, true) gives kFontDir plus DejaVuSansMono-BoldOblique.ttf, while a
// weight of 599 keeps the regular face.
std::string FontFileFor(const std::string& face, int weight, bool italic) {
  const bool bold = weight >= 600;
  std::string base = face == "Consolas" ? "DejaVuSansMono" : "DejaVuSans";
  if (bold && italic)
    base += "-BoldOblique";
  else if (bold)
    base += "-Bold";
  else if (italic)
    base += "-Oblique";
  return std::string(kFontDir) + base + ".ttf";
}

bool Font::Open(const FontRequest& request, std::string* error) {
  path_ = FontFileFor(request.face, request.weight, request.italic);
  // Frees the face and then the library on every return from Open. Nothing read from FreeType
  // outlives this call, because metrics and pixels are copied into the font's own members.
  LibraryC ft;
  if (FT_Init_FreeType(&ft.library) != 0) {
    if (error != nullptr) *error = "could not start FreeType";
    return false;
  }
  if (FT_New_Face(ft.library, path_.c_str(), 0, &ft.face) != 0) {
    if (error != nullptr) *error = "could not open font file " + path_;
    return false;
  }
  // The requested height is the whole cell, ascender to descender, unless the em is asked for.
  const int cell = request.emHeight > 0 ? 1 : std::max(1, request.cellHeight);
  const double span = double(ft.face->ascender - ft.face->descender);
  // The em is scaled so that ascender minus descender fills the cell. Example: a cell of 20 with
  // 2048 units per em and a span of 2400 units gives round(20 × 2048 / 2400) = 17 pixels. A zero
  // span falls back to the cell itself.
  const int em = request.emHeight > 0 ? request.emHeight
                 : span > 0 ? std::max(1, int(std::lround(cell * ft.face->units_per_EM / span)))
                            : cell;
  if (FT_Set_Pixel_Sizes(ft.face, 0, static_cast<FT_UInt>(em)) != 0) {
    if (error != nullptr) *error = "font size not available in " + path_;
    return false;
  }
  // FreeType size metrics are 26.6 fixed point, and the shift by 6 drops the fraction to whole
  // pixels. The line height is never less than the cell.
  ascender_ = int(ft.face->size->metrics.ascender >> 6);
  lineHeight_ = std::max(cell, int(ft.face->size->metrics.height >> 6));

  // Render every glyph first, then pack them in rows.
  struct Bitmap {
    Glyph glyph;
    std::vector<std::uint8_t> pixels;
  };
  std::vector<Bitmap> bitmaps(kLastCode - kFirstCode + 1);
  for (int code = kFirstCode; code <= kLastCode; ++code) {
    Bitmap& b = bitmaps[code - kFirstCode];
    // A code that fails to load keeps an empty glyph: zero size, no advance and no atlas pixels.
    if (FT_Load_Char(ft.face, FT_ULong(code), FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot slot = ft.face->glyph;
    b.glyph.width = int(slot->bitmap.width);
    b.glyph.height = int(slot->bitmap.rows);
    b.glyph.offsetX = slot->bitmap_left;
    // bitmap_top counts upwards from the baseline, so it is negated to give a y-down offset.
    b.glyph.offsetY = -slot->bitmap_top;
    b.glyph.advance = int(slot->advance.x >> 6);
    b.pixels.resize(size_t(b.glyph.width) * b.glyph.height);
    for (int row = 0; row < b.glyph.height; ++row) {
      // Rows are read at the bitmap's pitch and stored tightly packed at the glyph's width.
      const unsigned char* src = slot->bitmap.buffer + row * slot->bitmap.pitch;
      std::copy(src, src + b.glyph.width, b.pixels.begin() + row * b.glyph.width);
    }
  }
  int x = kPadding, y = kPadding, rowHeight = 0;
  for (Bitmap& b : bitmaps) {
    // Shelf packing in code order. A glyph that would run past the atlas width, padding included,
    // starts a new row below the tallest glyph of the current row.
    if (x + b.glyph.width + kPadding > kAtlasWidth) {
      x = kPadding;
      y += rowHeight + kPadding;
      rowHeight = 0;
    }
    b.glyph.atlasX = x;
    b.glyph.atlasY = y;
    x += b.glyph.width + kPadding;
    rowHeight = std::max(rowHeight, b.glyph.height);
  }
  atlasWidth_ = kAtlasWidth;
  // The height doubles from 1 until it is a power of two that holds the last row and its padding.
  // Example: a last row at y 40 that is 15 tall needs 56, which gives a height of 64.
  atlasHeight_ = 1;
  while (atlasHeight_ < y + rowHeight + kPadding) atlasHeight_ *= 2;
  atlas_.assign(size_t(atlasWidth_) * atlasHeight_, 0);
  glyphs_.clear();
  for (const Bitmap& b : bitmaps) {
    for (int row = 0; row < b.glyph.height; ++row)
      std::copy(b.pixels.begin() + row * b.glyph.width,
                b.pixels.begin() + (row + 1) * b.glyph.width,
                atlas_.begin() + size_t(b.glyph.atlasY + row) * atlasWidth_ + b.glyph.atlasX);
    // Pushed in code order, so a glyph's index is its code minus kFirstCode, which GetGlyph relies
    // on.
    glyphs_.push_back(b.glyph);
  }
  return true;
}

const Glyph* Font::GetGlyph(unsigned char code) const {
  // An unsigned char cannot exceed kLastCode, so only the lower bound needs a test. The glyph list
  // stays empty until an Open gets as far as packing.
  if (code < kFirstCode || glyphs_.empty()) return nullptr;
  return &glyphs_[code - kFirstCode];
}

}  // namespace fx
