#pragma once
// Meshes and vertex layouts. All geometry is small and built in code (quad, line, circle): a
// mesh keeps it on the CPU in one fixed vertex record, is refined into the bytes a layout
// describes and committed once into immutable platform buffers. Instancing replicates the
// geometry: copy k carries k as its instance id, and drawing k instances draws the first k
// copies.
//
// A layout lists the vertex elements a program reads; validating it against a program
// (GpuProgramC::ValidateLayout) creates the platform input layout. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/ref.h"
#include "foundation/type_name.h"
#include "graphics/gpu_refs.h"
#include "graphics/resource.h"

class GpuProgramC;

// Vertex element codes: what a layout element holds and how it is fed (see kVertexElements).
enum VertexElement : int {
  kPosition4 = 0,
  kNormal4 = 1,
  kTangent4 = 2,
  kColor4 = 3,
  kPosition3 = 4,
  kNormal3 = 5,
  kUnusedElement = 6,  // has a size but no format: refused by AddElement
  kTangent3 = 7,
  kTexture0 = 8,
  kTexture1 = 9,
  kTexture2 = 10,
  kCornerInstance3 = 11,  // TEXTURE3: corner id, instance id
  kScalar3 = 12,          // TEXTURE3: the scalar
  kPositionT = 13,
  kCorner4 = 14,          // TEXTURE4: corner id
  kInstanceSize = 15,     // PSIZE: instance id
  kCornerInstance0 = 16,  // TEXTURE0: corner id, instance id
  kVertexElementCount = 17,
};

struct VertexElementInfoC {
  const char* semantic;  // null for the unused code
  unsigned semanticIndex;
  gpu::ElementFormat format;
  unsigned size;  // bytes
};
extern const VertexElementInfoC kVertexElements[kVertexElementCount];

struct LayoutElementC {
  int code = 0;
  unsigned byteOffset = 0;
  unsigned inputSlot = 0;
  bool perInstance = false;
  unsigned stepRate = 0;
};

class LayoutC : public ResourceC {
 public:
  static constexpr int kMaxElements = 13;

  LayoutC() { Clear(); }

  // No elements, vertex size 0, index size 2, no input layout.
  void Clear();
  // Appends an element at the current end of the vertex; the lookup points at the last element
  // added for a code. A 14th element, an unknown code and the unused code are refused.
  virtual void AddElement(int code);
  virtual void AddElement(int code, unsigned inputSlot, bool perInstance, unsigned stepRate);

  // Byte offset of the code's element; 0 after a report when the layout has none.
  unsigned GetElementByteOffset(int code) const;
  // The code's element index, -1 when absent.
  int FindElement(int code) const;
  int GetElementCount() const { return elementCount; }
  const LayoutElementC& GetElement(int index) const { return elements[index]; }
  unsigned GetVertexSize() const { return vertexSize; }
  unsigned GetIndexSize() const { return indexSize; }
  bool HasInputLayout() const { return inputLayoutFlag; }
  gpu::IndexFormat GetIndexFormat() const {
    return indexSize == 2 ? gpu::IndexFormat::kUInt16 : gpu::IndexFormat::kUInt32;
  }

  unsigned vertexSize = 0;  // bytes per vertex
  unsigned indexSize = 2;   // bytes per index
  bool inputLayoutFlag = false;

 protected:
  LayoutElementC elements[kMaxElements];
  int elementCount = 0;
  int lookup[kVertexElementCount];
};

class DX10LayoutC : public LayoutC {
 public:
  DX10LayoutC() { Clear(); }

  void Release() override;  // Clear; the input layout stays

  // The platform descriptions of the elements, in order.
  std::vector<gpu::InputElement> GetDescriptions() const;
  gpu::InputLayout* GetInputLayout() const { return inputLayout; }

  gpu::InputLayout* inputLayout = nullptr;  // null until the layout is validated for a program
};

// The CPU vertex record: 18 floats.
struct MeshVertexC {
  float position[3] = {};
  float normal[3] = {};
  float tangent[3] = {};
  float texture0[2] = {};
  float texture1[2] = {};
  float texture2[2] = {};
  float scalar = 0;
  float corner = 0;
  float instance = 0;  // copy number, written by CreateInstances
};
static_assert(sizeof(MeshVertexC) == 18 * sizeof(float));

class MeshC : public ResourceC {
 public:
  // Empties the geometry and everything computed from it, and allows ray tests again.
  void Release() override;

  // The unit quad: corners (-0.5, 0.5), (0.5, 0.5), (-0.5, -0.5), (0.5, -0.5), ids 0 to 3.
  void CreateQuad();
  // Replaces the geometry by n copies, copy k with instance id k. n = 0 is refused.
  void CreateInstances(unsigned n);
  void CalculateNormalsAndTangents();
  void CalculateBoundingSpheres();
  // Reports each way the vertex and index counts differ from the expected ones.
  void CheckStats(unsigned expectedVertices, unsigned expectedIndices,
                  const std::string& meshName) const;

  std::vector<MeshVertexC> vertices;
  std::vector<uint32_t> indices;  // three per triangle, every copy's indices in copy order
  // Per triangle, stored at the triangle's first index position: normal (x, y, z) and sphere
  // centre (x, y, z); indexed by triangle: the two axes spanning its plane and sphere radius.
  std::vector<float> triangleNormals;
  std::vector<uint8_t> firstAxes;
  std::vector<uint8_t> secondAxes;
  std::vector<float> sphereCentres;
  std::vector<float> sphereRadii;
  unsigned char rayTest = 1;          // bounding spheres may be computed
  unsigned char perTriangleData = 1;  // triangle normals and axes are computed
  unsigned instanceCount = 1;         // copies held
};

// Fill the host's line mesh (two vertices, one segment) and circle mesh (ten triangles).
void CreateLineMesh(MeshC& mesh);
void CreateCircleMesh(MeshC& mesh);

// A walk over refined bytes: `count` items of `atoms` values each, `stride` bytes apart.
template <class T>
struct LayoutIteratorC {
  const uint8_t* first = nullptr;
  unsigned atoms = 0;
  unsigned count = 0;
  unsigned stride = 0;
  const T* At(unsigned item) const { return reinterpret_cast<const T*>(first + item * stride); }
};

class RefinedMeshC : public MeshC {
 public:
  void Release() override;
  virtual void DrawInstanced(const RefC<GpuProgramC>& program, unsigned count,
                             unsigned topology) = 0;
  virtual void CommitToGpu();

  LayoutIteratorC<float> GetVertexElementIterator(int positionElement) const;
  LayoutIteratorC<uint16_t> GetIndexIterator() const;

  RefC<LayoutC> layout;
  std::vector<uint8_t> refinedVertices;
  std::vector<uint8_t> refinedIndices;
};

class DX10MeshC : public RefinedMeshC {
 public:
  // Draws the first `count` copies with the program (topology 1 triangles, 2 points, 3 lines).
  void DrawInstanced(const RefC<GpuProgramC>& program, unsigned count, unsigned topology) override;

  gpu::Buffer* vertexBuffer = nullptr;  // null until committed
  gpu::Buffer* indexBuffer = nullptr;
  gpu::IndexFormat indexFormat = gpu::IndexFormat::kUInt16;
  bool committed = false;
};

class DX10ImmutableMeshC : public DX10MeshC {
 public:
  // Creates the immutable buffers from the refined bytes.
  void CommitToGpu() override;
};

// Packs the mesh's vertices and indices in the layout's format.
void RefineToLayout(const LayoutC& layout, RefinedMeshC& mesh);

// A committed quad for the program with a layout of the given element codes, replicated `count`
// times when count is 2 or more.
RefC<DX10ImmutableMeshC> CreateInstancedQuadMesh(const RefC<GpuProgramC>& program,
                                                 const std::vector<int>& elementCodes,
                                                 unsigned count);

VP_CLASS_NAME(LayoutC)
VP_CLASS_NAME(DX10LayoutC)
VP_CLASS_NAME(MeshC)
VP_CLASS_NAME(RefinedMeshC)
VP_CLASS_NAME(DX10MeshC)
VP_CLASS_NAME(DX10ImmutableMeshC)
