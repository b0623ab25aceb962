#pragma once
// Meshes and vertex layouts as the device draws them: geometry committed into platform
// buffers, replicated per instance, with the layout that feeds it to a program.
//
// This holds what drawing reads; building, refining and committing meshes and layouts
// extends these classes.

#include <cstdint>
#include <vector>

#include "foundation/ref.h"
#include "foundation/type_name.h"
#include "graphics/gpu_refs.h"
#include "graphics/resource.h"

class LayoutC : public ResourceC {
 public:
  unsigned vertexSize = 0;  // bytes per vertex
  unsigned indexSize = 2;   // bytes per index
};

class DX10LayoutC : public LayoutC {
 public:
  gpu::InputLayout* inputLayout = nullptr;  // null until the layout is validated for a program
};

class MeshC : public ResourceC {
 public:
  std::vector<uint32_t> indices;  // three per triangle, every copy's indices in copy order
  unsigned instanceCount = 1;     // copies held
};

class RefinedMeshC : public MeshC {
 public:
  RefC<LayoutC> layout;
};

class DX10MeshC : public RefinedMeshC {
 public:
  gpu::Buffer* vertexBuffer = nullptr;  // null until committed
  gpu::Buffer* indexBuffer = nullptr;
};

VP_CLASS_NAME(LayoutC)
VP_CLASS_NAME(DX10LayoutC)
VP_CLASS_NAME(MeshC)
VP_CLASS_NAME(RefinedMeshC)
VP_CLASS_NAME(DX10MeshC)
