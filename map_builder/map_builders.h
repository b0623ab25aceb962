#pragma once
// The two builders of a loaded map, run in this order on the map's own actor: the sprites of its
// tiles, tile objects, text objects and image layers (map_sprites.cpp), then the bodies and
// occluders of its shapes (map_shapes.cpp), which put dynamic bodies under the sprites made first.

#include <cstddef>

#include "foundation/handle.h"

class ActorC;
class AreaC;
struct LoadedMapC;
struct MapPlacementC;
struct TiledMapC;

// The most pictures a map may draw. Each drawn tile, tile object, text object or image layer is
// an object with a sprite filed in the sprite space's hash, about a kilobyte and a half: a map at
// the bound (a 1024 x 1024 layer filled, as many pictures as the reader lets a map have objects)
// peaks at one and a half gigabytes and takes about ten seconds to build, while the reader lets
// a layer of 2^24 cells through, 87 KB compressed, which would want 25 gigabytes. The editor's
// example maps draw a few thousand pictures at most.
inline constexpr std::size_t kMaxMapPictures = std::size_t{1} << 20;

// How many pictures BuildMapSprites would make of the map (the tiles of its shown tile layers,
// its shown tile and text objects, its image layers), counted without building; the count stops
// after the layer that takes it past kMaxMapPictures.
std::size_t CountMapPictures(const TiledMapC& map, const MapPlacementC& placement);

void BuildMapSprites(LoadedMapC& loaded, AreaC& area, const HandleC<ActorC>& actor);
void BuildMapShapes(LoadedMapC& loaded, AreaC& area, const HandleC<ActorC>& actor);
