#pragma once
// The platform GPU objects as the engine's shared references hold them. They are freed through
// their own Release, never by a reference's Delete, and reports name them by the interface the
// engine was written against.

#include "foundation/ref.h"
#include "foundation/type_name.h"
#include "platform/gpu/gpu.h"

#define VP_GPU_INTERFACE(Type, text) \
  VP_TYPE_NAME(Type, text)           \
  template <>                        \
  struct RefFreesOnDeleteC<Type> : std::false_type {};

VP_GPU_INTERFACE(gpu::Device, "struct ID3D10Device")
VP_GPU_INTERFACE(gpu::SwapChain, "struct IDXGISwapChain")
VP_GPU_INTERFACE(gpu::RenderTargetView, "struct ID3D10RenderTargetView")
VP_GPU_INTERFACE(gpu::RasterizerState, "struct ID3D10RasterizerState")
VP_GPU_INTERFACE(gpu::Buffer, "struct ID3D10Buffer")
VP_GPU_INTERFACE(gpu::InputLayout, "struct ID3D10InputLayout")

#undef VP_GPU_INTERFACE

// The platform's result as the text appended to a failure message: three codes have one, any
// other result none.
const char* HresultToText(gpu::Result result);

// The process-wide device every GPU resource is created through: set when the graphics device
// creates its own platform device, null before and after.
gpu::Device* GetDx10Device();
