/*
 * Sets a Tiled text object's string into an RGBA picture. The UTF-8 text is narrowed to
 * single-byte codes, then split into lines at its breaks and, when wrapping, before words that
 * would cross the box. Each line is placed by the alignment, and its glyphs are copied from the
 * font's atlas as alpha over a buffer already filled with the style's colour. Widths are sums of
 * glyph advances. FontFor keeps one font per face, size, weight and slant in fonts_, so objects of
 * the same style share it.
 */
#include "map_builder/map_text.h"

#include <algorithm>
#include <cmath>

#include "platform/fx/font.h"

namespace {

// Larger boxes are refused: a texture of one text object need not be larger than a screen.
constexpr int kMaxSide = 4096;

struct LineC {
  std::string text;
  int width = 0;
};

// A code without a glyph counts as zero width, which matches Set: Set skips such a code without
// moving the pen.
int Advance(const fx::Font& font, unsigned char code) {
  const fx::Glyph* glyph = font.GetGlyph(code);
  return glyph != nullptr ? glyph->advance : 0;
}

int WidthOf(const fx::Font& font, const std::string& text) {
  int width = 0;
  for (unsigned char code : text) width += Advance(font, code);
  return width;
}

// Lines at the text's breaks and, when wrapping, before a word that would cross the box's right
// edge (a word longer than the box stays whole on its own line).
std::vector<LineC> BreakLines(const fx::Font& font, const std::string& text, bool wrap,
                              double boxWidth) {
  std::vector<LineC> lines;
  std::size_t start = 0;
  // The <= gives a last, empty line after a trailing break, and one empty line for empty text:
  // "a\n" sets as "a" and "", two lines tall.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string paragraph = text.substr(start, end - start);
    if (!paragraph.empty() && paragraph.back() == '\r') paragraph.pop_back();
    LineC line;
    std::size_t at = 0;
    while (at < paragraph.size()) {
      // Searching from at + 1 makes each word after the first carry the space before it: "ab cd"
      // splits into "ab" and " cd", and that space counts toward the fit.
      std::size_t wordEnd = paragraph.find(' ', at + 1);
      if (wordEnd == std::string::npos) wordEnd = paragraph.size();
      const std::string word = paragraph.substr(at, wordEnd - at);
      const int wordWidth = WidthOf(font, word);
      // A line that is still empty takes the word whatever its width, so an over-long word stays
      // whole. A box of no width never wraps.
      if (wrap && boxWidth > 0 && !line.text.empty() && line.width + wordWidth > boxWidth) {
        lines.push_back(line);
        line = {};
        // The moved word loses its leading spaces so the new line starts flush, and its width is
        // measured again without them.
        const std::size_t first = word.find_first_not_of(' ');
        const std::string rest = first == std::string::npos ? "" : word.substr(first);
        line.text = rest;
        line.width = WidthOf(font, rest);
      } else {
        line.text += word;
        line.width += wordWidth;
      }
      at = wordEnd;
    }
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// Room is the box's size less the content's, so room 10 gives 5 when centred and 10 at the end.
// When the content is wider, room is negative and the text moves left past the box, where cover
// clips it.
int Offset(TiledAlignE align, int room) {
  switch (align) {
    case TiledAlignE::kCentre: return room / 2;
    case TiledAlignE::kEnd: return room;
    default: return 0;
  }
}

}  // namespace

TiledTextSetterC::TiledTextSetterC() = default;
TiledTextSetterC::~TiledTextSetterC() = default;

std::string TiledTextToLatin1(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    // The lead byte decides the length: under 0x80 one byte, 110xxxxx two, 1110xxxx three,
    // anything else four.
    int length = byte < 0x80 ? 1 : (byte >> 5) == 6 ? 2 : (byte >> 4) == 14 ? 3 : 4;
    std::uint32_t code = length == 1   ? byte
                         : length == 2 ? byte & 0x1Fu
                         : length == 3 ? byte & 0x0Fu
                                       : byte & 0x07u;
    // A stray continuation byte, a lead with its top five bits set, or a sequence running past the
    // end is not whole.
    bool whole = (byte & 0xC0) != 0x80 && (byte >> 3) != 0x1F && i + length <= utf8.size();
    for (int k = 1; whole && k < length; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      whole = (next & 0xC0) == 0x80;
      code = code << 6 | (next & 0x3Fu);
    }
    // A broken sequence costs only its lead byte, so the bytes after it are decoded afresh. A
    // whole one is combined, so "é" (C3 A9) becomes the single byte E9.
    if (!whole) length = 1;
    out += whole && code <= 0xFF ? static_cast<char>(code) : '?';
    i += static_cast<std::size_t>(length);
  }
  return out;
}

fx::Font* TiledTextSetterC::FontFor(const TiledTextStyleC& style) {
  std::string family = style.fontFamily;
  std::transform(family.begin(), family.end(), family.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const bool mono = family.find("mono") != std::string::npos ||
                    family.find("courier") != std::string::npos ||
                    family.find("consolas") != std::string::npos;
  fx::FontRequest request;
  request.face = mono ? "Consolas" : "Arial";
  // The editor's pixel size is the em, as its typesetter takes it, not the cell.
  request.emHeight = style.pixelSize;
  request.weight = style.bold ? 700 : 400;
  request.italic = style.italic;
  const std::string key = request.face + " " + std::to_string(request.emHeight) + " " +
                          std::to_string(request.weight) + (request.italic ? " i" : "");
  auto found = fonts_.find(key);
  if (found != fonts_.end()) return found->second.get();
  auto font = std::make_unique<fx::Font>();
  // A font that fails to open is stored as null under its key, so later calls for that style
  // answer null at once without trying again.
  if (!font->Open(request, nullptr)) font.reset();
  return fonts_.emplace(key, std::move(font)).first->second.get();
}

bool TiledTextSetterC::Set(const std::string& text, const TiledTextStyleC& style, double boxWidth,
                           double boxHeight, int& width, int& height,
                           std::vector<std::uint8_t>& pixels) {
  const fx::Font* font = FontFor(style);
  if (font == nullptr) return false;
  const std::vector<LineC> lines = BreakLines(*font, TiledTextToLatin1(text), style.wrap, boxWidth);
  // Starting at 1 keeps an auto-sized picture from having zero width when every line is empty.
  int widest = 1;
  for (const LineC& line : lines) widest = std::max(widest, line.width);
  const int textHeight = std::max(1, static_cast<int>(lines.size()) * font->LineHeight());
  // This is checked before sizing. A zero or negative side passes and takes the text's size, while
  // NaN fails because the comparison is false.
  if (!(boxWidth < kMaxSide && boxHeight < kMaxSide)) return false;
  // A set side is rounded up, so 100.2 gives 101. A text-sized side is clamped to kMaxSide.
  width = boxWidth > 0 ? static_cast<int>(std::ceil(boxWidth)) : std::min(widest, kMaxSide);
  height = boxHeight > 0 ? static_cast<int>(std::ceil(boxHeight)) : std::min(textHeight, kMaxSide);
  // Every pixel takes the colour; the glyphs' coverage is the alpha, so filtering at the edges
  // never mixes in another colour.
  pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
  for (std::size_t i = 0; i < pixels.size(); i += 4) {
    pixels[i] = style.color.r;
    pixels[i + 1] = style.color.g;
    pixels[i + 2] = style.color.b;
  }
  // Clips to the picture and keeps the larger alpha, so overlapping glyphs or rules never add up.
  // Coverage 255 with colour alpha 128 gives 128.
  const auto cover = [&](int x, int y, int coverage) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    std::uint8_t& alpha =
        pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 4 + 3];
    alpha =
        std::max<std::uint8_t>(alpha, static_cast<std::uint8_t>(coverage * style.color.a / 255));
  };
  const std::vector<std::uint8_t>& atlas = font->AtlasPixels();
  const int thickness = std::max(1, style.pixelSize / 16);
  // The vertical alignment places the text block's top in the box, and the first baseline sits an
  // ascender below it.
  int baseline = Offset(style.vertical, height - textHeight) + font->Ascender();
  for (const LineC& line : lines) {
    const int left =
        Offset(style.horizontal == TiledAlignE::kJustify ? TiledAlignE::kStart : style.horizontal,
               width - line.width);
    int pen = left;
    for (unsigned char code : line.text) {
      const fx::Glyph* glyph = font->GetGlyph(code);
      if (glyph == nullptr) continue;
      for (int gy = 0; gy < glyph->height; ++gy) {
        for (int gx = 0; gx < glyph->width; ++gx) {
          const std::size_t at = static_cast<std::size_t>(glyph->atlasY + gy) *
                                     static_cast<std::size_t>(font->AtlasWidth()) +
                                 static_cast<std::size_t>(glyph->atlasX + gx);
          if (at < atlas.size())
            cover(pen + glyph->offsetX + gx, baseline + glyph->offsetY + gy, atlas[at]);
        }
      }
      pen += glyph->advance;
    }
    // The two rules run under the line and through its lower-case letters' middle.
    for (int t = 0; t < thickness; ++t) {
      // The rules run from the line's left edge to where its last glyph left the pen.
      for (int x = left; x < pen; ++x) {
        if (style.underline) cover(x, baseline + thickness + t, 255);
        if (style.strikeout) cover(x, baseline - font->Ascender() * 3 / 10 + t, 255);
      }
    }
    baseline += font->LineHeight();
  }
  return true;
}
