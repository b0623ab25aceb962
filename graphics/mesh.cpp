// Meshes: the built-in shapes, instance replication, per-triangle data, refinement into a
// layout's bytes, committing and drawing.

#include "graphics/mesh.h"

#include <array>
#include <cmath>
#include <cstring>
#include <iostream>

#include "foundation/frame_counter.h"
#include "foundation/streams.h"
#include "graphics/gpu_program.h"

namespace {

using Vec3 = std::array<float, 3>;

// By-value 3-vector helpers for the sphere and normal passes. AddTo accumulates into a raw
// float[3] in place, such as a vertex's normal or tangent.
Vec3 Load(const float* v) { return {v[0], v[1], v[2]}; }
Vec3 Sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
float Dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
float Length(const Vec3& a) { return std::sqrt(Dot(a, a)); }
void Scale(Vec3& a, float s) {
  for (float& c : a) c *= s;
}
void AddTo(float* target, const Vec3& v) {
  for (int i = 0; i < 3; ++i) target[i] += v[i];
}

// Release empties the geometry; this also turns per-triangle data back on and clears the name, so
// the fill that follows produces every derived array.
void ResetForFill(MeshC& mesh) {
  mesh.Release();
  mesh.rayTest = 1;
  mesh.perTriangleData = 1;
  mesh.name.clear();
}

// Only position, the first texture coordinate and the corner id are set. Normals and tangents
// start at zero, which the accumulation in CalculateNormalsAndTangents relies on.
MeshVertexC Vertex(float x, float y, float u, float v, float corner) {
  MeshVertexC vertex;
  vertex.position[0] = x;
  vertex.position[1] = y;
  vertex.texture0[0] = u;
  vertex.texture0[1] = v;
  vertex.corner = corner;
  return vertex;
}

// Whether triangle i (first index position) lies within the vertex list.
bool TriangleInRange(const MeshC& mesh, size_t i) {
  // Callers skip a triangle that fails this check, so its per-triangle entries keep the zeros they
  // were assigned.
  return mesh.indices[i] < mesh.vertices.size() && mesh.indices[i + 1] < mesh.vertices.size() &&
         mesh.indices[i + 2] < mesh.vertices.size();
}

// The bytes are copied with memcpy because a spot inside a refined vertex need not be
// float-aligned. Each value moves the cursor 4 bytes, so four values move 16, matching the float4
// sizes in kVertexElements.
void Put(uint8_t*& at, std::initializer_list<float> values) {
  for (float v : values) {
    std::memcpy(at, &v, sizeof v);
    at += sizeof v;
  }
}

// Each case writes exactly its element's table size, so the cursor lands on the next element's
// offset. For example, kPosition4 writes x, y, z, 1 (16 bytes) and kTexture0 writes u, v (8
// bytes).
void WriteElement(uint8_t*& at, int code, const MeshVertexC& v) {
  const float* p = v.position;
  const float* n = v.normal;
  const float* t = v.tangent;
  switch (code) {
    case kPosition4:
    case kPositionT: Put(at, {p[0], p[1], p[2], 1.0f}); break;
    case kNormal4: Put(at, {n[0], n[1], n[2], 1.0f}); break;
    case kTangent4: Put(at, {t[0], t[1], t[2], 1.0f}); break;
    // The vertex record has no colour field, so every colour element is written as opaque white.
    case kColor4: Put(at, {1.0f, 1.0f, 1.0f, 1.0f}); break;
    case kPosition3: Put(at, {p[0], p[1], p[2]}); break;
    case kNormal3: Put(at, {n[0], n[1], n[2]}); break;
    case kTangent3: Put(at, {t[0], t[1], t[2]}); break;
    case kTexture0: Put(at, {v.texture0[0], v.texture0[1]}); break;
    case kTexture1: Put(at, {v.texture1[0], v.texture1[1]}); break;
    case kTexture2: Put(at, {v.texture2[0], v.texture2[1]}); break;
    // Both codes give the program the corner id and then the instance id as one float pair.
    case kCornerInstance3:
    case kCornerInstance0: Put(at, {v.corner, v.instance}); break;
    case kScalar3: Put(at, {v.scalar}); break;
    case kCorner4: Put(at, {v.corner}); break;
    case kInstanceSize: Put(at, {v.instance}); break;
    // A code with no source field only advances the cursor, leaving the zeros that RefineToLayout
    // wrote beforehand.
    default: at += kVertexElements[code].size; break;
  }
}

// Prints the heading, then a detail line for the two results it recognises; any other failure gets
// the heading alone.
void PrintBufferFailure(const char* what, gpu::Result result) {
  StreamLockC lock(StreamMutex());
  gErrorStream << what << LineEnd;
  if (result == gpu::Result::kInvalidArg) gErrorStream << "\t\tinvalid argument" << LineEnd;
  if (result == gpu::Result::kInvalidCall) gErrorStream << "\t\tinvalid call" << LineEnd;
}

}  // namespace

// --- CPU geometry ----------------------------------------------------------------------------

void MeshC::Release() {
  // Only the geometry and the arrays derived from it are emptied; instanceCount, perTriangleData
  // and name keep their values.
  vertices.clear();
  indices.clear();
  triangleNormals.clear();
  firstAxes.clear();
  secondAxes.clear();
  sphereCentres.clear();
  sphereRadii.clear();
  rayTest = 1;
}

void MeshC::CreateQuad() {
  ResetForFill(*this);
  // The corners run top-left, top-right, bottom-left, bottom-right, with v growing downward.
  // Indices 0,1,2 and 1,3,2 split the quad along the top-right to bottom-left diagonal.
  vertices = {Vertex(-0.5f, 0.5f, 0, 0, 0), Vertex(0.5f, 0.5f, 1, 0, 1),
              Vertex(-0.5f, -0.5f, 0, 1, 2), Vertex(0.5f, -0.5f, 1, 1, 3)};
  indices = {0, 1, 2, 1, 3, 2};
  CalculateBoundingSpheres();
  CalculateNormalsAndTangents();
}

void CreateLineMesh(MeshC& mesh) {
  ResetForFill(mesh);
  mesh.vertices = {Vertex(-0.5f, 0, 0, 0, 0), Vertex(0.5f, 0, 1, 0, 1)};
  // There is no triangle, so neither derived pass runs; both step through the indices in threes.
  mesh.indices = {0, 1};
}

void CreateCircleMesh(MeshC& mesh) {
  ResetForFill(mesh);
  // The centre vertex is index 0, at UV (0.5, 0.5). Rim vertices 1 to 10 lie 36 degrees apart on
  // radius 0.5, with UVs mapping the disc into the unit square; vertex 1 is at position (0.5, 0)
  // with UV (1, 0.5).
  mesh.vertices.push_back(Vertex(0, 0, 0.5f, 0.5f, 0));
  for (int i = 0; i < 10; ++i) {
    float a = static_cast<float>(i) / 10.0f * 3.1415927f * 2.0f;
    float c = std::cos(a), s = std::sin(a);
    mesh.vertices.push_back(Vertex(0.5f * c, 0.5f * s, 0.5f * c + 0.5f, 0.5f * s + 0.5f, 0));
  }
  for (uint32_t j = 1; j <= 10; ++j)
    mesh.indices.insert(mesh.indices.end(), {j == 10 ? 1 : j + 1, j, 0});
  // One centre plus 10 rim vertices makes 11, and 10 triangles of three indices make 30.
  mesh.CheckStats(11, 30, "circle");
  mesh.CalculateBoundingSpheres();
  mesh.CalculateNormalsAndTangents();
}

void MeshC::CheckStats(unsigned expectedVertices, unsigned expectedIndices,
                       const std::string& meshName) const {
  const char* kMethod = VP_METHOD("MeshC::CheckStats");
  size_t v = vertices.size(), i = indices.size();
  // Each comparison reports on its own. Equal counts report nothing, and each count can trip only
  // one of its two checks.
  if (expectedIndices < i) ReportError(kMethod, " iCount < numIndicies in ", meshName);
  if (expectedVertices < v) ReportError(kMethod, " vCount < numVerticies in ", meshName);
  if (expectedIndices > i) ReportError(kMethod, " iCount has surpassed numIndicies in ", meshName);
  if (expectedVertices > v)
    ReportError(kMethod, " vCount has surpassed numVerticies in ", meshName);
}

void MeshC::CreateInstances(unsigned n) {
  if (n == 0) {
    ReportError(VP_METHOD("MeshC::CreateInstances"),
                " called MeshC::CreateInstances\twith 0 instances: cloning failed");
    return;
  }
  std::vector<MeshVertexC> copies;
  std::vector<uint32_t> copyIndices;
  // Copy k's indices are shifted by k × v so that each copy refers only to its own vertices. For
  // the quad (v = 4), copy 2's first triangle is 8, 9, 10. Whatever geometry is current gets
  // replicated, and instanceCount is set to n rather than multiplied.
  const auto v = static_cast<uint32_t>(vertices.size());
  // The size_t cast keeps n × v from being computed in unsigned before the reserve.
  copies.reserve(size_t(n) * v);
  copyIndices.reserve(size_t(n) * indices.size());
  for (uint32_t k = 0; k < n; ++k) {
    // The vertex is taken by value, so the instance id goes onto the copy and not onto the source
    // vertex.
    for (MeshVertexC vertex : vertices) {
      vertex.instance = static_cast<float>(k);
      copies.push_back(vertex);
    }
    for (uint32_t index : indices) copyIndices.push_back(index + k * v);
  }
  vertices = std::move(copies);
  indices = std::move(copyIndices);
  // The per-triangle arrays are not recomputed here, so they still describe the geometry as it was
  // before replication.
  instanceCount = n;
}

void MeshC::CalculateBoundingSpheres() {
  if (!rayTest) {
    std::cout << "Cannot calculate bounding spheres, no ray test allowed" << std::endl;
    return;
  }
  // The centres array holds one float per index, so each triangle's centre fits in the three slots
  // starting at its first index position i.
  sphereCentres.assign(indices.size(), 0.0f);
  sphereRadii.assign(indices.size() / 3, 0.0f);
  // The condition i + 2 < size stops at the last complete triple, so a trailing partial triple is
  // ignored.
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    if (!TriangleInRange(*this, i)) continue;
    Vec3 p[3];
    Vec3 centre{0, 0, 0};
    for (int k = 0; k < 3; ++k) {
      p[k] = Load(vertices[indices[i + k]].position);
      AddTo(centre.data(), p[k]);
    }
    Scale(centre, 1.0f / 3.0f);
    float r0 = Length(Sub(p[0], centre)), r1 = Length(Sub(p[1], centre)),
          r2 = Length(Sub(p[2], centre));
    // r is the largest distance from the centroid to a corner. For example, distances 0.5, 0.5 and
    // 0.7 give 0.7, which is stored as a radius of 0.84.
    float r = r0 > r1 && r0 > r2 ? r0 : (r1 > r0 && r1 > r2 ? r1 : r2);
    std::copy(centre.begin(), centre.end(), sphereCentres.begin() + static_cast<long>(i));
    sphereRadii[i / 3] = 1.2f * r;
  }
}

void MeshC::CalculateNormalsAndTangents() {
  if (perTriangleData) {
    // Storage further down is decided by whether triangleNormals is empty, not by this flag.
    triangleNormals.assign(indices.size(), 0.0f);
    firstAxes.assign(indices.size() / 3, 0);
    secondAxes.assign(indices.size() / 3, 0);
  }
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    if (!TriangleInRange(*this, i)) continue;
    MeshVertexC* v[3] = {&vertices[indices[i]], &vertices[indices[i + 1]],
                         &vertices[indices[i + 2]]};
    Vec3 e1 = Sub(Load(v[1]->position), Load(v[0]->position));
    Vec3 e2 = Sub(Load(v[2]->position), Load(v[0]->position));
    // For the quad's first triangle, e1 = (1, 0, 0) and e2 = (0, -1, 0), so n = (0, 0, -1).
    Vec3 n = Cross(e1, e2);
    if (Dot(n, n) != 0.0f) Scale(n, 1.0f / Length(n));
    float du1 = v[1]->texture0[0] - v[0]->texture0[0], dv1 = v[1]->texture0[1] - v[0]->texture0[1];
    float du2 = v[2]->texture0[0] - v[0]->texture0[0], dv2 = v[2]->texture0[1] - v[0]->texture0[1];
    // For that same triangle, du1 = 1, dv1 = 0, du2 = 0 and dv2 = 1, so det = 1 and t = e1 = (1,
    // 0, 0). A zero determinant is replaced by 0.0001, which gives a large tangent instead of a
    // division by zero.
    float det = du1 * dv2 - dv1 * du2;
    if (det == 0.0f) det = 0.0001f;
    Vec3 t;
    for (int k = 0; k < 3; ++k) t[k] = (dv2 * e1[k] - dv1 * e2[k]) / det;
    // The tangent is accumulated before the degenerate-triangle check, so even a zero-area
    // triangle contributes one.
    for (MeshVertexC* vertex : v) AddTo(vertex->tangent, t);
    float length = Length(n);
    if (std::isinf(length)) std::cout << "inf pre-total" << std::endl;
    // A zero-area triangle adds no normal and stores no per-triangle data.
    if (length == 0.0f) continue;
    Scale(n, 1.0f / length);
    if (!triangleNormals.empty()) {
      std::copy(n.begin(), n.end(), triangleNormals.begin() + static_cast<long>(i));
      // The axis pair leaves out the normal's dominant component: x dominant gives (1, 2), z
      // dominant gives (0, 1), and otherwise (0, 2). The quad's normal (0, 0, -1) gives (0, 1).
      float ax = std::fabs(n[0]), ay = std::fabs(n[1]), az = std::fabs(n[2]);
      uint8_t first = 0, second = 2;
      if (ay < ax && az < ax) {
        first = 1;
        second = 2;
      } else if (az > ay && az > ax) {
        first = 0;
        second = 1;
      }
      firstAxes[i / 3] = first;
      secondAxes[i / 3] = second;
    }
    for (MeshVertexC* vertex : v) AddTo(vertex->normal, n);
  }
  // For each vertex, the part of the summed tangent along the summed normal is removed, and both
  // are rescaled. The 1e-6 added to the length keeps a vertex with no normal at zero instead of
  // dividing by zero.
  for (MeshVertexC& vertex : vertices) {
    Vec3 n = Load(vertex.normal);
    Vec3 t = Load(vertex.tangent);
    float along = Dot(t, n);
    for (int k = 0; k < 3; ++k) t[k] -= n[k] * along;
    float tangentLength = Length(t);
    if (tangentLength != 0.0f) {
      float reciprocal = 1.0f / tangentLength;
      if (std::isinf(reciprocal)) std::cout << "inf mulTan" << std::endl;
      Scale(t, reciprocal);
    }
    float reciprocal = 1.0f / (Length(n) + 1e-6f);
    if (std::isinf(reciprocal)) std::cout << "inf" << std::endl;
    Scale(n, reciprocal);
    std::copy(t.begin(), t.end(), vertex.tangent);
    std::copy(n.begin(), n.end(), vertex.normal);
  }
}

// --- refinement ------------------------------------------------------------------------------

void RefineToLayout(const LayoutC& layout, RefinedMeshC& mesh) {
  // The buffers are zero-filled first. Elements are written in layout order, which is the order
  // AddElement gave them offsets in, so the cursor meets each element's offset without any lookup.
  const unsigned stride = layout.GetVertexSize();
  mesh.refinedVertices.assign(size_t(stride) * mesh.vertices.size(), 0);
  mesh.refinedIndices.assign(size_t(layout.GetIndexSize()) * mesh.indices.size(), 0);
  for (size_t k = 0; k < mesh.vertices.size(); ++k) {
    uint8_t* at = mesh.refinedVertices.data() + k * stride;
    for (int e = 0; e < layout.GetElementCount(); ++e)
      WriteElement(at, layout.GetElement(e).code, mesh.vertices[k]);
  }
  uint8_t* at = mesh.refinedIndices.data();
  for (uint32_t index : mesh.indices) {
    // An index size of 2 stores each index as uint16; any other size stores all four bytes.
    if (layout.GetIndexSize() == 2) {
      auto narrow = static_cast<uint16_t>(index);
      std::memcpy(at, &narrow, 2);
      at += 2;
    } else {
      std::memcpy(at, &index, 4);
      at += 4;
    }
  }
}

void RefinedMeshC::Release() {
  refinedVertices.clear();
  refinedIndices.clear();
  // The refined bytes are cleared before the base geometry.
  MeshC::Release();
}

void RefinedMeshC::CommitToGpu() {
  // This base version only reports; DX10ImmutableMeshC supplies the real commit.
  ReportError(VP_METHOD("RefinedMeshC::CommitToGpu"),
              " cannot commit abstract RefinedMeshC to the GPU!");
}

LayoutIteratorC<float> RefinedMeshC::GetVertexElementIterator(int positionElement) const {
  LayoutIteratorC<float> it;
  const LayoutC& l = *layout;
  // The element's byte size fixes the floats per item; kPosition3, for example, is 12 bytes, so 3
  // atoms. An unknown code gives a size of 0, and the offset lookup below reports it and yields 0.
  unsigned size = positionElement >= 0 && positionElement < kVertexElementCount
                      ? kVertexElements[positionElement].size
                      : 0;
  if (size % 4 != 0)
    ReportError(VP_METHOD("RefinedMeshC::GetVertexElementIterator"),
                " something went horribly wrong! vectorSize / atomicSize = ", size / 4.0f,
                " in RefinedMeshC::GetVertexElementIterator()");
  unsigned offset = l.GetElementByteOffset(positionElement);
  // Empty until refined: an iterator over nothing rather than one past the bytes.
  if (refinedVertices.size() < size_t(l.GetVertexSize()) * vertices.size() || vertices.empty())
    return it;
  it.first = refinedVertices.data() + offset;
  it.atoms = size / 4;
  it.count = static_cast<unsigned>(vertices.size());
  // With the stride equal to the vertex size, At(k) points at vertex k's element.
  it.stride = l.GetVertexSize();
  return it;
}

LayoutIteratorC<uint16_t> RefinedMeshC::GetIndexIterator() const {
  LayoutIteratorC<uint16_t> it;
  unsigned indexSize = layout->GetIndexSize();
  if (indexSize != sizeof(uint16_t)) {
    ReportError(VP_METHOD("RefinedMeshC::GetIndexIterator"),
                " in LayoutIteratorC<T> RefinedMeshC::GetIndexIterator(void), sizeof(T) does not "
                "match known index size: sizeof(T)=",
                2, ", indexSize = ", indexSize);
    return it;
  }
  // Two bytes per index must already have been refined.
  if (refinedIndices.size() < indices.size() * 2 || indices.empty()) return it;
  it.first = refinedIndices.data();
  it.atoms = 1;
  it.count = static_cast<unsigned>(indices.size());
  it.stride = indexSize;
  return it;
}

// --- the GPU side ----------------------------------------------------------------------------

void DX10ImmutableMeshC::CommitToGpu() {
  // Both buffers are sized from the refined bytes. Without a device, the result stays kInvalidCall
  // and the failure is printed as an invalid call.
  if (refinedVertices.empty() || refinedIndices.empty()) {
    std::cout << "\t\tERROR: attempted to commit a geometry buffer to the gpu in "
                 "DX10ImmutableMeshC::CommitToGpu() that contained no refined CPU data!"
              << std::endl;
    return;
  }
  gpu::Device* device = GetDx10Device();
  // The byte widths are those of the refined data, so a mesh changed after refining is never
  // read past its bytes.
  gpu::Result result = gpu::Result::kInvalidCall;
  if (device != nullptr)
    result = device->CreateBuffer(
        {refinedVertices.size(), gpu::Usage::kImmutable, gpu::kBindVertexBuffer},
        refinedVertices.data(), &vertexBuffer);
  if (gpu::Failed(result)) PrintBufferFailure("Could not create vertex buffer!", result);
  // A null layout is treated as 2-byte indices.
  const unsigned indexSize = layout.IsNull() ? 2 : layout.GetPtr()->GetIndexSize();
  indexFormat = indexSize == 2 ? gpu::IndexFormat::kUInt16 : gpu::IndexFormat::kUInt32;
  result = gpu::Result::kInvalidCall;
  if (device != nullptr)
    result =
        device->CreateBuffer({refinedIndices.size(), gpu::Usage::kImmutable, gpu::kBindIndexBuffer},
                             refinedIndices.data(), &indexBuffer);
  if (gpu::Failed(result)) PrintBufferFailure("Could not create index buffer!", result);
  // committed is set after both attempts, whatever their results.
  committed = true;
}

void DX10MeshC::DrawInstanced(const RefC<GpuProgramC>& program, unsigned count, unsigned topology) {
  if (count > instanceCount) {
    ReportError(VP_METHOD("DX10MeshC::DrawInstanced"),
                " call to DX10MeshC::DrawInstanced() passed number of instances that was too "
                "damn high! Max: ",
                instanceCount, "   Passed: ", count);
    return;
  }
  // The copies' indices are stored in copy order, so drawing count × perInstance indices from
  // index 0 draws exactly the first count copies. For example, a quad with 10 instances has 60
  // indices and perInstance 6, so count 3 draws 18 indices.
  const auto perInstance = static_cast<unsigned>(indices.size() / instanceCount);
  auto* dx10Layout = layout.CastPtr<DX10LayoutC>();
  GpuProgramC* drawProgram = program.Get();
  gpu::Device* device = GetDx10Device();
  // A layout that is not a DX10LayoutC, a null program or no device returns without drawing.
  if (dx10Layout == nullptr || drawProgram == nullptr || device == nullptr) return;
  device->SetInputLayout(dx10Layout->inputLayout);
  // Topology 3 gives lines, 2 gives points, and any other value gives triangles.
  device->SetPrimitiveTopology(topology == 3   ? gpu::Topology::kLineList
                               : topology == 2 ? gpu::Topology::kPointList
                                               : gpu::Topology::kTriangleList);
  device->SetVertexBuffer(vertexBuffer, dx10Layout->GetVertexSize(), 0);
  device->SetIndexBuffer(indexBuffer, dx10Layout->GetIndexFormat(), 0);
  // The program is applied after the input state is bound and before the draw.
  drawProgram->ApplyProgram();
  device->DrawIndexed(count * perInstance, 0, 0);
  AddToFrameCounter();
}

RefC<DX10ImmutableMeshC> CreateInstancedQuadMesh(const RefC<GpuProgramC>& program,
                                                 const std::vector<int>& elementCodes,
                                                 unsigned count) {
  auto* mesh = new DX10ImmutableMeshC;
  auto* layout = new DX10LayoutC;
  // The steps run in order: the layout is built and validated for the program, then the quad is
  // filled and replicated. Refining must follow replication so the instance ids reach the bytes,
  // and the layout must be attached before the commit reads its index size.
  for (int code : elementCodes) layout->AddElement(code);
  RefC<LayoutC> layoutRef(layout);
  if (GpuProgramC* quadProgram = program.Get()) quadProgram->ValidateLayout(layoutRef);
  mesh->CreateQuad();
  if (count >= 2) mesh->CreateInstances(count);
  mesh->layout = layoutRef;
  RefineToLayout(*layout, *mesh);
  mesh->CommitToGpu();
  return RefC<DX10ImmutableMeshC>(mesh);
}
