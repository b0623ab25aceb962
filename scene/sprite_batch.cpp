// The instanced sprite path: most sprites of a frame share a texture with their neighbours, and
// drawing them 16 to a call keeps the frame's draw calls, the main thread's cost, low.

#include "scene/sprite_batch.h"

#include "foundation/frame_counter.h"
#include "scene/render_resources.h"
#include "scene/render_values_internal.h"
#include "scene/sprite.h"

namespace {

// Fill one four-float row; components a block leaves unwritten stay as they were.
void Put(float (&row)[4], float x, float y) {
  row[0] = x;
  row[1] = y;
}
void Put(float (&row)[4], float x, float y, float z, float w) {
  row[0] = x;
  row[1] = y;
  row[2] = z;
  row[3] = w;
}

// Rotation, depth, faded opacity and unique id, the last row of both blocks.
void PutParams(float (&row)[4], const SpriteDrawEntryC& entry, const SpriteC& sprite) {
  // Entries outside the depth window have their opacity multiplied by kInstancedFade; the unique
  // id is stored as a float, which is exact for ids up to 16777216.
  const float fade = entry.inDepthWindow ? 1.0f : kInstancedFade;
  Put(row, sprite.GetRotation(), static_cast<float>(sprite.GetDepth()), sprite.GetOpacity() * fade,
      static_cast<float>(sprite.GetUniqueId()));
}

void PutColour(float (&row)[4], const SpriteC& sprite) {
  const SpriteColorC c = sprite.GetColor();
  Put(row, c.r, c.g, c.b, c.a);
}

// An entry is drawn in a pass only when it is marked instanced, still has a sprite, matches the
// pass's custom or standard kind, lies in the depth range (both ends included), has the pass key
// and has a colour texture.
bool PassesFilter(const SpriteDrawEntryC& entry, const SpriteFilterC& filter) {
  if (!entry.instanced) return false;
  const SpriteC* sprite = entry.sprite.Get();
  if (sprite == nullptr) return false;
  const int32_t depth = sprite->GetDepth();
  return sprite->HasCustomCorners() == filter.custom && depth >= filter.minDepth &&
         depth <= filter.maxDepth && sprite->GetPass() == filter.passKey && sprite->IsDrawable();
}

// The traits pick the append, the flush and the block name for each block type, so the batching
// loop is written once for standard and custom sprites.
template <class T>
struct BlockTraitsC;
template <>
struct BlockTraitsC<SpriteBatchStructC> {
  // The name under which the flushed constant buffer is bound on the program.
  static constexpr const char* kName = "SpriteInstanceTransforms";
  static void Append(const SpriteDrawEntryC& e, InstanceBatchC<SpriteBatchStructC>& b) {
    AppendSpriteInstance(e, b);
  }
  static void Flush(const RefC<GpuProgramC>& p, const RefC<MeshC>& m,
                    InstanceBatchC<SpriteBatchStructC>& b) {
    FlushSpriteBatch(p, m, b, kName);
  }
};
template <>
struct BlockTraitsC<CustomBatchStructC> {
  static constexpr const char* kName = "CustomInstanceTransforms";
  static void Append(const SpriteDrawEntryC& e, InstanceBatchC<CustomBatchStructC>& b) {
    AppendCustomSpriteInstance(e, b);
  }
  static void Flush(const RefC<GpuProgramC>& p, const RefC<MeshC>& m,
                    InstanceBatchC<CustomBatchStructC>& b) {
    FlushCustomSpriteBatch(p, m, b, kName);
  }
};

// The batching loop over [first, last).
template <class T>
void RenderSpriteInstances(SpriteDrawListC::const_iterator first,
                           SpriteDrawListC::const_iterator last, const SpriteFilterC& filter,
                           SpriteBatchStateC& state, const RefC<MeshC>& mesh) {
  // Finding the first passing entry before anything else means a list with nothing to draw binds
  // no state at all.
  auto q = FindNextDrawableSprite(first, last, filter);
  if (q == last) return;
  // Given the same entry twice, ApplySpriteStateChange sees equal ids, so it binds this sprite's
  // textures and its stencil state unconditionally for the first batch.
  ApplySpriteStateChange(*q, state, *q);
  InstanceBatchC<T> batch;
  // previous tracks the last appended entry rather than the last visited one, so filtered-out
  // entries between two batchmates do not split a batch.
  const SpriteDrawEntryC* previous = &*q;
  for (auto e = q; e != last; ++e) {
    if (!PassesFilter(*e, filter)) continue;
    // A batch is drawn and state is rebound when the batch is full, when the texture or stencil
    // bits differ, or when normal-map presence differs, since that choice selects the flat or the
    // mapped program.
    if (batch.count >= static_cast<uint32_t>(batch.capacity) || !SpritesShareBatch(*previous, *e) ||
        e->sprite->HasNormalMap() != previous->sprite->HasNormalMap()) {
      // The flush must come before the state change: it draws with state.program as chosen for the
      // batch so far, before the next sprite's binding replaces it.
      BlockTraitsC<T>::Flush(state.program, mesh, batch);
      ApplySpriteStateChange(*e, state, *previous);
    }
    BlockTraitsC<T>::Append(*e, batch);
    previous = &*e;
  }
  // The last, partly filled batch is drawn here; an empty one is not.
  if (batch.count > 0) BlockTraitsC<T>::Flush(state.program, mesh, batch);
}

// Drawing needs the buffer, the program, and a mesh that casts to RefinedMeshC; whether it draws
// or not, count is reset so the next batch starts at slot 0.
template <class T>
void FlushBatch(RefC<ConstantBufferTypedC<T>>& buffer, const RefC<GpuProgramC>& programRef,
                const RefC<MeshC>& mesh, InstanceBatchC<T>& batch, const char* name) {
  if (batch.count == 0) return;
  // The shared buffer is created on the first flush that has instances.
  if (buffer.IsNull()) buffer = ConstantBuffFactoryC::Create<T>();
  // A buffer that could not be made is reported by the reference; the batch is still used up.
  if (ConstantBufferTypedC<T>* target = buffer.operator->()) {
    // The whole block is uploaded, including slots past count, but only count instances are drawn.
    target->Set(batch.block);
    if (GpuProgramC* program = programRef.Get()) {
      program->SetConstantBuffer(name, RefC<ConstantBufferC>(buffer));
      if (auto* gpuMesh = mesh.CastPtr<RefinedMeshC>())
        gpuMesh->DrawInstanced(programRef, batch.count, kDrawTriangles);
    }
  }
  batch.count = 0;
}

}  // namespace

// Gives null at any missing link: no sheet, no "default" clip, or no texture on the clip's sheet.
PixelBufferC* GetBlankNormalMap(SpriteSheetDatabaseC& sheets) {
  HandleC<SpriteSheetC> sheet = sheets.GetOrLoadSheetFromImage(kBlankNormalFile, 0.5f, 0.5f, 16.0f);
  if (!sheet.IsValid()) return nullptr;
  HandleC<SpriteClipC> clip = sheet->GetClip("default");
  if (!clip.IsValid()) return nullptr;
  RefC<SpriteSheetC> owner = clip->GetSheet();
  if (owner.IsNull() || !owner->HasTexture()) return nullptr;
  return owner->GetTexture();
}

// Returns last when no entry from first onward passes the filter.
SpriteDrawListC::const_iterator FindNextDrawableSprite(SpriteDrawListC::const_iterator first,
                                                       SpriteDrawListC::const_iterator last,
                                                       const SpriteFilterC& filter) {
  while (first != last && !PassesFilter(*first, filter)) ++first;
  return first;
}

// An entry without a sprite never shares a batch.
bool SpritesShareBatch(const SpriteDrawEntryC& a, const SpriteDrawEntryC& b) {
  const SpriteC* first = a.sprite.Get();
  const SpriteC* second = b.sprite.Get();
  return first != nullptr && second != nullptr && first->SharesBatchWith(*second);
}

void ApplySpriteStateChange(const SpriteDrawEntryC& entry, SpriteBatchStateC& state,
                            const SpriteDrawEntryC& previous) {
  const SpriteC* s = entry.sprite.Get();
  const SpriteC* p = previous.sprite.Get();
  if (s == nullptr || p == nullptr) return;
  // same is true only when the entry is compared with itself or with another entry for the same
  // sprite id.
  const bool same = s->GetUniqueId() == p->GetUniqueId();
  // Textures are bound on the first bind, and again when the texture id or normal-map presence
  // changes.
  if (same || s->GetTextureId() != p->GetTextureId() || s->HasNormalMap() != p->HasNormalMap())
    BindSpriteTextures(*s, state);
  // Stencil state is set on the first bind and whenever the stencil bits change; different sprites
  // with equal bits keep the current state.
  if (!same && s->GetStencilLayers() == p->GetStencilLayers()) return;
  // Without a stencil database, textures are still bound, but the depth-stencil state is left as
  // it was.
  if (state.stencilDatabase.IsNull()) return;
  HandleC<DX10DepthStencilStateC> depthState =
      state.stencilDatabase->GetStateForLayerBits(s->GetStencilLayers());
  // An invalid state handle passes null to the device together with the reference value.
  gpu::DepthStencilState* apiState = depthState.IsValid() ? depthState->GetApiState() : nullptr;
  if (gpu::Device* device = GetDx10Device())
    device->SetDepthStencilState(apiState, state.stencilRef);
}

void BindSpriteTextures(const SpriteC& sprite, SpriteBatchStateC& state) {
  // The flat program is used only for a sprite without a normal map and only when a flat program
  // was supplied; otherwise the mapped program is used.
  const bool flat = !sprite.HasNormalMap() && !state.flatProgram.IsNull();
  state.program = flat ? state.flatProgram : state.mapProgram;
  // Sprites without a map get the blank one; if that is null too, the normal sampler keeps its
  // previous texture.
  PixelBufferC* normal = sprite.HasNormalMap() ? sprite.GetNormalBuffer() : state.blankNormalMap;
  if (normal != nullptr) SetHandle(state.normalMap, Borrow(normal));
  PixelBufferC* colour = sprite.GetPixelBuffer();
  // Without a colour buffer, the sampler and the size scalars keep the previous sprite's values.
  if (colour == nullptr) return;
  SetHandle(state.colorTexture, Borrow(colour));
  SetHandle(state.texSizeX, static_cast<float>(colour->width));
  SetHandle(state.texSizeY, static_cast<float>(colour->height));
}

void AppendSpriteInstance(const SpriteDrawEntryC& entry,
                          InstanceBatchC<SpriteBatchStructC>& batch) {
  const SpriteC* sprite = entry.sprite.Get();
  // The capacity guard makes a full batch ignore the entry instead of writing past the block; the
  // loop above flushes before that can happen.
  if (sprite == nullptr || batch.count >= static_cast<uint32_t>(batch.capacity)) return;
  SpriteBatchStructC& b = batch.block;
  const uint32_t i = batch.count;
  const Vector2 position = sprite->GetPosition();
  // Size, texture rectangle and pivot come from the sprite's own geometry queries, so the
  // instanced and the other render path agree.
  const Vector2 size = sprite->GetScaledFrameSize();
  Vector2 origin, extent, pivot;
  sprite->GetDrawRect(origin, extent, pivot);
  // The position row takes z as its third component; its fourth is left as it was.
  b.position[i][0] = position.x;
  b.position[i][1] = position.y;
  b.position[i][2] = sprite->GetZ();
  Put(b.size[i], size.x, size.y);
  Put(b.pivot[i], pivot.x, pivot.y);
  PutColour(b.colour[i], *sprite);
  Put(b.frame[i], origin.x, origin.y, extent.x, extent.y);
  PutParams(b.rotationDepthOpacityId[i], entry, *sprite);
  ++batch.count;
}

void AppendCustomSpriteInstance(const SpriteDrawEntryC& entry,
                                InstanceBatchC<CustomBatchStructC>& batch) {
  const SpriteC* sprite = entry.sprite.Get();
  if (sprite == nullptr || batch.count >= static_cast<uint32_t>(batch.capacity)) return;
  CustomBatchStructC& b = batch.block;
  // Each instance owns four consecutive rows of corners and of cornerUvs, so instance 2 uses rows
  // 8 to 11.
  const uint32_t i = batch.count;
  std::vector<Vector2> corners, uvs;
  sprite->GetCustomCorners(corners);
  sprite->GetCustomTexCoords(uvs);
  // The loop is bounded by both vectors as well as by 4; a sprite without custom corners leaves
  // them empty after a report and writes no corner rows.
  for (uint32_t k = 0; k < 4 && k < corners.size() && k < uvs.size(); ++k) {
    Put(b.corners[4 * i + k], corners[k].x, corners[k].y);
    Put(b.cornerUvs[4 * i + k], uvs[k].x, uvs[k].y);
  }
  const Vector2 tangent = sprite->GetCustomTangent();
  Put(b.tangent[i], tangent.x, tangent.y);
  PutColour(b.colour[i], *sprite);
  PutParams(b.rotationDepthOpacityId[i], entry, *sprite);
  ++batch.count;
}

// Function-local statics give one buffer per block type, shared by every pass for the life of the
// process.
RefC<ConstantBufferTypedC<SpriteBatchStructC>>& GetSpriteBatchBuffer() {
  static RefC<ConstantBufferTypedC<SpriteBatchStructC>> buffer;
  return buffer;
}

RefC<ConstantBufferTypedC<CustomBatchStructC>>& GetCustomBatchBuffer() {
  static RefC<ConstantBufferTypedC<CustomBatchStructC>> buffer;
  return buffer;
}

// Gives a null reference until the first flush has created the buffer.
RefC<ConstantBufferC> GetSpriteBatchBufferRef() {
  auto& buffer = GetSpriteBatchBuffer();
  return buffer.IsNull() ? RefC<ConstantBufferC>() : RefC<ConstantBufferC>(buffer);
}

RefC<ConstantBufferC> GetCustomBatchBufferRef() {
  auto& buffer = GetCustomBatchBuffer();
  return buffer.IsNull() ? RefC<ConstantBufferC>() : RefC<ConstantBufferC>(buffer);
}

void FlushSpriteBatch(const RefC<GpuProgramC>& program, const RefC<MeshC>& mesh,
                      InstanceBatchC<SpriteBatchStructC>& batch, const char* name) {
  FlushBatch(GetSpriteBatchBuffer(), program, mesh, batch, name);
}

void FlushCustomSpriteBatch(const RefC<GpuProgramC>& program, const RefC<MeshC>& mesh,
                            InstanceBatchC<CustomBatchStructC>& batch, const char* name) {
  FlushBatch(GetCustomBatchBuffer(), program, mesh, batch, name);
}

template <class T>
int RenderSpriteInstancePass(const SpriteFilterC& filter, const RefC<GpuProgramC>& program,
                             const RefC<MeshC>& mesh, const SpriteDrawListC& list,
                             SpriteSheetDatabaseC& sheets,
                             const RefC<StencilLayerDatabaseC>& stencilDatabase,
                             unsigned stencilRef, const RefC<GpuProgramC>& flatProgram) {
  // Returns how far GetFrameCounter advanced during the pass, and 0 when there is no program.
  const unsigned before = GetFrameCounter();
  GpuProgramC* target = program.Get();
  if (target == nullptr) return 0;
  SpriteBatchStateC state;
  state.stencilDatabase = stencilDatabase;
  state.stencilRef = stencilRef;
  state.sheets = &sheets;
  state.program = program;
  state.mapProgram = program;
  state.flatProgram = flatProgram;
  // The sampler and scalar handles are looked up by name on the program passed in.
  state.colorTexture = target->GetSamplerHandle("norm2D");
  state.normalMap = target->GetSamplerHandle("normalMap");
  state.texSizeX = target->GetScalarHandle("texSizeX");
  state.texSizeY = target->GetScalarHandle("texSizeY");
  // The blank normal map is looked up once per pass and reused for every sprite without a map.
  state.blankNormalMap = GetBlankNormalMap(sheets);
  RenderSpriteInstances<T>(list.cbegin(), list.cend(), filter, state, mesh);
  // Later draws without a normal map of their own see the blank one.
  if (state.blankNormalMap != nullptr) SetHandle(state.normalMap, Borrow(state.blankNormalMap));
  return static_cast<int>(GetFrameCounter() - before);
}

// Explicit instantiation lets other files call both forms with only the declaration in view.
template int RenderSpriteInstancePass<SpriteBatchStructC>(
    const SpriteFilterC&, const RefC<GpuProgramC>&, const RefC<MeshC>&, const SpriteDrawListC&,
    SpriteSheetDatabaseC&, const RefC<StencilLayerDatabaseC>&, unsigned, const RefC<GpuProgramC>&);
template int RenderSpriteInstancePass<CustomBatchStructC>(
    const SpriteFilterC&, const RefC<GpuProgramC>&, const RefC<MeshC>&, const SpriteDrawListC&,
    SpriteSheetDatabaseC&, const RefC<StencilLayerDatabaseC>&, unsigned, const RefC<GpuProgramC>&);

int RenderInstancedSprites(const CameraC& camera, const SpriteDrawListC& drawList,
                           SpriteSheetDatabaseC& sheets, const RefC<GpuProgramC>& spriteProgram,
                           const RefC<GpuProgramC>& customProgram, int32_t passKey,
                           const RefC<StencilLayerDatabaseC>& stencilDatabase, unsigned stencilRef,
                           const RefC<GpuProgramC>& flatProgram) {
  // The eye position and camera matrices are set only on the sprite program; the custom program is
  // given none of them here.
  if (GpuProgramC* program = spriteProgram.Get()) {
    SetHandle(program->GetVector4Handle("eyePos"), EyePosition(camera));
    SetHandle(program->GetMatrixHandle("View"), camera.GetView());
    SetHandle(program->GetMatrixHandle("Projection"), camera.GetProjection());
  }
  const RefC<MeshC>& mesh = GetRenderResources().quadMesh;
  // Standard sprites are drawn first, then custom-cornered ones, each pass scanning the whole list
  // with the same depth range and pass key; the custom pass is not given flatProgram.
  const int sprites = RenderSpriteInstancePass<SpriteBatchStructC>(
      {kInstancedMinDepth, kInstancedMaxDepth, passKey, false}, spriteProgram, mesh, drawList,
      sheets, stencilDatabase, stencilRef, flatProgram);
  const int custom = RenderSpriteInstancePass<CustomBatchStructC>(
      {kInstancedMinDepth, kInstancedMaxDepth, passKey, true}, customProgram, mesh, drawList,
      sheets, stencilDatabase, stencilRef);
  return sprites + custom;
}
