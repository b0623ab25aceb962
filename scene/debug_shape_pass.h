#pragma once
// Draws a debug-shape queue over the bound target: filled circles with the circle mesh, lines
// with the line mesh, rotated quads with the given quad mesh, each toned by its colour through
// "toneMap" on a white texture. Shapes outside the camera's frustum are skipped before any
// variable is set. The queue is emptied afterwards, unless a null entry ended the pass.
//
// Main thread only.

#include "graphics/graphics_device.h"
#include "graphics/gpu_program.h"
#include "graphics/mesh.h"
#include "scene/camera.h"
#include "space/debug_shapes.h"

inline constexpr const char* kWhiteTextureFile = "Scripts/Temp_Resources/white.png";

void RenderDebugShapes(CameraC& camera, DebugShapeQueueC& queue, const RefC<GpuProgramC>& program,
                       GraphicsDevC& device, const RefC<MeshC>& quadMesh);
