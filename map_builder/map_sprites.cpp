// The sprites of a map: one object with a sprite for every drawn tile, tile object, text object
// and image layer, on the map's actor.
//
// Order: the sprite space draws a pass by texture first, then by depth (higher first), then in
// the order the sprites were made. Each layer is one depth, and its pictures are made in the
// editor's order, so the pictures of one texture in a layer stack as the editor stacks them.
// Pictures of different images are stacked by the depth buffer alone, each layer and each
// picture of an object layer a step nearer (z) than the one before, and that holds only while
// the camera stands near; so a layer whose pictures of different images overlap is drawn from
// one sheet of all its images (layer_sheet.h), and stacks in the editor's order at every zoom.
// The textures are made so that their order is the order in which the map first uses their
// images. Depths run down from the script's first depth and stop at the shallowest the pipeline
// draws (-100); by default the first is the highest a light reaches until told otherwise (5), so
// a map and a light made with their defaults meet. By default the nearest picture stands one z
// step behind 0, where a script's sprites stand unless told otherwise, so what a game makes
// after loading a map is in front of it. Hidden layers and objects are read but not drawn.
// Images with a transparent colour are drawn from a copy whose pixels of that colour are clear.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/path.h"
#include "map_builder/layer_sheet.h"
#include "map_builder/loaded_map.h"
#include "map_builder/map_builders.h"
#include "map_builder/map_cells.h"
#include "map_builder/map_text.h"
#include "map_builder/picture_folder.h"
#include "platform/fx/image.h"
#include "scene/frame_pipeline.h"
#include "scene/sprite.h"
#include "world/actor.h"
#include "world/actor_set.h"
#include "world/area.h"

namespace {

// ---- Drawing -----------------------------------------------------------------------------------

// Where one picture goes: its source rectangle in its image, its destination in map pixels
// (the rectangle before rotation, top-left and size), a clockwise rotation about the
// destination's bottom-left corner (the editor's tile-object pivot) and its flips.
struct PictureC {
  const TiledImageC* image = nullptr;
  int sourceX = 0, sourceY = 0;
  // In doubles: a repeated image layer's copies together may be wider than an int counts.
  double sourceWidth = 0, sourceHeight = 0;
  double left = 0, top = 0, width = 0, height = 0;
  double rotationDegrees = 0;
  std::uint32_t flags = 0;
  float opacity = 1;
  TiledColorC tint;
  // An atlas tile that plays an animation: its frames' cells of the same image. The source
  // rectangle is then the current frame's own, at (0, 0) of it.
  const TiledTilesetC* tileset = nullptr;
  const TiledTileC* animated = nullptr;
  // Where the image stands in the texture drawn: (0, 0) but in a layer's sheet.
  int sheetX = 0, sheetY = 0;
};

// A picture's box in map pixels: its rectangle, or when turned (by its rotation or a tile's
// flags) the square its turns can sweep about its centre.
struct PictureBoxC {
  double left = 0, top = 0, right = 0, bottom = 0;
};

// The centre of the picture's destination rectangle, turned with it about its pivot: the
// bottom-left corner (tile objects) or the top-left (text boxes, tiles, image layers).
void PictureCentre(const PictureC& picture, bool rotatesAboutBottomLeft, double& x, double& y) {
  const double radians = picture.rotationDegrees * std::numbers::pi / 180.0;
  double dx = picture.width / 2.0, dy = picture.height / 2.0;
  double pivotX = picture.left, pivotY = picture.top + picture.height;
  if (rotatesAboutBottomLeft) {
    dy = -dy;
  } else {
    pivotY = picture.top;
  }
  // y grows downwards in the map: the standard turn formula turns clockwise there.
  x = pivotX + dx * std::cos(radians) - dy * std::sin(radians);
  y = pivotY + dx * std::sin(radians) + dy * std::cos(radians);
}

PictureBoxC BoxOf(const PictureC& picture, bool rotatesAboutBottomLeft, bool hexagonal) {
  const std::uint32_t turning = kTiledFlipDiagonal | kTiledRotateHexagonal120;
  if (picture.rotationDegrees == 0 && (picture.flags & turning) == 0)
    return {picture.left, picture.top, picture.left + picture.width, picture.top + picture.height};
  double x = 0, y = 0;
  PictureCentre(picture, rotatesAboutBottomLeft, x, y);
  if (picture.rotationDegrees == 0 && !hexagonal) {
    // The diagonal flip alone: a quarter turn about the centre.
    return {x - picture.height / 2, y - picture.width / 2, x + picture.height / 2,
            y + picture.width / 2};
  }
  const double reach = std::hypot(picture.width, picture.height) / 2;
  return {x - reach, y - reach, x + reach, y + reach};
}

bool Overlap(const PictureBoxC& a, const PictureBoxC& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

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
    if (!loaded_.placement.zGiven) loaded_.placement.z = static_cast<float>(zSteps_) * kZStep;
    z_ = loaded_.placement.z + kZStep;
    depth_ = loaded_.placement.depth;
    Walk();
  }

 private:
  void Walk() {
    const TiledMapC& map = loaded_.map;
    for (std::size_t i = 0; i < map.layers.size(); ++i) {
      const TiledLayerC& layer = map.layers[i];
      MapLayerInfoC info;
      info.depth = info.lastDepth = depth_;
      current_ = &info;
      currentLayer_ = &layer;
      const auto sheet = sheets_.find(&layer);
      currentSheet_ = sheet != sheets_.end() ? &sheet->second : nullptr;
      StepZ();
      info.z = info.lastZ = z_;
      if (layer.visible && !loaded_.placement.hide.contains(layer.name)) {
        switch (layer.kind) {
          case TiledLayerKindE::kTiles: DrawTiles(layer); break;
          case TiledLayerKindE::kObjects: DrawObjects(layer); break;
          case TiledLayerKindE::kImage: DrawImage(layer); break;
        }
      }
      if (collecting_) NoteLayerImages(layer);
      // An object layer that draws nothing (markers) takes no depth of its own.
      if (layer.kind != TiledLayerKindE::kObjects || info.sprites > 0) NextDepth();
      if (!collecting_) loaded_.layers.push_back(info);
    }
  }

 private:
  void DrawTiles(const TiledLayerC& layer) {
    const TiledMapC& map = loaded_.map;
    // Tiles of a layer share a depth and draw in the order they are made, later ones over
    // earlier ones, so they are made in the order the editor draws them. The editor keeps the
    // render order for orthogonal maps only.
    const TiledRenderOrderE order = map.orientation == TiledOrientationE::kOrthogonal
                                        ? map.renderOrder
                                        : TiledRenderOrderE::kRightDown;
    const bool upwards =
        order == TiledRenderOrderE::kRightUp || order == TiledRenderOrderE::kLeftUp;
    const bool leftwards =
        order == TiledRenderOrderE::kLeftDown || order == TiledRenderOrderE::kLeftUp;
    const bool hexagonal = map.orientation == TiledOrientationE::kHexagonal;
    for (int step = 0; step < layer.height; ++step) {
      const int row = upwards ? layer.height - 1 - step : step;
      for (int across = 0; across < layer.width; ++across) {
        const int column = leftwards ? layer.width - 1 - across : across;
        const std::uint32_t gid =
            layer.gids[static_cast<std::size_t>(row) * static_cast<std::size_t>(layer.width) +
                       static_cast<std::size_t>(column)];
        PictureC picture;
        if (TiledGidTile(gid) == 0 || !TilePicture(map, gid, picture)) continue;
        const TiledTilesetC& tileset = TilesetFor(map, gid);
        const int cellX = column + layer.originX, cellY = row + layer.originY;
        double cellLeft = 0, cellBottom = 0;  // the cell's bottom-left corner, where tiles stand
        MapCellBottomLeft(map, cellX, cellY, cellLeft, cellBottom);
        picture.width = picture.sourceWidth;
        picture.height = picture.sourceHeight;
        picture.left = cellLeft + layer.offsetX + tileset.offsetX;
        picture.top = cellBottom - picture.height + layer.offsetY + tileset.offsetY;
        picture.opacity = static_cast<float>(layer.opacity);
        picture.tint = layer.tint;
        if (collecting_ && !tilesOverlap_) {
          // The cells of an orthogonal map do not overlap: its tiles overlap only where one
          // reaches out of its cell. Other maps' cells overlap their neighbours.
          const PictureBoxC box = BoxOf(picture, false, hexagonal);
          const double cellLeftX = cellLeft + layer.offsetX;
          const double cellBottomY = cellBottom + layer.offsetY;
          tilesOverlap_ = map.orientation != TiledOrientationE::kOrthogonal ||
                          box.left < cellLeftX || box.right > cellLeftX + map.tileWidth ||
                          box.top < cellBottomY - map.tileHeight || box.bottom > cellBottomY;
        }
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
      const bool tile = object.shape == TiledShapeE::kTile;
      if (tile) {
        if (!TilePicture(map, object.gid, picture)) continue;
        const TiledTilesetC& tileset = TilesetFor(map, object.gid);
        picture.width = object.width > 0 ? object.width : picture.sourceWidth;
        picture.height = object.height > 0 ? object.height : picture.sourceHeight;
        // The editor draws a tile object from whole pixels: its corner at a fraction of a pixel
        // goes to the nearest one, a half to the right and down. Drawn at the fraction, an edge
        // on a pixel's centre fell on the pixel before.
        picture.left = std::floor(object.x + layer.offsetX + tileset.offsetX + 0.5);
        picture.top = std::floor(object.y + layer.offsetY + tileset.offsetY + 0.5) - picture.height;
      } else if (object.shape == TiledShapeE::kText) {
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
      StepZ();
      current_->lastZ = z_;
      if (current_->sprites == 0) current_->z = z_;
      const uint32_t index = Place(picture, /*rotatesAboutBottomLeft=*/tile);
      if (index != kNone) loaded_.objectSprites[object.id] = index;
    }
  }

  // ---- A layer's images and its sheet (collecting walk) -------------------------------------

  // The layer's images in the order it first uses them, how much of each its pictures read, and
  // (object layers) its pictures' boxes with their images.
  void NotePicture(const PictureC& picture, bool rotatesAboutBottomLeft) {
    if (picture.image != lastImage_) {
      lastImage_ = picture.image;
      const auto [found, added] =
          layerImageIndex_.emplace(picture.image->source, layerImages_.size());
      if (added) {
        layerImages_.push_back(picture.image);
        layerReads_.emplace_back();
      }
      lastIndex_ = found->second;
    }
    LayerSheetImageC& read = layerReads_[lastIndex_];
    const auto reach = [&read](double x, double y, double width, double height) {
      const double limit = std::numeric_limits<int>::max();
      read.readWidth = std::max(read.readWidth, static_cast<int>(std::min(x + width, limit)));
      read.readHeight = std::max(read.readHeight, static_cast<int>(std::min(y + height, limit)));
    };
    reach(picture.sourceX, picture.sourceY, picture.sourceWidth, picture.sourceHeight);
    if (picture.animated != nullptr) {
      for (const TiledFrameC& frame : picture.animated->animation) {
        int x = 0, y = 0;
        AtlasCell(*picture.tileset, frame.tileId, x, y);
        reach(x, y, picture.tileset->tileWidth, picture.tileset->tileHeight);
      }
    }
    if (currentLayer_->kind == TiledLayerKindE::kObjects) {
      const bool hexagonal = loaded_.map.orientation == TiledOrientationE::kHexagonal;
      layerBoxes_.push_back({BoxOf(picture, rotatesAboutBottomLeft, hexagonal), lastIndex_});
    }
  }

  // After the layer's pictures: a sheet of its images when two of its pictures of different
  // images overlap, and the images it draws noted in the order of their first use.
  void NoteLayerImages(const TiledLayerC& layer) {
    const bool overlap = layer.kind == TiledLayerKindE::kObjects ? BoxesOverlap() : tilesOverlap_;
    if (layerImages_.size() > 1 && overlap) MakeSheet(layer);
    if (auto sheet = sheets_.find(&layer); sheet != sheets_.end()) {
      Use(sheet->second.sheet.image);
    } else {
      for (const TiledImageC* image : layerImages_) Use(*image);
    }
    layerImages_.clear();
    layerImageIndex_.clear();
    layerReads_.clear();
    layerBoxes_.clear();
    lastImage_ = nullptr;
    tilesOverlap_ = false;
  }

  void Use(const TiledImageC& image) {
    if (seen_.insert(image.source).second) used_.push_back(&image);
  }

  // Whether two of the layer's pictures of different images overlap, looked for pair by pair
  // along x; past kOverlapChecks pairs the layer is taken to overlap.
  bool BoxesOverlap() const {
    std::vector<const LayerBoxC*> order;
    order.reserve(layerBoxes_.size());
    for (const LayerBoxC& box : layerBoxes_) order.push_back(&box);
    std::sort(order.begin(), order.end(),
              [](const LayerBoxC* a, const LayerBoxC* b) { return a->box.left < b->box.left; });
    std::size_t checks = 0;
    for (std::size_t a = 0; a < order.size(); ++a) {
      for (std::size_t b = a + 1; b < order.size() && order[b]->box.left < order[a]->box.right;
           ++b) {
        if (++checks > kOverlapChecks) return true;
        if (order[a]->image != order[b]->image && Overlap(order[a]->box, order[b]->box))
          return true;
      }
    }
    return false;
  }
  static constexpr std::size_t kOverlapChecks = std::size_t{1} << 22;

  // The layer's sheet, when its images fit one and the run's picture folder takes it; the layer
  // draws its images one by one otherwise.
  void MakeSheet(const TiledLayerC& layer) {
    std::vector<LayerSheetImageC> images = layerReads_;
    for (std::size_t i = 0; i < images.size(); ++i) images[i].file = DrawnImage(*layerImages_[i]);
    DrawnSheetC drawn;
    if (!MakeLayerSheet(images, KeyedFolder(), drawn.sheet)) return;
    for (std::size_t i = 0; i < layerImages_.size(); ++i)
      drawn.places[layerImages_[i]->source] = drawn.sheet.places[i];
    sheets_.emplace(&layer, std::move(drawn));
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
    if (KeyedFolder().empty()) return nullptr;
    textPixels_ += pixels.size() / 4;
    static int made = 0;
    const std::filesystem::path file = KeyedFolder() / ("text_" + std::to_string(++made) + ".png");
    if (!fx::WritePngFile(file.string(), width, height, pixels.data())) return nullptr;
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
    picture.width = picture.sourceWidth = static_cast<double>(copiesX) * layer.image.width;
    picture.height = picture.sourceHeight = static_cast<double>(copiesY) * layer.image.height;
    picture.opacity = static_cast<float>(layer.opacity);
    picture.tint = layer.tint;
    Place(picture, false);
  }
  static constexpr int kMaxCopies = 1 << 16;

  static constexpr uint32_t kNone = 0xFFFFFFFFu;

  void NextDepth() { depth_ = std::max(depth_ - 1, kPipelineMinDepth); }
  void StepZ() {
    z_ -= kZStep;
    ++zSteps_;
  }
  // Far enough apart for a 24-bit depth buffer at the usual camera distances, near enough that
  // a perspective camera shows no change of size.
  static constexpr float kZStep = 2.5e-4f;

  // The image as drawn: itself, or its copy with the transparent colour cleared.
  std::string DrawnImage(const TiledImageC& image) {
    if (!image.hasTransparentColor) return image.source;
    if (KeyedFolder().empty()) return image.source;
    const TiledColorC& key = image.transparentColor;
    // Named by the whole source path, so two images of one name in different folders each get
    // their own copy.
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, "_%016zx_%02x%02x%02x.png",
                  std::hash<std::string>{}(image.source), key.r, key.g, key.b);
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
    if (!fx::WritePngFile(copy.string(), decoded.width, decoded.height, decoded.pixels.data())) {
      return image.source;
    }
    return copy.string();
  }

  static const std::filesystem::path& KeyedFolder() { return RunPictureFolder(); }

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
    const std::pair<const TiledTileC*, std::string> key{picture.animated, picture.image->source};
    if (auto found = animations_.find(key); found != animations_.end()) return found->second;
    HandleC<SpriteClipC> made;
    RefC<SpriteSheetC> sheet = still.IsValid() ? still->GetSheet() : RefC<SpriteSheetC>();
    if (!sheet.IsNull()) {
      const TiledTilesetC& tileset = *picture.tileset;
      std::vector<SpriteSheetC::TimedFrameC> frames;
      std::string name = "tiled animation";
      for (const TiledFrameC& frame : picture.animated->animation) {
        SpriteSheetC::TimedFrameC cell;
        AtlasCell(tileset, frame.tileId, cell.left, cell.top);
        cell.left += picture.sheetX;
        cell.top += picture.sheetY;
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
    animations_.emplace(key, made);
    return made;
  }
  // The unit resolution the actor's image sheets are made with.
  static constexpr float kSheetUnitResolution = 16.0f;

  // One object with a sprite showing the picture; its object index, or kNone.
  uint32_t Place(const PictureC& picture, bool rotatesAboutBottomLeft) {
    if (collecting_) {
      NotePicture(picture, rotatesAboutBottomLeft);
      return kNone;
    }
    PictureC shown = picture;
    if (currentSheet_ != nullptr) {
      if (auto at = currentSheet_->places.find(picture.image->source);
          at != currentSheet_->places.end()) {
        shown.image = &currentSheet_->sheet.image;
        shown.sheetX = at->second.x;
        shown.sheetY = at->second.y;
        shown.sourceX += shown.sheetX;
        shown.sourceY += shown.sheetY;
      }
    }
    const uint32_t clipIndex = Clip(*shown.image);
    if (clipIndex >= actor_.GetClips().size()) return kNone;
    const float opacity = std::clamp(picture.opacity, 0.0f, 1.0f);
    HandleC<SpriteClipC> clip = actor_.GetClips()[clipIndex];
    if (picture.animated != nullptr) {
      if (HandleC<SpriteClipC> animation = Animation(shown, clip); animation.IsValid()) {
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
    const MapPlacementC& at = loaded_.placement;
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
    if (loaded_.map.orientation == TiledOrientationE::kHexagonal) {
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
    double centreX = 0, centreY = 0;
    PictureCentre(picture, rotatesAboutBottomLeft, centreX, centreY);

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
    sprite.SetRes(static_cast<float>(picture.sourceWidth / frameWidth),
                  static_cast<float>(picture.sourceHeight / frameHeight));
    sprite.SetTexCoordOffset(picture.sourceX / frameWidth, picture.sourceY / frameHeight);
    sprite.SetHorizontalFlip(flipX);
    sprite.SetVerticalFlip(flipY);
    // The sheet's pivot sits a rounding off the centre on odd sizes: the quad is centred exactly.
    const Vector2 pivot = sprite.GetFramePivot();
    sprite.SetPivotOffset(flipX ? pivot.x : -pivot.x, flipY ? pivot.y : -pivot.y);
    const MapWorldPointC centre = MapPixelToWorld(at, centreX, centreY);
    const float worldX = static_cast<float>(centre.x);
    const float worldY = static_cast<float>(centre.y);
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
  MapLayerInfoC* current_ = nullptr;
  const TiledLayerC* currentLayer_ = nullptr;
  float z_ = loaded_.placement.z + kZStep;
  int zSteps_ = 0;  // of the walk that only collects
  int depth_ = loaded_.placement.depth;
  bool collecting_ = false;
  std::vector<const TiledImageC*> used_;  // images drawn, in order of first use
  std::set<std::string> seen_;
  // The layers drawn from a sheet, and where each of their images stands in it.
  struct DrawnSheetC {
    LayerSheetC sheet;
    std::map<std::string, LayerSheetC::PlaceC> places;  // by image source
  };
  std::map<const TiledLayerC*, DrawnSheetC> sheets_;
  const DrawnSheetC* currentSheet_ = nullptr;
  // The layer being collected: its images, what its pictures read of each, its pictures' boxes
  // (object layers), and whether its tiles overlap (tile layers).
  struct LayerBoxC {
    PictureBoxC box;
    std::size_t image = 0;
  };
  std::vector<const TiledImageC*> layerImages_;
  std::map<std::string, std::size_t> layerImageIndex_;
  std::vector<LayerSheetImageC> layerReads_;
  std::vector<LayerBoxC> layerBoxes_;
  const TiledImageC* lastImage_ = nullptr;
  std::size_t lastIndex_ = 0;
  bool tilesOverlap_ = false;
  // By tile and the image it is drawn from (its own or a layer's sheet).
  std::map<std::pair<const TiledTileC*, std::string>, HandleC<SpriteClipC>> animations_;
  std::map<const TiledObjectC*, TiledImageC> texts_;  // text objects' pictures
  TiledTextSetterC textSetter_;
  // The text pictures of one map together, so a file of many large boxes cannot fill the disk;
  // the text objects past it are not drawn.
  static constexpr std::size_t kMaxTextPixels = std::size_t{1} << 26;
  std::size_t textPixels_ = 0;
};

}  // namespace

std::size_t CountMapPictures(const TiledMapC& map, const MapPlacementC& placement) {
  std::size_t pictures = 0;
  for (const TiledLayerC& layer : map.layers) {
    if (!layer.visible || placement.hide.contains(layer.name)) continue;
    switch (layer.kind) {
      case TiledLayerKindE::kTiles:
        pictures += static_cast<std::size_t>(
            std::count_if(layer.gids.begin(), layer.gids.end(),
                          [](std::uint32_t gid) { return TiledGidTile(gid) != 0; }));
        break;
      case TiledLayerKindE::kObjects:
        pictures += static_cast<std::size_t>(
            std::count_if(layer.objects.begin(), layer.objects.end(), [](const TiledObjectC& o) {
              return o.visible && (o.shape == TiledShapeE::kTile || o.shape == TiledShapeE::kText);
            }));
        break;
      case TiledLayerKindE::kImage: pictures += layer.image.source.empty() ? 0 : 1; break;
    }
    if (pictures > kMaxMapPictures) return pictures;
  }
  return pictures;
}

void BuildMapSprites(LoadedMapC& loaded, AreaC& area, const HandleC<ActorC>& actor) {
  MapBuilderC(loaded, area, actor).Build();
}
