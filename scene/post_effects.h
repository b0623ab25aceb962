#pragma once
// Screen-space effects that run on the lit frame: the sky gradient under the sprites,
// refraction and reflection sprites over the frame copy, god rays per light, eye adaptation and
// tone mapping, bloom, the vision split and the eye blur. Each is a short run of full-screen or
// light-quad draws; an effect that reads the frame copies it into the frame copy first.
//
// Main thread only, inside the frame render.

#include "graphics/graphics_device.h"
#include "graphics/gpu_program.h"
#include "graphics/sprite_sheet.h"
#include "scene/camera.h"
#include "scene/light_passes.h"
#include "scene/sprite_draw_list.h"

// "alphaTransfer" of the last eye-adaptation step: how fast the adapted brightness follows.
inline constexpr float kAdaptationRate = 1.0f / 120.0f;

void RenderSkyGradient(GraphicsDevC& device, const CameraC& camera,
                       const RefC<GpuProgramC>& program, const float topColor[4],
                       const float bottomColor[4]);
// The gradient's colours, for Gradient or for SkyAmbient (the sky drawn with the ambient light).
void SetSkyColours(GpuProgramC& program, const float topColor[4], const float bottomColor[4]);
void RenderRefractionSprites(GraphicsDevC& device, const RefC<GpuProgramC>& reflectionProgram,
                             const SpriteDrawListC& drawList, SpriteSheetDatabaseC& sheets,
                             const CameraC& camera, const RefC<GpuProgramC>& refractionProgram);
// Resamples the scene depth plane into the occlusion mask that the god rays read.
void RenderOcclusionMask(GraphicsDevC& device, const CameraC& camera);
void RenderVolumetricRays(GraphicsDevC& device, LightListC& lights, const CameraC& camera,
                          const RefC<GpuProgramC>& program);
void RenderEyeAdaptation(GraphicsDevC& device, const CameraC& camera);
void RenderBloom(GraphicsDevC& device, const CameraC& camera);
// Blends the last bloom image onto the frame; runs every frame, bloom on or off.
void RenderBloomComposite(GraphicsDevC& device, const CameraC& camera);
void RenderVisionSplit(GraphicsDevC& device, const CameraC& camera, float splitX, float splitY);
void RenderEyeBlur(GraphicsDevC& device, const CameraC& camera, float amount);
