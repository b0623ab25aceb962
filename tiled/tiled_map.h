#pragma once
// A map drawn in the Tiled editor, as its files say it: the map, its tilesets (embedded or
// external .tsx), its layers and objects (templates from .tx files already applied), with every
// custom property kept as text. Maps and the files they name may be gzip-compressed (.tmx.gz, as
// Debian ships the editor's examples); a named file that is missing is looked for once more with
// ".gz" appended.
//
// This folder only reads: it knows nothing of the engine, draws nothing and prints nothing. A map
// that cannot be read whole gives one error text that names the file and what is wrong; the
// caller decides where that text goes. Everything read from a file is bounded (file sizes, layer
// cells, inflated bytes, nesting) and so is the whole map (its cells, objects and points), so a
// hostile file costs at most those bounds.
//
// Coordinates are the editor's pixels, y downwards, as in the file. Global tile ids (gids) keep
// their flip flags in the top bits; TiledGidTile() strips them.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::uint32_t kTiledFlipHorizontal = 0x80000000u;
inline constexpr std::uint32_t kTiledFlipVertical = 0x40000000u;
inline constexpr std::uint32_t kTiledFlipDiagonal = 0x20000000u;
inline constexpr std::uint32_t kTiledRotateHexagonal120 = 0x10000000u;
inline constexpr std::uint32_t kTiledFlagBits = 0xF0000000u;

inline constexpr std::uint32_t TiledGidTile(std::uint32_t gid) { return gid & ~kTiledFlagBits; }

struct TiledPropertyC {
  std::string name;
  std::string type;   // "string" when the file names none
  std::string value;  // as written; a multi-line string's text
};

struct TiledColorC {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;  // a = 0: no colour given
};

struct TiledImageC {
  std::string source;  // resolved against the file that names it
  int width = 0;       // 0 when the file does not say
  int height = 0;
  bool hasTransparentColor = false;
  TiledColorC transparentColor;
};

struct TiledPointC {
  double x = 0, y = 0;
};

enum class TiledShapeE { kRectangle, kEllipse, kPoint, kPolygon, kPolyline, kTile, kText };

enum class TiledAlignE { kStart, kCentre, kEnd, kJustify };  // left / top, centre, right / bottom

// How a text object's text is set, with the editor's defaults.
struct TiledTextStyleC {
  std::string fontFamily = "sans-serif";
  int pixelSize = 16;
  bool wrap = false, bold = false, italic = false, underline = false, strikeout = false;
  TiledColorC color{0, 0, 0, 255};
  TiledAlignE horizontal = TiledAlignE::kStart;
  TiledAlignE vertical = TiledAlignE::kStart;
};

struct TiledObjectC {
  int id = 0;
  std::string name;
  std::string type;  // the "type" (or newer "class") attribute
  TiledShapeE shape = TiledShapeE::kRectangle;
  double x = 0, y = 0, width = 0, height = 0;
  double rotation = 0;    // degrees, clockwise
  std::uint32_t gid = 0;  // tile objects: the map's gid with flags
  bool visible = true;
  std::vector<TiledPointC> points;  // polygons and polylines, relative to (x, y)
  std::string text;                 // text objects, UTF-8
  TiledTextStyleC textStyle;
  std::vector<TiledPropertyC> properties;
};

// One frame of a tile's animation: a tile of the same tileset shown for a time.
struct TiledFrameC {
  int tileId = 0;  // local to the tileset
  int durationMs = 0;
};

struct TiledTileC {
  int id = 0;  // local to its tileset
  std::string type;
  TiledImageC image;                    // image-collection tilesets
  std::vector<TiledFrameC> animation;   // empty: the tile does not move
  std::vector<TiledObjectC> collision;  // the tile's collision shapes, in the tile's pixels
  std::vector<TiledPropertyC> properties;
};

struct TiledTilesetC {
  std::uint32_t firstGid = 0;
  std::string name;
  std::string source;  // the external file it came from, resolved; empty when embedded
  int tileWidth = 0, tileHeight = 0;
  int spacing = 0, margin = 0;
  int tileCount = 0;
  int columns = 0;
  int offsetX = 0, offsetY = 0;   // <tileoffset>
  TiledImageC image;              // empty source for an image-collection tileset
  std::vector<TiledTileC> tiles;  // only the tiles the file describes, by rising id
  std::vector<TiledPropertyC> properties;

  // The tile entry of a local id, or null when the file says nothing about it.
  const TiledTileC* Tile(int localId) const;
  // One past the highest local id that belongs to this tileset.
  std::uint32_t IdEnd() const;
};

enum class TiledLayerKindE { kTiles, kObjects, kImage };

// Group layers are flattened: each layer carries what its groups add (offsets, parallax factors
// and opacity multiplied through, hidden when any group is hidden) and its group path in `group`.
struct TiledLayerC {
  TiledLayerKindE kind = TiledLayerKindE::kTiles;
  int id = 0;
  std::string name;
  std::string group;  // "outer/inner" for layers inside groups
  double opacity = 1;
  bool visible = true;
  double offsetX = 0, offsetY = 0;
  double parallaxX = 1, parallaxY = 1;
  TiledColorC tint;
  // Tile layers: width x height gids, rows top first, starting at cell (originX, originY)
  // (not 0 only for infinite maps, whose chunks are joined into one rectangle).
  int width = 0, height = 0;
  int originX = 0, originY = 0;
  std::vector<std::uint32_t> gids;
  std::vector<TiledObjectC> objects;  // object layers, in the file's order
  bool drawInFileOrder = false;       // draworder "index"; otherwise the editor draws by rising y
  TiledImageC image;                  // image layers
  bool repeatX = false, repeatY = false;
  std::vector<TiledPropertyC> properties;
};

enum class TiledOrientationE { kOrthogonal, kIsometric, kStaggered, kHexagonal };
// The order the editor draws a tile layer's cells in on orthogonal maps, always row by row: rows
// from the top or the bottom, each from the left or the right. A later cell is drawn over an
// earlier one where tiles larger than the grid overlap.
enum class TiledRenderOrderE { kRightDown, kRightUp, kLeftDown, kLeftUp };

struct TiledMapC {
  std::string path;
  TiledOrientationE orientation = TiledOrientationE::kOrthogonal;
  TiledRenderOrderE renderOrder = TiledRenderOrderE::kRightDown;
  int width = 0, height = 0;  // in tiles
  int tileWidth = 0, tileHeight = 0;
  // Staggered and hexagonal maps: which axis is staggered, whether the even rows or columns are
  // the shifted ones, and the length of a hexagon's flat side (0 on staggered maps).
  bool staggerX = false, staggerEven = false;
  int hexSideLength = 0;
  bool infinite = false;
  // The map point at which the view shows every layer where its offsets put it, whatever its
  // parallax factors; elsewhere a layer stands (1 - factor) x (view centre - origin) off.
  double parallaxOriginX = 0, parallaxOriginY = 0;
  TiledColorC background;
  std::vector<TiledTilesetC> tilesets;  // by rising firstGid
  std::vector<TiledLayerC> layers;      // in drawing order, groups flattened
  std::vector<TiledPropertyC> properties;

  // The tileset a gid (flags allowed) belongs to, or null for gid 0 or a gid past them all.
  const TiledTilesetC* TilesetOf(std::uint32_t gid) const;
};

// Reads one whole file: false with an error text when it cannot. The default reads from disk;
// tests and the fuzz target give their own.
using TiledFileReader =
    std::function<bool(const std::string& path, std::string& bytes, std::string& error)>;

struct TiledLoadOptionsC {
  TiledFileReader readFile;  // empty: read from disk (with the ".gz" fallback)
  std::size_t maxFileBytes = std::size_t{64} << 20;  // a file, before and after gunzip
  std::size_t maxLayerCells = std::size_t{1} << 24;  // cells of one tile layer
  std::size_t maxObjects = std::size_t{1} << 20;     // objects of the whole map
  std::size_t maxMapCells = std::size_t{1} << 25;    // cells of all tile layers together
  std::size_t maxMapPoints = std::size_t{1} << 22;   // points of all shapes, templates' copies too
};

// Loads a map and what it names. False and `error` ("<file>: <what is wrong>") when anything of
// it cannot be read; `map` is then left empty.
bool LoadTiledMap(const std::string& path, TiledMapC& map, std::string& error,
                  const TiledLoadOptionsC& options = {});

// The same from a map's bytes in memory; files it names are read through `options.readFile`
// against the folder of `path`.
bool ParseTiledMap(std::string_view bytes, const std::string& path, TiledMapC& map,
                   std::string& error, const TiledLoadOptionsC& options = {});

// A property by name, or null.
const TiledPropertyC* FindTiledProperty(const std::vector<TiledPropertyC>& properties,
                                        std::string_view name);

const char* TiledShapeName(TiledShapeE shape);
const char* TiledLayerKindName(TiledLayerKindE kind);
const char* TiledOrientationName(TiledOrientationE orientation);
