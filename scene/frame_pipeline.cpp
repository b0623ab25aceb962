// The frame render pipeline: the one place that says in which order the passes of a frame run
// and which targets each binds, so a pass never has to know what ran before it.

#include "scene/frame_pipeline.h"

#include <memory>

#include "graphics/buffer_pool.h"
#include "platform/gpu/pass_times.h"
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
  // The water and the particle G-buffers were drawn into since their last clear; a run without
  // water sprites or particles then clears them no more. True at first: the targets may be older
  // than the pools.
  bool waterDrawn = true;
  bool particlesDrawn = true;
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
  const char* instanced;  // null: no instanced path
  const char* instancedCustom;
  const char* instancedFlat;  // null: sprites without a normal map read the blank one
  RefC<StencilLayerDatabaseC> RenderResourcesC::*database;
  unsigned stencilRef;
};

constexpr SpriteGroupC kMaskGroup{5,
                                  "Default5",
                                  "Custom",
                                  "DefaultInstance",
                                  "CustomInstance",
                                  "DefaultInstanceFlat",
                                  &RenderResourcesC::writeStencilDatabase,
                                  255};
constexpr SpriteGroupC kMainGroup{0,
                                  "Default5",
                                  "Custom",
                                  "DefaultInstance",
                                  "CustomInstance",
                                  "DefaultInstanceFlat",
                                  &RenderResourcesC::depthWriteStencilDatabase,
                                  0};
constexpr SpriteGroupC kWaterGroup{4,
                                   "WaterDefault",
                                   "CustomWater",
                                   "WaterInstance",
                                   "WaterCustomInstance",
                                   nullptr,
                                   &RenderResourcesC::depthReadStencilDatabase,
                                   0};
constexpr SpriteGroupC kAdditiveGroup{3,
                                      "AdditivePass",
                                      "CustomEffect",
                                      "AdditiveInstance",
                                      "WaterCustomInstance",
                                      nullptr,
                                      &RenderResourcesC::depthReadStencilDatabase,
                                      0};

int DrawSpriteGroup(GraphicsDevC& device, RenderAreaC& area, const SpriteGroupC& group) {
  RenderResourcesC& r = GetRenderResources();
  const RefC<StencilLayerDatabaseC>& database = r.*group.database;
  SpriteGroupDrawC draw;
  draw.program = r.GetProgram(group.program);
  draw.customProgram = r.GetProgram(group.custom);
  draw.passKey = group.pass;
  draw.minDepth = kPipelineMinDepth;
  draw.maxDepth = kPipelineMaxDepth;
  draw.stencilDatabase = database;
  draw.stencilRef = group.stencilRef;
  int draws = RenderSpritesGBuffer(device, area.GetDrawList(), area.GetSpriteSheets(),
                                   area.GetCamera(), draw);
  draws += RenderInstancedSprites(
      area.GetCamera(), area.GetDrawList(), area.GetSpriteSheets(), r.GetProgram(group.instanced),
      r.GetProgram(group.instancedCustom), group.pass, database, group.stencilRef,
      group.instancedFlat != nullptr ? r.GetProgram(group.instancedFlat) : RefC<GpuProgramC>());
  return draws;
}

// The passes of one frame, in the order RenderFrame runs them. Each says which targets it reads
// and which it writes; "depth-stencil" is the scene depth-stencil target all passes share.
struct FramePassesC {
  GraphicsDevC& device;
  RenderAreaC& area;
  RenderResourcesC& r;
  PipelinePoolsC& pools;
  CameraC& camera = area.GetCamera();
  const PostEffectSettingsC& post = area.GetPostEffectSettings();
  std::vector<HandleC<LightC>>& lights = area.GetVisibleLights();
  // The sky drawn with the ambient light, in one pass over the frame (SkyAmbient), when the
  // effect has it.
  const bool skyWithAmbient = SkyCoversFrame() && !r.GetProgram("SkyAmbient").IsNull();

  // Writes: every target of the frame, cleared (the frame to black, the G-buffers to zero, but
  // for the scene's position plane). The frame is left to the sky when the sky is drawn, which
  // covers every pixel of it.
  // Each G-buffer is bound as its pass binds it before it is cleared, so the device clears it
  // through that pass's framebuffer instead of switching to one per plane.
  void ClearTargets(bool skyFollows) {
    if (!skyFollows) device.ClearTarget(r.frameTarget, 0, 0, 0, 1);
    device.SetTargets({r.sceneColorTarget, r.sceneDepthTarget, r.scenePositionTarget},
                      r.sceneDepthStencil);
    device.ClearDepthTarget(r.sceneDepthStencil, kClearDepthAndStencil, 1.0f, 0);
    // The position plane keeps last frame's values: every sprite fragment that colours a pixel
    // writes its position too, and the lights read a position only where the colour plane shows
    // a sprite.
    device.ClearTargets({r.sceneColorTarget, r.sceneDepthTarget}, 0, 0, 0, 0);
    if (pools.waterDrawn) {
      const PixelBufferListC water{r.waterColorTarget, r.waterDepthTarget, r.waterPositionTarget};
      device.SetTargets(water, r.sceneDepthStencil);
      device.ClearTargets(water, 0, 0, 0, 0);
      pools.waterDrawn = false;
    }
    if (pools.particlesDrawn) {
      const PixelBufferListC particles{r.particleColorTarget, r.particleDepthTarget,
                                       r.particlePositionTarget};
      device.SetTargets(particles, r.sceneDepthStencil);
      device.ClearTargets(particles, 0, 0, 0, 0);
      pools.particlesDrawn = false;
    }
    device.SetDepthStencilState(r.stencilKeepState, 1);
  }

  // The sky's program draws the whole frame opaque: no blend, no discard.
  bool SkyCoversFrame() { return !r.GetProgram("Gradient").IsNull(); }

  // Writes: the stencil layers of the depth-stencil only (no colour target bound), which later
  // groups test against.
  void DrawMasks() {
    device.SetTargetAndViewport(r.frameTarget, r.sceneDepthStencil);
    device.SetDepthStencilState(r.depthWriteState, 0);
    device.SetTargets({}, r.sceneDepthStencil);
    DrawSpriteGroup(device, area, kMaskGroup);
  }

  // Writes: the frame target, the sky gradient behind everything.
  void DrawSky() {
    if (skyWithAmbient) return;
    device.SetDepthStencilState(r.stencilKeepState, 0);
    device.SetTarget(r.frameTarget, r.sceneDepthStencil);
    RenderSkyGradient(device, camera, r.GetProgram("Gradient"), post.skyColorTop,
                      post.skyColorBottom);
  }

  // Writes: the scene G-buffer (colour, depth, position) and the depth-stencil.
  void DrawSceneSprites() {
    device.SetDepthStencilState(r.depthWriteState, 0);
    device.SetTargets({r.sceneColorTarget, r.sceneDepthTarget, r.scenePositionTarget},
                      r.sceneDepthStencil);
    DrawSpriteGroup(device, area, kMainGroup);
  }

  // Reads: the depth-stencil. Writes: the particle G-buffer.
  void DrawParticles() {
    device.SetTargets({r.particleColorTarget, r.particleDepthTarget, r.particlePositionTarget},
                      r.sceneDepthStencil);
    device.SetDepthStencilState(r.depthReadState, 0);
    if (ParticleRendererC* particles = area.GetParticleRenderer())
      if (particles->Render()) pools.particlesDrawn = true;
  }

  // Reads: the depth-stencil. Writes: the water G-buffer. Returns the draw count, so the water
  // lighting is skipped for a frame without water.
  int DrawWaterSprites() {
    device.SetDepthStencilState(r.depthReadState, 1);
    device.SetTargets({r.waterColorTarget, r.waterDepthTarget, r.waterPositionTarget},
                      r.sceneDepthStencil);
    const int draws = DrawSpriteGroup(device, area, kWaterGroup);
    if (draws > 0) pools.waterDrawn = true;
    return draws;
  }

  // Reads: the scene and particle depth planes. Writes: each light's pooled shadow image and
  // the stencil.
  void DrawShadows() {
    const RefC<GpuProgramC> shadowProgram = r.GetProgram("ShadowInstance");
    if (GpuProgramC* shadow = shadowProgram.Get()) {
      SetHandle(shadow->GetSamplerHandle("shadowDepthTex"), r.sceneDepthTarget);
      SetHandle(shadow->GetSamplerHandle("shadowDepthTexParticles"), r.particleDepthTarget);
    }
    device.SetDepthStencilState(r.stencilNotEqualReplaceState, 1);
    RenderLightOcclusionsHACK(camera, lights, device, shadowProgram, r.sceneDepthStencil,
                              pools.renderTargets, pools.depthTargets);
  }

  // Reads: the scene G-buffer and the shadow images. Writes: the frame target (ambient, then
  // one additive quad per light).
  void LightScene() {
    gpu::ScopedPassTime ambientTime("ambient");
    device.SetTarget(r.frameTarget, r.sceneDepthStencil);
    device.SetRasterState(RefC<RasterizerStateC>(r.pipelineRasterState));
    device.SetDepthStencilState(r.stencilKeepState, 1);

    device.SetTarget(r.frameTarget, r.sceneDepthStencil);
    const RefC<GpuProgramC> ambient = r.GetProgram(skyWithAmbient ? "SkyAmbient" : "Ambient");
    if (skyWithAmbient) SetSkyColours(*ambient.Get(), post.skyColorTop, post.skyColorBottom);
    RenderAmbientPass(area.GetAmbientColor(), camera, ambient, device, r.quadMesh,
                      r.sceneColorTarget.Get(), r.sceneDepthTarget.Get());

    device.SetDepthStencilState(r.stencilKeepState, 0);
    device.SetTarget(r.frameTarget, r.sceneDepthStencil);
    gpu::ScopedPassTime lightsTime("lights");  // ends the ambient's time: passes do not nest
    // The lights test neither depth nor stencil here, so each keeps the ambient's depth-stencil
    // bound in place of its own shadow stencil: one framebuffer for them all, where a switch
    // per light would end the driver's batch of work each time.
    RenderLights(camera, r.frameTarget, lights, r.GetProgram("LightBlend"),
                 r.GetProgram("SpotLight"), r.quadMesh, device, r.sceneColorTarget.Get(),
                 r.sceneDepthTarget.Get(), r.scenePositionTarget.Get(), r.sceneDepthStencil);
  }

  // Reads: the depth-stencil. Writes: the frame target, added onto the lit scene.
  void DrawAdditiveSprites() {
    device.SetDepthStencilState(r.depthReadState, 1);
    device.SetTarget(r.frameTarget, r.sceneDepthStencil);
    DrawSpriteGroup(device, area, kAdditiveGroup);
  }

  // Reads: the water G-buffer. Writes: the frame target at the water pixels.
  void LightWater() {
    device.SetDepthStencilState(r.depthReadState, 1);
    RenderWaterLighting(device, lights, area.GetAmbientColor(), camera,
                        r.GetProgram("WaterThreshold"), r.GetProgram("AmbientWater"),
                        r.GetProgram("WaterLightBlend"), r.GetProgram("SpotLight"));
  }

  // Reads: a copy of the lit frame. Writes: the frame target (refraction and reflection sprites).
  void DrawRefraction() {
    device.SetTarget(r.frameTarget, r.sceneDepthStencil);
    device.SetDepthStencilState(r.depthReadState, 1);
    RenderRefractionSprites(device, r.GetProgram("Reflection"), area.GetDrawList(),
                            area.GetSpriteSheets(), camera, r.GetProgram("Refraction"));
    device.SetDepthStencilState(r.stencilKeepState, 1);
  }

  // Reads: the scene depth plane. Writes: the occlusion mask, then the rays target (cleared
  // every frame, drawn only with god rays on).
  // The mask is read by the rays alone: without a ray to draw it is not made.
  void DrawGodRays() {
    const bool rays = post.godRaysEnabled && AnyVolumetricLight();
    gpu::ScopedPassTime maskTime("occlusion mask");
    if (rays) RenderOcclusionMask(device, camera);
    gpu::ScopedPassTime raysTime("god rays");
    // Bound first, so the clear needs no framebuffer of its own.
    device.SetTargetAndViewport(r.raysTarget, RefC<PixelBufferC>());
    device.ClearTarget(r.raysTarget, 0, 0, 0, 0);
    if (rays) RenderVolumetricRays(device, lights, camera, r.GetProgram("VolumetricRay"));
  }

  bool AnyVolumetricLight() {
    for (HandleC<LightC>& handle : lights)
      if (handle.IsValid() && handle.operator->()->GetVolumetricOpacity() > 0.0f) return true;
    return false;
  }

  // Reads: the frame target and the rays target. Writes: the luminance and bloom targets, then
  // the frame target.
  void ApplyPostEffects() {
    using gpu::ScopedPassTime;
    if (post.eyeAdjustEnabled) {
      ScopedPassTime t("eye adaptation");
      RenderEyeAdaptation(device, camera);
    }
    if (post.bloomEnabled) {
      ScopedPassTime t("bloom");
      RenderBloom(device, camera);
    }
    {
      ScopedPassTime t("bloom composite");
      RenderBloomComposite(device, camera);
    }
    ScopedPassTime t("vision split, eye blur");
    if (post.visionSplitX != 0.0f || post.visionSplitY != 0.0f)
      RenderVisionSplit(device, camera, post.visionSplitX, post.visionSplitY);
    if (post.eyeBlur != 0.0f) RenderEyeBlur(device, camera, post.eyeBlur);
  }

  // Writes: the frame target, over everything (also when frame drawing is off).
  void DrawDebugShapes() {
    device.SetTarget(r.frameTarget, r.sceneDepthStencil);
    RenderDebugShapes(camera, area.GetDebugShapes(), r.GetProgram("Debug"), device,
                      r.debugQuadMesh);
  }
};

}  // namespace

void ReleaseFramePipeline() {
  if (PipelinePoolsC* pools = Pools().get()) {
    // Buffers nobody borrows any more go back to the platform with their GPU memory.
    for (VorurozezBufferPoolC* pool : {&pools->renderTargets, &pools->depthTargets})
      for (PoolHandleC h = GetUnreferencedHandle(*pool); h.IsValid();
           h = GetUnreferencedHandle(*pool))
        pool->cache.DeleteAndReleaseObject(h);
  }
  Pools().reset();
  GetScreenText().Release();
}

void RenderIfEnabled(GraphicsDevC& device, RenderAreaC* area) {
  if (area != nullptr && area->GetRenderEnabled()) RenderFrame(device, *area);
}

void RenderFrame(GraphicsDevC& device, RenderAreaC& area) {
  FramePassesC frame{device, area, GetRenderResources(), FirstUse(device)};
  TrimVorurozezBufferPool(frame.pools.renderTargets);
  if (!area.GetDrawFrameEnabled()) {
    frame.ClearTargets(false);
    device.ClearTarget(frame.r.frameTarget, 0.09f, 0.09f, 0.2f, 1.0f);
  } else {
    // Each pass is timed with VORPANE_PASS_TIMES set (platform/gpu/pass_times.h).
    using gpu::ScopedPassTime;
    {
      ScopedPassTime t("clear");
      frame.ClearTargets(frame.SkyCoversFrame());
    }
    {
      ScopedPassTime t("masks");
      frame.DrawMasks();
    }
    {
      ScopedPassTime t("sky");
      frame.DrawSky();
    }
    {
      ScopedPassTime t("scene sprites");
      frame.DrawSceneSprites();
    }
    {
      ScopedPassTime t("particles");
      frame.DrawParticles();
    }
    int waterCount = 0;
    {
      ScopedPassTime t("water sprites");
      waterCount = frame.DrawWaterSprites();
    }
    {
      ScopedPassTime t("shadows");
      frame.DrawShadows();
    }
    frame.LightScene();  // times its ambient and its lights apart
    {
      ScopedPassTime t("additive sprites");
      frame.DrawAdditiveSprites();
    }
    if (waterCount > 0) {
      ScopedPassTime t("water lights");
      frame.LightWater();
    }
    {
      ScopedPassTime t("refraction");
      frame.DrawRefraction();
    }
    frame.DrawGodRays();       // times the mask and the rays apart
    frame.ApplyPostEffects();  // times each effect
  }
  {
    gpu::ScopedPassTime t("debug shapes");
    frame.DrawDebugShapes();
  }
  gpu::EndFrameTimes();
}

namespace {
bool gScreenGamma = true;
}  // namespace

void SetScreenGammaEnabled(bool on) { gScreenGamma = on; }

void RenderScreenPass(GraphicsDevC& device, RenderAreaC& area, const CameraC& screenCamera) {
  RenderResourcesC& r = GetRenderResources();
  if (GpuProgramC* screen = r.renderScreenProgram.Get()) {
    const float* c = area.GetPostEffectSettings().screenColor;
    SetHandle(screen->GetVector4Handle("colMul"), MakeVector4(c[0], c[1], c[2], c[3]));
    SetHandle(screen->GetSamplerHandle("tex2D"), r.frameTarget);
    SetHandle(screen->GetScalarHandle("InvGamma"), gScreenGamma ? kScreenInvGamma : 1.0f);
    SetHandle(screen->GetMatrixHandle("View"), screenCamera.GetView());
    SetHandle(screen->GetMatrixHandle("Projection"), screenCamera.GetProjection());
  }
  gpu::ScopedPassTime t("screen pass");
  device.ClearBackBuffer(0, 0, 0, 1);
  device.SetBackBufferTarget();
  if (!r.renderScreenProgram.IsNull()) device.Draw(DrawCallC(r.screenMesh, r.renderScreenProgram));
  GetScreenText().DrawQueue(device, area.GetTextDraw());
}
