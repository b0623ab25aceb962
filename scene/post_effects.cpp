// Post effects: what makes the lit frame look like a place rather than a sprite sheet (sky,
// refraction, god rays, eye adaptation, bloom, vision split, blur), run after the lighting on the
// finished frame.

#include "scene/post_effects.h"

#include <cmath>
#include <utility>

#include "scene/fullscreen_pass.h"
#include "scene/render_resources.h"
#include "scene/render_values_internal.h"
#include "scene/sprite.h"
#include "scene/sprite_gbuffer.h"

namespace {

RenderResourcesC& R() { return GetRenderResources(); }

void SetEffectScalar(const char* technique, const char* name, float value) {
  if (GpuProgramC* program = R().GetProgram(technique).Get())
    SetHandle(program->GetScalarHandle(name), value);
}

void Resample(GraphicsDevC& device, const CameraC& camera, const char* technique,
              const RefC<PixelBufferC>& source, unsigned sourceW, unsigned sourceH, unsigned destW,
              unsigned destH) {
  RenderResamplePass(device, R().quadMesh, camera, R().GetProgram(technique), sourceW, sourceH,
                     destW, destH, MakeBufferSourceTexInput(source.Get()));
}

void Filter(GraphicsDevC& device, const CameraC& camera, const char* technique,
            const RefC<PixelBufferC>& source) {
  RenderFilterPass(device, R().quadMesh, camera, R().GetProgram(technique),
                   MakeBufferSourceTexInput(source.Get()));
}

// Read from the sprites as the draw does, not from the keys the list was sorted by, which a
// script may have changed since.
bool AnySpriteOfPass(const SpriteDrawListC& drawList, int32_t passKey) {
  for (const SpriteDrawEntryC& entry : drawList) {
    const SpriteC* sprite = entry.sprite.Get();
    if (sprite != nullptr && !entry.instanced && sprite->GetPass() == passKey) return true;
  }
  return false;
}

}  // namespace

void RenderSkyGradient(GraphicsDevC& device, const CameraC& camera,
                       const RefC<GpuProgramC>& programRef, const float top[4],
                       const float bottom[4]) {
  GpuProgramC* program = programRef.Get();
  if (program == nullptr) return;
  const RenderResourcesC& r = R();
  SetHandle(program->GetMatrixHandle("View"), camera.GetView());
  SetHandle(program->GetMatrixHandle("Projection"), camera.GetProjection());
  SetHandle(program->GetScalarHandle("destWidth"), float(r.screenWidth));
  SetHandle(program->GetScalarHandle("destHeight"), float(r.screenHeight));
  SetFullScreenConstants(*program, camera, float(r.screenWidth), float(r.screenHeight));
  SetHandle(program->GetVector4Handle("eyePos"), EyePosition(camera));
  SetSkyColours(*program, top, bottom);
  device.Draw(DrawCallC(r.quadMesh, programRef));
}

void SetSkyColours(GpuProgramC& program, const float top[4], const float bottom[4]) {
  SetHandle(program.GetVector4Handle("topColor"), MakeVector4(top[0], top[1], top[2], 0));
  SetHandle(program.GetVector4Handle("bottomColor"),
            MakeVector4(bottom[0], bottom[1], bottom[2], 0));
}

void RenderRefractionSprites(GraphicsDevC& device, const RefC<GpuProgramC>& reflectionProgram,
                             const SpriteDrawListC& drawList, SpriteSheetDatabaseC& sheets,
                             const CameraC& camera, const RefC<GpuProgramC>& refractionProgram) {
  RenderResourcesC& r = R();
  device.SetDepthStencilState(r.stencilKeepState, 1);
  device.SetViewport(r.screenViewport);
  // Each pass samples the frame as it stood before it, so the frame is copied first; a pass
  // without sprites draws nothing and needs no copy.
  auto drawPass = [&](const RefC<GpuProgramC>& program, const char* customTechnique,
                      int32_t passKey) {
    if (!AnySpriteOfPass(drawList, passKey)) return;
    r.frameTarget->CopyTo(r.frameCopyTarget);
    if (GpuProgramC* p = program.Get())
      SetHandle(p->GetSamplerHandle("refraction2D"), r.frameCopyTarget);
    device.SetTarget(r.frameTarget, r.sceneDepthStencil);
    SpriteGroupDrawC group;
    group.program = program;
    group.customProgram = r.GetProgram(customTechnique);
    group.passKey = passKey;
    group.stencilDatabase = r.depthReadStencilDatabase;
    RenderSpritesGBuffer(device, drawList, sheets, camera, group);
  };
  drawPass(reflectionProgram, "Custom", 2);
  drawPass(refractionProgram, "CustomRefraction", 1);
}

void RenderOcclusionMask(GraphicsDevC& device, const CameraC& camera) {
  RenderResourcesC& r = R();
  SetEffectScalar("Transfer", "alphaTransfer", 1.0f);
  device.SetTargetAndViewport(r.occlusionMaskTarget, r.sceneDepthStencil);
  Resample(device, camera, "Transfer", r.sceneDepthTarget, r.screenWidth, r.screenHeight,
           r.screenWidth, r.screenHeight);
}

void RenderVolumetricRays(GraphicsDevC& device, LightListC& lights, const CameraC& camera,
                          const RefC<GpuProgramC>& programRef) {
  GpuProgramC* program = programRef.Get();
  if (program == nullptr) return;
  RenderResourcesC& r = R();
  SetHandle(program->GetVector4Handle("eyePos"), EyePosition(camera));
  SetHandle(program->GetMatrixHandle("View"), camera.GetView());
  SetHandle(program->GetMatrixHandle("Projection"), camera.GetProjection());
  SetHandle(program->GetScalarHandle("destWidth"), float(kSmallTargetSize));
  SetHandle(program->GetScalarHandle("destHeight"), float(kSmallTargetSize));
  SetHandle(program->GetSamplerHandle("depthOcc2D"), r.occlusionMaskTarget);
  SetHandle(program->GetVector4Handle("pivotOffset"), MakeVector4(0, 0, 0, 0));
  SetHandle(program->GetScalarHandle("spriteDepth"), 0.0f);
  SetHandle(program->GetVector4Handle("frameMinMax"), MakeVector4(0, 0, 1, 1));
  SetHandle(program->GetScalarHandle("spriteOpacity"), 1.0f);
  SetHandle(program->GetScalarHandle("texSizeX"), float(r.screenWidth));
  SetHandle(program->GetScalarHandle("texSizeY"), float(r.screenHeight));
  device.SetViewport(r.raysViewport);
  for (HandleC<LightC>& handle : lights) {
    handle.DebugAssertValid();
    if (!handle.IsValid()) continue;
    const LightC& light = *handle.operator->();
    if (!(light.GetVolumetricOpacity() > 0.0f)) continue;
    const float a = light.GetAngle();
    const float range = light.GetVolumetricRange();
    const Vector4& p = light.GetPosition();
    const RgbaC& c = light.GetColor();
    SetHandle(program->GetVector4Handle("lightDirection"),
              MakeVector4(std::cos(a), std::sin(a), 0, 1));
    SetHandle(program->GetScalarHandle("lightCosRange"), std::cos(light.GetArcRange()));
    // The lighting pass leaves the last light's values behind; each ray is its own light's.
    SetHandle(program->GetVector4Handle("lightColor"), MakeVector4(c.r, c.g, c.b, c.a));
    SetHandle(program->GetVector4Handle("lightPos"), MakeVector4(p.x, p.y, 0, 1));
    SetHandle(program->GetScalarHandle("lightRange"), range);
    SetHandle(program->GetScalarHandle("spriteDepth"), light.GetVolumeDepth());
    SetHandle(program->GetScalarHandle("volumeOpacity"), light.GetVolumetricOpacity());
    SetHandle(program->GetVector4Handle("spritePos"), p);
    SetHandle(program->GetScalarHandle("spriteRot"), 0.0f);
    SetHandle(program->GetVector4Handle("spriteScale"), MakeVector4(2 * range, 2 * range, 0, 1));
    device.Draw(DrawCallC(r.quadMesh, programRef));
  }
}

void RenderEyeAdaptation(GraphicsDevC& device, const CameraC& camera) {
  RenderResourcesC& r = R();
  SetEffectScalar("Downsample", "alphaTransfer", 1.0f);
  // Cleared once bound, through the framebuffer it is drawn with.
  device.SetTargetAndViewport(r.luminanceTarget32, r.sceneDepthStencil);
  device.ClearTarget(r.luminanceTarget32, 0, 0, 0, 0);
  Resample(device, camera, "Downsample", r.frameTarget, r.screenWidth, r.screenHeight, 32, 32);
  // The 16 x 16 and 4 x 4 steps are worked out inside the 1 x 1's pass.
  SetEffectScalar("AdaptLuminance", "alphaTransfer", kAdaptationRate);
  device.SetTargetAndViewport(r.adaptedLuminanceTarget, r.sceneDepthStencil);
  Resample(device, camera, "AdaptLuminance", r.luminanceTarget32, 32, 32, 1, 1);
  const RefC<GpuProgramC> divide = r.GetProgram("TonemapDivide");
  if (divide.IsNull()) return;
  SetHandle(divide->GetSamplerHandle("toneMapTex"), r.adaptedLuminanceTarget);
  // The divided frame is drawn whole (no blend, no discard) into the copy target, which then
  // becomes the frame: the frame is not copied first.
  device.SetTargetAndViewport(r.frameCopyTarget, r.sceneDepthStencil);
  Resample(device, camera, "TonemapDivide", r.frameTarget, r.screenWidth, r.screenHeight,
           r.screenWidth, r.screenHeight);
  std::swap(r.frameTarget, r.frameCopyTarget);
}

void RenderBloom(GraphicsDevC& device, const CameraC& camera) {
  RenderResourcesC& r = R();
  const unsigned s = kSmallTargetSize;
  // The bloom targets are bound without the scene's depth-stencil: nothing here tests depth or
  // stencil, and a screen smaller than the targets would cut every draw to the screen's size.
  const RefC<PixelBufferC> noDepth;
  device.SetTargetAndViewport(r.bloomTargetA, noDepth);
  Resample(device, camera, "Threshold", r.frameTarget, r.screenWidth, r.screenHeight, s, s);
  device.SetTargetAndViewport(r.bloomTargetA, noDepth);
  Resample(device, camera, "FrameBlend", r.raysTarget, s, s, s, s);
  // The eye blur's techniques one texel apart, each tap read from its nearest texel.
  device.SetTargetAndViewport(r.bloomTargetB, noDepth);
  Resample(device, camera, "BloomBlurHorizontal", r.bloomTargetA, s, s, s, s);
  device.SetTargetAndViewport(r.bloomTargetC, noDepth);
  Resample(device, camera, "BloomBlurVertical", r.bloomTargetB, s, s, s, s);
}

void RenderBloomComposite(GraphicsDevC& device, const CameraC& camera) {
  RenderResourcesC& r = R();
  device.SetTargetAndViewport(r.frameTarget, r.sceneDepthStencil);
  Resample(device, camera, "FrameBlend", r.bloomTargetC, kSmallTargetSize, kSmallTargetSize,
           r.screenWidth, r.screenHeight);
}

void RenderVisionSplit(GraphicsDevC& device, const CameraC& camera, float splitX, float splitY) {
  RenderResourcesC& r = R();
  SetEffectScalar("DoubleVision", "splitX", splitX);
  SetEffectScalar("DoubleVision", "splitY", splitY);
  r.frameTarget->CopyTo(r.frameCopyTarget);
  device.SetTargetAndViewport(r.frameTarget, r.sceneDepthStencil);
  Filter(device, camera, "DoubleVision", r.frameCopyTarget);
}

void RenderEyeBlur(GraphicsDevC& device, const CameraC& camera, float amount) {
  RenderResourcesC& r = R();
  SetEffectScalar("GaussBlurHorizontal", "blurIntensity", amount);
  device.SetTargetAndViewport(r.frameCopyTarget, r.sceneDepthStencil);
  Filter(device, camera, "GaussBlurHorizontal", r.frameTarget);
  device.SetTargetAndViewport(r.frameTarget, r.sceneDepthStencil);
  Filter(device, camera, "GaussBlurVertical", r.frameCopyTarget);
}
