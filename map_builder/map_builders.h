#pragma once
// The two builders of a loaded map, run in this order on the map's own actor: the sprites of its
// tiles, tile objects, text objects and image layers (map_sprites.cpp), then the bodies and
// occluders of its shapes (map_shapes.cpp), which put dynamic bodies under the sprites made first.

#include "foundation/handle.h"

class ActorC;
class AreaC;
struct LoadedMapC;

void BuildMapSprites(LoadedMapC& loaded, AreaC& area, const HandleC<ActorC>& actor);
void BuildMapShapes(LoadedMapC& loaded, AreaC& area, const HandleC<ActorC>& actor);
