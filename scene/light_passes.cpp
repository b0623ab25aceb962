// Lighting and shadow passes: the sprites are drawn unlit into the G-buffer, so a frame's light
// comes only from here (ambient, then each light minus its shadow), for the scene and again for
// the water.

#include "scene/light_passes.h"

#include <algorithm>
#include <cmath>

#include "foundation/config.h"
#include "foundation/streams.h"
#include "graphics/constant_buffer.h"
#include "graphics/gpu_refs.h"
#include "scene/fullscreen_pass.h"
#include "scene/render_resources.h"
#include "scene/render_values_internal.h"

namespace {

// Clear-flag sets for ClearDepthTarget: the water pass clears depth and stencil, the shadow clear
// only the stencil.
constexpr unsigned char kClearDepthAndStencil = 3;
constexpr unsigned char kClearStencil = 2;

// One constant buffer, created on first use by either caller and reused by every shadow batch
// after it.
RefC<ConstantBufferTypedC<CustomBatchStructC>>& ShadowBuffer() {
  static RefC<ConstantBufferTypedC<CustomBatchStructC>> buffer;
  return buffer;
}

void Put(float (&slot)[4], float x, float y, float z, float w) {
  slot[0] = x;
  slot[1] = y;
  slot[2] = z;
  slot[3] = w;
}

// One shadow quad, corners in the custom order the shadow technique reads.
void AppendShadowQuad(InstanceBatchC<CustomBatchStructC>& batch, const Vector2 (&corners)[4]) {
  // batch.count is the next free quad. Its four corners take slots 4 * i to 4 * i + 3 and its
  // other rows are zeroed with colour alpha 1. The caller must flush before count reaches
  // capacity.
  CustomBatchStructC& b = batch.block;
  const uint32_t i = batch.count;
  for (uint32_t k = 0; k < 4; ++k) {
    Put(b.corners[4 * i + k], corners[k].x, corners[k].y, 0, 0);
    Put(b.cornerUvs[4 * i + k], 0, 0, 0, 0);
  }
  Put(b.tangent[i], 0, 0, 0, 0);
  Put(b.colour[i], 0, 0, 0, 1);
  Put(b.rotationDepthOpacityId[i], 0, 0, 0, 0);
  ++batch.count;
}

Vector4 RgbaVector(const RgbaC& c) { return MakeVector4(c.r, c.g, c.b, c.a); }

// An invalid pool handle gives null, which the passes read as no target.
PixelBufferC* PooledBuffer(const PoolHandleC& handle) {
  return handle.IsValid() ? handle->Get() : nullptr;
}

bool IsSpot(const LightC& light) { return light.GetArcRange() < kSpotArcLimit; }

// No box is not an empty box: it means the whole screen is used.
bool IsEmpty(const std::optional<gpu::Box>& box) {
  return box && (box->right <= box->left || box->bottom <= box->top);
}

// Clears the shadow image to white and the stencil to zero, inside the box when there is one.
void ClearShadow(GraphicsDevC& device, PixelBufferC* shadow, PixelBufferC* depth,
                 const std::optional<gpu::Box>& box) {
  auto* colour = dynamic_cast<DX10RenderTargetC*>(shadow);
  auto* stencil = dynamic_cast<DX10DepthStencilTargetC*>(depth);
  gpu::Device* gpuDevice = GetDx10Device();
  // The box clear goes straight to the DX10 views, so it needs both targets to be DX10 ones and a
  // device. Otherwise, or with no box, the whole shadow image is cleared white and its stencil,
  // when there is one, to 0.
  if (!box || colour == nullptr || stencil == nullptr || gpuDevice == nullptr) {
    if (depth != nullptr) device.ClearDepthTarget(Borrow(depth), kClearStencil, 1.0f, 0);
    device.ClearTarget(Borrow(shadow), 1, 1, 1, 1);
    return;
  }
  const float white[4] = {1, 1, 1, 1};
  gpuDevice->ClearDepthStencilView(*stencil->GetPtrToDepthView(), gpu::kClearStencil, 1.0f, 0,
                                   &*box);
  gpuDevice->ClearRenderTargetView(colour->GetRenderView(), white, &*box);
}

}  // namespace

// Projects the four corners of the light's quad to pixels and returns their bounding box, grown by
// kMargin and clamped to the screen. Callers read std::nullopt as covering the whole screen and an
// empty box as nothing on screen.
std::optional<gpu::Box> LightScreenBox(const LightC& light, const CameraC& camera, unsigned width,
                                       unsigned height) {
  const LightQuadC& quad = light.GetQuad();
  // Turned as its light pass turns it: a spot by its angle, an omni light not at all.
  const float angle = IsSpot(light) ? light.GetAngle() : 0.0f;
  const float c = std::cos(angle), s = std::sin(angle);
  const Matrix4 viewProjection = MultiplyMatrix4(camera.GetView(), camera.GetProjection());
  float left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
  for (const float cx : {-0.5f, 0.5f}) {
    for (const float cy : {-0.5f, 0.5f}) {
      const float x = cx * quad.width, y = cy * quad.height;
      const Vector4 clip = viewProjection.TransformPoint(
          {x * c - y * s + quad.centreX, x * s + y * c + quad.centreY, 0.0f});
      // A corner at or behind the eye (w at most 1e-6) has no pixel, so no box is made.
      if (!(clip.w > 1e-6f)) return std::nullopt;
      // Clip space to pixels, row 0 at the top, as the light pass finds its pixel.
      const float px = (clip.x / clip.w * 0.5f + 0.5f) * float(width);
      const float py = (0.5f - clip.y / clip.w * 0.5f) * float(height);
      left = std::min(left, px), right = std::max(right, px);
      top = std::min(top, py), bottom = std::max(bottom, py);
    }
  }
  // A non-finite corner gives no box rather than a box clamped from infinities.
  if (!std::isfinite(left + right + top + bottom)) return std::nullopt;
  constexpr float kMargin = 2.0f;
  const auto clamped = [](float v, unsigned size) {
    return static_cast<int>(std::clamp(v, 0.0f, float(size)));
  };
  // Example: corners spanning x 100.3 to 139.6 give left floor(98.3) = 98 and right ceil(141.6) =
  // 142, and each side is then clamped to 0..width or 0..height.
  gpu::Box box{
      clamped(std::floor(left - kMargin), width), clamped(std::floor(top - kMargin), height),
      clamped(std::ceil(right + kMargin), width), clamped(std::ceil(bottom + kMargin), height)};
  // A quad wholly off screen collapses under the clamp and becomes the empty box that IsEmpty
  // reports.
  if (box.right <= box.left || box.bottom <= box.top) box = gpu::Box{};
  return box;
}

void RenderShadowBatch(const RefC<GpuProgramC>& programRef,
                       InstanceBatchC<CustomBatchStructC>& batch) {
  // Created here when RenderShadowBatch is called before the occlusion pass has made it.
  RefC<ConstantBufferTypedC<CustomBatchStructC>>& buffer = ShadowBuffer();
  if (buffer.IsNull()) buffer = ConstantBuffFactoryC::Create<CustomBatchStructC>();
  if (ConstantBufferTypedC<CustomBatchStructC>* target = buffer.operator->()) {
    target->Set(batch.block);
    if (GpuProgramC* program = programRef.Get()) {
      // A refusal is reported by the effect; the batch is drawn all the same.
      program->SetConstantBuffer("CustomInstanceTransforms", RefC<ConstantBufferC>(buffer));
      if (auto* mesh = GetRenderResources().quadMesh.CastPtr<RefinedMeshC>())
        mesh->DrawInstanced(programRef, batch.count, kDrawTriangles);
    }
  }
  // The count is reset even when the buffer, program or mesh is missing, so quads never carry over
  // into the next batch.
  batch.count = 0;
}

void RenderLightOcclusionsHACK(const CameraC& camera, LightListC& lights, GraphicsDevC& device,
                               const RefC<GpuProgramC>& shadowProgram,
                               const RefC<PixelBufferC>& fallbackDepth,
                               VorurozezBufferPoolC& renderTargetPool,
                               VorurozezBufferPoolC& depthTargetPool) {
  // Without the shadow program no light draws or clears its shadow image this frame.
  GpuProgramC* program = shadowProgram.Get();
  if (program == nullptr) return;
  const unsigned screenWidth = GetRenderResources().screenWidth;
  const unsigned screenHeight = GetRenderResources().screenHeight;
  if (ShadowBuffer().IsNull()) ShadowBuffer() = ConstantBuffFactoryC::Create<CustomBatchStructC>();
  InstanceBatchC<CustomBatchStructC> batch;
  // The camera constants are set once for every light.
  SetHandle(program->GetVector4Handle("eyePos"), EyePosition(camera));
  SetHandle(program->GetMatrixHandle("View"), camera.GetView());
  SetHandle(program->GetMatrixHandle("Projection"), camera.GetProjection());

  std::vector<const ShadowGeometryC*> records;
  std::vector<float> opacities;
  for (HandleC<LightC>& handle : lights) {
    handle.DebugAssertValid();
    if (!handle.IsValid()) continue;
    LightC& light = *handle.operator->();
    records.clear();
    opacities.clear();
    light.GetProjectionGeometry(records, opacities);
    // A light with zero shadow opacity gets no shadow image and keeps whatever targets it holds.
    if (light.GetShadowOpacity() == 0.0f) continue;
    // A shadowed light takes a colour and depth target from the pools the first time and keeps
    // them until ResetRenderTargets or Release gives them back.
    if (!light.GetRenderTargets().first.IsValid()) {
      light.SetRenderTargets(PixelBufferHandlePair(GetPooledRenderTarget(renderTargetPool),
                                                   GetPooledDepthTarget(depthTargetPool)));
    }
    const PixelBufferHandlePair& pair = light.GetRenderTargets();
    PixelBufferC* shadow = PooledBuffer(pair.first);
    if (shadow == nullptr) continue;
    PixelBufferC* depth = PooledBuffer(pair.second);
    // Drawn over the shared scene stencil, a shadow marks it everywhere it falls: only a light
    // with its own stencil is kept to its box.
    std::optional<gpu::Box> box;
    if (depth != nullptr) box = LightScreenBox(light, camera, screenWidth, screenHeight);
    // An empty box means the light's quad is off screen, so its shadow image is neither cleared
    // nor drawn. No box still draws the full screen.
    if (IsEmpty(box)) continue;
    device.SetTarget(Borrow(shadow), depth != nullptr ? Borrow(depth) : fallbackDepth);
    // The clear comes after binding, while the scissor is set only afterwards, so the box clear
    // goes through the views and not the scissor.
    ClearShadow(device, shadow, depth, box);
    gpu::Device* gpuDevice = GetDx10Device();
    // The scissor keeps the shadow quads inside the same box that was cleared.
    if (box && gpuDevice != nullptr) gpuDevice->SetScissorRect(&*box);

    for (const ShadowGeometryC* record : records) {
      if (record == nullptr) continue;
      // Each outline is drawn as pairs of triangles, one quad per pair. Example: 12 indices are 4
      // triangles, which give 2 quads.
      const size_t triangles = record->indices.size() / 3;
      if (triangles % 2 != 0) {
        ReportError(VP_METHOD("RenderLightOcclusionsHACK"),
                    " inds.size() / 3 in rendering occlusions was not an even number, meaning "
                    "that our conjecture that it will always be a pair of triangles was false!");
        // An odd count ends the whole pass after the scissor is reset, so the lights after this
        // one get no shadow drawn this frame.
        if (gpuDevice != nullptr) gpuDevice->SetScissorRect(nullptr);
        return;
      }
      const std::vector<Vector2>& v = record->vertices;
      // Steps six indices at a time. With 12 indices pair6 takes 0 and 6.
      for (size_t pair6 = 0; pair6 + 6 <= triangles * 3; pair6 += 6) {
        const uint32_t* i = record->indices.data() + pair6;
        // An index past the vertices would read outside the record: the quad is left out.
        if (i[0] >= v.size() || i[1] >= v.size() || i[2] >= v.size() || i[4] >= v.size()) {
          ReportError(VP_METHOD("RenderLightOcclusionsHACK"),
                      " shadow geometry index outside its vertex list, quad skipped");
          continue;
        }
        // A full batch is drawn and emptied before the next quad goes in.
        if (batch.count >= static_cast<uint32_t>(batch.capacity))
          RenderShadowBatch(shadowProgram, batch);
        // The corners are the first triangle's three vertices and the second triangle's middle
        // one, i[4], in the order AppendShadowQuad's caller hands to the technique.
        const Vector2 corners[4] = {v[i[0]], v[i[1]], v[i[2]], v[i[4]]};
        AppendShadowQuad(batch, corners);
      }
    }
    // Flushed per light, since the next light binds its own shadow target.
    if (batch.count > 0) RenderShadowBatch(shadowProgram, batch);
    if (box && gpuDevice != nullptr) gpuDevice->SetScissorRect(nullptr);
  }
}

void RenderAmbientPass(const float ambientColour[4], const CameraC& camera,
                       const RefC<GpuProgramC>& programRef, GraphicsDevC& device,
                       const RefC<MeshC>& mesh, PixelBufferC* colourPlane,
                       PixelBufferC* depthPlane) {
  // Without a program nothing is drawn.
  GpuProgramC* program = programRef.Get();
  if (program == nullptr) return;
  const RenderResourcesC& r = GetRenderResources();
  SetHandle(program->GetVector4Handle("eyePos"), EyePosition(camera));
  SetHandle(program->GetMatrixHandle("View"), camera.GetView());
  SetHandle(program->GetMatrixHandle("Projection"), camera.GetProjection());
  SetHandle(program->GetSamplerHandle("diffuse2D"), Borrow(colourPlane));
  SetHandle(program->GetSamplerHandle("depth2D"), Borrow(depthPlane));
  SetHandle(program->GetVector4Handle("ambientColor"),
            MakeVector4(ambientColour[0], ambientColour[1], ambientColour[2], ambientColour[3]));
  // The ambient quad reads its planes at the screen's size.
  SetFullScreenConstants(*program, camera, float(r.screenWidth), float(r.screenHeight));
  // Drawn into whatever target the caller has bound.
  device.Draw(DrawCallC(mesh, programRef));
}

void DrawOmniLightQuad(const LightC& light, GpuProgramC& program, const RefC<GpuProgramC>& ref,
                       const RefC<MeshC>& mesh, GraphicsDevC& device, bool draw) {
  const LightQuadC& quad = light.GetQuad();
  // lightPos is the quad centre, which a synced omni quad shares with the light's position.
  SetHandle(program.GetVector4Handle("spritePos"), MakeVector4(quad.centreX, quad.centreY, 0, 1));
  SetHandle(program.GetScalarHandle("spriteRot"), 0.0f);
  SetHandle(program.GetVector4Handle("spriteScale"), MakeVector4(quad.width, quad.height, 1, 1));
  SetHandle(program.GetVector4Handle("lightPos"), MakeVector4(quad.centreX, quad.centreY, 0, 1));
  // With draw false the handles are still set, but nothing is drawn.
  if (draw) device.Draw(DrawCallC(mesh, ref));
}

void DrawSpotLightQuad(const LightC& light, GpuProgramC& program, const RefC<GpuProgramC>& ref,
                       const RefC<MeshC>& mesh, GraphicsDevC& device, bool draw) {
  const LightQuadC& quad = light.GetQuad();
  const float angle = light.GetAngle();
  // A cone's quad is centred ahead of the light, so lightPos comes from the light's own position
  // and spriteRot turns the quad by the cone angle.
  SetHandle(program.GetVector4Handle("spritePos"), MakeVector4(quad.centreX, quad.centreY, 0, 1));
  SetHandle(program.GetVector4Handle("lightPos"),
            MakeVector4(light.GetPosition().x, light.GetPosition().y, 0, 1));
  SetHandle(program.GetScalarHandle("spriteRot"), angle);
  SetHandle(program.GetVector4Handle("spriteScale"), MakeVector4(quad.width, quad.height, 1, 1));
  SetHandle(program.GetVector4Handle("lightDirection"),
            MakeVector4(std::cos(angle), std::sin(angle), 0, 1));
  // The technique gets the cosine of the cone's half-angle rather than the angle.
  SetHandle(program.GetScalarHandle("lightCosRange"), std::cos(light.GetArcRange()));
  if (draw) device.Draw(DrawCallC(mesh, ref));
}

void RenderLights(const CameraC& camera, const RefC<PixelBufferC>& target, LightListC& lights,
                  const RefC<GpuProgramC>& omniRef, const RefC<GpuProgramC>& spotRef,
                  const RefC<MeshC>& mesh, GraphicsDevC& device, PixelBufferC* colourPlane,
                  PixelBufferC* depthPlane, PixelBufferC* positionPlane,
                  const RefC<PixelBufferC>& keptDepth) {
  GpuProgramC* omni = omniRef.Get();
  GpuProgramC* spot = spotRef.Get();
  // Both programs are needed; without either no light is drawn.
  if (omni == nullptr || spot == nullptr) return;
  const RenderResourcesC& r = GetRenderResources();
  // The frame-wide constants are set once on the omni program before the loop.
  SetHandle(omni->GetMatrixHandle("View"), camera.GetView());
  SetHandle(omni->GetMatrixHandle("Projection"), camera.GetProjection());
  SetHandle(omni->GetScalarHandle("destWidth"), float(r.screenWidth));
  SetHandle(omni->GetScalarHandle("destHeight"), float(r.screenHeight));
  SetHandle(omni->GetSamplerHandle("diffuse2D"), Borrow(colourPlane));
  SetHandle(omni->GetSamplerHandle("depth2D"), Borrow(depthPlane));
  SetHandle(omni->GetSamplerHandle("pos2D"), Borrow(positionPlane));
  SetHandle(omni->GetVector4Handle("pivotOffset"), MakeVector4(0, 0, 0, 0));
  SetHandle(omni->GetScalarHandle("spriteDepth"), 0.0f);
  SetHandle(omni->GetVector4Handle("frameMinMax"), MakeVector4(0, 0, 1, 1));
  SetHandle(omni->GetScalarHandle("spriteOpacity"), 1.0f);
  SetHandle(omni->GetScalarHandle("texSizeX"), float(r.screenWidth));
  SetHandle(omni->GetScalarHandle("texSizeY"), float(r.screenHeight));

  for (HandleC<LightC>& handle : lights) {
    handle.DebugAssertValid();
    if (!handle.IsValid()) continue;
    const LightC& light = *handle.operator->();
    const PixelBufferHandlePair& pair = light.GetRenderTargets();
    PixelBufferC* shadow = PooledBuffer(pair.first);
    // A light with a shadow image binds it as shadow2D. It draws under the caller's kept depth
    // when there is one, otherwise under the light's own stencil from the shadow pass. Without a
    // shadow image only the kept depth is bound.
    if (shadow != nullptr) {
      SetHandle(omni->GetSamplerHandle("shadow2D"), Borrow(shadow));
      PixelBufferC* depth = PooledBuffer(pair.second);
      device.SetTarget(target, !keptDepth.IsNull() ? keptDepth : Borrow(depth));
    } else {
      device.SetTarget(target, keptDepth);
    }
    SetHandle(omni->GetScalarHandle("lightRange"), light.GetRange());
    SetHandle(omni->GetVector4Handle("lightColor"), RgbaVector(light.GetColor()));
    SetHandle(omni->GetScalarHandle("shadowOpacity"), light.GetShadowOpacity());
    // Both ends of the light's depth window go to the program normalised, as lowerDepthRange and
    // testVal2.
    SetHandle(omni->GetScalarHandle("lowerDepthRange"), NormalizedDepth(light.GetDepthRange().x));
    SetHandle(omni->GetScalarHandle("testVal2"), NormalizedDepth(light.GetDepthRange().y));
    SetHandle(omni->GetVector4Handle("goochWarm"), RgbaVector(light.GetGoochWarm()));
    SetHandle(omni->GetVector4Handle("goochCool"), RgbaVector(light.GetGoochCool()));
    // An off-screen light gets its handles but no draw. No box counts as on screen.
    const bool onScreen = !IsEmpty(LightScreenBox(light, camera, r.screenWidth, r.screenHeight));
    // Lights with an arc below kSpotArcLimit use the spot program and their cone angle; wider ones
    // use the omni program and an unturned quad.
    if (IsSpot(light))
      DrawSpotLightQuad(light, *spot, spotRef, mesh, device, onScreen);
    else
      DrawOmniLightQuad(light, *omni, omniRef, mesh, device, onScreen);
  }
}

void RenderWaterLighting(GraphicsDevC& device, LightListC& lights, const float ambientColour[4],
                         const CameraC& camera, const RefC<GpuProgramC>& thresholdProgram,
                         const RefC<GpuProgramC>& ambientProgram,
                         const RefC<GpuProgramC>& omniProgram,
                         const RefC<GpuProgramC>& spotProgram) {
  RenderResourcesC& r = GetRenderResources();
  // The water stencil starts at 0, so only the pixels the threshold pass marks are lit below.
  device.ClearDepthTarget(r.waterDepthStencil, kClearDepthAndStencil, 1.0f, 0);
  // The threshold pass reads the water colour while drawing into it, so it reads a copy.
  r.waterColorTarget->CopyTo(r.frameCopyTarget);
  // With the replace state and reference 4, the threshold pass marks the water stencil where it
  // draws.
  device.SetDepthStencilState(r.stencilReplaceState, 4);
  device.SetTargetAndViewport(r.waterColorTarget, r.waterDepthStencil);
  RenderResamplePass(device, r.quadMesh, camera, thresholdProgram, r.screenWidth, r.screenHeight,
                     r.screenWidth, r.screenHeight,
                     MakeBufferSourceTexInput(r.frameCopyTarget.Get()));
  // With the equal state and reference 4, the ambient and light passes touch only those marked
  // pixels.
  device.SetDepthStencilState(r.stencilEqualState, 4);
  // The copy is reused for the frame only after the threshold pass is done with it, and the
  // ambient program reads it as refraction2D.
  r.frameTarget->CopyTo(r.frameCopyTarget);
  if (GpuProgramC* ambient = ambientProgram.Get())
    SetHandle(ambient->GetSamplerHandle("refraction2D"), r.frameCopyTarget);
  device.SetTarget(r.frameTarget, r.waterDepthStencil);
  RenderAmbientPass(ambientColour, camera, ambientProgram, device, r.quadMesh,
                    r.waterColorTarget.Get(), r.waterDepthTarget.Get());
  device.SetTarget(r.frameTarget, r.waterDepthStencil);
  // The water stencil is passed as the kept depth, so every light, shadowed or not, draws under
  // the water mask and not its own shadow stencil.
  RenderLights(camera, r.frameTarget, lights, omniProgram, spotProgram, r.quadMesh, device,
               r.waterColorTarget.Get(), r.waterDepthTarget.Get(), r.waterPositionTarget.Get(),
               r.waterDepthStencil);
  // Back to the keep state with reference 1.
  device.SetDepthStencilState(r.stencilKeepState, 1);
}
