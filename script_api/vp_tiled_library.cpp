// Maps drawn in the Tiled editor, loaded into an area: `VpLoadTiledMap` reads the map (tiled/),
// makes one actor for it and, for every drawn tile, tile object and image layer, one object with
// a sprite; the other functions answer what the map says (its objects, layers and properties) and
// unload it again.
//
// Placement: the script gives the world point of the map's top-left corner and how many map
// pixels make one world unit; map y grows downwards, world y upwards.
//
// Order: the sprite space draws by depth (higher first), then by texture. A tile or image layer
// is one depth, so its tiles batch by texture; the pictures of an object layer may overlap, so
// each takes a depth of its own, in the editor's order (by rising y, or the file's). Depths run
// down from the script's first depth (74 by default, the deepest the pipeline draws) and stop at
// the shallowest it draws (-100). The depth buffer keeps the first picture drawn where two share
// a z, so every layer and every picture of an object layer stands a step nearer than the one
// before. Hidden layers and objects
// are read but not drawn. Images with a transparent colour are drawn from a copy whose pixels of
// that colour are clear.
//

#include <lua.hpp>
#include <unistd.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <set>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "foundation/path.h"
#include "foundation/streams.h"
#include "platform/fx/image.h"
#include "scene/frame_pipeline.h"
#include "navigation/nav_zone.h"
#include "physics/collision_shape.h"
#include "physics/collision_space.h"
#include "scene/light_space_object.h"
#include "scene/sprite.h"
#include "script_api/manifest.h"
#include "script_api/vp_tiled_library.h"
#include "script_api/vp_tiled_text.h"
#include "tiled/tiled_map.h"
#include "world/actor.h"
#include "world/actor_set.h"
#include "world/area.h"
#include "world/world.h"

namespace {

struct PlacementC {
  float x = 0, y = 0;  // world point of the map's top-left corner
  float pixelsPerUnit = 1;
  int depth = kPipelineMaxDepth;  // of the first picture drawn; see Depth()
  float z = 0;                    // of the first picture; each later one a little nearer
  std::set<std::string> hide;     // layers not drawn, by name
  // Every static body also a light / navigation occluder (options light = "bodies", nav = ...):
  // maps drawn for other engines mark their ground for bodies only.
  bool lightBodies = false, navBodies = false;
};

struct LayerInfoC {
  int depth = 0;           // of its first picture
  int lastDepth = 0;       // of its last (object layers take one depth per picture)
  float z = 0, lastZ = 0;  // the same for z, so a script can stand its own sprites among them
  int sprites = 0;
};

// A sprite of a layer with parallax: where it stands when the view centre is at the map's
// parallax origin, and the layer's factors.
struct ParallaxSpriteC {
  uint32_t object = 0;  // the actor's object index
  float x = 0, y = 0;
  float factorX = 1, factorY = 1;
};

struct LoadedMapC {
  uint32_t envIndex = 0;
  uint32_t areaUniqueId = 0;
  uint32_t actorIndex = 0;
  uint32_t actorUniqueId = 0;
  HostIdC actorHost;
  PlacementC placement;
  TiledMapC map;
  std::vector<LayerInfoC> layers;
  std::map<std::string, uint32_t> clips;  // image path -> the actor's clip index
  // The object index of each map object's sprite, by map object id (tile objects only).
  std::map<int, uint32_t> objectSprites;
  int bodies = 0, lightOccluders = 0, navOccluders = 0;
  int dynamicBodies = 0;
  int pads = 0;  // sprites that only keep the map's texture runs batched (MapBuilderC::MakePads)
  std::vector<ParallaxSpriteC> parallax;
  // The camera point the parallax sprites were last placed for; none yet.
  float viewX = std::numeric_limits<float>::quiet_NaN();
  float viewY = std::numeric_limits<float>::quiet_NaN();
};

// Maps by handle. Script functions run on the main thread only.
std::map<int, std::unique_ptr<LoadedMapC>>& LoadedMaps() {
  static std::map<int, std::unique_ptr<LoadedMapC>> maps;
  return maps;
}
int gNextMapHandle = 1;

void ReportLine(const char* label, const std::string& text) {
  StreamLockC lock(StreamMutex());
  gErrorStream << "ERROR: " << label << ": " << text << LineEnd;
}

// ---- Drawing -----------------------------------------------------------------------------------

// Where one picture goes: its source rectangle in its image, its destination in map pixels
// (the rectangle before rotation, top-left and size), a clockwise rotation about the
// destination's bottom-left corner (the editor's tile-object pivot) and its flips.
struct PictureC {
  const TiledImageC* image = nullptr;
  int sourceX = 0, sourceY = 0, sourceWidth = 0, sourceHeight = 0;
  double left = 0, top = 0, width = 0, height = 0;
  double rotationDegrees = 0;
  std::uint32_t flags = 0;
  float opacity = 1;
  TiledColorC tint;
  // An atlas tile that plays an animation: its frames' cells of the same image. The source
  // rectangle is then the current frame's own, at (0, 0) of it.
  const TiledTilesetC* tileset = nullptr;
  const TiledTileC* animated = nullptr;
};

// The rectangle of an atlas tile in its image.
void AtlasCell(const TiledTilesetC& tileset, int local, int& x, int& y) {
  x = tileset.margin + (local % tileset.columns) * (tileset.tileWidth + tileset.spacing);
  y = tileset.margin + (local / tileset.columns) * (tileset.tileHeight + tileset.spacing);
}

// The picture of a gid in its tileset: an atlas cell or an image-collection tile. False when the
// tileset has no picture for it.
bool TilePicture(const TiledMapC& map, std::uint32_t gid, PictureC& picture) {
  const TiledTilesetC* tileset = map.TilesetOf(gid);
  if (tileset == nullptr) return false;
  const int local = static_cast<int>(TiledGidTile(gid) - tileset->firstGid);
  if (!tileset->image.source.empty()) {
    if (tileset->columns <= 0) return false;
    picture.image = &tileset->image;
    AtlasCell(*tileset, local, picture.sourceX, picture.sourceY);
    picture.sourceWidth = tileset->tileWidth;
    picture.sourceHeight = tileset->tileHeight;
    const TiledTileC* tile = tileset->Tile(local);
    if (tile != nullptr && !tile->animation.empty()) {
      picture.tileset = tileset;
      picture.animated = tile;
    }
  } else {
    const TiledTileC* tile = tileset->Tile(local);
    if (tile == nullptr || tile->image.source.empty()) return false;
    picture.image = &tile->image;
    picture.sourceWidth = tile->image.width;
    picture.sourceHeight = tile->image.height;
  }
  picture.flags = gid & kTiledFlagBits;
  return picture.sourceWidth > 0 && picture.sourceHeight > 0;
}

const TiledTilesetC& TilesetFor(const TiledMapC& map, std::uint32_t gid) {
  return *map.TilesetOf(gid);
}

// A cell of a staggered or hexagonal map as the editor places it: every other row (or column)
// shifted by half a tile, rows (columns) overlapping by half a tile less a hexagon's flat side.
// A staggered map is a hexagonal one whose sides have no length. Tile sizes are taken even.
void StaggeredCell(const TiledMapC& map, int x, int y, double& left, double& bottom) {
  const int tileWidth = map.tileWidth & ~1, tileHeight = map.tileHeight & ~1;
  const bool hex = map.orientation == TiledOrientation::Hexagonal;
  const int sideX = hex && map.staggerX ? map.hexSideLength : 0;
  const int sideY = hex && !map.staggerX ? map.hexSideLength : 0;
  const int columnWidth = (tileWidth - sideX) / 2 + sideX;
  const int rowHeight = (tileHeight - sideY) / 2 + sideY;
  const auto shifted = [&](int index) { return ((index & 1) != 0) != map.staggerEven; };
  if (map.staggerX) {
    left = static_cast<double>(x) * columnWidth;
    bottom = static_cast<double>(y) * (tileHeight + sideY) + (shifted(x) ? rowHeight : 0);
  } else {
    left = static_cast<double>(x) * (tileWidth + sideX) + (shifted(y) ? columnWidth : 0);
    bottom = static_cast<double>(y) * rowHeight;
  }
  bottom += map.tileHeight;
}

class MapBuilderC {
 public:
  MapBuilderC(LoadedMapC& loaded, AreaC& area, const HandleC<ActorC>& actor)
      : loaded_(loaded),
        area_(area),
        handle_(actor),
        actor_(*actor.operator->()),
        spaces_(area.GetObjectSpaces()) {}

  // Two walks over the layers: the first only lists the images in drawing order, so their
  // textures can be made topmost first. The sprite space draws the textures of one pass in
  // falling texture id, later textures first: made in that order, each image is drawn after the
  // ones beneath it, and what shows through a picture's soft edges is already there.
  void Build() {
    collecting_ = true;
    Walk();
    for (auto image = used_.rbegin(); image != used_.rend(); ++image) {
      const uint32_t clip = Clip(**image);
      if (clip < actor_.GetClips().size()) MakePads(clip);
    }
    collecting_ = false;
    z_ = loaded_.placement.z + kZStep;
    depth_ = loaded_.placement.depth;
    Walk();
  }

 private:
  void Walk() {
    const TiledMapC& map = loaded_.map;
    for (std::size_t i = 0; i < map.layers.size(); ++i) {
      const TiledLayerC& layer = map.layers[i];
      LayerInfoC info;
      info.depth = info.lastDepth = depth_;
      current_ = &info;
      currentLayer_ = &layer;
      z_ -= kZStep;
      info.z = info.lastZ = z_;
      const bool perPicture = layer.kind == TiledLayerKind::Objects;
      if (layer.visible && !loaded_.placement.hide.contains(layer.name)) {
        switch (layer.kind) {
          case TiledLayerKind::Tiles: DrawTiles(layer); break;
          case TiledLayerKind::Objects: DrawObjects(layer); break;
          case TiledLayerKind::Image: DrawImage(layer); break;
        }
      }
      if (!perPicture) NextDepth();
      if (!collecting_) loaded_.layers.push_back(info);
    }
  }

 private:
  void DrawTiles(const TiledLayerC& layer) {
    const TiledMapC& map = loaded_.map;
    for (int row = 0; row < layer.height; ++row) {
      for (int column = 0; column < layer.width; ++column) {
        const std::uint32_t gid =
            layer.gids[static_cast<std::size_t>(row) * static_cast<std::size_t>(layer.width) +
                       static_cast<std::size_t>(column)];
        PictureC picture;
        if (TiledGidTile(gid) == 0 || !TilePicture(map, gid, picture)) continue;
        const TiledTilesetC& tileset = TilesetFor(map, gid);
        const int cellX = column + layer.originX, cellY = row + layer.originY;
        double cellLeft = 0, cellBottom = 0;  // the cell's bottom-left corner, where tiles stand
        if (map.orientation == TiledOrientation::Isometric) {
          cellLeft = (cellX - cellY) * map.tileWidth / 2.0 + (map.height - 1) * map.tileWidth / 2.0;
          cellBottom = (cellX + cellY + 2) * map.tileHeight / 2.0;
        } else if (map.orientation == TiledOrientation::Staggered ||
                   map.orientation == TiledOrientation::Hexagonal) {
          StaggeredCell(map, cellX, cellY, cellLeft, cellBottom);
        } else {
          cellLeft = static_cast<double>(cellX) * map.tileWidth;
          cellBottom = static_cast<double>(cellY + 1) * map.tileHeight;
        }
        picture.width = picture.sourceWidth;
        picture.height = picture.sourceHeight;
        picture.left = cellLeft + layer.offsetX + tileset.offsetX;
        picture.top = cellBottom - picture.height + layer.offsetY + tileset.offsetY;
        picture.opacity = static_cast<float>(layer.opacity);
        picture.tint = layer.tint;
        Place(picture, /*rotatesAboutBottomLeft=*/false);
      }
    }
  }

  void DrawObjects(const TiledLayerC& layer) {
    const TiledMapC& map = loaded_.map;
    std::vector<const TiledObjectC*> order;
    order.reserve(layer.objects.size());
    for (const TiledObjectC& object : layer.objects) order.push_back(&object);
    if (!layer.drawInFileOrder) {
      std::stable_sort(order.begin(), order.end(),
                       [](const TiledObjectC* a, const TiledObjectC* b) { return a->y < b->y; });
    }
    for (const TiledObjectC* drawn : order) {
      const TiledObjectC& object = *drawn;
      if (!object.visible) continue;
      PictureC picture;
      // Tile objects stand on their bottom-left corner, text boxes hang from their top-left.
      const bool tile = object.shape == TiledShape::Tile;
      if (tile) {
        if (!TilePicture(map, object.gid, picture)) continue;
        const TiledTilesetC& tileset = TilesetFor(map, object.gid);
        picture.width = object.width > 0 ? object.width : picture.sourceWidth;
        picture.height = object.height > 0 ? object.height : picture.sourceHeight;
        picture.left = object.x + layer.offsetX + tileset.offsetX;
        picture.top = object.y - picture.height + layer.offsetY + tileset.offsetY;
      } else if (object.shape == TiledShape::Text) {
        const TiledImageC* image = TextImage(object);
        if (image == nullptr) continue;
        picture.image = image;
        picture.width = picture.sourceWidth = image->width;
        picture.height = picture.sourceHeight = image->height;
        picture.left = object.x + layer.offsetX;
        picture.top = object.y + layer.offsetY;
      } else {
        continue;
      }
      picture.rotationDegrees = object.rotation;
      picture.opacity = static_cast<float>(layer.opacity);
      picture.tint = layer.tint;
      z_ -= kZStep;
      current_->lastDepth = depth_;
      current_->lastZ = z_;
      if (current_->sprites == 0) current_->z = z_;
      const uint32_t index = Place(picture, /*rotatesAboutBottomLeft=*/tile);
      NextDepth();
      if (index != kNone) loaded_.objectSprites[object.id] = index;
    }
  }

  // The picture of a text object, set once (in the first walk) into a file of its own beside the
  // keyed copies; null when its text cannot be set. File names count up through the process, so
  // the texture database never answers an older text's picture.
  const TiledImageC* TextImage(const TiledObjectC& object) {
    if (auto found = texts_.find(&object); found != texts_.end())
      return found->second.source.empty() ? nullptr : &found->second;
    TiledImageC& image = texts_[&object];
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    if (!textSetter_.Set(object.text, object.textStyle, object.width, object.height, width, height,
                         pixels) ||
        textPixels_ + pixels.size() / 4 > kMaxTextPixels) {
      return nullptr;
    }
    textPixels_ += pixels.size() / 4;
    static int made = 0;
    const std::filesystem::path file = KeyedFolder() / ("text_" + std::to_string(++made) + ".png");
    if (!stbi_write_png(file.c_str(), width, height, 4, pixels.data(), width * 4)) return nullptr;
    image.source = file.string();
    image.width = width;
    image.height = height;
    return &image;
  }

  void DrawImage(const TiledLayerC& layer) {
    if (layer.image.source.empty() || layer.image.width <= 0 || layer.image.height <= 0) return;
    PictureC picture;
    picture.image = &layer.image;
    picture.sourceWidth = picture.image->width;
    picture.sourceHeight = picture.image->height;
    picture.width = picture.sourceWidth;
    picture.height = picture.sourceHeight;
    picture.left = layer.offsetX;
    picture.top = layer.offsetY;
    // A repeated picture is one sprite of whole copies (the sampler wraps) over three times the
    // map's extent, the map in the middle, so a view that strays past the map, or a parallax
    // layer that moves with it, still finds copies.
    const TiledMapC& map = loaded_.map;
    const auto repeat = [](double at, int size, double mapSize, double& start, int& count) {
      const double first = std::floor((-mapSize - at) / size);
      const double last = std::ceil((2 * mapSize - at) / size);
      count = static_cast<int>(std::clamp(last - first, 1.0, double(kMaxCopies)));
      start = at + first * size;
    };
    int copiesX = 1, copiesY = 1;
    if (layer.repeatX) {
      repeat(layer.offsetX, layer.image.width, double(map.width) * map.tileWidth, picture.left,
             copiesX);
    }
    if (layer.repeatY) {
      repeat(layer.offsetY, layer.image.height, double(map.height) * map.tileHeight, picture.top,
             copiesY);
    }
    picture.width = picture.sourceWidth = copiesX * layer.image.width;
    picture.height = picture.sourceHeight = copiesY * layer.image.height;
    picture.opacity = static_cast<float>(layer.opacity);
    picture.tint = layer.tint;
    Place(picture, false);
  }
  static constexpr int kMaxCopies = 1 << 16;

  static constexpr uint32_t kNone = 0xFFFFFFFFu;

  void NextDepth() { depth_ = std::max(depth_ - 1, kPipelineMinDepth); }
  // Far enough apart for a 24-bit depth buffer at the usual camera distances, near enough that
  // a perspective camera shows no change of size.
  static constexpr float kZStep = 2.5e-4f;

  // The image as drawn: itself, or its copy with the transparent colour cleared.
  std::string DrawnImage(const TiledImageC& image) {
    if (!image.hasTransparentColor) return image.source;
    const TiledColorC& key = image.transparentColor;
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "_%02x%02x%02x.png", key.r, key.g, key.b);
    const std::filesystem::path copy =
        KeyedFolder() / (std::filesystem::path(ToOpenPath(image.source)).stem().string() + suffix);
    std::error_code ignored;
    if (std::filesystem::exists(copy, ignored)) return copy.string();
    std::ifstream in(ToOpenPath(image.source), std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    fx::DecodedImage decoded;
    if (!fx::DecodeImageRgba8(bytes.data(), bytes.size(), &decoded)) return image.source;
    for (std::size_t i = 0; i + 3 < decoded.pixels.size(); i += 4) {
      if (decoded.pixels[i] == key.r && decoded.pixels[i + 1] == key.g &&
          decoded.pixels[i + 2] == key.b) {
        decoded.pixels[i + 3] = 0;
      }
    }
    if (!stbi_write_png(copy.c_str(), decoded.width, decoded.height, 4, decoded.pixels.data(),
                        decoded.width * 4)) {
      return image.source;
    }
    return copy.string();
  }

  // One folder per process for the keyed copies.
  static std::filesystem::path KeyedFolder() {
    static const std::filesystem::path folder = [] {
      std::filesystem::path made =
          std::filesystem::temp_directory_path() / ("vorpane-tiled-" + std::to_string(getpid()));
      std::error_code ignored;
      std::filesystem::create_directories(made, ignored);
      return made;
    }();
    return folder;
  }

  uint32_t Clip(const TiledImageC& image) {
    auto found = loaded_.clips.find(image.source);
    if (found != loaded_.clips.end()) return found->second;
    const uint32_t clip = actor_.CreateClipHandleFromImage(DrawnImage(image), area_.SpriteSheets());
    loaded_.clips.emplace(image.source, clip);
    return clip;
  }

  // The clip of an animated atlas tile, made once per map in the sheet of the tile's image: its
  // frames are cells of that image, so the sprite keeps its texture and batch and only its frame
  // changes as the sprite space steps it. Null when the frames cannot be cut (the tile then
  // shows still).
  HandleC<SpriteClipC> Animation(const PictureC& picture, const HandleC<SpriteClipC>& still) {
    if (auto found = animations_.find(picture.animated); found != animations_.end())
      return found->second;
    HandleC<SpriteClipC> made;
    RefC<SpriteSheetC> sheet = still.IsValid() ? still->GetSheet() : RefC<SpriteSheetC>();
    if (!sheet.IsNull()) {
      const TiledTilesetC& tileset = *picture.tileset;
      std::vector<SpriteSheetC::TimedFrameC> frames;
      std::string name = "tiled animation";
      for (const TiledFrameC& frame : picture.animated->animation) {
        SpriteSheetC::TimedFrameC cell;
        AtlasCell(tileset, frame.tileId, cell.left, cell.top);
        cell.width = tileset.tileWidth;
        cell.height = tileset.tileHeight;
        cell.milliseconds = static_cast<std::uint32_t>(frame.durationMs);
        frames.push_back(cell);
        name += " " + std::to_string(cell.left) + "," + std::to_string(cell.top) + "," +
                std::to_string(cell.width) + "," + std::to_string(cell.height) + "," +
                std::to_string(cell.milliseconds);
      }
      made = sheet->AddTimedClip(name, frames, kSheetUnitResolution);
    }
    animations_.emplace(picture.animated, made);
    return made;
  }
  // The unit resolution the actor's image sheets are made with.
  static constexpr float kSheetUnitResolution = 16.0f;

  // One object with a sprite showing the picture; its object index, or kNone.
  uint32_t Place(const PictureC& picture, bool rotatesAboutBottomLeft) {
    if (collecting_) {
      if (seen_.insert(picture.image->source).second) used_.push_back(picture.image);
      return kNone;
    }
    const uint32_t clipIndex = Clip(*picture.image);
    if (clipIndex >= actor_.GetClips().size()) return kNone;
    const float opacity = std::clamp(picture.opacity, 0.0f, 1.0f);
    HandleC<SpriteClipC> clip = actor_.GetClips()[clipIndex];
    PictureC shown = picture;
    if (picture.animated != nullptr) {
      if (HandleC<SpriteClipC> animation = Animation(picture, clip); animation.IsValid()) {
        clip = animation;
        shown.sourceX = shown.sourceY = 0;
      }
    }
    const uint32_t index = MakeSprite(shown, rotatesAboutBottomLeft, clip, opacity);
    if (index == kNone) return index;
    ++current_->sprites;
    if (currentLayer_->parallaxX != 1 || currentLayer_->parallaxY != 1) {
      const RefC<ObjectC> object = actor_.GetObjectA(index);
      loaded_.parallax.push_back({index, object->x, object->y,
                                  static_cast<float>(currentLayer_->parallaxX),
                                  static_cast<float>(currentLayer_->parallaxY)});
    }
    return index;
  }

  // Pads. The sprite space draws a pass's short texture runs one by one first and its runs of
  // four or more as batches after them, whatever their textures and depths. Where a see-through
  // picture (soft edges, a layer's opacity) went one by one and what lies beneath it was
  // batched, the depth buffer kept the beneath out and the picture showed the sky. Three
  // sprites of each image that show nothing make every run of the map's textures a batch, so
  // the map is drawn in texture order alone, which the textures' making order (Build) makes the
  // editor's. They stand beyond z 5, where the sprite space takes every sprite without culling
  // (the backdrop's place), so they join whatever of their image is in view; of no size and an
  // opacity below the shaders' alpha cut (0.1), yet above 0 (sprites of none are not drawn),
  // they touch neither colour nor depth.
  static constexpr int kPads = 3;
  static constexpr float kPadZ = 1000.0f;
  static constexpr float kPadOpacity = 0.01f;

  void MakePads(uint32_t clipIndex) {
    for (int pad = 0; pad < kPads; ++pad) {
      const uint32_t index = area_.GetActorSet()->CreateObject(handle_);
      RefC<ObjectC> object = actor_.GetObjectA(index);
      if (object.IsNull() || !object->CreateSprite(*spaces_.sprites)) return;
      SpriteC& sprite = *object->sprite.operator->();
      sprite.SetClip(actor_.GetClips()[clipIndex]);
      sprite.SetScale(0.0f, 0.0f);
      sprite.SetPosition(loaded_.placement.x, loaded_.placement.y);
      sprite.SetZ(kPadZ);
      sprite.SetDepth(loaded_.placement.depth);
      sprite.SetOpacity(kPadOpacity);
      // Where the actor's sync (on once a dynamic body is made) would put the sprite.
      object->x = loaded_.placement.x;
      object->y = loaded_.placement.y;
      ++loaded_.pads;
    }
  }

  uint32_t MakeSprite(const PictureC& picture, bool rotatesAboutBottomLeft,
                      const HandleC<SpriteClipC>& clip, float opacity) {
    const PlacementC& at = loaded_.placement;
    // Through the actor set, which knows its objects by unique id.
    const uint32_t index = area_.GetActorSet()->CreateObject(handle_);
    RefC<ObjectC> object = actor_.GetObjectA(index);
    if (object.IsNull() || !object->CreateSprite(*spaces_.sprites)) return kNone;
    SpriteC& sprite = *object->sprite.operator->();
    sprite.SetClip(clip);
    // Every sprite of an animated tile starts with the map and steps with the sprite space's
    // clock, so all of them show the same frame; the others have one frame and nothing to play.
    if (picture.animated != nullptr) sprite.Play();

    // The editor's diagonal flip is a quarter turn clockwise with the two flips exchanged.
    bool flipX = (picture.flags & kTiledFlipHorizontal) != 0;
    bool flipY = (picture.flags & kTiledFlipVertical) != 0;
    double turn = picture.rotationDegrees;
    double drawWidth = picture.width, drawHeight = picture.height;  // the picture before turning
    if (loaded_.map.orientation == TiledOrientation::Hexagonal) {
      // On hexagonal maps the diagonal flag turns a tile by 60 degrees and the fourth flag by
      // 120, clockwise about its centre, after its flips.
      if (picture.flags & kTiledFlipDiagonal) turn += 60.0;
      if (picture.flags & kTiledRotateHexagonal120) turn += 120.0;
    } else if (picture.flags & kTiledFlipDiagonal) {
      turn += 90.0;
      const bool wasX = flipX;
      flipX = flipY;
      flipY = !wasX;
      std::swap(drawWidth, drawHeight);
    }
    // The centre of the destination rectangle, turned with it about its pivot.
    const double radians = picture.rotationDegrees * std::numbers::pi / 180.0;
    double dx = picture.width / 2.0, dy = picture.height / 2.0;
    double pivotX = picture.left, pivotY = picture.top + picture.height;
    if (rotatesAboutBottomLeft) {
      dy = -dy;
    } else {
      pivotY = picture.top;
    }
    // y grows downwards in the map: the standard turn formula turns clockwise there.
    const double centreX = pivotX + dx * std::cos(radians) - dy * std::sin(radians);
    const double centreY = pivotY + dx * std::sin(radians) + dy * std::cos(radians);

    const float imageWidth =
        static_cast<float>(picture.image->width > 0 ? picture.image->width : picture.sourceWidth);
    const float imageHeight = static_cast<float>(picture.image->height > 0 ? picture.image->height
                                                                           : picture.sourceHeight);
    // One texel per unit of the frame: the scale alone sizes the quad, in world units.
    sprite.SetUnitResolution(1, 1);
    const float frameWidth =
        sprite.GetFrameSizeInUnits().x > 0 ? sprite.GetFrameSizeInUnits().x : imageWidth;
    const float frameHeight =
        sprite.GetFrameSizeInUnits().y > 0 ? sprite.GetFrameSizeInUnits().y : imageHeight;
    sprite.SetScale(static_cast<float>(drawWidth) / (frameWidth * at.pixelsPerUnit),
                    static_cast<float>(drawHeight) / (frameHeight * at.pixelsPerUnit));
    // The source rectangle of the whole image the clip shows.
    sprite.SetRes(picture.sourceWidth / frameWidth, picture.sourceHeight / frameHeight);
    sprite.SetTexCoordOffset(picture.sourceX / frameWidth, picture.sourceY / frameHeight);
    sprite.SetHorizontalFlip(flipX);
    sprite.SetVerticalFlip(flipY);
    // The sheet's pivot sits a rounding off the centre on odd sizes: the quad is centred exactly.
    const Vector2 pivot = sprite.GetFramePivot();
    sprite.SetPivotOffset(flipX ? pivot.x : -pivot.x, flipY ? pivot.y : -pivot.y);
    const float worldX = at.x + static_cast<float>(centreX) / at.pixelsPerUnit;
    const float worldY = at.y - static_cast<float>(centreY) / at.pixelsPerUnit;
    const float angle = static_cast<float>(-turn * std::numbers::pi / 180.0);
    sprite.SetPosition(worldX, worldY);
    sprite.SetRotation(angle);
    sprite.SetZ(z_);
    sprite.SetDepth(depth_);
    sprite.SetOpacity(opacity);
    if (picture.tint.a != 0) {
      sprite.SetColor(picture.tint.r / 255.0f, picture.tint.g / 255.0f, picture.tint.b / 255.0f,
                      1.0f);
    }
    object->x = worldX;
    object->y = worldY;
    object->z = z_;
    object->rotation[2] = angle;
    return index;
  }

  LoadedMapC& loaded_;
  AreaC& area_;
  HandleC<ActorC> handle_;
  ActorC& actor_;
  ObjectSpacesC spaces_;
  LayerInfoC* current_ = nullptr;
  const TiledLayerC* currentLayer_ = nullptr;
  float z_ = loaded_.placement.z + kZStep;
  int depth_ = loaded_.placement.depth;
  bool collecting_ = false;
  std::vector<const TiledImageC*> used_;  // images in order of first use
  std::set<std::string> seen_;
  std::map<const TiledTileC*, HandleC<SpriteClipC>> animations_;
  std::map<const TiledObjectC*, TiledImageC> texts_;  // text objects' pictures
  TiledTextSetterC textSetter_;
  // The text pictures of one map together, so a file of many large boxes cannot fill the disk;
  // the text objects past it are not drawn.
  static constexpr std::size_t kMaxTextPixels = std::size_t{1} << 26;
  std::size_t textPixels_ = 0;
};

// ---- Playing: bodies and occluders -------------------------------------------------------------
//
// An object's shape becomes a static collision body when its "bodyType" property (its own, else
// its tile's, else its layer's) is "static", a light occluder when "light" is true and a
// navigation occluder when "nav" is true; "friction" and "elasticity" go to the body. A tile
// layer with such properties does the same with the collision shapes its tiles carry in their
// tileset, one body per layer. Shapes become triangles (rectangles two, ellipses a fan of
// sixteen, polygons by ear clipping); polylines become thin segments of the body only.

struct ShapeRulesC {
  bool body = false, light = false, nav = false;
  bool dynamic = false;  // bodyType "dynamic": a moving body that carries the object's picture
  float friction = 0.9f, elasticity = 0.0f;
  float density = 1.0f;  // mass per square unit of a dynamic body
};

const TiledPropertyC* FindRule(std::initializer_list<const std::vector<TiledPropertyC>*> sources,
                               std::string_view name) {
  for (const std::vector<TiledPropertyC>* source : sources) {
    if (source == nullptr) continue;
    if (const TiledPropertyC* found = FindTiledProperty(*source, name)) return found;
  }
  return nullptr;
}

ShapeRulesC RulesOf(std::initializer_list<const std::vector<TiledPropertyC>*> sources) {
  ShapeRulesC rules;
  auto yes = [&](const char* name) {
    const TiledPropertyC* p = FindRule(sources, name);
    return p != nullptr && (p->value == "true" || p->value == "1");
  };
  auto number = [&](const char* name, float fallback) {
    const TiledPropertyC* p = FindRule(sources, name);
    if (p == nullptr) return fallback;
    const float value = std::strtof(p->value.c_str(), nullptr);
    return std::isfinite(value) ? value : fallback;
  };
  const TiledPropertyC* bodyType = FindRule(sources, "bodyType");
  rules.body = bodyType != nullptr && bodyType->value == "static";
  rules.dynamic = bodyType != nullptr && bodyType->value == "dynamic";
  rules.light = yes("light");
  rules.nav = yes("nav");
  rules.friction = number("friction", rules.friction);
  rules.elasticity = number("elasticity", rules.elasticity);
  rules.density = number("density", rules.density);
  if (!(rules.density > 0)) rules.density = 1.0f;
  return rules;
}

struct TriangleC {
  Vector2 a, b, c;
};

double Cross(const Vector2& o, const Vector2& a, const Vector2& b) {
  return (double(a.x) - o.x) * (double(b.y) - o.y) - (double(a.y) - o.y) * (double(b.x) - o.x);
}

// Ear clipping of a simple polygon, counter-clockwise triangles out.
void Triangulate(std::vector<Vector2> points, std::vector<TriangleC>& out) {
  double area = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Vector2& p = points[i];
    const Vector2& q = points[(i + 1) % points.size()];
    area += double(p.x) * q.y - double(q.x) * p.y;
  }
  if (area < 0) std::reverse(points.begin(), points.end());
  std::size_t guard = points.size() * points.size() + 8;
  while (points.size() > 3 && guard-- > 0) {
    bool clipped = false;
    for (std::size_t i = 0; i < points.size() && !clipped; ++i) {
      const Vector2& a = points[(i + points.size() - 1) % points.size()];
      const Vector2& b = points[i];
      const Vector2& c = points[(i + 1) % points.size()];
      if (Cross(a, b, c) <= 0) continue;
      bool inside = false;
      for (const Vector2& p : points) {
        if (&p == &a || &p == &b || &p == &c) continue;
        if (Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0) inside = true;
      }
      if (inside) continue;
      out.push_back({a, b, c});
      points.erase(points.begin() + static_cast<std::ptrdiff_t>(i));
      clipped = true;
    }
    if (!clipped) break;  // not simple: what is left is dropped rather than guessed
  }
  if (points.size() == 3 && Cross(points[0], points[1], points[2]) > 0)
    out.push_back({points[0], points[1], points[2]});
}

// An object's shape in map pixels relative to its own point (x right, y down), as a polygon
// outline; empty for points, text and polylines.
std::vector<Vector2> Outline(const TiledObjectC& object) {
  const float w = static_cast<float>(object.width), h = static_cast<float>(object.height);
  switch (object.shape) {
    case TiledShape::Rectangle: return {{0, 0}, {w, 0}, {w, h}, {0, h}};
    case TiledShape::Tile: return {{0, -h}, {w, -h}, {w, 0}, {0, 0}};
    case TiledShape::Ellipse: {
      std::vector<Vector2> ring;
      for (int i = 0; i < 16; ++i) {
        const double t = i * std::numbers::pi / 8;
        ring.push_back({static_cast<float>(w / 2 + w / 2 * std::cos(t)),
                        static_cast<float>(h / 2 + h / 2 * std::sin(t))});
      }
      return ring;
    }
    case TiledShape::Polygon: {
      std::vector<Vector2> ring;
      for (const TiledPointC& p : object.points)
        ring.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
      return ring;
    }
    default: return {};
  }
}

// Map pixels relative to a point, turned clockwise (as the editor turns), into world units with
// y up.
Vector2 ToWorldOffset(const Vector2& p, double degrees, float pixelsPerUnit) {
  const double r = degrees * std::numbers::pi / 180.0;
  const double x = p.x * std::cos(r) - p.y * std::sin(r);
  const double y = p.x * std::sin(r) + p.y * std::cos(r);
  return {static_cast<float>(x / pixelsPerUnit), static_cast<float>(-y / pixelsPerUnit)};
}

class ShapeBuilderC {
 public:
  ShapeBuilderC(LoadedMapC& loaded, AreaC& area, const HandleC<ActorC>& actor)
      : loaded_(loaded), area_(area), handle_(actor), actor_(*actor.operator->()) {}

  void Build() {
    const TiledMapC& map = loaded_.map;
    for (const TiledLayerC& layer : map.layers) {
      if (layer.kind == TiledLayerKind::Objects) {
        for (const TiledObjectC& object : layer.objects) BuildObject(layer, object);
      } else if (layer.kind == TiledLayerKind::Tiles &&
                 map.orientation == TiledOrientation::Orthogonal) {
        BuildTileLayer(layer);
      }
    }
  }

 private:
  void BuildObject(const TiledLayerC& layer, const TiledObjectC& object) {
    const TiledTileC* tile = nullptr;
    if (const TiledTilesetC* tileset = loaded_.map.TilesetOf(object.gid)) {
      tile = tileset->Tile(static_cast<int>(TiledGidTile(object.gid) - tileset->firstGid));
    }
    const ShapeRulesC rules = WithOptions(
        RulesOf({&object.properties, tile ? &tile->properties : nullptr, &layer.properties}));
    if (rules.dynamic) {
      MakeDynamic(layer, object, rules);
      return;
    }
    if (!rules.body && !rules.light && !rules.nav) return;
    const PlacementC& at = loaded_.placement;
    const Vector2 origin{at.x + static_cast<float>(object.x + layer.offsetX) / at.pixelsPerUnit,
                         at.y - static_cast<float>(object.y + layer.offsetY) / at.pixelsPerUnit};
    std::vector<TriangleC> triangles;
    std::vector<std::pair<Vector2, Vector2>> segments;
    const std::vector<Vector2> outline = Outline(object);
    if (outline.size() >= 3) {
      std::vector<Vector2> ring;
      for (const Vector2& p : outline)
        ring.push_back(ToWorldOffset(p, object.rotation, at.pixelsPerUnit));
      Triangulate(ring, triangles);
    } else if (object.shape == TiledShape::Polyline) {
      for (std::size_t i = 1; i < object.points.size(); ++i) {
        auto point = [&](std::size_t k) {
          return ToWorldOffset(
              {static_cast<float>(object.points[k].x), static_cast<float>(object.points[k].y)},
              object.rotation, at.pixelsPerUnit);
        };
        segments.push_back({point(i - 1), point(i)});
      }
    }
    Make(origin, rules, triangles, segments);
  }

  // A dynamic body of the object's box (tile objects, rectangles) or circle (ellipses, by their
  // mean radius), centred where its picture is and turned as it is, on the picture's own object
  // when it has one: the actor's sync then keeps the picture on the body. Other shapes are left
  // to the script.
  void MakeDynamic(const TiledLayerC& layer, const TiledObjectC& object, const ShapeRulesC& rules) {
    const bool box = object.shape == TiledShape::Tile || object.shape == TiledShape::Rectangle;
    if ((!box && object.shape != TiledShape::Ellipse) || object.width <= 0 || object.height <= 0)
      return;
    const PlacementC& at = loaded_.placement;
    const float w = static_cast<float>(object.width) / at.pixelsPerUnit;
    const float h = static_cast<float>(object.height) / at.pixelsPerUnit;
    // The centre: from the object's point (a tile object's bottom-left, a rectangle's or an
    // ellipse's top-left) half the size along its turned sides.
    const Vector2 half =
        ToWorldOffset({static_cast<float>(object.width / 2),
                       static_cast<float>(object.shape == TiledShape::Tile ? -object.height / 2
                                                                           : object.height / 2)},
                      object.rotation, at.pixelsPerUnit);
    const float x = at.x + static_cast<float>(object.x + layer.offsetX) / at.pixelsPerUnit + half.x;
    const float y = at.y - static_cast<float>(object.y + layer.offsetY) / at.pixelsPerUnit + half.y;
    const float angle = static_cast<float>(-object.rotation * std::numbers::pi / 180.0);
    uint32_t index = 0;
    if (auto sprite = loaded_.objectSprites.find(object.id);
        sprite != loaded_.objectSprites.end()) {
      index = sprite->second;
    } else {
      index = area_.GetActorSet()->CreateObject(handle_);
    }
    RefC<ObjectC> host = actor_.GetObjectA(index);
    const RefC<RigidCollisionSpaceC> space = area_.GetCollisionSpace();
    if (host.IsNull() || space.IsNull()) return;
    const float radius = (w + h) / 4;
    const float mass =
        rules.density * (box ? w * h : static_cast<float>(std::numbers::pi) * radius * radius);
    const float moment = box ? mass * (w * w + h * h) / 12 : mass * radius * radius / 2;
    const RefC<CollisionShapeC> body =
        space->CreateBody(x, y, angle, mass, moment, static_cast<int32_t>(host->uniqueId),
                          static_cast<int32_t>(index));
    if (body.IsNull()) return;
    if (box) {
      body->AddBoxShape(w, h, rules.elasticity, rules.friction);
    } else {
      body->AddCircleShape(0, 0, radius, rules.elasticity, rules.friction);
    }
    body->EnableCollisionDetectionAndResponse();
    host->CheckSetRedundancy(host->collisionShape, body);
    host->x = x;
    host->y = y;
    host->rotation[2] = angle;
    ++loaded_.dynamicBodies;
    actor_.autoSync = 1;
  }

  ShapeRulesC WithOptions(ShapeRulesC rules) const {
    rules.light = rules.light || (rules.body && loaded_.placement.lightBodies);
    rules.nav = rules.nav || (rules.body && loaded_.placement.navBodies);
    return rules;
  }

  // The collision shapes of the tiles of a layer, on one body at the map's corner.
  void BuildTileLayer(const TiledLayerC& layer) {
    const TiledMapC& map = loaded_.map;
    const PlacementC& at = loaded_.placement;
    std::vector<TriangleC> triangles;
    std::vector<std::pair<Vector2, Vector2>> segments;
    ShapeRulesC layerRules;
    for (int row = 0; row < layer.height; ++row) {
      for (int column = 0; column < layer.width; ++column) {
        const std::uint32_t gid =
            layer.gids[std::size_t(row) * std::size_t(layer.width) + std::size_t(column)];
        const TiledTilesetC* tileset = map.TilesetOf(gid);
        if (tileset == nullptr) continue;
        const TiledTileC* tile =
            tileset->Tile(static_cast<int>(TiledGidTile(gid) - tileset->firstGid));
        if (tile == nullptr || tile->collision.empty()) continue;
        const ShapeRulesC rules = WithOptions(RulesOf({&tile->properties, &layer.properties}));
        if (!rules.body && !rules.light && !rules.nav) continue;
        layerRules = rules;
        const float tileLeft = static_cast<float>((column + layer.originX) * map.tileWidth +
                                                  layer.offsetX + tileset->offsetX);
        const float tileTop =
            static_cast<float>((row + layer.originY + 1) * map.tileHeight - tileset->tileHeight +
                               layer.offsetY + tileset->offsetY);
        const bool flipX = gid & kTiledFlipHorizontal, flipY = gid & kTiledFlipVertical;
        const bool flipDiagonal = gid & kTiledFlipDiagonal;
        // As the editor turns a tile: the diagonal flip (x and y exchanged) first, then the
        // horizontal and vertical flips across the tile as it then stands.
        const float acrossX =
            static_cast<float>(flipDiagonal ? tileset->tileHeight : tileset->tileWidth);
        const float acrossY =
            static_cast<float>(flipDiagonal ? tileset->tileWidth : tileset->tileHeight);
        for (const TiledObjectC& shape : tile->collision) {
          std::vector<Vector2> ring;
          for (Vector2 p : Outline(shape)) {
            p = ToWorldOffset(p, shape.rotation, 1.0f);  // tile pixels, y up
            float x = static_cast<float>(shape.x) + p.x, y = static_cast<float>(shape.y) - p.y;
            if (flipDiagonal) std::swap(x, y);
            if (flipX) x = acrossX - x;
            if (flipY) y = acrossY - y;
            ring.push_back({(tileLeft + x) / at.pixelsPerUnit, -(tileTop + y) / at.pixelsPerUnit});
          }
          if (ring.size() >= 3) Triangulate(ring, triangles);
        }
      }
    }
    if (!triangles.empty()) Make({at.x, at.y}, layerRules, triangles, segments);
  }

  void Make(const Vector2& origin, const ShapeRulesC& rules,
            const std::vector<TriangleC>& triangles,
            const std::vector<std::pair<Vector2, Vector2>>& segments) {
    if (triangles.empty() && segments.empty()) return;
    // Through the actor set, which knows its objects by unique id.
    const uint32_t index = area_.GetActorSet()->CreateObject(handle_);
    RefC<ObjectC> object = actor_.GetObjectA(index);
    if (object.IsNull()) return;
    object->x = origin.x;
    object->y = origin.y;
    const int32_t uniqueId = static_cast<int32_t>(object->uniqueId);
    if (rules.body) {
      const RefC<RigidCollisionSpaceC> space = area_.GetCollisionSpace();
      RefC<CollisionShapeC> body;
      if (!space.IsNull())
        body = space->CreateStaticBody(origin.x, origin.y, 0, 0, 0, uniqueId,
                                       static_cast<int32_t>(index));
      if (!body.IsNull()) {
        // The rigid-body library takes its triangles clockwise.
        for (const TriangleC& t : triangles)
          body->AddTriangleShape(t.a, t.c, t.b, rules.elasticity, rules.friction);
        for (const auto& [a, b] : segments)
          body->AddSegmentShape(a, b, 0.05f, rules.elasticity, rules.friction);
        body->EnableCollisionDetectionAndResponse();
        object->CheckSetRedundancy(object->collisionShape, body);
        ++loaded_.bodies;
      }
    }
    if (rules.light && !triangles.empty() && object->CreateLightObject(*area_.GetLightSpace())) {
      LightSpaceObjectC& occluder = *object->lightObject.operator->();
      for (const TriangleC& t : triangles) occluder.AddTriangle(t.a, t.c, t.b);
      occluder.SetTransform(Vector4{origin.x, origin.y, 0.0f, 1.0f}, 0.0f, 1.0f, 1.0f);
      ++loaded_.lightOccluders;
    }
    if (rules.nav && !triangles.empty() && object->CreateNavOccluder(*area_.GetNavSpace())) {
      NavOccC& occluder = *object->navOccluder.operator->();
      for (const TriangleC& t : triangles) occluder.AddTriangle(t.a, t.c, t.b);
      occluder.SetPosition(origin);
      occluder.Enable();
      ++loaded_.navOccluders;
    }
  }

  LoadedMapC& loaded_;
  AreaC& area_;
  HandleC<ActorC> handle_;
  ActorC& actor_;
};

// ---- Reading the script's values ---------------------------------------------------------------

// The options table at `index`: absent or nil is no options; anything else but a table fails.
bool ReadOptions(lua_State* state, int index, const char* label, PlacementC& placement) {
  if (lua_gettop(state) < index || lua_isnil(state, index)) return true;
  if (!lua_istable(state, index)) {
    ReportLine(label, "options must be a table");
    return false;
  }
  struct NumberOptionC {
    const char* key;
    double low, high;
  };
  const NumberOptionC kOptions[] = {{"depth", -1e6, 1e6}, {"z", -1e6, 1e6}};
  for (const NumberOptionC& option : kOptions) {
    lua_getfield(state, index, option.key);
    const bool present = !lua_isnil(state, -1);
    const double value = lua_tonumber(state, -1);
    const bool number = lua_type(state, -1) == LUA_TNUMBER;
    lua_pop(state, 1);
    if (!present) continue;
    if (!number || !std::isfinite(value) || value < option.low || value > option.high) {
      ReportLine(label, std::string("option ") + option.key + " must be a number from " +
                            FormatStreamValue(option.low) + " to " +
                            FormatStreamValue(option.high));
      return false;
    }
    if (std::string_view(option.key) == "depth")
      placement.depth = static_cast<int>(std::lround(value));
    if (std::string_view(option.key) == "z") placement.z = static_cast<float>(value);
  }
  // light = "bodies", nav = "bodies": false or absent leaves the map's own properties alone.
  for (auto [key, flag] :
       {std::pair{"light", &placement.lightBodies}, std::pair{"nav", &placement.navBodies}}) {
    lua_getfield(state, index, key);
    const int type = lua_type(state, -1);
    const bool bodies =
        type == LUA_TSTRING && std::string_view(lua_tostring(state, -1)) == "bodies";
    const bool off = type == LUA_TNIL || (type == LUA_TBOOLEAN && !lua_toboolean(state, -1));
    lua_pop(state, 1);
    if (!bodies && !off) {
      ReportLine(label, std::string("option ") + key + " must be \"bodies\" or false");
      return false;
    }
    *flag = bodies;
  }
  lua_getfield(state, index, "hide");
  const bool hideGiven = !lua_isnil(state, -1);
  if (hideGiven && !lua_istable(state, -1)) {
    lua_pop(state, 1);
    ReportLine(label, "option hide must be a table of layer names");
    return false;
  }
  if (hideGiven) {
    const int count = static_cast<int>(lua_rawlen(state, -1));
    for (int i = 1; i <= count; ++i) {
      lua_rawgeti(state, -1, i);
      if (lua_type(state, -1) == LUA_TSTRING) placement.hide.insert(lua_tostring(state, -1));
      lua_pop(state, 1);
    }
  }
  lua_pop(state, 1);
  return true;
}

LoadedMapC* MapOf(lua_State* state, const char* label) {
  int handle = 0;
  if (!ReadArgs(state, label, handle)) return nullptr;
  auto found = LoadedMaps().find(handle);
  if (found == LoadedMaps().end()) {
    ReportLine(label, "no map is loaded with handle " + std::to_string(handle));
    return nullptr;
  }
  return found->second.get();
}

// A property's value as Lua sees it: booleans and numbers as such, everything else as text.
void PushProperty(lua_State* state, const TiledPropertyC& property) {
  if (property.type == "bool") {
    lua_pushboolean(state, property.value == "true");
  } else if (property.type == "int" || property.type == "float") {
    char* end = nullptr;
    const double value = std::strtod(property.value.c_str(), &end);
    if (end != property.value.c_str() && std::isfinite(value)) {
      lua_pushnumber(state, value);
    } else {
      lua_pushstring(state, property.value.c_str());
    }
  } else {
    lua_pushstring(state, property.value.c_str());
  }
}

void PushProperties(lua_State* state, const std::vector<TiledPropertyC>& properties) {
  lua_createtable(state, 0, static_cast<int>(properties.size()));
  for (const TiledPropertyC& property : properties) {
    PushProperty(state, property);
    lua_setfield(state, -2, property.name.c_str());
  }
}

void SetNumber(lua_State* state, const char* key, double value) {
  lua_pushnumber(state, value);
  lua_setfield(state, -2, key);
}

void SetText(lua_State* state, const char* key, const std::string& value) {
  lua_pushstring(state, value.c_str());
  lua_setfield(state, -2, key);
}

// ---- Bodies ------------------------------------------------------------------------------------

// The parallax sprites placed for the area's camera: a layer of factor f stands
// (1 - f) x (view centre - parallax origin) off where its offsets put it, in map pixels, as the
// editor draws it. Nothing moves while the camera stays.
void FollowView(LoadedMapC& loaded, AreaC& area) {
  if (loaded.parallax.empty()) return;
  const Vector3& eye = area.GetCamera().GetPosition();
  if (eye.x == loaded.viewX && eye.y == loaded.viewY) return;
  // The script may have released the actor: asked by its host id, a gone one answers null
  // without a report.
  const HandleC<ActorC> actor = area.GetActorSet()->GetActorHandleWithHostId(loaded.actorHost);
  if (!actor.IsValid()) return;
  loaded.viewX = eye.x;
  loaded.viewY = eye.y;
  const PlacementC& at = loaded.placement;
  const float fromOriginX =
      eye.x - at.x - static_cast<float>(loaded.map.parallaxOriginX) / at.pixelsPerUnit;
  const float fromOriginY =
      eye.y - at.y + static_cast<float>(loaded.map.parallaxOriginY) / at.pixelsPerUnit;
  for (const ParallaxSpriteC& placed : loaded.parallax) {
    const RefC<ObjectC> object = actor->GetObjectA(placed.object);
    if (object.IsNull() || !object->sprite.IsValid()) continue;
    object->sprite->SetPosition(placed.x + (1 - placed.factorX) * fromOriginX,
                                placed.y + (1 - placed.factorY) * fromOriginY);
  }
}

int LoadTiledMap(lua_State* state, const char* label) {
  PlacementC placement;
  if (!ReadOptions(state, 6, label, placement)) return kScriptFailure;
  lua_settop(state, std::min(lua_gettop(state), 5));
  int envIndex = 0;
  std::string path;
  if (!ReadArgs(state, label, envIndex, path, placement.x, placement.y, placement.pixelsPerUnit)) {
    return kScriptFailure;
  }
  if (!std::isfinite(placement.pixelsPerUnit) || placement.pixelsPerUnit <= 0 ||
      !std::isfinite(placement.x) || !std::isfinite(placement.y)) {
    ReportLine(label, "the position must be finite and pixelsPerUnit above 0");
    return kScriptFailure;
  }
  RefC<AreaC> area = WorldC::Instance()->GetArea(static_cast<uint32_t>(envIndex));
  if (envIndex < 0 || area.IsNull()) {
    ReportLine(label, "no area with envIndex " + std::to_string(envIndex));
    return kScriptFailure;
  }
  auto loaded = std::make_unique<LoadedMapC>();
  std::string error;
  if (!LoadTiledMap(path, loaded->map, error)) {
    ReportLine(label, error);
    return kScriptFailure;
  }
  const uint32_t actorIndex = area->CreateActor("");
  if (actorIndex == AreaC::kNoActor) return kScriptFailure;
  const HandleC<ActorC> actor = area->GetActorSet()->GetActor(actorIndex, label);
  if (!actor.IsValid()) return kScriptFailure;
  loaded->envIndex = static_cast<uint32_t>(envIndex);
  loaded->areaUniqueId = area->GetUniqueId();
  loaded->actorIndex = actorIndex;
  loaded->actorUniqueId = actor->GetUniqueId();
  loaded->actorHost = actor.GetHostId();
  loaded->placement = placement;
  MapBuilderC(*loaded, *area, actor).Build();
  ShapeBuilderC(*loaded, *area, actor).Build();
  FollowView(*loaded, *area);
  const int handle = gNextMapHandle++;
  LoadedMaps().emplace(handle, std::move(loaded));
  return Push(state, handle, static_cast<int>(actorIndex));
}

int UnloadTiledMap(lua_State* state, const char* label) {
  LoadedMapC* loaded = MapOf(state, label);
  if (loaded == nullptr) return kScriptFailure;
  RefC<AreaC> area = WorldC::Instance()->GetArea(loaded->envIndex);
  // The area may be gone, or another in its place: its actor is then gone with it.
  if (!area.IsNull() && area->GetUniqueId() == loaded->areaUniqueId) {
    ActorSetC& actors = *area->GetActorSet();
    const HandleC<ActorC>& actor = actors.GetActor(loaded->actorIndex, label);
    if (actor.IsValid() && actor->GetUniqueId() == loaded->actorUniqueId) {
      actors.ReleaseActor(loaded->actorIndex, area->GetObjectSpaces());
    }
  }
  for (auto it = LoadedMaps().begin(); it != LoadedMaps().end(); ++it) {
    if (it->second.get() == loaded) {
      LoadedMaps().erase(it);
      break;
    }
  }
  return 0;
}

int TiledMapInfo(lua_State* state, const char* label) {
  const LoadedMapC* loaded = MapOf(state, label);
  if (loaded == nullptr) return kScriptFailure;
  const TiledMapC& map = loaded->map;
  lua_createtable(state, 0, 10);
  static const char* const kOrientations[] = {"orthogonal", "isometric", "staggered", "hexagonal"};
  SetText(state, "orientation", kOrientations[static_cast<int>(map.orientation)]);
  SetNumber(state, "width", map.width);
  SetNumber(state, "height", map.height);
  SetNumber(state, "tileWidth", map.tileWidth);
  SetNumber(state, "tileHeight", map.tileHeight);
  SetNumber(state, "actIndex", loaded->actorIndex);
  SetNumber(state, "pixelsPerUnit", loaded->placement.pixelsPerUnit);
  SetNumber(state, "x", loaded->placement.x);
  SetNumber(state, "y", loaded->placement.y);
  SetNumber(state, "bodies", loaded->bodies);
  SetNumber(state, "dynamicBodies", loaded->dynamicBodies);
  SetNumber(state, "lightOccluders", loaded->lightOccluders);
  SetNumber(state, "navOccluders", loaded->navOccluders);
  PushProperties(state, map.properties);
  lua_setfield(state, -2, "properties");
  return 1;
}

int TiledMapLayers(lua_State* state, const char* label) {
  const LoadedMapC* loaded = MapOf(state, label);
  if (loaded == nullptr) return kScriptFailure;
  const TiledMapC& map = loaded->map;
  lua_createtable(state, static_cast<int>(map.layers.size()), 0);
  for (std::size_t i = 0; i < map.layers.size(); ++i) {
    const TiledLayerC& layer = map.layers[i];
    lua_createtable(state, 0, 9);
    SetText(state, "name", layer.name);
    SetText(state, "group", layer.group);
    SetText(state, "kind", TiledLayerKindName(layer.kind));
    lua_pushboolean(state, layer.visible);
    lua_setfield(state, -2, "visible");
    SetNumber(state, "opacity", layer.opacity);
    SetNumber(state, "depth", loaded->layers[i].depth);
    SetNumber(state, "lastDepth", loaded->layers[i].lastDepth);
    SetNumber(state, "z", loaded->layers[i].z);
    SetNumber(state, "lastZ", loaded->layers[i].lastZ);
    SetNumber(state, "sprites", loaded->layers[i].sprites);
    SetNumber(state, "objects", static_cast<double>(layer.objects.size()));
    PushProperties(state, layer.properties);
    lua_setfield(state, -2, "properties");
    lua_rawseti(state, -2, static_cast<int>(i + 1));
  }
  return 1;
}

// Every object of every object layer, in the map's order, placed in the world: x and y are the
// object's own point (a rectangle's top-left, a tile object's bottom-left, a point), width and
// height in world units, points relative to (x, y) with y upwards.
int TiledMapObjects(lua_State* state, const char* label) {
  const LoadedMapC* loaded = MapOf(state, label);
  if (loaded == nullptr) return kScriptFailure;
  const PlacementC& at = loaded->placement;
  lua_newtable(state);
  int count = 0;
  for (const TiledLayerC& layer : loaded->map.layers) {
    for (const TiledObjectC& object : layer.objects) {
      lua_createtable(state, 0, 14);
      SetNumber(state, "id", object.id);
      SetText(state, "name", object.name);
      SetText(state, "type", object.type);
      SetText(state, "shape", TiledShapeName(object.shape));
      SetText(state, "layer", layer.name);
      SetNumber(state, "x", at.x + (object.x + layer.offsetX) / at.pixelsPerUnit);
      SetNumber(state, "y", at.y - (object.y + layer.offsetY) / at.pixelsPerUnit);
      SetNumber(state, "width", object.width / at.pixelsPerUnit);
      SetNumber(state, "height", object.height / at.pixelsPerUnit);
      SetNumber(state, "rotation", -object.rotation * std::numbers::pi / 180.0);
      SetNumber(state, "gid", TiledGidTile(object.gid));
      lua_pushboolean(state, object.visible);
      lua_setfield(state, -2, "visible");
      if (auto sprite = loaded->objectSprites.find(object.id);
          sprite != loaded->objectSprites.end()) {
        SetNumber(state, "obIndex", sprite->second);
      }
      if (!object.points.empty()) {
        lua_createtable(state, static_cast<int>(object.points.size()), 0);
        for (std::size_t i = 0; i < object.points.size(); ++i) {
          lua_createtable(state, 2, 0);
          lua_pushnumber(state, object.points[i].x / at.pixelsPerUnit);
          lua_rawseti(state, -2, 1);
          lua_pushnumber(state, -object.points[i].y / at.pixelsPerUnit);
          lua_rawseti(state, -2, 2);
          lua_rawseti(state, -2, static_cast<int>(i + 1));
        }
        lua_setfield(state, -2, "points");
      }
      if (!object.text.empty()) SetText(state, "text", object.text);
      PushProperties(state, object.properties);
      lua_setfield(state, -2, "properties");
      lua_rawseti(state, -2, ++count);
    }
  }
  return 1;
}

constexpr ScriptFamilyE kGetter = ScriptFamilyE::kGetter;
constexpr ScriptFamilyE kAction = ScriptFamilyE::kAction;

constexpr ScriptFunctionRowC kFunctions[] = {
    {"VpLoadTiledMap", LoadTiledMap, kGetter,
     "envIndex integer, path string, x number, y number, pixelsPerUnit number, options table",
     "map number, actIndex number",
     "Loads the Tiled map at `path` (.tmx, .tmx.gz) into area `envIndex` with its top-left corner "
     "at (`x`, `y`) in units and `pixelsPerUnit` map pixels to a unit; `options` may give `depth`, "
     "`z`, `hide`, and `light`/`nav` = \"bodies\" (every static body also an occluder). Answers "
     "the map handle and the index of the actor holding its sprites, or nil after one ERROR line "
     "naming the file."},
    {"VpGetTiledMapInfo", TiledMapInfo, kGetter, "map integer", "info table",
     "A {record} of the map's size in tiles and units, orientation, placement, counts of the "
     "static "
     "and dynamic bodies and occluders it made, and its custom properties."},
    {"VpGetTiledMapLayers", TiledMapLayers, kGetter, "map integer", "layers table",
     "A {list} of the map's layers in drawing order, each a record of its name, kind, "
     "visibility, opacity 0-1, depths and custom properties."},
    {"VpGetTiledMapObjects", TiledMapObjects, kGetter, "map integer", "objects table",
     "A {list} of every object, each a record of its name, type, shape, position and size in "
     "world units, points, custom properties and the `obIndex` of its sprite where it has one."},
    {"VpUnloadTiledMap", UnloadTiledMap, kAction, "map integer", "",
     "Releases the map's actor with every sprite, body and occluder it made, and forgets the "
     "handle."},
};

}  // namespace

const ScriptLibraryC kTiledLibrary = {
    "tiled maps",
    "RegisterTiledLibrary",
    kFunctions,
    {},
    "Levels drawn in the Tiled map editor: a map loads into an existing area as one actor whose "
    "objects carry its tiles, tile objects and image layers as sprites; object shapes become "
    "static or dynamic bodies, light occluders and navigation occluders by their properties "
    "(docs/tiled-maps.md). "
    "The area must exist (`envIndex`) before a map loads into it."};

void FollowTiledMapViews(AreaC& area) {
  for (auto& [handle, loaded] : LoadedMaps()) {
    if (loaded->areaUniqueId == area.GetUniqueId()) FollowView(*loaded, area);
  }
}
