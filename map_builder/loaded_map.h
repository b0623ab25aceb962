#pragma once
// A Tiled map built into an area: where the script placed it, what its layers became, and the
// counts of what its shapes made. The reading (tiled/) knows nothing of the engine; this is the
// engine's side of a map.
//
// Placement: the script gives the world point of the map's top-left corner and how many map
// pixels make one world unit; map y grows downwards, world y upwards.

#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/vector.h"
#include "scene/frame_pipeline.h"
#include "scene/light.h"
#include "foundation/handle.h"
#include "tiled/tiled_map.h"

struct MapPlacementC {
  float x = 0, y = 0;  // world point of the map's top-left corner
  float pixelsPerUnit = 1;
  // Of the first picture drawn: by default the highest a light reaches until told otherwise, so
  // a map and a light made with their defaults meet.
  int depth = static_cast<int>(kLightDefaultHighDepth);
  // Of the first picture; each later one a little nearer. Not given, the map stands behind z 0
  // (its nearest picture a step behind), where a script's sprites stand unless told otherwise.
  float z = 0;
  bool zGiven = false;
  std::set<std::string> hide;  // layers not drawn, by name
  // Every static body also a light / navigation occluder (options light = "bodies", nav = ...):
  // maps drawn for other engines mark their ground for bodies only.
  bool lightBodies = false, navBodies = false;
};

// A point in map pixels (x right, y down) as a world point, in doubles: the script reads them as
// they are, components round them to floats.
struct MapWorldPointC {
  double x = 0, y = 0;
};
inline MapWorldPointC MapPixelToWorld(const MapPlacementC& at, double x, double y) {
  return {at.x + x / at.pixelsPerUnit, at.y - y / at.pixelsPerUnit};
}

// An object's own point (a rectangle's or an ellipse's top-left, a tile object's bottom-left, a
// point) in the world, its layer's offset taken in.
inline MapWorldPointC ObjectPointInWorld(const MapPlacementC& at, const TiledLayerC& layer,
                                         const TiledObjectC& object) {
  return MapPixelToWorld(at, object.x + layer.offsetX, object.y + layer.offsetY);
}

struct MapLayerInfoC {
  int depth = 0;      // of its pictures
  int lastDepth = 0;  // the same: scripts read both
  // Of its first and last picture, so a script can stand its own sprites among them.
  float z = 0, lastZ = 0;
  int sprites = 0;
};

// A sprite of a layer with parallax: where it stands when the view centre is at the map's
// parallax origin, and the layer's factors.
struct MapParallaxSpriteC {
  uint32_t object = 0;  // the actor's object index
  float x = 0, y = 0;
  float factorX = 1, factorY = 1;
};

struct LoadedMapC {
  int handle = 0;  // the script's name for it, from 1
  uint32_t actorIndex = 0;
  uint32_t actorUniqueId = 0;
  HostIdC actorHost;
  MapPlacementC placement;
  TiledMapC map;
  std::vector<MapLayerInfoC> layers;
  std::map<std::string, uint32_t> clips;  // image path -> the actor's clip index
  // The object index of each map object's sprite, by map object id (tile objects only).
  std::map<int, uint32_t> objectSprites;
  int bodies = 0, lightOccluders = 0, navOccluders = 0;
  int dynamicBodies = 0;
  int pads = 0;  // sprites that only keep the map's texture runs batched (map_sprites.cpp)
  std::vector<MapParallaxSpriteC> parallax;
  // The camera point the parallax sprites were last placed for; none yet.
  float viewX = std::numeric_limits<float>::quiet_NaN();
  float viewY = std::numeric_limits<float>::quiet_NaN();
};
