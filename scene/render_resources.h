#pragma once
// The fixed set of GPU objects the frame pipeline draws with: screen-size and small render
// targets, two depth-stencil targets, two viewports, the shared depth-stencil and rasterizer
// states, the four stencil-layer databases, the layouts and meshes, and the two effects with
// their programs. The host creates them once at start-up, after the device, and releases them at
// shut-down; the render passes reach them through GetRenderResources().
//
// Creation never stops on a failure: a target, state, effect or technique that cannot be made
// is reported by its own class and left empty, and the rest is still created.
//
// Main thread only.

#include <map>
#include <string>

#include "foundation/ref.h"
#include "graphics/effect.h"
#include "graphics/graphics_device.h"
#include "graphics/mesh.h"
#include "graphics/pixel_buffer.h"
#include "graphics/render_states.h"
#include "graphics/stencil_layer_database.h"

inline constexpr unsigned kSpriteBatchCopies = 16;  // quads per instanced draw
inline constexpr unsigned kSmallTargetSize = 256;   // rays, bloom and the rays viewport

struct RenderResourceDescC {
  unsigned screenWidth = 800;
  unsigned screenHeight = 600;
  std::string basicEffectPath = "Gpu Programs/basicEffect.fx";
  std::string renderEffectPath = "Gpu Programs/RenderEffect.fxo";
};

struct RenderResourcesC {
  // Render targets. Screen size unless noted; the G-buffer planes are colour, depth, position.
  RefC<PixelBufferC> sceneColorTarget;
  RefC<PixelBufferC> sceneDepthTarget;
  RefC<PixelBufferC> scenePositionTarget;
  // The frame and its copy trade places when a pass draws the whole frame anew from the frame:
  // hold neither across passes, look them up here.
  RefC<PixelBufferC> frameTarget;
  RefC<PixelBufferC> frameCopyTarget;
  RefC<PixelBufferC> raysTarget;              // 256 x 256
  RefC<PixelBufferC> luminanceTarget32;       // 32 x 32
  RefC<PixelBufferC> luminanceTarget16;       // 16 x 16
  RefC<PixelBufferC> luminanceTarget4;        // 4 x 4
  RefC<PixelBufferC> adaptedLuminanceTarget;  // 1 x 1, never cleared
  RefC<PixelBufferC> waterColorTarget;
  RefC<PixelBufferC> waterDepthTarget;
  RefC<PixelBufferC> waterPositionTarget;
  RefC<PixelBufferC> particleColorTarget;
  RefC<PixelBufferC> particleDepthTarget;
  RefC<PixelBufferC> particlePositionTarget;
  RefC<PixelBufferC> bloomTargetA;  // 256 x 256
  RefC<PixelBufferC> bloomTargetB;  // 256 x 256
  RefC<PixelBufferC> bloomTargetC;  // 256 x 256, keeps its image between frames
  RefC<PixelBufferC> occlusionMaskTarget;
  // A second one-channel screen target, made at start-up beside the mask; no pass draws into it.
  RefC<PixelBufferC> spareMaskTarget;

  RefC<PixelBufferC> sceneDepthStencil;
  RefC<PixelBufferC> waterDepthStencil;

  RefC<ViewportC> screenViewport;
  RefC<ViewportC> raysViewport;

  // Shared depth-stencil states; both faces always alike.
  RefC<DX10DepthStencilStateC> depthWriteState;
  RefC<DX10DepthStencilStateC> stencilKeepState;
  RefC<DX10DepthStencilStateC> depthReadState;
  RefC<DX10DepthStencilStateC> stencilReplaceState;
  RefC<DX10DepthStencilStateC> stencilEqualState;
  RefC<DX10DepthStencilStateC> stencilNotEqualReplaceState;
  RefC<DX10DepthStencilStateC> stencilEqualNoDepthState;
  RefC<DX10DepthStencilStateC> noDepthState;
  RefC<DX10RasterizerStateC> pipelineRasterState;

  // Stencil-layer databases, in creation order.
  RefC<StencilLayerDatabaseC> writeStencilDatabase;       // mask sprites
  RefC<StencilLayerDatabaseC> equalStencilDatabase;       // no pass of the pipeline
  RefC<StencilLayerDatabaseC> depthWriteStencilDatabase;  // main sprites
  RefC<StencilLayerDatabaseC> depthReadStencilDatabase;   // water, additive, refraction

  RefC<DX10EffectC> basicEffect;
  RefC<DX10EffectC> renderEffect;
  RefC<GpuProgramC> renderScreenProgram;
  std::map<std::string, RefC<GpuProgramC>> programs;  // pass 0 of each render technique

  RefC<LayoutC> spriteLayout;  // position, normal, texture 0, corner and copy id
  RefC<LayoutC> screenLayout;  // position, normal, texture 0
  RefC<MeshC> quadMesh;        // 16 copies of the unit quad
  RefC<MeshC> circleMesh;
  RefC<MeshC> lineMesh;
  RefC<MeshC> debugQuadMesh;
  RefC<MeshC> screenMesh;

  unsigned screenWidth = 0;
  unsigned screenHeight = 0;
  bool created = false;          // the effects half
  bool pipelineCreated = false;  // the pipeline-objects half

  // The program of a render technique; null (reported) for a name the table does not hold.
  RefC<GpuProgramC> GetProgram(const std::string& technique) const;
};

// The render techniques looked up at start-up, in lookup order.
inline constexpr int kRenderTechniqueCount = 39;
extern const char* const kRenderTechniques[kRenderTechniqueCount];

// The process-wide set.
RenderResourcesC& GetRenderResources();

// The four stencil-layer databases with default prototypes; the host makes them first thing.
void CreateStencilLayerDatabases(RenderResourcesC& resources);
// Everything else, in start-up order; the device must be initialised. Makes screenViewport the
// device's viewport. Creates the databases first when they do not exist yet. The two halves it
// runs are also callable on their own, for start-up, which loads the game in between.
void CreateRenderResources(RenderResourcesC& resources, GraphicsDevC& device,
                           const RenderResourceDescC& desc);
// Both effects, the screen layout and mesh, the sprite layout.
void CreateRenderEffects(RenderResourcesC& resources, GraphicsDevC& device,
                         const RenderResourceDescC& desc);
// The programs, meshes, targets, viewports and states; needs the effects.
void CreateRenderPipelineObjects(RenderResourcesC& resources, GraphicsDevC& device);
// Releases and deletes every object; the set can be created again afterwards.
void ReleaseRenderResources(RenderResourcesC& resources);
