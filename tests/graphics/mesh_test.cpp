// Layouts and CPU meshes: element offsets and refusals, the built-in shapes and their copies,
// per-triangle data, refined bytes and the iterators over them. No GPU is needed.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "graphics/mesh.h"
#include "tests/support/report_text.h"
#include "tests/support/test_support.h"

namespace {

using vptest::StdoutCapture;

// Elements are added in the order given, and each element's offset is the sum of the sizes before
// it, so reordering the codes changes every later offset.
DX10LayoutC LayoutOf(const std::vector<int>& codes) {
  DX10LayoutC layout;
  for (int code : codes) layout.AddElement(code);
  return layout;
}

// Each row lists codes, the expected vertex size and each element's offset. In the first row the
// offsets 0, 16, 28 and 36 and the size 44 give element sizes of 16, 12, 8 and 8 bytes. Every
// layout uses 2-byte, 16-bit indices whatever its elements.
TEST(LayoutTest, ElementsLieOneAfterAnother) {
  struct Case {
    std::vector<int> codes;
    unsigned vertexSize;
    std::vector<unsigned> offsets;
  } cases[] = {
      {{kPosition4, kNormal3, kTexture0, kCornerInstance3}, 44, {0, 16, 28, 36}},
      {{kPositionT, kCorner4, kInstanceSize, kScalar3}, 28, {0, 16, 20, 24}},
      {{kPosition3, kTangent4, kColor4, kTexture2, kCornerInstance0}, 60, {0, 12, 28, 44, 52}},
  };
  for (const Case& c : cases) {
    DX10LayoutC layout = LayoutOf(c.codes);
    EXPECT_EQ(layout.GetVertexSize(), c.vertexSize);
    EXPECT_EQ(layout.GetIndexSize(), 2u);
    EXPECT_EQ(layout.GetIndexFormat(), gpu::IndexFormat::kUInt16);
    ASSERT_EQ(layout.GetElementCount(), int(c.codes.size()));
    std::vector<gpu::InputElement> descriptions = layout.GetDescriptions();
    for (size_t i = 0; i < c.codes.size(); ++i) {
      // The offset found by code and the offset in the description built for that element must
      // agree.
      EXPECT_EQ(layout.GetElementByteOffset(c.codes[i]), c.offsets[i]);
      EXPECT_EQ(descriptions[i].offset, c.offsets[i]);
    }
  }
  // A code added twice keeps both elements; lookups find the later one.
  DX10LayoutC twice = LayoutOf({kTexture0, kTexture0});
  EXPECT_EQ(twice.GetElementCount(), 2);
  // The first kTexture0 sits at 0 and is 8 bytes long, so the second starts at 8, and that is the
  // one the lookup returns.
  EXPECT_EQ(twice.GetElementByteOffset(kTexture0), 8u);
  // Descriptions name what the program reads: semantic, index and format.
  std::vector<gpu::InputElement> d = LayoutOf({kScalar3, kInstanceSize}).GetDescriptions();
  // The semantic name and its index together give the name the program reads, so kScalar3 becomes
  // TEXTURE3 with a single float.
  EXPECT_EQ(d[0].semantic + std::to_string(d[0].semanticIndex), "TEXTURE3");
  EXPECT_EQ(d[0].format, gpu::ElementFormat::kFloat1);
  EXPECT_EQ(d[1].semantic + std::to_string(d[1].semanticIndex), "PSIZE0");
  // Release empties the layout, and FindElement then answers -1 for any code.
  twice.Release();
  EXPECT_EQ(twice.GetElementCount(), 0);
  EXPECT_EQ(twice.GetVertexSize(), 0u);
  EXPECT_EQ(twice.FindElement(kTexture0), -1);
}

// Thirteen kScalar3 elements of 4 bytes each make 52 bytes. The fourteenth add is refused with a
// message and leaves both the count and the size as they were.
TEST(LayoutTest, ElementsBeyondTheTableOrTheBufferAreRefused) {
  DX10LayoutC layout;
  for (int i = 0; i < 13; ++i) layout.AddElement(kScalar3);
  {
    StdoutCapture out;
    layout.AddElement(kPosition4);
    EXPECT_EQ(out.Text(), "ERROR: attempted to add more elements than layout buffer can hold!\n");
  }
  EXPECT_EQ(layout.GetElementCount(), 13);
  EXPECT_EQ(layout.GetVertexSize(), 52u);
  // Codes without a format (6) or outside the table are refused, not looked up out of range.
  DX10LayoutC other;
  // kVertexElementCount is one past the last code, and -1 lies below the first. Each refusal
  // prints the code's number in its text.
  for (int code : {int(kUnusedElement), int(kVertexElementCount), -1}) {
    StdoutCapture out;
    other.AddElement(code);
    EXPECT_EQ(out.Text(),
              vptest::ErrorText("LayoutC::AddElement",
                                " vertex element (VertexElement)" + std::to_string(code) +
                                    " has no vertex format and cannot be added to a layout"));
  }
  EXPECT_EQ(other.GetElementCount(), 0);
  StdoutCapture out;
  // A missing code gives offset 0 plus an error message, and 0 is also a real first element's
  // offset, so only the printed text tells the two apart.
  EXPECT_EQ(other.GetElementByteOffset(kTexture1), 0u);
  EXPECT_EQ(out.Text(), vptest::ErrorText("LayoutC::GetElementByteOffset",
                                          " vertex element (VertexElement)9 does not exist in "
                                          "LayoutC::GetElementByteOffset"));
}

// Each row: how the mesh is filled, the counts it ends with and what that prints.
TEST(MeshTest, BuiltInShapesAndTheirCopies) {
  // fill builds the mesh. The counts are totals over all copies, and printed is the exact stdout
  // the fill must produce.
  struct Case {
    const char* name;
    std::function<void(MeshC&)> fill;
    size_t vertices, indices;
    unsigned instances;
    std::string printed;
  } cases[] = {
      {"quad", [](MeshC& m) { m.CreateQuad(); }, 4, 6, 1, ""},
      {"quad x16",
       [](MeshC& m) {
         m.CreateQuad();
         // Sixteen copies of the 4-vertex, 6-index quad give 64 vertices and 96 indices.
         m.CreateInstances(16);
       },
       64, 96, 16, ""},
      {"quad x0",
       [](MeshC& m) {
         m.CreateQuad();
         // A count of 0 is refused, and the mesh stays a single copy with its counts unchanged.
         m.CreateInstances(0);
       },
       4, 6, 1,
       vptest::ErrorText("MeshC::CreateInstances",
                         " called MeshC::CreateInstances\twith 0 instances: cloning failed")},
      {"circle", CreateCircleMesh, 11, 30, 1, ""},
      {"line x3",
       [](MeshC& m) {
         // The line has 2 vertices and 2 indices, so three copies give 6 of each.
         CreateLineMesh(m);
         m.CreateInstances(3);
       },
       6, 6, 3, ""},
  };
  for (const Case& c : cases) {
    DX10ImmutableMeshC mesh;
    // The capture starts before the fill so that any message the fill prints is compared.
    StdoutCapture out;
    c.fill(mesh);
    EXPECT_EQ(out.Text(), c.printed) << c.name;
    EXPECT_EQ(mesh.vertices.size(), c.vertices) << c.name;
    EXPECT_EQ(mesh.indices.size(), c.indices) << c.name;
    EXPECT_EQ(mesh.instanceCount, c.instances) << c.name;
    // Copy k: instance id k on its vertices, indices shifted by k times the copy's vertices.
    size_t perCopyV = c.vertices / c.instances, perCopyI = c.indices / c.instances;
    for (size_t v = 0; v < mesh.vertices.size(); ++v)
      ASSERT_EQ(mesh.vertices[v].instance, float(v / perCopyV)) << c.name << " vertex " << v;
    // The loop starts one copy in because copy 0 has nothing before it. For the quad, index 6 must
    // equal index 0 plus 4.
    for (size_t i = perCopyI; i < mesh.indices.size(); ++i)
      ASSERT_EQ(mesh.indices[i], mesh.indices[i - perCopyI] + perCopyV) << c.name << " index " << i;
  }
  DX10ImmutableMeshC circle;
  CreateCircleMesh(circle);
  // The circle's 30 indices form 10 triangles over 11 vertices.
  EXPECT_EQ(circle.indices[27], 1u);  // the last triangle closes the fan on vertex 1
  // Dropping one vertex makes the vertex count disagree with the 11 passed in, and CheckStats
  // reports that using the given name.
  circle.vertices.pop_back();
  StdoutCapture out;
  circle.CheckStats(11, 30, "circle");
  EXPECT_EQ(out.Text(),
            vptest::ErrorText("MeshC::CheckStats", " vCount has surpassed numVerticies in circle"));
}

TEST(MeshTest, TrianglesGetNormalsTangentsAxesAndSpheres) {
  DX10ImmutableMeshC quad;
  quad.CreateQuad();
  for (const MeshVertexC& v : quad.vertices) {
    EXPECT_NEAR(v.normal[2], -1.0f, 1e-5f);  // clockwise on screen faces away from +z
    EXPECT_NEAR(v.tangent[0], 1.0f, 1e-6f);  // u grows with x
    EXPECT_NEAR(v.tangent[1], 0.0f, 1e-6f);
  }
  // Two triangles give six floats, three per triangle, so index 5 is the z of triangle 1.
  ASSERT_EQ(quad.triangleNormals.size(), 6u);
  EXPECT_FLOAT_EQ(quad.triangleNormals[5], -1.0f);
  // Each triangle stores one byte in each list, and both triangles hold 0 and 1.
  EXPECT_EQ(quad.firstAxes, (std::vector<uint8_t>{0, 0}));
  EXPECT_EQ(quad.secondAxes, (std::vector<uint8_t>{1, 1}));
  // Triangle 0's centre is (-1/6, 1/6); its two far corners tie, so the third distance wins.
  EXPECT_NEAR(quad.sphereCentres[0], -1.0f / 6, 1e-6f);
  EXPECT_NEAR(quad.sphereCentres[1], 1.0f / 6, 1e-6f);
  // The far corners (0.5, 0.5) and (-0.5, -0.5) each lie sqrt(5)/3 ≈ 0.745 from the centre, and
  // the radius is 1.2 times that, about 0.894.
  EXPECT_NEAR(quad.sphereRadii[0], 1.2f * std::sqrt(5.0f) / 3, 1e-5f);

  DX10ImmutableMeshC circle;
  CreateCircleMesh(circle);
  // Only the size of z is checked, so either winding of the circle passes.
  for (const MeshVertexC& v : circle.vertices) EXPECT_NEAR(std::fabs(v.normal[2]), 1.0f, 1e-5f);

  // With ray tests switched off, CalculateBoundingSpheres prints and returns without filling the
  // radii.
  quad.rayTest = 0;
  quad.sphereRadii.clear();
  StdoutCapture out;
  quad.CalculateBoundingSpheres();
  EXPECT_EQ(out.Text(), "Cannot calculate bounding spheres, no ray test allowed\n");
  EXPECT_TRUE(quad.sphereRadii.empty());
  // Release empties everything and allows ray tests again.
  quad.Release();
  EXPECT_TRUE(quad.vertices.empty() && quad.indices.empty() && quad.triangleNormals.empty());
  EXPECT_EQ(quad.rayTest, 1);
}

TEST(MeshTest, RefinedBytesFollowTheLayout) {
  DX10ImmutableMeshC quad;
  quad.CreateQuad();
  quad.CreateInstances(2);
  // The layout is heap-allocated and handed to the mesh through RefC, and it is freed at the end
  // of the test with quad.layout.Delete().
  auto* layout = new DX10LayoutC(LayoutOf({kPosition4, kNormal3, kTexture0, kCornerInstance3}));
  quad.layout = RefC<LayoutC>(layout);
  RefineToLayout(*layout, quad);
  // Two copies of 4 vertices at 44 bytes make 352 bytes, and 12 indices at 2 bytes make 24 bytes.
  ASSERT_EQ(quad.refinedVertices.size(), 8u * 44);
  ASSERT_EQ(quad.refinedIndices.size(), 12u * 2);
  // 44 bytes are 11 floats: position 4, normal 3, texture 2 and corner-instance 2.
  float vertex5[11];
  std::memcpy(vertex5, &quad.refinedVertices[5 * 44], sizeof vertex5);
  const float n = quad.vertices[5].normal[2];
  // The position is (0.5, 0.5, 0, 1), the normal (0, 0, n), the texture (1, 0), and the last two
  // floats hold corner 1 and copy 1. n comes from the CPU vertex, so its sign is not fixed here.
  const float expected[11] = {0.5f, 0.5f, 0, 1, 0, 0, n, 1, 0, 1, 1};  // copy 1, corner 1
  for (int i = 0; i < 11; ++i) EXPECT_EQ(vertex5[i], expected[i]) << "float " << i;
  uint16_t copy1[6];
  // Copy 1's indices start after copy 0's six 2-byte indices, at byte 12, and equal copy 0's
  // shifted by 4.
  std::memcpy(copy1, &quad.refinedIndices[12], sizeof copy1);
  EXPECT_EQ(std::vector<uint16_t>(copy1, copy1 + 6), (std::vector<uint16_t>{4, 5, 6, 5, 7, 6}));

  // The iterator walks the refined bytes: atoms floats per element, one element per vertex,
  // stepping stride bytes, so At(2)[1] is vertex 2's y.
  LayoutIteratorC<float> positions = quad.GetVertexElementIterator(kPosition4);
  EXPECT_EQ(positions.atoms, 4u);
  EXPECT_EQ(positions.count, 8u);
  EXPECT_EQ(positions.stride, 44u);
  EXPECT_EQ(positions.At(2)[1], -0.5f);
  LayoutIteratorC<uint16_t> indices = quad.GetIndexIterator();
  EXPECT_EQ(indices.count, 12u);
  // Index 7 is the second of copy 1, that is copy 0's 1 plus 4.
  EXPECT_EQ(*indices.At(7), 5u);

  // Nothing refined, nothing to commit.
  DX10ImmutableMeshC empty;
  StdoutCapture out;
  // With no refined bytes the commit prints its refusal and committed stays false.
  empty.CommitToGpu();
  EXPECT_EQ(out.Text(),
            "\t\tERROR: attempted to commit a geometry buffer to the gpu in "
            "DX10ImmutableMeshC::CommitToGpu() that contained no refined CPU data!\n");
  EXPECT_FALSE(empty.committed);
  // Only the immutable kind commits; the plain one keeps the refined mesh's refusal.
  DX10MeshC plain;
  StdoutCapture refused;
  // DX10MeshC does not commit on its own and prints the RefinedMeshC refusal instead.
  plain.CommitToGpu();
  EXPECT_EQ(refused.Text(), vptest::ErrorText("RefinedMeshC::CommitToGpu",
                                              " cannot commit abstract RefinedMeshC to the GPU!"));
  quad.layout.Delete();
}

}  // namespace
