#pragma once
// Full-screen passes: one screen-filling quad drawn with a program, reading its sources through
// named sampler variables. Every resample and filter pass hands its source over as
// "bufferSourceTex", so the techniques used with them read it from there.
//
// The passes draw into whatever the caller has bound: they never set targets, viewports or
// states. A sampler or scalar name the program lacks is reported by the handle's null check and
// skipped.

#include <string>
#include <vector>

#include "foundation/ref.h"
#include "graphics/gpu_program.h"
#include "graphics/graphics_device.h"
#include "graphics/mesh.h"
#include "graphics/pixel_buffer.h"
#include "scene/camera.h"

struct SamplerInputC {
  std::string name;
  PixelBufferC* source = nullptr;  // not owned
};

struct ScalarInputC {
  std::string name;
  float value = 0.0f;
};

SamplerInputC MakeBufferSourceTexInput(PixelBufferC* source);

void SetSamplerInputs(GpuProgramC& program, const std::vector<SamplerInputC>& inputs);
void SetScalarInputs(GpuProgramC& program, const std::vector<ScalarInputC>& inputs);

// The full-screen constants: the quad one unit in front of the camera, scaled (2, 1), with the
// whole texture as its frame; the sky, ambient and light passes set the same.
void SetFullScreenConstants(GpuProgramC& program, const CameraC& camera, float sourceWidth,
                            float sourceHeight);

void RenderFullScreenPass(GraphicsDevC& device, const RefC<MeshC>& mesh, const CameraC& camera,
                          const RefC<GpuProgramC>& program,
                          const std::vector<SamplerInputC>& samplers,
                          const std::vector<ScalarInputC>& scalars, unsigned sourceWidth,
                          unsigned sourceHeight, unsigned destinationWidth,
                          unsigned destinationHeight);
void RenderResamplePass(GraphicsDevC& device, const RefC<MeshC>& mesh, const CameraC& camera,
                        const RefC<GpuProgramC>& program, unsigned sourceWidth,
                        unsigned sourceHeight, unsigned destinationWidth,
                        unsigned destinationHeight, const SamplerInputC& input);
// Source and destination size are both the input buffer's.
void RenderFilterPass(GraphicsDevC& device, const RefC<MeshC>& mesh, const CameraC& camera,
                      const RefC<GpuProgramC>& program, const SamplerInputC& input);
