#pragma once
// The one-by-one sprite path: every draw-list entry of a sprite group that the sprite space did
// not flag as instanced (custom shaders, refraction and reflection sprites, short texture runs,
// custom-cornered sprites), one draw call each, into whatever targets the pipeline has bound for
// the group. It is the only path that honours a sprite's shader pack.
//
// The pass restores the caller's depth-stencil state when it ends (through a state block), and
// leaves "spriteOpacity" at 1 and "normalMap" on the blank normal map; the other variables keep
// the last sprite's values.
//
// Main thread only, during the frame render.

#include <cstdint>

#include "foundation/ref.h"
#include "graphics/effect.h"
#include "graphics/graphics_device.h"
#include "graphics/mesh.h"
#include "graphics/sprite_sheet.h"
#include "graphics/stencil_layer_database.h"
#include "scene/camera.h"
#include "scene/sprite_draw_list.h"

// Opacity factor of an entry outside the camera's depth window.
inline constexpr float kGBufferFade = 0.3f;

// One sprite group of the frame: the entries of pass key `passKey` inside the depth window,
// drawn with `program` (a sprite with a custom shader with `customProgram`), their stencil
// layers tested against `stencilRef`. With a null `stencilDatabase` the depth-stencil state is
// never changed.
struct SpriteGroupDrawC {
  RefC<GpuProgramC> program;
  RefC<GpuProgramC> customProgram;
  int32_t passKey = 0;
  int32_t minDepth = -100;
  int32_t maxDepth = 74;
  RefC<StencilLayerDatabaseC> stencilDatabase;
  unsigned stencilRef = 0;
};

// Draws the group's one-by-one entries with the render resources' effect and quad mesh;
// returns the number of draw calls.
int RenderSpritesGBuffer(GraphicsDevC& device, const SpriteDrawListC& drawList,
                         SpriteSheetDatabaseC& sheets, const CameraC& camera,
                         const SpriteGroupDrawC& group);
