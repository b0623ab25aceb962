#pragma once
// The instanced sprite path: the draw-list entries the sprite space flagged as instanced, drawn
// up to 16 per call from the batch constant blocks ("SpriteInstanceTransforms" for ordinary
// sprites, "CustomInstanceTransforms" for custom-cornered ones) on the copies of the quad mesh.
// A batch ends when it is full or when the next sprite needs another texture or another set of
// stencil layers; textures and the depth-stencil state are rebound only when they change.
//
// Main thread only, during the frame render.

#include <cstdint>

#include "foundation/ref.h"
#include "graphics/constant_buffer.h"
#include "graphics/gpu_program.h"
#include "graphics/mesh.h"
#include "graphics/sprite_sheet.h"
#include "graphics/stencil_layer_database.h"
#include "scene/camera.h"
#include "scene/sprite_draw_list.h"

class SpriteC;

// The depth window of every instanced pass; deeper sprites are never drawn instanced.
inline constexpr int32_t kInstancedMinDepth = -100;
inline constexpr int32_t kInstancedMaxDepth = 74;
// Opacity factor of an entry outside the camera's depth window.
inline constexpr float kInstancedFade = 0.2f;

template <class T>
struct InstanceBatchC {
  int32_t capacity = 16;
  T block{};
  uint32_t count = 0;
};

// Which entries a pass draws: instanced, custom-cornered exactly when `custom`, depth inside
// [minDepth, maxDepth], this pass key, drawable.
struct SpriteFilterC {
  int32_t minDepth;
  int32_t maxDepth;
  int32_t passKey;
  bool custom;
};

// What one pass keeps between sprites.
struct SpriteBatchStateC {
  RefC<StencilLayerDatabaseC> stencilDatabase;  // may be null: the state is then left alone
  unsigned stencilRef = 0;
  SpriteSheetDatabaseC* sheets = nullptr;
  RefC<GpuProgramC> program;             // the one the current batch draws with
  RefC<GpuProgramC> mapProgram;          // for sprites with a normal map
  RefC<GpuProgramC> flatProgram;         // for sprites without, when not null: reads no normal map
  RefC<GpuSamplerHandleC> colorTexture;  // "norm2D"
  RefC<GpuSamplerHandleC> normalMap;     // "normalMap"
  RefC<GpuScalarHandleC> texSizeX;
  RefC<GpuScalarHandleC> texSizeY;
  PixelBufferC* blankNormalMap = nullptr;
};

// The blank normal map of the sheet database ("Scripts/Temp_Resources/blankNormal.png", loaded
// as a sheet on first use); null while its texture is not there.
PixelBufferC* GetBlankNormalMap(SpriteSheetDatabaseC& sheets);

// Draws the instanced entries of one pass key with the quad mesh of the render resources;
// returns the number of draw calls. Sprites without a normal map draw with `flatProgram` when it
// is given: the same planes as `spriteProgram` with the blank map, without reading it.
int RenderInstancedSprites(const CameraC& camera, const SpriteDrawListC& drawList,
                           SpriteSheetDatabaseC& sheets, const RefC<GpuProgramC>& spriteProgram,
                           const RefC<GpuProgramC>& customProgram, int32_t passKey,
                           const RefC<StencilLayerDatabaseC>& stencilDatabase, unsigned stencilRef,
                           const RefC<GpuProgramC>& flatProgram = RefC<GpuProgramC>());

template <class T>
int RenderSpriteInstancePass(const SpriteFilterC& filter, const RefC<GpuProgramC>& program,
                             const RefC<MeshC>& mesh, const SpriteDrawListC& list,
                             SpriteSheetDatabaseC& sheets,
                             const RefC<StencilLayerDatabaseC>& stencilDatabase,
                             unsigned stencilRef,
                             const RefC<GpuProgramC>& flatProgram = RefC<GpuProgramC>());

// The first entry from `first` that passes the filter, or `last`.
SpriteDrawListC::const_iterator FindNextDrawableSprite(SpriteDrawListC::const_iterator first,
                                                       SpriteDrawListC::const_iterator last,
                                                       const SpriteFilterC& filter);
bool SpritesShareBatch(const SpriteDrawEntryC& a, const SpriteDrawEntryC& b);
void ApplySpriteStateChange(const SpriteDrawEntryC& entry, SpriteBatchStateC& state,
                            const SpriteDrawEntryC& previous);
void BindSpriteTextures(const SpriteC& sprite, SpriteBatchStateC& state);
void AppendSpriteInstance(const SpriteDrawEntryC& entry, InstanceBatchC<SpriteBatchStructC>& batch);
void AppendCustomSpriteInstance(const SpriteDrawEntryC& entry,
                                InstanceBatchC<CustomBatchStructC>& batch);
void FlushSpriteBatch(const RefC<GpuProgramC>& program, const RefC<MeshC>& mesh,
                      InstanceBatchC<SpriteBatchStructC>& batch, const char* name);
void FlushCustomSpriteBatch(const RefC<GpuProgramC>& program, const RefC<MeshC>& mesh,
                            InstanceBatchC<CustomBatchStructC>& batch, const char* name);

// The two shared block buffers, created on first use and kept for the run.
RefC<ConstantBufferTypedC<SpriteBatchStructC>>& GetSpriteBatchBuffer();
RefC<ConstantBufferTypedC<CustomBatchStructC>>& GetCustomBatchBuffer();
RefC<ConstantBufferC> GetSpriteBatchBufferRef();
RefC<ConstantBufferC> GetCustomBatchBufferRef();
