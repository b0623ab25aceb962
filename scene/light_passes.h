#pragma once
// The lighting of the G-buffer: each visible light's shadow image (its shadow geometry drawn as
// instanced quads into a pooled screen-size target), the ambient pass, one additive quad per
// light, and the same again for the water G-buffer, limited by stencil to the water pixels.
//
// Every variable is looked up by name on the program given; the render effect shares its values
// between techniques, so what one pass sets the next one sees. Main thread only, while the
// workers are parked.

#include <optional>
#include <vector>

#include "foundation/handle.h"
#include "graphics/buffer_pool.h"
#include "graphics/constant_buffer.h"
#include "graphics/graphics_device.h"
#include "graphics/gpu_program.h"
#include "graphics/mesh.h"
#include "graphics/pixel_buffer.h"
#include "platform/gpu/gpu.h"
#include "scene/camera.h"
#include "scene/light.h"
#include "scene/sprite_batch.h"

using LightListC = std::vector<HandleC<LightC>>;

// Arc ranges below this are cones.
inline constexpr float kSpotArcLimit = 3.09159265f;

// A depth key of the G-buffer (-100 .. 100) as the light passes compare it (0 .. 1).
inline float NormalizedDepth(float depth) { return (depth + 100.0f) / 200.0f; }

// The pixels of a width x height target that the light's quad can cover, two wider on each side
// for the linear filter that reads its shadow image: an empty box when the quad lies outside the
// target, nullopt when the camera cannot place the quad (a corner at or behind a perspective eye),
// which leaves the whole target to the light.
std::optional<gpu::Box> LightScreenBox(const LightC& light, const CameraC& camera, unsigned width,
                                       unsigned height);

// Each light's shadow image is cleared and drawn only inside its screen box, the one part its
// light pass reads; a light outside the screen gets none this frame.
void RenderLightOcclusionsHACK(const CameraC& camera, LightListC& lights, GraphicsDevC& device,
                               const RefC<GpuProgramC>& shadowProgram,
                               const RefC<PixelBufferC>& fallbackDepth,
                               VorurozezBufferPoolC& renderTargetPool,
                               VorurozezBufferPoolC& depthTargetPool);
void RenderShadowBatch(const RefC<GpuProgramC>& program, InstanceBatchC<CustomBatchStructC>& batch);

void RenderAmbientPass(const float ambientColour[4], const CameraC& camera,
                       const RefC<GpuProgramC>& program, GraphicsDevC& device,
                       const RefC<MeshC>& mesh, PixelBufferC* colourPlane,
                       PixelBufferC* depthPlane);

// With `keptDepth`, every light is drawn with that depth-stencil target bound instead of its own
// shadow stencil (the water pass keeps its water mask this way). A light outside the screen sets
// its values as the others do but is not drawn.
void RenderLights(const CameraC& camera, const RefC<PixelBufferC>& target, LightListC& lights,
                  const RefC<GpuProgramC>& omniProgram, const RefC<GpuProgramC>& spotProgram,
                  const RefC<MeshC>& mesh, GraphicsDevC& device, PixelBufferC* colourPlane,
                  PixelBufferC* depthPlane, PixelBufferC* positionPlane,
                  const RefC<PixelBufferC>& keptDepth = RefC<PixelBufferC>());
// Without `draw` only the light's values are set: the passes after it read them all the same.
void DrawOmniLightQuad(const LightC& light, GpuProgramC& program, const RefC<GpuProgramC>& ref,
                       const RefC<MeshC>& mesh, GraphicsDevC& device, bool draw = true);
void DrawSpotLightQuad(const LightC& light, GpuProgramC& program, const RefC<GpuProgramC>& ref,
                       const RefC<MeshC>& mesh, GraphicsDevC& device, bool draw = true);

// Lights the water pixels. A light with a shadow image lights water without its shadow stencil:
// the water stencil stays bound, so the water mask holds for every light.
void RenderWaterLighting(GraphicsDevC& device, LightListC& lights, const float ambientColour[4],
                         const CameraC& camera, const RefC<GpuProgramC>& thresholdProgram,
                         const RefC<GpuProgramC>& ambientProgram,
                         const RefC<GpuProgramC>& omniProgram,
                         const RefC<GpuProgramC>& spotProgram);
