// Full-screen passes: the sky, the light images and every post effect are a quad over the
// screen, so they share this one way of drawing it and handing it its sources.

#include "scene/fullscreen_pass.h"

#include "scene/render_values_internal.h"

SamplerInputC MakeBufferSourceTexInput(PixelBufferC* source) { return {"bufferSourceTex", source}; }

// Inputs are set in list order, so of two entries with the same name the later one wins.
void SetSamplerInputs(GpuProgramC& program, const std::vector<SamplerInputC>& inputs) {
  for (const SamplerInputC& input : inputs)
    SetHandle(program.GetSamplerHandle(input.name), Borrow(input.source));
}

void SetScalarInputs(GpuProgramC& program, const std::vector<ScalarInputC>& inputs) {
  for (const ScalarInputC& input : inputs)
    SetHandle(program.GetScalarHandle(input.name), input.value);
}

// Only x and y follow the camera's eye, with z one unit ahead, so the same quad covers the screen
// wherever the camera has moved. texSizeX and texSizeY take the source size the caller passes.
void SetFullScreenConstants(GpuProgramC& program, const CameraC& camera, float sourceWidth,
                            float sourceHeight) {
  const Vector3& eye = camera.GetPosition();
  SetHandle(program.GetVector4Handle("pivotOffset"), MakeVector4(0, 0, 0, 0));
  SetHandle(program.GetScalarHandle("spriteDepth"), 0.0f);
  SetHandle(program.GetVector4Handle("frameMinMax"), MakeVector4(0, 0, 1, 1));
  SetHandle(program.GetScalarHandle("spriteOpacity"), 1.0f);
  SetHandle(program.GetScalarHandle("texSizeX"), sourceWidth);
  SetHandle(program.GetScalarHandle("texSizeY"), sourceHeight);
  SetHandle(program.GetVector4Handle("spritePos"), MakeVector4(eye.x, eye.y, eye.z + 1.0f, 1.0f));
  SetHandle(program.GetScalarHandle("spriteRot"), 0.0f);
  SetHandle(program.GetVector4Handle("spriteScale"), MakeVector4(2, 1, 0, 1));
}

void RenderFullScreenPass(GraphicsDevC& device, const RefC<MeshC>& mesh, const CameraC& camera,
                          const RefC<GpuProgramC>& programRef,
                          const std::vector<SamplerInputC>& samplers,
                          const std::vector<ScalarInputC>& scalars, unsigned sourceWidth,
                          unsigned sourceHeight, unsigned destinationWidth,
                          unsigned destinationHeight) {
  // Without a program nothing is set or drawn.
  GpuProgramC* program = programRef.Get();
  if (program == nullptr) return;
  // Every handle the pass touches is looked up up front, as the other passes do.
  for (const char* name : {"View", "Projection"}) program->GetMatrixHandle(name);
  for (const char* name : {"testColor", "frameMinMax", "pivotOffset", "spritePos", "spriteScale"})
    program->GetVector4Handle(name);
  program->GetSamplerHandle("norm2D");
  for (const char* name : {"spriteRot", "spriteOpacity", "spriteDepth", "texSizeX", "texSizeY",
                           "destWidth", "destHeight"})
    program->GetScalarHandle(name);

  // destWidth and destHeight are set before the caller's scalars, so a scalar input of either name
  // overrides them.
  SetHandle(program->GetScalarHandle("destWidth"), static_cast<float>(destinationWidth));
  SetHandle(program->GetScalarHandle("destHeight"), static_cast<float>(destinationHeight));
  SetHandle(program->GetMatrixHandle("View"), camera.GetView());
  SetHandle(program->GetMatrixHandle("Projection"), camera.GetProjection());
  SetScalarInputs(*program, scalars);
  SetSamplerInputs(*program, samplers);
  // The constants go last, so a scalar input named spriteDepth, spriteOpacity, spriteRot, texSizeX
  // or texSizeY is overwritten and never reaches the program.
  SetFullScreenConstants(*program, camera, static_cast<float>(sourceWidth),
                         static_cast<float>(sourceHeight));
  DrawCallC call(mesh, programRef);
  device.Draw(call);
}

void RenderResamplePass(GraphicsDevC& device, const RefC<MeshC>& mesh, const CameraC& camera,
                        const RefC<GpuProgramC>& program, unsigned sourceWidth,
                        unsigned sourceHeight, unsigned destinationWidth,
                        unsigned destinationHeight, const SamplerInputC& input) {
  // A resample hands its one source over as the only sampler, with no scalars. The program is told
  // both sizes, e.g. texSizeX 1280 and destWidth 640 when a 1280 by 720 source is drawn into a 640
  // by 360 target.
  RenderFullScreenPass(device, mesh, camera, program, {input}, {}, sourceWidth, sourceHeight,
                       destinationWidth, destinationHeight);
}

void RenderFilterPass(GraphicsDevC& device, const RefC<MeshC>& mesh, const CameraC& camera,
                      const RefC<GpuProgramC>& program, const SamplerInputC& input) {
  // A null source leaves both sizes 0, and the pass is still drawn with them.
  unsigned width = 0, height = 0;
  if (input.source != nullptr) {
    width = static_cast<unsigned>(input.source->width);
    height = static_cast<unsigned>(input.source->height);
  }
  RenderResamplePass(device, mesh, camera, program, width, height, width, height, input);
}
