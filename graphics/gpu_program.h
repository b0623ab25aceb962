#pragma once
// A GPU program: one technique pass of an effect. This holds what drawing calls; effects,
// variable handles and layout validation extend it.

#include "foundation/type_name.h"
#include "graphics/resource.h"

class GpuProgramC : public ResourceC {
 public:
  // Binds the pass's programs, states and variables for the next draw.
  virtual void ApplyProgram() = 0;
};

VP_CLASS_NAME(GpuProgramC)
