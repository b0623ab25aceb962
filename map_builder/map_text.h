#pragma once
// The text of a Tiled text object set into a picture of the object's box with the engine's fonts
// (platform/fx), once, when the map loads: the map then draws it as a sprite like its tiles.
//
// What the fonts allow is honoured: the face (monospace families by the mono face, every other by
// the sans face), pixel size, bold, italic, colour, wrapping at spaces within the box's width,
// explicit line breaks, left, centred and right alignment, top, centred and bottom alignment,
// underline and strike-out. Justified lines are set flush left; kerning is not applied;
// characters past Latin-1 show as '?'. Nothing is drawn outside the box.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tiled/tiled_map.h"

namespace fx {
class Font;
}

class TiledTextSetterC {
 public:
  TiledTextSetterC();
  ~TiledTextSetterC();

  // RGBA pixels (straight alpha, rows top first) of `width` x `height`, the box in map pixels
  // rounded up; a box of no size takes the size of its text. False when no font opens or the box
  // is larger than a texture may be.
  bool Set(const std::string& text, const TiledTextStyleC& style, double boxWidth, double boxHeight,
           int& width, int& height, std::vector<std::uint8_t>& pixels);

 private:
  fx::Font* FontFor(const TiledTextStyleC& style);

  std::map<std::string, std::unique_ptr<fx::Font>> fonts_;  // by face, size, weight and slant
};

// The UTF-8 text as the fonts' single-byte codes: code points past 255 become '?'.
std::string TiledTextToLatin1(const std::string& utf8);
