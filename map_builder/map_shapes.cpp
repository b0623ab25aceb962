// The bodies and occluders of a map's shapes.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <numbers>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/grid_outline.h"
#include "map_builder/loaded_map.h"
#include "map_builder/map_builders.h"
#include "map_builder/triangulate.h"
#include "navigation/nav_zone.h"
#include "physics/collision_shape.h"
#include "physics/collision_space.h"
#include "scene/light_space_object.h"
#include "world/actor.h"
#include "world/actor_set.h"
#include "world/area.h"

namespace {

// ---- Playing: bodies and occluders -------------------------------------------------------------
//
// An object's shape becomes a static collision body when its "bodyType" property (its own, else
// its tile's, else its layer's) is "static", a light occluder when "light" is true and a
// navigation occluder when "nav" is true; "friction" and "elasticity" go to the body. A tile
// layer with such properties does the same with the collision shapes its tiles carry in their
// tileset, one body per layer. Shapes become triangles of bodies and navigation occluders
// (rectangles two, ellipses a fan of sixteen, polygons by ear clipping); polylines become thin
// segments of the body only. Light occluders are outlines (LightLoopsC). A tile layer's body
// takes its full cells as merged rectangles (CellRectangles), so a flat run of tiles is one
// surface.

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

// A light occluder's outline: closed loops of world points relative to the occluder's place,
// each wound clockwise (y up) round what it holds, so it casts from its far side and the shape
// itself stays lit. Made of triangles, each triangle's inner edges would shade the others.
using LightLoopsC = std::vector<std::vector<Vector2>>;

void AddLightLoop(std::vector<Vector2> loop, LightLoopsC& loops) {
  double twiceArea = 0;
  for (std::size_t i = 0; i < loop.size(); ++i) {
    const Vector2& p = loop[i];
    const Vector2& q = loop[(i + 1) % loop.size()];
    twiceArea += double(p.x) * q.y - double(q.x) * p.y;
  }
  if (twiceArea == 0) return;
  if (twiceArea > 0) std::reverse(loop.begin(), loop.end());
  loops.push_back(std::move(loop));
}

// A rectangle of cells: columns left to right - 1, rows top to bottom - 1 (y down).
struct CellRectC {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// The marked cells of a grid as rectangles: each row's runs of marked cells, a run merged with
// the runs of equal extent in the rows below it. A body sliding along a surface of shapes catches
// on the edge where one shape ends and the next begins, even when the two lie flush: here a row's
// top and bottom are single edges, and so is the side of a column of equal runs. One pass over
// the cells.
std::vector<CellRectC> CellRectangles(int width, int height, const std::vector<std::uint8_t>& on) {
  struct OpenC {
    int left, right, top;
  };
  std::vector<CellRectC> done;
  std::vector<OpenC> open, next;  // the runs still growing downwards, left to right
  const auto close = [&](const OpenC& run, int bottom) {
    done.push_back({run.left, run.top, run.right, bottom});
  };
  for (int row = 0; row <= height; ++row) {
    next.clear();
    std::size_t i = 0;
    for (int column = 0; row < height && column < width;) {
      const std::size_t base = std::size_t(row) * std::size_t(width);
      if (!on[base + std::size_t(column)]) {
        ++column;
        continue;
      }
      const int left = column;
      while (column < width && on[base + std::size_t(column)]) ++column;
      while (i < open.size() && open[i].left < left) close(open[i++], row);
      if (i < open.size() && open[i].left == left && open[i].right == column) {
        next.push_back(open[i++]);
        continue;
      }
      if (i < open.size() && open[i].left == left) close(open[i++], row);
      next.push_back({left, column, row});
    }
    while (i < open.size()) close(open[i++], row);
    std::swap(open, next);
  }
  return done;
}

// An object's shape in map pixels relative to its own point (x right, y down), as a polygon
// outline; empty for points, text and polylines.
std::vector<Vector2> Outline(const TiledObjectC& object) {
  const float w = static_cast<float>(object.width), h = static_cast<float>(object.height);
  switch (object.shape) {
    case TiledShapeE::kRectangle: return {{0, 0}, {w, 0}, {w, h}, {0, h}};
    case TiledShapeE::kTile: return {{0, -h}, {w, -h}, {w, 0}, {0, 0}};
    case TiledShapeE::kEllipse: {
      std::vector<Vector2> ring;
      for (int i = 0; i < 16; ++i) {
        const double t = i * std::numbers::pi / 8;
        ring.push_back({static_cast<float>(w / 2 + w / 2 * std::cos(t)),
                        static_cast<float>(h / 2 + h / 2 * std::sin(t))});
      }
      return ring;
    }
    case TiledShapeE::kPolygon: {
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
      if (layer.kind == TiledLayerKindE::kObjects) {
        for (const TiledObjectC& object : layer.objects) BuildObject(layer, object);
      } else if (layer.kind == TiledLayerKindE::kTiles &&
                 map.orientation == TiledOrientationE::kOrthogonal) {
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
    const MapPlacementC& at = loaded_.placement;
    const MapWorldPointC point = ObjectPointInWorld(at, layer, object);
    const Vector2 origin{static_cast<float>(point.x), static_cast<float>(point.y)};
    std::vector<TriangleC> triangles;
    std::vector<std::pair<Vector2, Vector2>> segments;
    LightLoopsC lightLoops;
    const std::vector<Vector2> outline = Outline(object);
    if (outline.size() >= 3) {
      std::vector<Vector2> ring;
      for (const Vector2& p : outline)
        ring.push_back(ToWorldOffset(p, object.rotation, at.pixelsPerUnit));
      if (rules.body || rules.nav) Triangulate(ring, triangles);
      if (rules.light) AddLightLoop(std::move(ring), lightLoops);
    } else if (object.shape == TiledShapeE::kPolyline) {
      for (std::size_t i = 1; i < object.points.size(); ++i) {
        auto point = [&](std::size_t k) {
          return ToWorldOffset(
              {static_cast<float>(object.points[k].x), static_cast<float>(object.points[k].y)},
              object.rotation, at.pixelsPerUnit);
        };
        segments.push_back({point(i - 1), point(i)});
      }
    }
    Make(origin, rules, triangles, triangles, segments, lightLoops);
  }

  // A dynamic body of the object's box (tile objects, rectangles) or circle (ellipses, by their
  // mean radius), centred where its picture is and turned as it is, on the picture's own object
  // when it has one: the actor's sync then keeps the picture on the body. Other shapes are left
  // to the script.
  void MakeDynamic(const TiledLayerC& layer, const TiledObjectC& object, const ShapeRulesC& rules) {
    const bool box = object.shape == TiledShapeE::kTile || object.shape == TiledShapeE::kRectangle;
    if ((!box && object.shape != TiledShapeE::kEllipse) || object.width <= 0 || object.height <= 0)
      return;
    const MapPlacementC& at = loaded_.placement;
    const float w = static_cast<float>(object.width) / at.pixelsPerUnit;
    const float h = static_cast<float>(object.height) / at.pixelsPerUnit;
    // The centre: from the object's point (a tile object's bottom-left, a rectangle's or an
    // ellipse's top-left) half the size along its turned sides.
    const Vector2 half =
        ToWorldOffset({static_cast<float>(object.width / 2),
                       static_cast<float>(object.shape == TiledShapeE::kTile ? -object.height / 2
                                                                             : object.height / 2)},
                      object.rotation, at.pixelsPerUnit);
    const MapWorldPointC point = ObjectPointInWorld(at, layer, object);
    const float x = static_cast<float>(point.x) + half.x;
    const float y = static_cast<float>(point.y) + half.y;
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

  // The collision shapes of the tiles of a layer, on one body at the map's corner. The cells
  // whose tile's shape is exactly the cell merge with their neighbours: the body takes them as
  // rectangles of cells (CellRectangles), so nothing slides into a seam between two of them,
  // and the light occluder is the outline of the solid regions (a platform is lit on top and
  // shadows what is below it). Other tiles' shapes are added and cast as they are. Navigation
  // occluders take every tile's own shapes.
  void BuildTileLayer(const TiledLayerC& layer) {
    const TiledMapC& map = loaded_.map;
    const MapPlacementC& at = loaded_.placement;
    std::vector<TriangleC> bodyTriangles, navTriangles;
    std::vector<std::pair<Vector2, Vector2>> segments;
    LightLoopsC lightLoops;
    std::vector<std::uint8_t> solid;  // cells for the light's outline, made when first needed
    std::vector<std::uint8_t> full;   // cells the body takes whole, made when first needed
    ShapeRulesC layerRules;
    for (int row = 0; row < layer.height; ++row) {
      for (int column = 0; column < layer.width; ++column) {
        const std::size_t cell = std::size_t(row) * std::size_t(layer.width) + std::size_t(column);
        const std::uint32_t gid = layer.gids[cell];
        const TiledTilesetC* tileset = map.TilesetOf(gid);
        if (tileset == nullptr) continue;
        const TiledTileC* tile =
            tileset->Tile(static_cast<int>(TiledGidTile(gid) - tileset->firstGid));
        if (tile == nullptr || tile->collision.empty()) continue;
        const ShapeRulesC rules = WithOptions(RulesOf({&tile->properties, &layer.properties}));
        if (!rules.body && !rules.light && !rules.nav) continue;
        layerRules.body = layerRules.body || rules.body;
        layerRules.nav = layerRules.nav || rules.nav;
        layerRules.light = layerRules.light || rules.light;
        layerRules.friction = rules.friction;
        layerRules.elasticity = rules.elasticity;
        const bool fills = rules.light && FillsCell(map, *tileset, *tile);
        if (fills) {
          solid.resize(layer.gids.size());
          solid[cell] = 1;
        }
        const bool whole = rules.body && IsExactlyItsCell(map, *tileset, *tile);
        if (whole) {
          full.resize(layer.gids.size());
          full[cell] = 1;
        }
        // In doubles: cells times tile sizes pass an int's range on the largest maps.
        const float tileLeft =
            static_cast<float>((static_cast<double>(column) + layer.originX) * map.tileWidth +
                               layer.offsetX + tileset->offsetX);
        const float tileTop =
            static_cast<float>((static_cast<double>(row) + layer.originY + 1) * map.tileHeight -
                               tileset->tileHeight + layer.offsetY + tileset->offsetY);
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
          if (ring.size() < 3) continue;
          if (rules.body || rules.nav) {
            const std::size_t first = navTriangles.size();
            Triangulate(ring, navTriangles);
            if (!whole)
              bodyTriangles.insert(bodyTriangles.end(), navTriangles.begin() + first,
                                   navTriangles.end());
          }
          if (rules.light && !fills) AddLightLoop(std::move(ring), lightLoops);
        }
      }
    }
    if (!full.empty()) {
      // Cell corners, y down, to world points; two counter-clockwise triangles a rectangle, as
      // Triangulate gives them.
      const auto corner = [&](int x, int y) {
        const double wx = double(x + layer.originX) * map.tileWidth + layer.offsetX;
        const double wy = double(y + layer.originY) * map.tileHeight + layer.offsetY;
        return Vector2{static_cast<float>(wx / at.pixelsPerUnit),
                       static_cast<float>(-wy / at.pixelsPerUnit)};
      };
      for (const CellRectC& r : CellRectangles(layer.width, layer.height, full)) {
        const Vector2 topLeft = corner(r.left, r.top), topRight = corner(r.right, r.top);
        const Vector2 bottomLeft = corner(r.left, r.bottom);
        const Vector2 bottomRight = corner(r.right, r.bottom);
        bodyTriangles.push_back({bottomLeft, bottomRight, topRight});
        bodyTriangles.push_back({bottomLeft, topRight, topLeft});
      }
    }
    if (!solid.empty()) {
      // Corners of cells, y down, to world points; the loops keep the solid on their right,
      // which is clockwise with y up.
      for (const GridLoopC& loop : TraceGridOutlines(layer.width, layer.height, solid)) {
        std::vector<Vector2> points;
        for (const GridCornerC& corner : loop) {
          const double x = double(corner.x + layer.originX) * map.tileWidth + layer.offsetX;
          const double y = double(corner.y + layer.originY) * map.tileHeight + layer.offsetY;
          points.push_back({static_cast<float>(x / at.pixelsPerUnit),
                            static_cast<float>(-y / at.pixelsPerUnit)});
        }
        lightLoops.push_back(std::move(points));
      }
    }
    if (!bodyTriangles.empty() || !navTriangles.empty() || !lightLoops.empty())
      Make({at.x, at.y}, layerRules, bodyTriangles, navTriangles, segments, lightLoops);
  }

  // Whether a tile's collision shapes cover its whole cell of the map: one unturned rectangle
  // over all of a tile the size of the map's cells that stands in its cell. Flips leave such a
  // shape as it is.
  static bool FillsCell(const TiledMapC& map, const TiledTilesetC& tileset,
                        const TiledTileC& tile) {
    if (tileset.tileWidth != map.tileWidth || tileset.tileHeight != map.tileHeight ||
        tileset.offsetX != 0 || tileset.offsetY != 0) {
      return false;
    }
    for (const TiledObjectC& shape : tile.collision) {
      if (shape.shape == TiledShapeE::kRectangle && shape.rotation == 0 && shape.x <= 0 &&
          shape.y <= 0 && shape.x + shape.width >= map.tileWidth &&
          shape.y + shape.height >= map.tileHeight) {
        return true;
      }
    }
    return false;
  }

  // A tile whose one collision shape is an unturned rectangle that is its cell, no more and no
  // less: the body may take it as part of a larger rectangle and lose nothing.
  static bool IsExactlyItsCell(const TiledMapC& map, const TiledTilesetC& tileset,
                               const TiledTileC& tile) {
    if (tile.collision.size() != 1 || !FillsCell(map, tileset, tile)) return false;
    const TiledObjectC& shape = tile.collision.front();
    return shape.x == 0 && shape.y == 0 && shape.width == map.tileWidth &&
           shape.height == map.tileHeight;
  }

  void Make(const Vector2& origin, const ShapeRulesC& rules,
            const std::vector<TriangleC>& triangles, const std::vector<TriangleC>& navTriangles,
            const std::vector<std::pair<Vector2, Vector2>>& segments,
            const LightLoopsC& lightLoops) {
    if (triangles.empty() && navTriangles.empty() && segments.empty() && lightLoops.empty()) return;
    // Through the actor set, which knows its objects by unique id.
    const uint32_t index = area_.GetActorSet()->CreateObject(handle_);
    RefC<ObjectC> object = actor_.GetObjectA(index);
    if (object.IsNull()) return;
    object->x = origin.x;
    object->y = origin.y;
    const int32_t uniqueId = static_cast<int32_t>(object->uniqueId);
    if (rules.body && (!triangles.empty() || !segments.empty())) {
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
    if (rules.light && !lightLoops.empty() && object->CreateLightObject(*area_.GetLightSpace())) {
      LightSpaceObjectC& occluder = *object->lightObject.operator->();
      for (const std::vector<Vector2>& loop : lightLoops) {
        for (std::size_t i = 0; i < loop.size(); ++i)
          occluder.AddEdge(loop[i], loop[(i + 1) % loop.size()]);
      }
      occluder.SetTransform(Vector4{origin.x, origin.y, 0.0f, 1.0f}, 0.0f, 1.0f, 1.0f);
      ++loaded_.lightOccluders;
    }
    if (rules.nav && !navTriangles.empty() && object->CreateNavOccluder(*area_.GetNavSpace())) {
      NavOccC& occluder = *object->navOccluder.operator->();
      for (const TriangleC& t : navTriangles) occluder.AddTriangle(t.a, t.c, t.b);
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

}  // namespace

void BuildMapShapes(LoadedMapC& loaded, AreaC& area, const HandleC<ActorC>& actor) {
  ShapeBuilderC(loaded, area, actor).Build();
}
