// The frame render pipeline.

#include "scene/frame_pipeline.h"

#include <memory>

#include "graphics/buffer_pool.h"
#include "scene/debug_shape_pass.h"
#include "scene/fullscreen_pass.h"
#include "scene/light_passes.h"
#include "scene/post_effects.h"
#include "scene/render_resources.h"
#include "scene/render_values_internal.h"
#include "scene/screen_text.h"
#include "scene/sprite_batch.h"
#include "scene/sprite_gbuffer.h"

namespace {

constexpr unsigned char kClearDepthAndStencil = 3;

struct PipelinePoolsC {
  VorurozezBufferPoolC renderTargets;
  VorurozezBufferPoolC depthTargets;
};

std::unique_ptr<PipelinePoolsC>& Pools() {
  static std::unique_ptr<PipelinePoolsC> pools;
  return pools;
}

// First frame: the pools, and the images that later frames blend or adapt from start black.
PipelinePoolsC& FirstUse(GraphicsDevC& device) {
  std::unique_ptr<PipelinePoolsC>& pools = Pools();
  if (pools == nullptr) {
    pools = std::make_unique<PipelinePoolsC>();
    RenderResourcesC& r = GetRenderResources();
    for (const RefC<PixelBufferC>& target :
         {r.bloomTargetA, r.bloomTargetB, r.bloomTargetC, r.adaptedLuminanceTarget, r.raysTarget})
      device.ClearTarget(target, 0, 0, 0, 0);
  }
  return *pools;
}

struct SpriteGroupC {
  int32_t pass;
  const char* program;
  const char* custom;
  const char* instanced;        // null: no instanced path
  const char* instancedCustom;
  RefC<StencilLayerDatabaseC> RenderResourcesC::*database;
  unsigned stencilRef;
};

constexpr SpriteGroupC kMaskGroup{5, "Default5", "Custom", "DefaultInstance", "CustomInstance",
                                  &RenderResourcesC::writeStencilDatabase, 255};
constexpr SpriteGroupC kMainGroup{0, "Default5", "Custom", "DefaultInstance", "CustomInstance",
                                  &RenderResourcesC::depthWriteStencilDatabase, 0};
constexpr SpriteGroupC kWaterGroup{4, "WaterDefault", "CustomWater", "WaterInstance",
                                   "WaterCustomInstance", &RenderResourcesC::depthReadStencilDatabase, 0};
constexpr SpriteGroupC kAdditiveGroup{3, "AdditivePass", "CustomEffect", "AdditiveInstance",
                                      "WaterCustomInstance",
                                      &RenderResourcesC::depthReadStencilDatabase, 0};

int DrawSpriteGroup(GraphicsDevC& device, RenderAreaC& area, const SpriteGroupC& group) {
  RenderResourcesC& r = GetRenderResources();
  const RefC<StencilLayerDatabaseC>& database = r.*group.database;
  int draws = RenderSpritesGBuffer(device, RefC<EffectC>(r.renderEffect), r.quadMesh,
                                   area.GetDrawList(), area.GetSpriteSheets(), area.GetCamera(),
                                   r.GetProgram(group.program), r.GetProgram(group.custom),
                                   kPipelineMinDepth, kPipelineMaxDepth, group.pass, database,
                                   group.stencilRef);
  draws += RenderInstancedSprites(area.GetCamera(), area.GetDrawList(), area.GetSpriteSheets(),
                                  r.GetProgram(group.instanced), r.GetProgram(group.instancedCustom),
                                  group.pass, database, group.stencilRef);
  return draws;
}

}  // namespace

void ReleaseFramePipeline() {
  if (PipelinePoolsC* pools = Pools().get()) {
    // Buffers nobody borrows any more go back to the platform with their GPU memory.
    for (VorurozezBufferPoolC* pool : {&pools->renderTargets, &pools->depthTargets})
      for (PoolHandleC h = GetUnreferencedHandle(*pool); h.IsValid(); h = GetUnreferencedHandle(*pool))
        pool->cache.DeleteAndReleaseObject(h);
  }
  Pools().reset();
  GetScreenText().Release();
}

void RenderIfEnabled(GraphicsDevC& device, RenderAreaC* area) {
  if (area != nullptr && area->GetRenderEnabled()) RenderFrame(device, *area);
}

void RenderFrame(GraphicsDevC& device, RenderAreaC& area) {
  RenderResourcesC& r = GetRenderResources();
  PipelinePoolsC& pools = FirstUse(device);
  TrimVorurozezBufferPool(pools.renderTargets);
  CameraC& camera = area.GetCamera();
  const PostEffectSettingsC& post = area.GetPostEffectSettings();

  device.ClearDepthTarget(r.sceneDepthStencil, kClearDepthAndStencil, 1.0f, 0);
  device.ClearTarget(r.frameTarget, 0, 0, 0, 1);
  device.ClearTargets({r.scenePositionTarget, r.sceneColorTarget, r.sceneDepthTarget,
                       r.waterPositionTarget, r.waterColorTarget, r.waterDepthTarget},
                      0, 0, 0, 0);
  device.ClearTargets({r.particleColorTarget, r.particleDepthTarget, r.particlePositionTarget}, 0,
                      0, 0, 0);
  device.SetDepthStencilState(r.stencilKeepState, 1);

  if (!area.GetDrawFrameEnabled()) {
    device.ClearTarget(r.frameTarget, 0.09f, 0.09f, 0.2f, 1.0f);
  } else {
    device.SetTargetAndViewport(r.frameTarget, r.sceneDepthStencil);
    device.SetDepthStencilState(r.depthWriteState, 0);
    // Masks write only their stencil layers.
    device.SetTargets({}, r.sceneDepthStencil);
    DrawSpriteGroup(device, area, kMaskGroup);

    device.SetDepthStencilState(r.stencilKeepState, 0);
    device.SetTarget(r.frameTarget, r.sceneDepthStencil);
    RenderSkyGradient(device, camera, r.GetProgram("Gradient"), post.skyColorTop,
                      post.skyColorBottom);

    device.SetDepthStencilState(r.depthWriteState, 0);
    device.SetTargets({r.sceneColorTarget, r.sceneDepthTarget, r.scenePositionTarget},
                      r.sceneDepthStencil);
    DrawSpriteGroup(device, area, kMainGroup);

    device.SetTargets({r.particleColorTarget, r.particleDepthTarget, r.particlePositionTarget},
                      r.sceneDepthStencil);
    device.SetDepthStencilState(r.depthReadState, 0);
    if (ParticleRendererC* particles = area.GetParticleRenderer()) particles->Render();

    device.SetDepthStencilState(r.depthReadState, 1);
    device.SetTargets({r.waterColorTarget, r.waterDepthTarget, r.waterPositionTarget},
                      r.sceneDepthStencil);
    const int waterCount = DrawSpriteGroup(device, area, kWaterGroup);

    std::vector<HandleC<LightC>>& lights = area.GetVisibleLights();
    const RefC<GpuProgramC> shadowProgram = r.GetProgram("ShadowInstance");
    if (GpuProgramC* shadow = shadowProgram.Get()) {
      SetHandle(shadow->GetSamplerHandle("shadowDepthTex"), r.sceneDepthTarget);
      SetHandle(shadow->GetSamplerHandle("shadowDepthTexParticles"), r.particleDepthTarget);
    }
    device.SetDepthStencilState(r.stencilNotEqualReplaceState, 1);
    RenderLightOcclusionsHACK(camera, lights, device, shadowProgram, r.sceneDepthStencil,
                              pools.renderTargets, pools.depthTargets);

    device.SetTarget(r.frameTarget, r.sceneDepthStencil);
    device.SetRasterState(RefC<RasterizerStateC>(r.pipelineRasterState));
    device.SetDepthStencilState(r.stencilKeepState, 1);

    device.SetTarget(r.frameTarget, r.sceneDepthStencil);
    RenderAmbientPass(area.GetAmbientColor(), camera, r.GetProgram("Ambient"), device, r.quadMesh,
                      r.sceneColorTarget.Get(), r.sceneDepthTarget.Get());

    device.SetDepthStencilState(r.stencilKeepState, 0);
    device.SetTarget(r.frameTarget, r.sceneDepthStencil);
    RenderLights(camera, r.frameTarget, lights, r.GetProgram("LightBlend"),
                 r.GetProgram("SpotLight"), r.quadMesh, device, r.sceneColorTarget.Get(),
                 r.sceneDepthTarget.Get(), r.scenePositionTarget.Get());

    device.SetDepthStencilState(r.depthReadState, 1);
    device.SetTarget(r.frameTarget, r.sceneDepthStencil);
    DrawSpriteGroup(device, area, kAdditiveGroup);

    device.SetDepthStencilState(r.depthReadState, 1);
    if (waterCount > 0)
      RenderWaterLighting(device, lights, area.GetAmbientColor(), camera,
                          r.GetProgram("WaterThreshold"), r.GetProgram("AmbientWater"),
                          r.GetProgram("WaterLightBlend"), r.GetProgram("SpotLight"));

    device.SetTarget(r.frameTarget, r.sceneDepthStencil);
    device.SetDepthStencilState(r.depthReadState, 1);
    RenderRefractionSprites(device, r.GetProgram("Reflection"), area.GetDrawList(),
                            area.GetSpriteSheets(), camera, r.GetProgram("Refraction"));
    device.SetDepthStencilState(r.stencilKeepState, 1);

    RenderOcclusionMask(device, camera);
    device.ClearTarget(r.raysTarget, 0, 0, 0, 0);
    device.SetTargetAndViewport(r.raysTarget, RefC<PixelBufferC>());
    if (post.godRaysEnabled)
      RenderVolumetricRays(device, lights, camera, r.GetProgram("VolumetricRay"));

    if (post.eyeAdjustEnabled) RenderEyeAdaptation(device, camera);
    if (post.bloomEnabled) RenderBloom(device, camera);
    RenderBloomComposite(device, camera);

    if (post.visionSplitX != 0.0f || post.visionSplitY != 0.0f)
      RenderVisionSplit(device, camera, post.visionSplitX, post.visionSplitY);
    if (post.eyeBlur != 0.0f) RenderEyeBlur(device, camera, post.eyeBlur);
  }

  device.SetTarget(r.frameTarget, r.sceneDepthStencil);
  RenderDebugShapes(camera, area.GetDebugShapes(), r.GetProgram("Debug"), device, r.debugQuadMesh);
}

void RenderScreenPass(GraphicsDevC& device, RenderAreaC& area, const CameraC& screenCamera) {
  RenderResourcesC& r = GetRenderResources();
  if (GpuProgramC* screen = r.renderScreenProgram.Get()) {
    const float* c = area.GetPostEffectSettings().screenColor;
    SetHandle(screen->GetVector4Handle("colMul"), MakeVector4(c[0], c[1], c[2], c[3]));
    SetHandle(screen->GetSamplerHandle("tex2D"), r.frameTarget);
    SetHandle(screen->GetScalarHandle("InvGamma"), kScreenInvGamma);
    SetHandle(screen->GetMatrixHandle("View"), screenCamera.GetView());
    SetHandle(screen->GetMatrixHandle("Projection"), screenCamera.GetProjection());
  }
  device.ClearBackBuffer(0, 0, 0, 1);
  device.SetBackBufferTarget();
  if (!r.renderScreenProgram.IsNull()) device.Draw(DrawCallC(r.screenMesh, r.renderScreenProgram));
  GetScreenText().DrawQueue(device, area.GetTextDraw());
}
