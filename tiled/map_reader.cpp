// The reader of .tmx maps, .tsx tilesets and .tx templates. One Reader walks a map's XML once:
// tilesets first (the file lists them before any layer), then the layers in drawing order, with
// groups flattened as they are met. Any fault throws a MapFault carrying the text for the caller;
// the fault never leaves this file, so a half-read map is never seen.

#include "tiled/byte_codecs.h"
#include "tiled/tiled_map.h"

#include <pugixml.hpp>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <utility>

#include "foundation/path.h"

namespace {

// The only exception the reader throws for a bad file. ParseTiledMap and LoadTiledMap catch it and
// turn its text into their error string, so the type never reaches callers.
struct MapFault {
  std::string text;
};

// Prefixes the text with the file it concerns, so a fault in a .tsx or .tx file reached from a map
// names that file and not the map.
[[noreturn]] void Fail(const std::string& file, const std::string& what) {
  throw MapFault{file + ": " + what};
}

// Single quotes show an empty or space-padded value plainly in a fault, as in "orientation '' is
// not known".
std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// The value a table of (name, value) rows gives a name, or null.
template <class Value, std::size_t kRows>
const Value* FindNamed(const std::pair<const char*, Value> (&table)[kRows], std::string_view name) {
  // A linear scan compares the string_view with each row's C string. The tables hold three or four
  // rows, so a map is not worth it.
  for (const auto& [rowName, value] : table) {
    if (name == rowName) return &value;
  }
  return nullptr;
}

// Groups deeper than this are refused: nobody draws them, and the walk recurses.
constexpr int kMaxGroupDepth = 64;
// Templates read while reading a template (through its tileset's tile shapes): each level is a
// file of its own and a recursion of the reader.
constexpr int kMaxTemplateDepth = 8;
// Tile sizes, map sizes in tiles and coordinates of chunks stay well inside int arithmetic.
constexpr int kMaxTilePixels = 1 << 16;
// A tile count of 2^24 per side keeps a width times a height (at most 2^48) inside size_t, and a
// chunk's x plus its width (at most 2^25) inside int.
constexpr int kMaxMapTiles = 1 << 24;
// Per shape. The whole map's points are bounded separately by options.maxMapPoints.
constexpr std::size_t kMaxPoints = 1 << 16;
constexpr std::size_t kMaxAnimationFrames = 1 << 12;
// About 12 days per frame, low enough that summing a handful of durations in int stays in range.
constexpr int kMaxFrameMs = 1 << 30;

// ---- Files

bool ReadDiskFile(const std::string& path, std::string& bytes, std::string& error,
                  std::size_t maxBytes) {
  // The error_code overload keeps is_regular_file from throwing on a path it cannot stat. Such a
  // path then reads as "no such file".
  std::error_code code;
  // ToOpenPath turns the given name into the form used for opening, which Resolve and DirectoryOf
  // use too.
  std::filesystem::path open = ToOpenPath(path);
  if (!std::filesystem::is_regular_file(open, code)) {
    error = "no such file";
    return false;
  }
  std::ifstream in(open, std::ios::binary);
  if (!in) {
    error = "cannot open the file";
    return false;
  }
  bytes.clear();
  // Reads in 64 KiB pieces and checks the bound after each one, so a huge file costs at most
  // maxBytes plus one piece before it is refused.
  char buffer[65536];
  while (in) {
    in.read(buffer, sizeof buffer);
    // gcount is what the last read really delivered: short at end of file, and zero once the
    // stream is exhausted.
    bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > maxBytes) {
      error = "the file is larger than " + std::to_string(maxBytes) + " bytes";
      return false;
    }
  }
  // Reaching end of file sets only failbit and eofbit, which end the loop normally. Only badbit
  // means the read itself broke.
  if (in.bad()) {
    error = "cannot read the file";
    return false;
  }
  return true;
}

// A whole file given gzip-compressed (.tmx.gz, .tsx.gz).
std::string Gunzip(const std::string& path, std::string_view bytes, std::size_t maxBytes) {
  std::string inflated;
  // InflateBytes recognises the header itself, so a zlib stream in place of gzip would inflate
  // here as well.
  switch (InflateBytes(bytes, maxBytes, inflated)) {
    case InflateResultE::kOk: break;
    case InflateResultE::kTooLarge:
      // Fail does not return, so the case does not fall through into kCorrupt.
      Fail(path, "the gzip file inflates past " + std::to_string(maxBytes) + " bytes");
    case InflateResultE::kCorrupt: Fail(path, "the gzip file is corrupt or cut short");
  }
  return inflated;
}

std::string DirectoryOf(const std::string& path) {
  std::string open = ToOpenPath(path);
  std::size_t slash = open.rfind('/');
  // Keeps the trailing slash, so Resolve can append a name directly. A bare file name has no
  // directory, and gives "", which leaves a relative source unchanged.
  return slash == std::string::npos ? std::string() : open.substr(0, slash + 1);
}

// A file named inside another, as one text however it was reached ("templates/../objs.tsx").
std::string Resolve(const std::string& fromFile, std::string_view source) {
  std::string name = ToOpenPath(std::string(source));
  // Only a leading '/' counts as absolute. Any other name is taken relative to the directory of
  // the file that names it.
  std::filesystem::path joined = !name.empty() && name[0] == '/'
                                     ? std::filesystem::path(name)
                                     : std::filesystem::path(DirectoryOf(fromFile) + name);
  // Normalising matters because resolved paths are compared as text: the template cache keys and
  // the check that a template's tileset is already in the map.
  return joined.lexically_normal().generic_string();
}

// ---- Attribute readers: a malformed number is a fault, a missing one its default.

double NumberText(const std::string& file, const char* what, const char* text) {
  // strtod reports overflow only through errno, so errno must be cleared first, or a leftover
  // ERANGE would reject a good number.
  errno = 0;
  char* end = nullptr;
  double value = std::strtod(text, &end);
  while (end && (*end == ' ' || *end == '\t')) ++end;
  // Infinities and NaN are refused as well, so every later sum of coordinates and every opacity
  // clamp works on finite values.
  if (end == text || !end || *end != '\0' || errno == ERANGE || !std::isfinite(value)) {
    Fail(file, std::string("attribute ") + what + " is not a number: " + Quoted(text));
  }
  return value;
}

double Number(const std::string& file, const pugi::xml_node& node, const char* name,
              double fallback) {
  pugi::xml_attribute attribute = node.attribute(name);
  // A missing attribute gives the fallback without going through NumberText, so objects keep their
  // template's values.
  return attribute ? NumberText(file, name, attribute.value()) : fallback;
}

long long Integer(const std::string& file, const pugi::xml_node& node, const char* name,
                  long long fallback, long long low, long long high) {
  pugi::xml_attribute attribute = node.attribute(name);
  // The fallback is returned without the range check. Callers rely on this: they pass -1 or 0
  // below `low` to mean "not given" and test for it themselves.
  if (!attribute) return fallback;
  errno = 0;
  char* end = nullptr;
  const char* text = attribute.value();
  long long value = std::strtoll(text, &end, 10);
  // Unlike NumberText, no trailing whitespace is allowed. "12 " is a fault, although leading
  // spaces are skipped by strtoll.
  if (end == text || *end != '\0' || errno == ERANGE) {
    Fail(file, std::string("attribute ") + name + " of <" + node.name() +
                   "> is not an integer: " + Quoted(text));
  }
  if (value < low || value > high) {
    Fail(file, std::string("attribute ") + name + " of <" + node.name() +
                   "> is out of range: " + Quoted(text));
  }
  return value;
}

int Int(const std::string& file, const pugi::xml_node& node, const char* name, int fallback,
        int low, int high) {
  // The narrowing cast is safe in range only because every caller passes int bounds for `low` and
  // `high`.
  return static_cast<int>(Integer(file, node, name, fallback, low, high));
}

bool Flag(const pugi::xml_node& node, const char* name, bool fallback) {
  pugi::xml_attribute attribute = node.attribute(name);
  if (!attribute) return fallback;
  std::string_view text = attribute.value();
  // Any other text, including an empty value or "yes", reads as true.
  return !(text == "0" || text == "false");
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "#AARRGGBB", "#RRGGBB", with or without the '#'.
TiledColorC Color(const std::string& file, const char* name, std::string_view text) {
  // A missing '#' is also accepted, as is a lone "#", which then fails the length test.
  if (!text.empty() && text[0] == '#') text.remove_prefix(1);
  if (text.size() != 6 && text.size() != 8)
    Fail(file, std::string(name) + " is not a colour: " + Quoted(text));
  std::uint8_t bytes[4] = {255, 0, 0, 0};
  // With six digits the first two hex pairs land from bytes[1], and alpha in bytes[0] stays 255.
  // "#80FF0000" gives alpha 0x80 and red 0xFF, while "FF0000" gives alpha 255 and red 0xFF.
  std::size_t first = text.size() == 8 ? 0 : 1;
  for (std::size_t i = 0; i < text.size() / 2; ++i) {
    int high = HexDigit(text[2 * i]), low = HexDigit(text[2 * i + 1]);
    if (high < 0 || low < 0) Fail(file, std::string(name) + " is not a colour: " + Quoted(text));
    bytes[first + i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  // bytes[0] holds the AA pair and is passed last, after the three colour bytes in file order.
  return TiledColorC{bytes[1], bytes[2], bytes[3], bytes[0]};
}

// ---- The reader

class Reader {
 public:
  // Both are held by reference: the options and the map being filled must outlive the Reader.
  Reader(const TiledLoadOptionsC& options, TiledMapC& map) : options_(options), map_(map) {}

  std::string ReadFile(const std::string& path, const std::string& namedBy);
  void ReadMap(std::string_view bytes, const std::string& path);

 private:
  pugi::xml_node ParseXml(pugi::xml_document& document, std::string_view bytes,
                          const std::string& file, const char* rootName);
  void ReadProperties(const std::string& file, const pugi::xml_node& node,
                      std::vector<TiledPropertyC>& properties);
  TiledImageC ReadImage(const std::string& file, const pugi::xml_node& node);
  void ProbeImageSize(const std::string& file, TiledImageC& image);
  void ReadTilesetBody(const std::string& file, const pugi::xml_node& node, TiledTilesetC& tileset);
  TiledTilesetC ReadTilesetElement(const std::string& file, const pugi::xml_node& node);
  void AddTileset(const std::string& file, TiledTilesetC tileset);
  TiledObjectC ReadObject(const std::string& file, const pugi::xml_node& node,
                          std::uint32_t (Reader::*mapGid)(std::uint32_t, const void*),
                          const void* gidContext);
  const TiledObjectC& Template(const std::string& file, const std::string& source);
  void ReadShape(const std::string& file, const pugi::xml_node& node, TiledObjectC& object);
  void ReadLayers(const std::string& file, const pugi::xml_node& parent, const TiledLayerC& group,
                  int depth);
  void ReadTileData(const std::string& file, const pugi::xml_node& layerNode, TiledLayerC& layer);
  // Fails unless `more` cells still fit in the map's bound.
  void CheckMapCells(const std::string& file, std::size_t more) const;
  void CheckGids();

  // The gid mapping for objects of the map and of tilesets: their gids already count in the map's
  // numbering.
  std::uint32_t SameGid(std::uint32_t gid, const void*) { return gid; }
  // The gid mapping for a template's object. The context is a TemplateTileset.
  std::uint32_t TemplateGid(std::uint32_t gid, const void* context);

  // The fields below hold the running counts of objects, cells and points, which are checked
  // against the options' bounds.
  const TiledLoadOptionsC& options_;
  TiledMapC& map_;
  // What the whole map has taken so far, against its bounds.
  std::size_t objects_ = 0;
  // Cells added so far, including sparse chunk rectangles. It is read by CheckMapCells.
  std::size_t mapCells_ = 0;
  // Points of every shape read so far, including template shapes copied into each object that uses
  // them.
  std::size_t mapPoints_ = 0;
  // Templates by resolved path; their objects' gids already in the map's numbering.
  std::map<std::string, std::unique_ptr<TiledObjectC>> templates_;
  // Templates being read: a tileset's tile object naming the template that holds the tileset
  // would otherwise read it again without end.
  std::set<std::string> readingTemplates_;
  // It goes up and down around each template read in Template. It only returns to its old value
  // when the read succeeds, but any fault ends the whole load.
  int templateDepth_ = 0;
};

std::string Reader::ReadFile(const std::string& path, const std::string& namedBy) {
  // A failure of the ".gz" attempt is ignored, so the fault reports why the plain name could not
  // be read.
  std::string bytes, error, ignored;
  auto read = [&](const std::string& name, std::string& message) {
    // A caller's readFile callback replaces the disk. It need not respect maxFileBytes, which is
    // why the size is checked again below.
    return options_.readFile ? options_.readFile(name, bytes, message)
                             : ReadDiskFile(name, bytes, message, options_.maxFileBytes);
  };
  // A file named "a.tsx" may be stored as "a.tsx.gz". The second read only happens when the first
  // fails.
  if (!read(path, error) && !read(path + ".gz", ignored)) {
    Fail(path, namedBy.empty() ? error : error + " (named by " + namedBy + ")");
  }
  if (bytes.size() > options_.maxFileBytes) {
    Fail(path, "the file is larger than " + std::to_string(options_.maxFileBytes) + " bytes");
  }
  // The gzip header, not the name, decides, so a compressed file under a plain name is inflated
  // too.
  if (IsGzip(bytes)) return Gunzip(path, bytes, options_.maxFileBytes);
  return bytes;
}

pugi::xml_node Reader::ParseXml(pugi::xml_document& document, std::string_view bytes,
                                const std::string& file, const char* rootName) {
  pugi::xml_parse_result parsed = document.load_buffer(bytes.data(), bytes.size());
  if (!parsed) {
    std::size_t offset = std::min<std::size_t>(
        static_cast<std::size_t>(std::max<std::ptrdiff_t>(parsed.offset, 0)), bytes.size());
    std::size_t line =
        1 + static_cast<std::size_t>(std::count(
                bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
    Fail(file, "XML error at line " + std::to_string(line) + ": " + parsed.description());
  }
  pugi::xml_node root = document.document_element();
  // A wrong root, as when a .tsx file is named as a template, is refused here and not read as the
  // wrong kind of element.
  if (std::string_view(root.name()) != rootName) {
    Fail(file, std::string("the root element is <") + root.name() + ">, not <" + rootName + ">");
  }
  return root;
}

void Reader::ReadProperties(const std::string& file, const pugi::xml_node& node,
                            std::vector<TiledPropertyC>& properties) {
  // An element without <properties> yields an empty range, so the loop simply does nothing.
  for (pugi::xml_node property : node.child("properties").children("property")) {
    TiledPropertyC read;
    read.name = property.attribute("name").value();
    // A property without a type is a string.
    read.type = property.attribute("type") ? property.attribute("type").value() : "string";
    read.value =
        property.attribute("value") ? property.attribute("value").value() : property.text().get();
    if (read.name.empty()) Fail(file, "a property has no name");
    // Later entries (an object's own, over its template's) replace earlier ones of the name.
    auto same = std::find_if(properties.begin(), properties.end(),
                             [&](const TiledPropertyC& p) { return p.name == read.name; });
    if (same != properties.end()) {
      *same = std::move(read);
    } else {
      properties.push_back(std::move(read));
    }
  }
}

TiledImageC Reader::ReadImage(const std::string& file, const pugi::xml_node& node) {
  TiledImageC image;
  // A missing <image> leaves a default image with an empty source. Callers test `source.empty()`
  // for "no image".
  if (!node) return image;
  std::string_view source = node.attribute("source").value();
  if (source.empty()) Fail(file, "an <image> has no source (embedded image data is not read)");
  // The source is resolved against the file holding the <image>, so a .tsx in another directory
  // finds its own pictures.
  image.source = Resolve(file, source);
  image.width = Int(file, node, "width", 0, 0, kMaxMapTiles);
  image.height = Int(file, node, "height", 0, 0, kMaxMapTiles);
  // A transparent colour is only set when "trans" is present, so a black key can be told apart
  // from no key.
  if (pugi::xml_attribute trans = node.attribute("trans")) {
    image.hasTransparentColor = true;
    image.transparentColor = Color(file, "trans", trans.value());
  }
  return image;
}

// Old tilesets give neither their tile count nor their image's size: the picture's own header
// says it. Only PNG is probed, the one format the editor writes.
void Reader::ProbeImageSize(const std::string& file, TiledImageC& image) {
  // The image is read through ReadFile, so a caller's readFile and the size bound apply to it as
  // well.
  std::string bytes = ReadFile(image.source, file);
  // The PNG signature followed by the IHDR chunk's length and type. After them the width and
  // height are big-endian words at offsets 16 and 20.
  static constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  if (bytes.size() < 24 || std::string_view(bytes).substr(0, 16) != kSignature) {
    Fail(image.source,
         "the image size is not given and the file is not a PNG whose header says it");
  }
  auto word = [&](std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
      value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
  };
  // Zero or oversized dimensions are refused, so the column and row arithmetic in ReadTilesetBody
  // stays positive and inside int.
  if (word(16) == 0 || word(20) == 0 || word(16) > kMaxMapTiles || word(20) > kMaxMapTiles) {
    Fail(image.source, "the PNG header gives a size out of range");
  }
  image.width = static_cast<int>(word(16));
  image.height = static_cast<int>(word(20));
}

void ReadAnimation(const std::string& file, const pugi::xml_node& node,
                   const TiledTilesetC& tileset, TiledTileC& tile) {
  for (pugi::xml_node frameNode : node.children("frame")) {
    // The count is checked before pushing, so the limit frame is still accepted and only one past
    // it fails.
    if (tile.animation.size() == kMaxAnimationFrames) {
      Fail(file, "tile " + std::to_string(tile.id) + " of tileset " + Quoted(tileset.name) +
                     " has more than " + std::to_string(kMaxAnimationFrames) + " frames");
    }
    TiledFrameC frame;
    // A fallback of -1 lies below the range's low end, so it can only mean the attribute is
    // missing.
    frame.tileId = Int(file, frameNode, "tileid", -1, 0, kMaxMapTiles);
    if (frame.tileId < 0)
      Fail(file, "a <frame> of tileset " + Quoted(tileset.name) + " has no tileid");
    // A missing duration is 0 ms.
    frame.durationMs = Int(file, frameNode, "duration", 0, 0, kMaxFrameMs);
    tile.animation.push_back(frame);
  }
}

// A frame names a tile of the same tileset; one past its tiles is refused, so the drawing never
// looks a frame up in a tileset that does not hold it.
void CheckAnimations(const std::string& file, const TiledTilesetC& tileset) {
  for (const TiledTileC& tile : tileset.tiles) {
    for (const TiledFrameC& frame : tile.animation) {
      // IdEnd is the larger of the tile count and one past the highest described tile, so frames
      // may name described tiles past an image's count.
      if (static_cast<std::uint32_t>(frame.tileId) < tileset.IdEnd()) continue;
      Fail(file, "tile " + std::to_string(tile.id) + " of tileset " + Quoted(tileset.name) +
                     " shows tile " + std::to_string(frame.tileId) +
                     " in its animation, which the tileset does not hold");
    }
  }
}

void Reader::ReadTilesetBody(const std::string& file, const pugi::xml_node& node,
                             TiledTilesetC& tileset) {
  tileset.name = node.attribute("name").value();
  // A fallback of 0 with a low bound of 1 means only a missing size reaches the check below. A
  // written "0" fails inside Int.
  tileset.tileWidth = Int(file, node, "tilewidth", 0, 1, kMaxTilePixels);
  tileset.tileHeight = Int(file, node, "tileheight", 0, 1, kMaxTilePixels);
  if (tileset.tileWidth == 0 || tileset.tileHeight == 0) {
    Fail(file, "tileset " + Quoted(tileset.name) + " has no tile size");
  }
  tileset.spacing = Int(file, node, "spacing", 0, 0, kMaxTilePixels);
  tileset.margin = Int(file, node, "margin", 0, 0, kMaxTilePixels);
  // -1 marks a count the file left out, to be derived from the image below.
  tileset.tileCount = Int(file, node, "tilecount", -1, 0, kMaxMapTiles);
  tileset.columns = Int(file, node, "columns", -1, 0, kMaxMapTiles);
  if (pugi::xml_node offset = node.child("tileoffset")) {
    tileset.offsetX = Int(file, offset, "x", 0, -kMaxTilePixels, kMaxTilePixels);
    tileset.offsetY = Int(file, offset, "y", 0, -kMaxTilePixels, kMaxTilePixels);
  }
  tileset.image = ReadImage(file, node.child("image"));
  // Old files leave out the counts: they follow from the image.
  if (!tileset.image.source.empty() && (tileset.columns < 0 || tileset.tileCount < 0)) {
    if (tileset.image.width <= 0 || tileset.image.height <= 0) ProbeImageSize(file, tileset.image);
    int step = tileset.tileWidth + tileset.spacing;
    // n tiles fit when n·tile + (n−1)·spacing + 2·margin ≤ width, so n = (width − 2·margin +
    // spacing) / (tile + spacing). With width 100, tile 32, spacing 2 and margin 0, that is 102 /
    // 34 = 3 columns.
    int columns = std::max(0, (tileset.image.width - 2 * tileset.margin + tileset.spacing) / step);
    int rows = std::max(0, (tileset.image.height - 2 * tileset.margin + tileset.spacing) /
                               (tileset.tileHeight + tileset.spacing));
    if (tileset.columns < 0) tileset.columns = columns;
    if (tileset.tileCount < 0) tileset.tileCount = columns * rows;
  }
  // A tileset with neither image nor counts ends with zero columns and zero tiles rather than -1.
  tileset.columns = std::max(tileset.columns, 0);
  tileset.tileCount = std::max(tileset.tileCount, 0);
  for (pugi::xml_node tileNode : node.children("tile")) {
    TiledTileC tile;
    tile.id = Int(file, tileNode, "id", -1, 0, kMaxMapTiles);
    if (tile.id < 0) Fail(file, "a <tile> of tileset " + Quoted(tileset.name) + " has no id");
    tile.type = tileNode.attribute("type") ? tileNode.attribute("type").value()
                                           : tileNode.attribute("class").value();
    tile.image = ReadImage(file, tileNode.child("image"));
    if (pugi::xml_node shapes = tileNode.child("objectgroup")) {
      for (pugi::xml_node shape : shapes.children("object")) {
        // Collision shapes are read as objects with SameGid, so they count toward the map's object
        // and point bounds.
        tile.collision.push_back(ReadObject(file, shape, &Reader::SameGid, nullptr));
      }
    }
    ReadAnimation(file, tileNode.child("animation"), tileset, tile);
    ReadProperties(file, tileNode, tile.properties);
    tileset.tiles.push_back(std::move(tile));
  }
  // Sorting by id is what TiledTilesetC::Tile's binary search and IdEnd's use of tiles.back() rely
  // on. Sorting also puts duplicates side by side for the scan below.
  std::stable_sort(tileset.tiles.begin(), tileset.tiles.end(),
                   [](const TiledTileC& a, const TiledTileC& b) { return a.id < b.id; });
  for (std::size_t i = 1; i < tileset.tiles.size(); ++i) {
    if (tileset.tiles[i].id == tileset.tiles[i - 1].id) {
      Fail(file, "tileset " + Quoted(tileset.name) + " describes tile " +
                     std::to_string(tileset.tiles[i].id) + " twice");
    }
  }
  // Animations are checked only after all tiles are read, because a frame may name a tile
  // described later in the file.
  CheckAnimations(file, tileset);
  // Properties come last, after the <tile> children.
  ReadProperties(file, node, tileset.properties);
}

// A <tileset> element of a map or template: embedded, or naming a .tsx file.
TiledTilesetC Reader::ReadTilesetElement(const std::string& file, const pugi::xml_node& node) {
  TiledTilesetC tileset;
  tileset.firstGid =
      static_cast<std::uint32_t>(Integer(file, node, "firstgid", 0, 1, TiledGidTile(~0u)));
  if (tileset.firstGid == 0) Fail(file, "a <tileset> has no firstgid");
  std::string_view source = node.attribute("source").value();
  if (source.empty()) {
    // An embedded tileset is read against `file`, so its images resolve beside the map or
    // template.
    ReadTilesetBody(file, node, tileset);
    return tileset;
  }
  tileset.source = Resolve(file, source);
  std::string bytes = ReadFile(tileset.source, file);
  pugi::xml_document document;
  // An external tileset's images and faults are relative to the .tsx file itself, not to the file
  // that named it.
  ReadTilesetBody(tileset.source, ParseXml(document, bytes, tileset.source, "tileset"), tileset);
  return tileset;
}

void Reader::AddTileset(const std::string& file, TiledTilesetC tileset) {
  for (const TiledTilesetC& other : map_.tilesets) {
    // Two tilesets at one firstgid would make TilesetOf's choice between them depend on order.
    if (other.firstGid == tileset.firstGid) {
      Fail(file, "two tilesets start at gid " + std::to_string(tileset.firstGid));
    }
  }
  // Inserting at upper_bound keeps the tilesets sorted by firstgid, which TilesetOf's binary
  // search needs.
  auto at =
      std::upper_bound(map_.tilesets.begin(), map_.tilesets.end(), tileset.firstGid,
                       [](std::uint32_t gid, const TiledTilesetC& t) { return gid < t.firstGid; });
  map_.tilesets.insert(at, std::move(tileset));
}

// A template's gid counts in its own tileset; the map may hold that tileset at another firstgid,
// or not at all (then it is added after the map's own).
struct TemplateTileset {
  // Points at Template's local path string, which outlives the ReadObject call that uses this
  // context.
  const std::string* file;
  // Null when the template has no <tileset>.
  const TiledTilesetC* tileset;
};

std::uint32_t Reader::TemplateGid(std::uint32_t gid, const void* context) {
  // An object without a tile keeps its gid, including any flag bits, unchanged.
  if (TiledGidTile(gid) == 0) return gid;
  const auto& from = *static_cast<const TemplateTileset*>(context);
  if (!from.tileset)
    Fail(*from.file, "the template's object has a gid but the template names no tileset");
  const TiledTilesetC& own = *from.tileset;
  std::uint32_t tile = TiledGidTile(gid);
  if (tile < own.firstGid)
    Fail(*from.file, "gid " + std::to_string(tile) + " is before the template's tileset");
  // Counted from the template's own firstgid: with firstgid 1, gid 5 is local tile 4.
  std::uint32_t local = tile - own.firstGid;
  const TiledTilesetC* inMap = nullptr;
  for (const TiledTilesetC& t : map_.tilesets) {
    // An embedded tileset has no source and so never matches. It is always added as a new tileset.
    if (!own.source.empty() && t.source == own.source) inMap = &t;
  }
  if (!inMap) {
    TiledTilesetC added = own;
    std::uint32_t next = 1;
    // The new tileset starts one past the highest gid any tileset covers. With a map tileset at
    // firstgid 1 whose IdEnd is 100, next is 101, and the local tile 4 above becomes gid 105.
    for (const TiledTilesetC& t : map_.tilesets) next = std::max(next, t.firstGid + t.IdEnd());
    added.firstGid = next;
    AddTileset(*from.file, std::move(added));
    // Its firstgid exceeds every other, so AddTileset inserted it last. Taking back() after the
    // insert also avoids a pointer left stale by reallocation.
    inMap = &map_.tilesets.back();
  }
  // Keeps firstgid plus local tile below the largest tile value, so the sum cannot reach into the
  // flag bits.
  if (local >= TiledGidTile(~0u) - inMap->firstGid)
    Fail(*from.file, "gid " + std::to_string(tile) + " is out of range");
  // The flip flags of the template's gid are kept, and only the tile part is renumbered.
  return (gid & kTiledFlagBits) | (inMap->firstGid + local);
}

const TiledObjectC& Reader::Template(const std::string& file, const std::string& source) {
  std::string path = Resolve(file, source);
  auto found = templates_.find(path);
  // A cached template comes back with its gids already renumbered. Each use reads the file once,
  // however many objects name it.
  if (found != templates_.end()) return *found->second;
  // A path already in the set is being read further up this same recursion.
  if (!readingTemplates_.insert(path).second)
    Fail(path, "the template names itself through its tileset");
  // Paths that grow at each level ("t/a.tx", then "t/d/t/a.tx" from the tileset "t/d/s.tsx")
  // never meet the same file twice; the depth ends them.
  if (templateDepth_ == kMaxTemplateDepth) {
    Fail(path, "templates are nested more than " + std::to_string(kMaxTemplateDepth) + " deep");
  }
  ++templateDepth_;
  std::string bytes = ReadFile(path, file);
  pugi::xml_document document;
  // The path is passed as the file, so the template's tileset and images resolve beside the .tx
  // file.
  pugi::xml_node root = ParseXml(document, bytes, path, "template");
  pugi::xml_node objectNode = root.child("object");
  if (!objectNode) Fail(path, "the template holds no <object>");
  // Refused outright, so a template's object never recurses into Template through its own
  // attribute.
  if (objectNode.attribute("template")) Fail(path, "a template's object names another template");
  std::unique_ptr<TiledTilesetC> tileset;
  if (pugi::xml_node tilesetNode = root.child("tileset")) {
    tileset = std::make_unique<TiledTilesetC>(ReadTilesetElement(path, tilesetNode));
  }
  // Both pointers refer to locals of this call, which outlive the ReadObject below.
  TemplateTileset context{&path, tileset.get()};
  auto object =
      std::make_unique<TiledObjectC>(ReadObject(path, objectNode, &Reader::TemplateGid, &context));
  readingTemplates_.erase(path);
  --templateDepth_;
  // The object is cached only after it is read completely. A fault leaves no half-read template in
  // the cache.
  return *templates_.emplace(path, std::move(object)).first->second;
}

std::vector<TiledPointC> ReadPoints(const std::string& file, std::string_view text) {
  std::vector<TiledPointC> points;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && text[at] == ' ') ++at;
    if (at == text.size()) break;
    std::size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    std::string pair(text.substr(at, end - at));
    std::size_t comma = pair.find(',');
    if (comma == std::string::npos) Fail(file, "a point is not 'x,y': " + Quoted(pair));
    std::string x = pair.substr(0, comma), y = pair.substr(comma + 1);
    // "0,0 10,5" gives two points. A pair without a comma, or with a non-number on either side, is
    // a fault.
    points.push_back(
        {NumberText(file, "points", x.c_str()), NumberText(file, "points", y.c_str())});
    // The check comes after the push, so the 65537th point is the one refused.
    if (points.size() > kMaxPoints)
      Fail(file, "a shape has more than " + std::to_string(kMaxPoints) + " points");
    at = end;
  }
  return points;
}

constexpr int kMaxTextPixels = 1 << 10;

TiledAlignE Align(const std::string& file, const pugi::xml_node& node, const char* name,
                  const char* start, const char* end) {
  std::string_view value = node.attribute(name).value();
  // A missing attribute is the start alignment: left or top.
  if (value.empty() || value == start) return TiledAlignE::kStart;
  if (value == "center") return TiledAlignE::kCentre;
  if (value == end) return TiledAlignE::kEnd;
  // "justify" is accepted only for the horizontal alignment. For valign it falls to the fault.
  if (value == "justify" && std::string_view(name) == "halign") return TiledAlignE::kJustify;
  // Fail does not return, so every path out of the function either returns or throws.
  Fail(file, std::string("attribute ") + name + " of <text> is not known: " + Quoted(value));
}

void ReadTextStyle(const std::string& file, const pugi::xml_node& node, TiledTextStyleC& style) {
  if (pugi::xml_attribute family = node.attribute("fontfamily")) style.fontFamily = family.value();
  // The current style values are the fallbacks, so defaults set in TiledTextStyleC, or a
  // template's style, survive missing attributes.
  style.pixelSize = Int(file, node, "pixelsize", style.pixelSize, 1, kMaxTextPixels);
  style.wrap = Flag(node, "wrap", style.wrap);
  style.bold = Flag(node, "bold", style.bold);
  style.italic = Flag(node, "italic", style.italic);
  style.underline = Flag(node, "underline", style.underline);
  style.strikeout = Flag(node, "strikeout", style.strikeout);
  if (pugi::xml_attribute color = node.attribute("color"))
    style.color = Color(file, "color", color.value());
  style.horizontal = Align(file, node, "halign", "left", "right");
  style.vertical = Align(file, node, "valign", "top", "bottom");
}

void Reader::ReadShape(const std::string& file, const pugi::xml_node& node, TiledObjectC& object) {
  // The first shape child found in this order wins. An object with both <ellipse> and <polygon> is
  // an ellipse.
  if (node.child("ellipse")) {
    object.shape = TiledShapeE::kEllipse;
  } else if (node.child("point")) {
    object.shape = TiledShapeE::kPoint;
  } else if (pugi::xml_node polygon = node.child("polygon")) {
    object.shape = TiledShapeE::kPolygon;
    object.points = ReadPoints(file, polygon.attribute("points").value());
    // Ids in these faults are the object's own, or its template's when the object sets none.
    if (object.points.size() < 3)
      Fail(file, "polygon of object " + std::to_string(object.id) + " has fewer than 3 points");
  } else if (pugi::xml_node polyline = node.child("polyline")) {
    object.shape = TiledShapeE::kPolyline;
    object.points = ReadPoints(file, polyline.attribute("points").value());
    if (object.points.size() < 2)
      Fail(file, "polyline of object " + std::to_string(object.id) + " has fewer than 2 points");
  } else if (pugi::xml_node text = node.child("text")) {
    object.shape = TiledShapeE::kText;
    object.text = text.text().get();
    ReadTextStyle(file, text, object.textStyle);
  } else {
    // Leaving the function early keeps whatever shape and points a template supplied.
    return;  // the template's shape, or a rectangle (a tile when it has a gid)
  }
  // A newly read shape drops the template's spare capacity, since map-wide points can be many.
  object.points.shrink_to_fit();
}

TiledObjectC Reader::ReadObject(const std::string& file, const pugi::xml_node& node,
                                std::uint32_t (Reader::*mapGid)(std::uint32_t, const void*),
                                const void* gidContext) {
  // The count grows before anything is read, so template objects and tile collision shapes count
  // toward maxObjects as well.
  if (++objects_ > options_.maxObjects) {
    Fail(file, "the map holds more than " + std::to_string(options_.maxObjects) + " objects");
  }
  TiledObjectC object;
  if (pugi::xml_attribute source = node.attribute("template"))
    object = Template(file, source.value());
  object.id = Int(file, node, "id", object.id, 0, 0x7fffffff);
  if (auto name = node.attribute("name")) object.name = name.value();
  if (auto type = node.attribute("type")) object.type = type.value();
  // "class" is read after "type", so it wins when an object has both.
  if (auto type = node.attribute("class")) object.type = type.value();
  object.x = Number(file, node, "x", object.x);
  object.y = Number(file, node, "y", object.y);
  object.width = Number(file, node, "width", object.width);
  object.height = Number(file, node, "height", object.height);
  object.rotation = Number(file, node, "rotation", object.rotation);
  object.visible = Flag(node, "visible", object.visible);
  if (node.attribute("gid")) {
    // The gid is only mapped when present, so an object keeps its template's already-mapped gid
    // otherwise.
    auto gid = static_cast<std::uint32_t>(Integer(file, node, "gid", 0, 0, 0xffffffffLL));
    object.gid = (this->*mapGid)(gid, gidContext);
  }
  ReadShape(file, node, object);
  // A template's shape is copied into each object that uses it: the copies count.
  if (object.points.size() > options_.maxMapPoints - mapPoints_) {
    Fail(file,
         "the map's shapes hold more than " + std::to_string(options_.maxMapPoints) + " points");
  }
  mapPoints_ += object.points.size();
  // A gid makes the object a tile whatever shape it or its template gave.
  if (TiledGidTile(object.gid) != 0) object.shape = TiledShapeE::kTile;
  ReadProperties(file, node, object.properties);
  return object;
}

// ---- Layer data

// How a <data> element writes its cells: <tile> elements (no encoding), csv, or base64 of
// little-endian 32-bit gids, the last alone perhaps compressed.
enum class CellEncodingE { kXmlTiles, kCsv, kBase64 };
enum class CellCompressionE { kNone, kZlib, kGzip };

// The empty name maps a missing encoding attribute to <tile> elements, since a missing attribute
// reads as "".
const std::pair<const char*, CellEncodingE> kCellEncodings[] = {
    {"", CellEncodingE::kXmlTiles},
    {"csv", CellEncodingE::kCsv},
    {"base64", CellEncodingE::kBase64},
};
// Likewise a missing compression attribute reads as "" and means no compression.
const std::pair<const char*, CellCompressionE> kCellCompressions[] = {
    {"", CellCompressionE::kNone},
    {"zlib", CellCompressionE::kZlib},
    {"gzip", CellCompressionE::kGzip},
};

struct CellFormatC {
  CellEncodingE encoding = CellEncodingE::kXmlTiles;
  CellCompressionE compression = CellCompressionE::kNone;
  // It views the attribute text inside the XML document, which must stay loaded while the format
  // is used.
  std::string_view compressionName;  // for the texts of faults
};

// The encoding is read once from <data>; an infinite map's chunks inside it share it.
CellFormatC ReadCellFormat(const std::string& file, const pugi::xml_node& data,
                           const std::string& where) {
  std::string_view encoding = data.attribute("encoding").value();
  std::string_view compression = data.attribute("compression").value();
  const CellEncodingE* knownEncoding = FindNamed(kCellEncodings, encoding);
  if (!knownEncoding) {
    Fail(file,
         where + ": encoding " + Quoted(encoding) + " is not supported (csv, base64 or none)");
  }
  CellFormatC format{*knownEncoding, CellCompressionE::kNone, compression};
  // Compression is checked against the encoding before the compression's own name.
  // "compression='foo'" on csv reports the csv rule first.
  if (!compression.empty() && format.encoding == CellEncodingE::kXmlTiles)
    Fail(file, where + ": compression " + Quoted(compression) + " without an encoding");
  if (!compression.empty() && format.encoding == CellEncodingE::kCsv)
    Fail(file, where + ": csv data cannot be compressed");
  const CellCompressionE* knownCompression = FindNamed(kCellCompressions, compression);
  if (!knownCompression) {
    Fail(file,
         where + ": compression " + Quoted(compression) + " is not supported (zlib, gzip or none)");
  }
  format.compression = *knownCompression;
  return format;
}

// The cells one <data> or <chunk> must hold, and what its faults name.
struct CellsC {
  // Both members are references: a CellsC must not outlive the strings it was built from.
  const std::string& file;
  const std::string& where;  // "layer 'ground'", or with " chunk (x, y)" after it
  // The number of cells the element must hold, from the layer's or chunk's width times height.
  std::size_t count;

  [[noreturn]] void WrongCount(std::size_t found) const {
    Fail(file, where + " holds " + std::to_string(found) + " tiles where it has " +
                   std::to_string(count));
  }
};

std::vector<std::uint32_t> DecodeXmlTiles(const CellsC& cells, const pugi::xml_node& node) {
  std::vector<std::uint32_t> gids;
  gids.reserve(cells.count);
  for (pugi::xml_node tile : node.children("tile")) {
    // Stopping at one past the count keeps a flood of <tile> elements from growing the vector
    // beyond its reserve.
    if (gids.size() == cells.count) cells.WrongCount(cells.count + 1);
    // A <tile> without gid is an empty cell (0).
    gids.push_back(
        static_cast<std::uint32_t>(Integer(cells.file, tile, "gid", 0, 0, 0xffffffffLL)));
  }
  return gids;
}

std::vector<std::uint32_t> DecodeCsv(const CellsC& cells, std::string_view text) {
  std::vector<std::uint32_t> gids;
  gids.reserve(cells.count);
  auto notIds = [&] {
    Fail(cells.file, cells.where + ": csv data holds something other than tile ids");
  };
  std::size_t at = 0;
  auto skipSpace = [&] {
    while (at < text.size() &&
           (text[at] == ' ' || text[at] == '\n' || text[at] == '\r' || text[at] == '\t'))
      ++at;
  };
  // Ids, each but the last followed by a comma; a comma after the last is allowed too.
  for (skipSpace(); at < text.size(); skipSpace()) {
    std::uint64_t value = 0;
    std::size_t digits = 0;
    // At most 11 digits are taken, enough to exceed 0xffffffff without overflowing 64 bits. A
    // longer number leaves a digit that then fails as a missing comma.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 11) {
      value = value * 10 + static_cast<std::uint64_t>(text[at++] - '0');
      ++digits;
    }
    // Also catches an empty field: "1,,2" reaches a comma with no digits.
    if (digits == 0 || value > 0xffffffffULL) notIds();
    if (gids.size() == cells.count) cells.WrongCount(cells.count + 1);
    gids.push_back(static_cast<std::uint32_t>(value));
    skipSpace();
    // After a value only a comma or the end may follow. "1,2,3," is accepted, and "1 2" is not.
    if (at < text.size() && text[at++] != ',') notIds();
  }
  return gids;
}

// The gids' bytes are inflated into the cells themselves, not into a growing string of the
// layer's size first: a big empty layer takes its cells' memory once, not twice and more.
std::vector<std::uint32_t> DecodeBase64Cells(const CellsC& cells, std::string_view text,
                                             const CellFormatC& format) {
  std::string raw;
  if (!DecodeBase64(text, raw)) Fail(cells.file, cells.where + ": the base64 data is malformed");
  // One gid more than the cells, so a stream one byte too long is told from a right one.
  std::vector<std::uint32_t> gids(cells.count + 1);
  // For 4 cells the buffer is 17 bytes. A right stream gives 16, a 17-byte one is caught by the
  // remainder check, and one of 20 or more stops in InflateInto as too large.
  std::span<char> bytes(reinterpret_cast<char*>(gids.data()), cells.count * 4 + 1);
  std::size_t size = raw.size();
  if (format.compression == CellCompressionE::kNone) {
    // Copying at most the buffer keeps an oversized raw block in bounds, while `size` keeps the
    // true length so the checks below still refuse it.
    std::memcpy(bytes.data(), raw.data(), std::min(size, bytes.size()));
  } else {
    std::string_view name = format.compressionName;
    switch (InflateInto(raw, bytes, size)) {
      case InflateResultE::kOk: break;
      case InflateResultE::kTooLarge:
        Fail(cells.file, cells.where + ": the " + std::string(name) +
                             " data inflates past the layer's " + std::to_string(cells.count) +
                             " tiles");
      case InflateResultE::kCorrupt:
        Fail(cells.file,
             cells.where + ": the " + std::string(name) + " data is corrupt or cut short");
    }
  }
  if (size % 4 != 0) {
    Fail(cells.file, cells.where + " holds " + std::to_string(size) + " bytes, not whole tile ids");
  }
  // WrongCount reports the count the data really held, so the fault says how far off it is.
  if (size / 4 != cells.count) cells.WrongCount(size / 4);
  gids.pop_back();
  // The gids are little-endian in the file. On a big-endian host each word is byte-swapped, and on
  // little-endian hosts the block vanishes at compile time.
  if constexpr (std::endian::native == std::endian::big) {
    for (std::uint32_t& gid : gids) {
      gid = (gid >> 24) | (gid >> 8 & 0xff00u) | (gid << 8 & 0xff0000u) | (gid << 24);
    }
  }
  return gids;
}

// The cells of a <data> or <chunk> element, exactly as many as it must hold.
std::vector<std::uint32_t> DecodeCells(const CellsC& cells, const pugi::xml_node& node,
                                       const CellFormatC& format) {
  std::vector<std::uint32_t> gids;
  switch (format.encoding) {
    case CellEncodingE::kXmlTiles: gids = DecodeXmlTiles(cells, node); break;
    case CellEncodingE::kCsv: gids = DecodeCsv(cells, node.text().get()); break;
    case CellEncodingE::kBase64: gids = DecodeBase64Cells(cells, node.text().get(), format); break;
  }
  // The decoders only stop at one past the count. Too few cells are caught here.
  if (gids.size() != cells.count) cells.WrongCount(gids.size());
  return gids;
}

void Reader::CheckMapCells(const std::string& file, std::size_t more) const {
  // Written as a subtraction so it cannot overflow. It relies on mapCells_ never passing
  // maxMapCells.
  if (more > options_.maxMapCells - mapCells_) {
    Fail(file,
         "the map's layers hold more than " + std::to_string(options_.maxMapCells) + " tiles");
  }
}

void Reader::ReadTileData(const std::string& file, const pugi::xml_node& layerNode,
                          TiledLayerC& layer) {
  std::string where = "layer " + Quoted(layer.name);
  pugi::xml_node data = layerNode.child("data");
  if (!data) Fail(file, where + " has no <data>");
  // Read once per layer, so every chunk of an infinite map shares the layer's encoding.
  const CellFormatC format = ReadCellFormat(file, data, where);
  auto tooMany = [&](const char* verb) {
    Fail(file,
         where + " " + verb + " more than " + std::to_string(options_.maxLayerCells) + " tiles");
  };
  if (!map_.infinite) {
    // A finite layer's size defaults to the map's.
    layer.width = Int(file, layerNode, "width", map_.width, 0, kMaxMapTiles);
    layer.height = Int(file, layerNode, "height", map_.height, 0, kMaxMapTiles);
    std::size_t cells =
        static_cast<std::size_t>(layer.width) * static_cast<std::size_t>(layer.height);
    // The layer bound is checked before decoding, so a huge declared size fails before any memory
    // is taken.
    if (cells > options_.maxLayerCells) tooMany("has");
    CheckMapCells(file, cells);
    // Cells are charged before decoding, so the bound also holds across layers.
    mapCells_ += cells;
    layer.gids = DecodeCells({file, where, cells}, data, format);
    return;
  }
  // Infinite maps: the chunks are joined into the rectangle that bounds them.
  struct Chunk {
    int x, y, width, height;
    std::vector<std::uint32_t> gids;
  };
  std::vector<Chunk> chunks;
  // These are long long because a chunk's x plus its width can exceed int.
  long long left = 0, top = 0, right = 0, bottom = 0;
  std::size_t total = 0;
  for (pugi::xml_node chunkNode : data.children("chunk")) {
    Chunk chunk;
    chunk.x = Int(file, chunkNode, "x", 0, -kMaxMapTiles, kMaxMapTiles);
    chunk.y = Int(file, chunkNode, "y", 0, -kMaxMapTiles, kMaxMapTiles);
    chunk.width = Int(file, chunkNode, "width", 0, 0, kMaxMapTiles);
    chunk.height = Int(file, chunkNode, "height", 0, 0, kMaxMapTiles);
    std::size_t cells =
        static_cast<std::size_t>(chunk.width) * static_cast<std::size_t>(chunk.height);
    total += cells;
    // The running total stops a layer of many small chunks before it decodes them all.
    if (cells > options_.maxLayerCells || total > options_.maxLayerCells) tooMany("has");
    // The layer's own running total is checked against the map's room. It is charged only once,
    // after the last chunk.
    CheckMapCells(file, total);
    std::string chunkWhere =
        where + " chunk (" + std::to_string(chunk.x) + ", " + std::to_string(chunk.y) + ")";
    chunk.gids = DecodeCells({file, chunkWhere, cells}, chunkNode, format);
    if (chunks.empty()) {
      // The first chunk sets the rectangle, so chunks that all lie at negative coordinates do not
      // stretch it out to (0, 0).
      left = chunk.x, top = chunk.y, right = chunk.x + chunk.width, bottom = chunk.y + chunk.height;
    } else {
      left = std::min<long long>(left, chunk.x), top = std::min<long long>(top, chunk.y);
      right = std::max<long long>(right, chunk.x + chunk.width);
      bottom = std::max<long long>(bottom, chunk.y + chunk.height);
    }
    chunks.push_back(std::move(chunk));
  }
  // With no chunks every bound stays 0, and the layer ends with no cells and origin (0, 0).
  std::size_t cells =
      static_cast<std::size_t>(right - left) * static_cast<std::size_t>(bottom - top);
  if (cells > options_.maxLayerCells) tooMany("spans");
  // Sparse chunks cost their joined rectangle; overlapping ones what was decoded.
  CheckMapCells(file, std::max(cells, total));
  // Chunks 16×16 at (0, 0) and (32, 0) span 48×16, so 768 cells are charged though 512 were
  // decoded. Two 16×16 chunks both at (0, 0) are charged 512.
  mapCells_ += std::max(cells, total);
  layer.originX = static_cast<int>(left), layer.originY = static_cast<int>(top);
  layer.width = static_cast<int>(right - left), layer.height = static_cast<int>(bottom - top);
  // Cells no chunk covers stay 0, the empty tile.
  layer.gids.assign(cells, 0);
  for (const Chunk& chunk : chunks) {
    for (int row = 0; row < chunk.height; ++row) {
      for (int column = 0; column < chunk.width; ++column) {
        // Chunks are copied in file order, so where two overlap the later one's cells win.
        std::size_t to =
            static_cast<std::size_t>(chunk.y - top + row) * static_cast<std::size_t>(layer.width) +
            static_cast<std::size_t>(chunk.x - left + column);
        layer.gids[to] =
            chunk.gids[static_cast<std::size_t>(row) * static_cast<std::size_t>(chunk.width) +
                       static_cast<std::size_t>(column)];
      }
    }
  }
}

// ---- Layers

void Reader::ReadLayers(const std::string& file, const pugi::xml_node& parent,
                        const TiledLayerC& group, int depth) {
  // Checked on entry, so groups nested deeper than the limit fail before their children are read.
  if (depth > kMaxGroupDepth)
    Fail(file, "groups are nested more than " + std::to_string(kMaxGroupDepth) + " deep");
  for (pugi::xml_node node : parent.children()) {
    std::string_view element = node.name();
    bool isGroup = element == "group";
    // Other children, such as <properties>, are skipped here.
    if (!isGroup && element != "layer" && element != "objectgroup" && element != "imagelayer")
      continue;
    TiledLayerC layer;
    layer.id = Int(file, node, "id", 0, 0, 0x7fffffff);
    layer.name = node.attribute("name").value();
    layer.group = group.group;
    // A group's own values fold into each child's. A group at opacity 0.5 holding a layer at 0.4
    // gives 0.2. Offsets add, parallax multiplies and visibility must hold at every level.
    layer.opacity = group.opacity * std::clamp(Number(file, node, "opacity", 1), 0.0, 1.0);
    layer.visible = group.visible && Flag(node, "visible", true);
    layer.offsetX = group.offsetX + Number(file, node, "offsetx", 0);
    layer.offsetY = group.offsetY + Number(file, node, "offsety", 0);
    layer.parallaxX = group.parallaxX * Number(file, node, "parallaxx", 1);
    layer.parallaxY = group.parallaxY * Number(file, node, "parallaxy", 1);
    // The nearest tint wins: a layer's own tint replaces its group's rather than mixing with it.
    layer.tint = node.attribute("tintcolor")
                     ? Color(file, "tintcolor", node.attribute("tintcolor").value())
                     : group.tint;
    ReadProperties(file, node, layer.properties);
    if (isGroup) {
      // Group names join with '/', so layer "c" in group "b" inside group "a" carries the group
      // "a/b". Groups themselves never reach map_.layers.
      layer.group += (layer.group.empty() ? "" : "/") + layer.name;
      ReadLayers(file, node, layer, depth + 1);
      continue;
    }
    if (element == "layer") {
      layer.kind = TiledLayerKindE::kTiles;
      ReadTileData(file, node, layer);
    } else if (element == "objectgroup") {
      layer.kind = TiledLayerKindE::kObjects;
      // Any value but "index" leaves the flag false.
      layer.drawInFileOrder = std::string_view(node.attribute("draworder").value()) == "index";
      for (pugi::xml_node objectNode : node.children("object")) {
        layer.objects.push_back(ReadObject(file, objectNode, &Reader::SameGid, nullptr));
      }
    } else {
      layer.kind = TiledLayerKindE::kImage;
      layer.image = ReadImage(file, node.child("image"));
      layer.repeatX = Flag(node, "repeatx", false);
      layer.repeatY = Flag(node, "repeaty", false);
    }
    // Layers are appended as they are met, child before following sibling, so the file's drawing
    // order is kept after flattening.
    map_.layers.push_back(std::move(layer));
  }
}

void Reader::CheckGids() {
  // A gid whose tile number falls past every tileset's IdEnd, or before the first firstgid, is
  // refused.
  auto check = [&](std::uint32_t gid, const std::string& where) {
    if (TiledGidTile(gid) != 0 && !map_.TilesetOf(gid)) {
      // Faults name the map file, since by now every gid is in the map's numbering.
      Fail(map_.path,
           where + " uses gid " + std::to_string(TiledGidTile(gid)) + ", past every tileset");
    }
  };
  for (const TiledLayerC& layer : map_.layers) {
    for (std::size_t i = 0; i < layer.gids.size(); ++i) {
      if (TiledGidTile(layer.gids[i]) == 0) continue;
      // The cell's position is recovered from its index. The max guards the division, though a
      // zero-width layer holds no cells.
      std::size_t width = static_cast<std::size_t>(std::max(layer.width, 1));
      check(layer.gids[i], "layer " + Quoted(layer.name) + " at tile (" +
                               std::to_string(i % width) + ", " + std::to_string(i / width) + ")");
    }
    // Only layer objects are checked. Their gids, template ones included, are all in the map's
    // numbering.
    for (const TiledObjectC& object : layer.objects)
      check(object.gid, "object " + std::to_string(object.id));
  }
}

// The rows must follow TiledOrientationE's order, since TiledOrientationName indexes this table by
// the enum's value.
const std::pair<const char*, TiledOrientationE> kOrientations[] = {
    {"orthogonal", TiledOrientationE::kOrthogonal},
    {"isometric", TiledOrientationE::kIsometric},
    {"staggered", TiledOrientationE::kStaggered},
    {"hexagonal", TiledOrientationE::kHexagonal},
};

const std::pair<const char*, TiledRenderOrderE> kRenderOrders[] = {
    {"right-down", TiledRenderOrderE::kRightDown},
    {"right-up", TiledRenderOrderE::kRightUp},
    {"left-down", TiledRenderOrderE::kLeftDown},
    {"left-up", TiledRenderOrderE::kLeftUp},
};

void Reader::ReadMap(std::string_view bytes, const std::string& path) {
  map_.path = path;
  pugi::xml_document document;
  pugi::xml_node root = ParseXml(document, bytes, path, "map");
  std::string_view orientation = root.attribute("orientation").value();
  const TiledOrientationE* known = FindNamed(kOrientations, orientation);
  // A missing orientation reads as "" and is refused too.
  if (!known) Fail(path, "orientation " + Quoted(orientation) + " is not known");
  map_.orientation = *known;
  // An order the editor does not know draws as its default does.
  if (const TiledRenderOrderE* order =
          FindNamed(kRenderOrders, root.attribute("renderorder").value()))
    map_.renderOrder = *order;
  map_.infinite = Flag(root, "infinite", false);
  map_.width = Int(path, root, "width", 0, 0, kMaxMapTiles);
  map_.height = Int(path, root, "height", 0, 0, kMaxMapTiles);
  map_.tileWidth = Int(path, root, "tilewidth", 0, 1, kMaxTilePixels);
  map_.tileHeight = Int(path, root, "tileheight", 0, 1, kMaxTilePixels);
  // As in ReadTilesetBody, only a missing size reaches this test. A written 0 fails inside Int.
  if (map_.tileWidth == 0 || map_.tileHeight == 0) Fail(path, "the map has no tile size");
  map_.staggerX = std::string_view(root.attribute("staggeraxis").value()) == "x";
  map_.staggerEven = std::string_view(root.attribute("staggerindex").value()) == "even";
  map_.hexSideLength = Int(path, root, "hexsidelength", 0, 0, kMaxTilePixels);
  map_.parallaxOriginX = Number(path, root, "parallaxoriginx", 0);
  map_.parallaxOriginY = Number(path, root, "parallaxoriginy", 0);
  if (pugi::xml_attribute background = root.attribute("backgroundcolor")) {
    map_.background = Color(path, "backgroundcolor", background.value());
  }
  ReadProperties(path, root, map_.properties);
  // Tilesets are read before any layer, so TemplateGid can place a template's tileset after every
  // one the map declares.
  for (pugi::xml_node node : root.children("tileset"))
    AddTileset(path, ReadTilesetElement(path, node));
  // A default layer is the root "group": empty path, and whatever opacity, visibility, offsets,
  // parallax and tint TiledLayerC starts with.
  ReadLayers(path, root, TiledLayerC{}, 0);
  // This comes last because templates may add tilesets while the layers are read.
  CheckGids();
}

}  // namespace

// ---- The model's own queries

const TiledTileC* TiledTilesetC::Tile(int localId) const {
  // A binary search, which relies on tiles being sorted by id, as ReadTilesetBody leaves them.
  auto at = std::lower_bound(tiles.begin(), tiles.end(), localId,
                             [](const TiledTileC& tile, int id) { return tile.id < id; });
  return at != tiles.end() && at->id == localId ? &*at : nullptr;
}

std::uint32_t TiledTilesetC::IdEnd() const {
  std::uint32_t end = static_cast<std::uint32_t>(tileCount);
  // With tileCount 10 and tiles described up to id 14, the end is 15.
  if (!tiles.empty()) end = std::max(end, static_cast<std::uint32_t>(tiles.back().id) + 1);
  return end;
}

const TiledTilesetC* TiledMapC::TilesetOf(std::uint32_t gid) const {
  std::uint32_t tile = TiledGidTile(gid);
  if (tile == 0) return nullptr;
  // The first tileset starting after the tile is found, and the one before it is the candidate.
  // With tilesets at 1 (IdEnd 50) and 101, gid 75 lands in the first but 74 ≥ 50, so no tileset
  // holds it.
  auto after =
      std::upper_bound(tilesets.begin(), tilesets.end(), tile,
                       [](std::uint32_t id, const TiledTilesetC& t) { return id < t.firstGid; });
  if (after == tilesets.begin()) return nullptr;
  const TiledTilesetC& tileset = *(after - 1);
  return tile - tileset.firstGid < tileset.IdEnd() ? &tileset : nullptr;
}

const TiledPropertyC* FindTiledProperty(const std::vector<TiledPropertyC>& properties,
                                        std::string_view name) {
  for (const TiledPropertyC& property : properties) {
    if (property.name == name) return &property;
  }
  return nullptr;
}

const char* TiledShapeName(TiledShapeE shape) {
  // Indexed by TiledShapeE's value, so the names must follow the enum's order.
  static const char* const kNames[] = {"rectangle", "ellipse", "point", "polygon",
                                       "polyline",  "tile",    "text"};
  return kNames[static_cast<int>(shape)];
}

const char* TiledOrientationName(TiledOrientationE orientation) {
  return kOrientations[static_cast<int>(orientation)].first;
}

const char* TiledLayerKindName(TiledLayerKindE kind) {
  // Indexed by TiledLayerKindE's value, in its order.
  static const char* const kNames[] = {"tiles", "objects", "image"};
  return kNames[static_cast<int>(kind)];
}

bool ParseTiledMap(std::string_view bytes, const std::string& path, TiledMapC& map,
                   std::string& error, const TiledLoadOptionsC& options) {
  // The map is reset first, so nothing from an earlier load mixes in.
  map = TiledMapC{};
  try {
    Reader reader(options, map);
    // Declared inside the try, so it outlives ReadMap, whose `bytes` view points into it.
    std::string inflated;
    if (IsGzip(bytes)) {
      inflated = Gunzip(path, bytes, options.maxFileBytes);
      // This covers a whole .tmx.gz given as bytes. LoadTiledMap's ReadFile has already inflated
      // one, so the check is false then.
      bytes = inflated;
    }
    reader.ReadMap(bytes, path);
    return true;
  } catch (const MapFault& fault) {
    error = fault.text;
  } catch (const std::bad_alloc&) {
    // A declared size within every bound can still be more than memory holds. That surfaces here
    // as a normal failure.
    error = path + ": out of memory";
  }
  // A failed parse leaves an empty map, never a half-read one.
  map = TiledMapC{};
  return false;
}

bool LoadTiledMap(const std::string& path, TiledMapC& map, std::string& error,
                  const TiledLoadOptionsC& options) {
  std::string bytes;
  try {
    // A Reader is used here only for its file reading, with the same callback, ".gz" fallback and
    // size bound as the files the map names.
    bytes = Reader(options, map).ReadFile(path, "");
  } catch (const MapFault& fault) {
    // The map is reset here too, because ParseTiledMap, which would reset it, is not reached on
    // this path.
    map = TiledMapC{};
    error = fault.text;
    return false;
  }
  return ParseTiledMap(bytes, path, map, error, options);
}
