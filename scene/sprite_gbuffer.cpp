// The one-by-one sprite path: the sprites that the instanced batches cannot draw (a shader pack,
// custom corners, a texture run too short to batch) still land in the same targets, in the
// draw-list order, so mixing the two paths changes nothing on screen.

#include "scene/sprite_gbuffer.h"

#include <string>
#include <vector>

#include "foundation/stream_line.h"
#include "foundation/streams.h"
#include "scene/render_resources.h"
#include "scene/render_values_internal.h"
#include "scene/sprite.h"
#include "scene/sprite_batch.h"

namespace {

// Every variable the pass sets, looked up once per call on the ordinary program.
struct GBufferVariablesC {
  explicit GBufferVariablesC(GpuProgramC& p)
      : view(p.GetMatrixHandle("View")),
        projection(p.GetMatrixHandle("Projection")),
        testColor(p.GetVector4Handle("testColor")),
        frameMinMax(p.GetVector4Handle("frameMinMax")),
        pivotOffset(p.GetVector4Handle("pivotOffset")),
        spritePos(p.GetVector4Handle("spritePos")),
        spriteScale(p.GetVector4Handle("spriteScale")),
        toneMap(p.GetVector4Handle("toneMap")),
        spriteVelocity(p.GetVector4Handle("spriteVelocity")),
        uv{p.GetVector4Handle("uv1"), p.GetVector4Handle("uv2"), p.GetVector4Handle("uv3"),
           p.GetVector4Handle("uv4")},
        customTangent(p.GetVector4Handle("customTangent")),
        corner{p.GetVector4Handle("corner1"), p.GetVector4Handle("corner2"),
               p.GetVector4Handle("corner3"), p.GetVector4Handle("corner4")},
        eyePos(p.GetVector4Handle("eyePos")),
        norm2D(p.GetSamplerHandle("norm2D")),
        normalMap(p.GetSamplerHandle("normalMap")),
        spriteRot(p.GetScalarHandle("spriteRot")),
        spriteOpacity(p.GetScalarHandle("spriteOpacity")),
        spriteDepth(p.GetScalarHandle("spriteDepth")),
        spriteId(p.GetScalarHandle("spriteId")) {}

  RefC<GpuMatrixHandleC> view, projection;
  // uv[k] and corner[k] hold the handles named uv(k+1) and corner(k+1), so index 0 is the first
  // corner in the order the sprite reports its corners.
  RefC<GpuVector4HandleC> testColor, frameMinMax, pivotOffset, spritePos, spriteScale, toneMap,
      spriteVelocity, uv[4], customTangent, corner[4], eyePos;
  RefC<GpuSamplerHandleC> norm2D, normalMap;
  RefC<GpuScalarHandleC> spriteRot, spriteOpacity, spriteDepth, spriteId;
};

// The database is dereferenced, so callers check it for null first. When it has no valid state for
// these layer bits, a null state is passed along with the reference. With no device, nothing is
// set.
void SetStencilLayers(const RefC<StencilLayerDatabaseC>& database, unsigned layers,
                      unsigned stencilRef) {
  HandleC<DX10DepthStencilStateC> state = database->GetStateForLayerBits(layers);
  gpu::DepthStencilState* apiState = state.IsValid() ? state->GetApiState() : nullptr;
  if (gpu::Device* device = GetDx10Device()) device->SetDepthStencilState(apiState, stencilRef);
}

// Writes at most four corner and coordinate pairs, stopping at the shorter of the two lists; any
// slot not written keeps the previous sprite's values. The tangent is always set.
void SetCustomCorners(GBufferVariablesC& v, const SpriteC& sprite) {
  std::vector<Vector2> corners, uvs;
  sprite.GetCustomCorners(corners);
  sprite.GetCustomTexCoords(uvs);
  for (size_t k = 0; k < 4 && k < corners.size() && k < uvs.size(); ++k) {
    SetHandle(v.corner[k], MakeVector4(corners[k].x, corners[k].y, 0, 1));
    SetHandle(v.uv[k], MakeVector4(uvs[k].x, uvs[k].y, 0, 1));
  }
  const Vector2 tangent = sprite.GetCustomTangent();
  SetHandle(v.customTangent, MakeVector4(tangent.x, tangent.y, 0, 1));
}

// The program a sprite draws with: its shader pack's technique when it names one, with the
// pack's scalars set on it. Null when the effect has no such technique (reported).
RefC<GpuProgramC> ChooseProgram(const SpriteC& sprite, const RefC<EffectC>& effect,
                                const RefC<GpuProgramC>& program,
                                const RefC<GpuProgramC>& customProgram) {
  // Custom corners select the custom program. A pack that names a technique replaces either
  // choice, while a pack with an empty technique keeps the choice and still sets its scalars on
  // it.
  RefC<GpuProgramC> chosen = sprite.HasCustomCorners() ? customProgram : program;
  const ShaderPackC* pack = sprite.FindShaderPack();
  if (pack == nullptr) return chosen;
  if (!pack->technique.empty()) {
    EffectC* source = effect.Get();
    // With no effect the result is null, so it is reported as a missing technique.
    chosen = source != nullptr
                 ? source->GetGpuProgram(pack->technique, static_cast<unsigned>(pack->pass))
                 : RefC<GpuProgramC>();
    if (chosen.IsNull()) {
      WriteErrorLine("ERROR: cannot get technique " + pack->technique + "/pass " +
                     std::to_string(pack->pass));
      return chosen;
    }
  }
  GpuProgramC* target = chosen.Get();
  if (target == nullptr) return chosen;
  // A scalar that the chosen program lacks is reported and skipped, and the remaining scalars are
  // still set.
  for (const auto& [name, value] : pack->parameters) {
    RefC<GpuScalarHandleC> handle = target->GetScalarHandle(name);
    if (handle.IsNull()) {
      WriteErrorLine("ERROR: cannot find shader scalar constant: " + name);
      continue;
    }
    handle->Set(value);
  }
  return chosen;
}

}  // namespace

int RenderSpritesGBuffer(GraphicsDevC& device, const SpriteDrawListC& drawList,
                         SpriteSheetDatabaseC& sheets, const CameraC& camera,
                         const SpriteGroupDrawC& group) {
  const RefC<GpuProgramC>& program = group.program;
  const RefC<StencilLayerDatabaseC>& stencilDatabase = group.stencilDatabase;
  RenderResourcesC& r = GetRenderResources();
  const RefC<EffectC> effect(r.renderEffect);
  // A null program ends the pass before any state is captured or changed, so there is nothing to
  // restore and the result is 0.
  GpuProgramC* base = program.Get();
  if (base == nullptr) return 0;
  GBufferVariablesC v(*base);
  SetHandle(v.view, camera.GetView());
  SetHandle(v.projection, camera.GetProjection());
  SetHandle(v.eyePos, EyePosition(camera));
  SetHandle(v.testColor, MakeVector4(0.3f, 0.5f, 0.5f, 1.0f));
  PixelBufferC* blankNormalMap = GetBlankNormalMap(sheets);
  // Bound up front so that a sprite without a normal map has the blank map even before any sprite
  // has set one.
  if (blankNormalMap != nullptr) SetHandle(v.normalMap, Borrow(blankNormalMap));

  gpu::StateBlock* stateBlock = nullptr;
  gpu::Device* api = GetDx10Device();
  // If the block cannot be made, the pass still draws, but the depth-stencil state it changes is
  // not put back at the end.
  if (api == nullptr || gpu::Failed(api->CreateStateBlock(&stateBlock))) {
    stateBlock = nullptr;
    WriteErrorLine("ERROR: failed to create state block in sprite render (non-instanced)");
  } else {
    stateBlock->Capture();
  }
  // The state is forced to layer bits 0 to match lastLayers. Example: sprites with layers 0, 0, 3,
  // 3, 0 rebind twice, to 3 and then back to 0.
  unsigned lastLayers = 0;
  if (!stencilDatabase.IsNull()) SetStencilLayers(stencilDatabase, 0, group.stencilRef);

  int draws = 0;
  for (const SpriteDrawEntryC& entry : drawList) {
    const SpriteC* sprite = entry.sprite.Get();
    if (sprite == nullptr || entry.instanced) continue;
    const int32_t depth = sprite->GetDepth();
    // The filter reads the sprite's current depth and pass rather than the entry's copies. The
    // negated test also skips an opacity of zero, a negative opacity or NaN.
    if (depth < group.minDepth || depth > group.maxDepth || sprite->GetPass() != group.passKey ||
        !(sprite->GetOpacity() > 0.0f))
      continue;
    // Custom-cornered sprites take their shape from the corners set below, so position, scale and
    // rotation keep the previous sprite's values.
    if (!sprite->HasCustomCorners()) {
      const Vector2 position = sprite->GetPosition();
      const Vector2 size = sprite->GetScaledFrameSize();
      SetHandle(v.spritePos, MakeVector4(position.x, position.y, sprite->GetZ(), 1));
      SetHandle(v.spriteScale, MakeVector4(size.x, size.y, 0, 1));
      SetHandle(v.spriteRot, sprite->GetRotation());
    }
    const SpriteColorC colour = sprite->GetColor();
    SetHandle(v.toneMap, MakeVector4(colour.r, colour.g, colour.b, colour.a));
    const Vector2 velocity = sprite->GetVelocity();
    SetHandle(v.spriteVelocity, MakeVector4(velocity.x, velocity.y, 0, 0));
    // Only drawable sprites set textures, stencil, id, frame and opacity; for the others the
    // values left by the previous sprite stay bound.
    if (sprite->IsDrawable()) {
      if (sprite->HasColorTexture()) SetHandle(v.norm2D, Borrow(sprite->GetPixelBuffer()));
      // If the blank map is not loaded and the sprite has no normal map, the previous normal map
      // stays bound.
      PixelBufferC* normal = sprite->HasNormalMap() ? sprite->GetNormalBuffer() : blankNormalMap;
      if (normal != nullptr) SetHandle(v.normalMap, Borrow(normal));
      if (!stencilDatabase.IsNull() && sprite->GetStencilLayers() != lastLayers) {
        lastLayers = sprite->GetStencilLayers();
        SetStencilLayers(stencilDatabase, lastLayers, group.stencilRef);
      }
      SetHandle(v.spriteId, static_cast<float>(sprite->GetUniqueId()));
      Vector2 origin, extent, pivot;
      sprite->GetDrawRect(origin, extent, pivot);
      SetHandle(v.frameMinMax, MakeVector4(origin.x, origin.y, extent.x, extent.y));
      SetHandle(v.pivotOffset, MakeVector4(pivot.x, pivot.y, 0, 0));
      SetHandle(v.spriteDepth, static_cast<float>(depth));
      // Example: an opacity of 0.8 outside the depth window gives 0.8 × 0.3 = 0.24.
      SetHandle(v.spriteOpacity,
                sprite->GetOpacity() * (entry.inDepthWindow ? 1.0f : kGBufferFade));
    }
    if (sprite->HasCustomCorners()) SetCustomCorners(v, *sprite);
    RefC<GpuProgramC> chosen = ChooseProgram(*sprite, effect, program, group.customProgram);
    // A missing technique skips the sprite, and it is not counted among the draws.
    if (chosen.IsNull()) continue;
    device.Draw(DrawCallC(r.quadMesh, chosen));
    ++draws;
  }

  // These resets go through the ordinary program's handles and run even when nothing was drawn.
  SetHandle(v.spriteOpacity, 1.0f);
  if (blankNormalMap != nullptr) SetHandle(v.normalMap, Borrow(blankNormalMap));
  // Applying the captured block undoes every stencil-layer change made in the loop; the block is
  // released right after, because it is made anew on each call.
  if (stateBlock != nullptr) {
    stateBlock->Apply();
    stateBlock->Release();
  }
  return draws;
}
