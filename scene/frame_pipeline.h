#pragma once
// The frame render pipeline: turns the master area into one image per frame step. RenderFrame
// draws the area into the frame target (sprites into the G-buffers, sky, particles, water,
// shadows and lights, additive sprites, water lighting, refraction and reflection, god rays, eye
// adaptation, bloom, vision split, eye blur and the debug shapes); RenderScreenPass puts the
// frame target on the back buffer with the screen colour and gamma, then the area's texts.
//
// The host calls RenderScreenPass first and the frame step (RenderIfEnabled) second, so the
// image presented is the one rendered in the previous step. Main thread only, while the area's
// workers wait at the barrier.

#include "graphics/graphics_device.h"
#include "scene/camera.h"
#include "scene/render_area.h"

// Depth window of every sprite group.
inline constexpr int32_t kPipelineMinDepth = -100;
inline constexpr int32_t kPipelineMaxDepth = 74;
// The sRGB-like gamma of the screen pass.
inline constexpr float kScreenInvGamma = 0.45454544f;
// Off, the screen pass shows the frame's colours as they are, which is how a picture's own colours
// (a map drawn in an editor) come out where nothing but a white ambient light falls on them. On
// unless the game's Config.lua says "noScreenGamma".
void SetScreenGammaEnabled(bool on);

void RenderIfEnabled(GraphicsDevC& device, RenderAreaC* area);
void RenderFrame(GraphicsDevC& device, RenderAreaC& area);
// `screenCamera` is the host's screen camera (orthographic, 1 by 1, at (0, 0, -1)).
void RenderScreenPass(GraphicsDevC& device, RenderAreaC& area, const CameraC& screenCamera);

// Releases the pooled shadow targets that no light holds any more, forgets the pools and the
// text fonts (shut-down and tests); lights release theirs first, render resources go after.
void ReleaseFramePipeline();
