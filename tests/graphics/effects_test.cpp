// Effects, programs and handles on a headless device, with the small effect in effects/: lookups
// and their caches and reports, the shared variable store seen through draws, layouts validated
// against a pass, constant-buffer blocks drawn per instance, and the load paths.

#include <fstream>
#include <functional>
#include <regex>

#include "graphics/constant_buffer.h"
#include "graphics/effect.h"
#include "graphics/texture_factory.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/test_support.h"

namespace {

using vptest::ErrorText;
using vptest::StdoutCapture;

// The effect file the fixture loads comes from the build's VORPANE_TEST_EFFECT macro, and several
// expected messages embed this path verbatim, so the path and those texts must stay in step.
const std::string kEffectPath = VORPANE_TEST_EFFECT;

// Packs channels with red in the lowest byte, the order in which read-back words are compared; for
// example, Rgba(255, 0, 128) gives 0xFF8000FF. Alpha defaults to 255, so opaque expectations need
// not name it.
uint32_t Rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255) {
  return r | g << 8 | b << 16 | a << 24;
}

class EffectTest : public vptest::GraphicsDeviceTest {
 protected:
  // Every test starts with the shared effect loaded and must see a silent load; any report fails
  // the test here. A skipped device leaves the effect unloaded, which TearDown's null check then
  // respects.
  void SetUp() override {
    GraphicsDeviceTest::SetUp();
    if (IsSkipped()) return;
    StdoutCapture out;
    effect.LoadFromFile(kEffectPath);
    ASSERT_EQ(out.Text(), "");
  }

  // Releasing an unloaded effect prints an error, as the last test shows, so Release runs only
  // while an API effect exists. This covers skipped tests and tests that already released it.
  void TearDown() override {
    if (!effect.GetApiEffect().IsNull()) {
      StdoutCapture quiet;  // each program reports that its own Release frees nothing
      effect.Release();
    }
    GraphicsDeviceTest::TearDown();
  }

  // Returns whatever the effect hands out, including a null reference for a missing technique or
  // pass.
  RefC<GpuProgramC> Program(const std::string& technique, unsigned pass = 0) {
    return effect.GetGpuProgram(technique, pass);
  }

  // A committed quad for the program; released with DropMesh.
  static RefC<DX10ImmutableMeshC> Quad(const RefC<GpuProgramC>& program,
                                       const std::vector<int>& codes, unsigned copies = 1) {
    // Mesh creation prints as it builds, so the text is swallowed and no test's capture sees it.
    StdoutCapture quiet;
    return CreateInstancedQuadMesh(program, codes, copies);
  }
  // The engine keeps its constant buffers for the whole run; a test frees its own.
  template <class T>
  static void DropBuffer(RefC<ConstantBufferTypedC<T>>& buffer) {
    // A null reference is skipped. The GPU object is released only for a created buffer, because
    // GetBufferObject on an uncreated one prints an error. The wrapper is deleted in either case.
    if (buffer.IsNull()) return;
    if (buffer->IsCreated()) {
      StdoutCapture quiet;
      buffer->GetBufferObject()->Release();
    }
    buffer.Delete();
  }
  // The input layout is null when the mesh's layout never passed validation, so it is released
  // only if present. The layout holder is deleted before the mesh that refers to it.
  static void DropMesh(RefC<DX10ImmutableMeshC>& mesh) {
    mesh->vertexBuffer->Release();
    mesh->indexBuffer->Release();
    auto* layout = mesh->layout.CastPtr<DX10LayoutC>();
    if (layout->inputLayout != nullptr) layout->inputLayout->Release();
    mesh->layout.Delete();
    mesh.Delete();
  }

  // Draws `count` copies into a target cleared to `clear` and reads it back.
  std::vector<uint32_t> DrawInto(const RefC<GpuProgramC>& program, RefC<DX10ImmutableMeshC>& mesh,
                                 unsigned count = 1, const float clear[4] = nullptr) {
    // The clear array is read as red, green, blue, alpha; without one the target is cleared to
    // opaque black.
    static const float kBlackClear[4] = {0, 0, 0, 1};
    const float* c = clear != nullptr ? clear : kBlackClear;
    // Each draw gets a fresh target with no depth buffer. It is read back into a plain vector and
    // dropped before returning, so the caller owns no GPU object.
    RefC<PixelBufferC> target = MakeTarget();
    device->SetTarget(target, RefC<PixelBufferC>());
    device->ClearTarget(target, c[0], c[1], c[2], c[3]);
    mesh->DrawInstanced(program, count, 1);
    std::vector<uint32_t> pixels = ReadBack(*target.CastPtr<DX10PixelBufferC>());
    Drop(target);
    return pixels;
  }

  // Loaded in SetUp and shared by every test in this file through the fixture.
  DX10EffectC effect;
};

TEST_F(EffectTest, ProgramsAndHandlesAreCachedByName) {
  RefC<GpuProgramC> gradient = Program("Gradient");
  EXPECT_EQ(Program("Gradient").GetPtr(), gradient.GetPtr());
  // Each pass of one technique is its own program, while repeating the same pass returns the
  // cached one.
  EXPECT_NE(Program("Solid", 1).GetPtr(), Program("Solid", 0).GetPtr());
  EXPECT_EQ(Program("Solid", 1).GetPtr(), Program("Solid", 1).GetPtr());
  EXPECT_EQ(gradient->GetParentEffect().GetPtr(), &effect);

  RefC<GpuScalarHandleC> rot = gradient->GetScalarHandle("spriteRot");
  ASSERT_FALSE(rot.IsNull());
  EXPECT_EQ(gradient->GetScalarHandle("spriteRot").GetPtr(), rot.GetPtr());
  // Caches are per program and per kind: the same name through another kind is another handle.
  EXPECT_NE(Program("Solid")->GetScalarHandle("spriteRot").GetPtr(), rot.GetPtr());
  // The two handle types differ, so their pointers are compared as void* to show that one name
  // gives two separate handles.
  EXPECT_NE(static_cast<void*>(gradient->GetVector3Handle("colMul").GetPtr()),
            static_cast<void*>(gradient->GetVector4Handle("colMul").GetPtr()));
}

// Each row: a lookup, whether it hands out a handle, and what it prints.
TEST_F(EffectTest, HandleLookupsReportUnknownNamesAndWrongKinds) {
  // Every row queries this Gradient program, so handles cached by earlier rows stay in its caches
  // for the writes below.
  RefC<GpuProgramC> p = Program("Gradient");
  // Builds the wrong-kind report, whose prefix repeats the class name. For "DX10GpuMatrixHandleC"
  // the prefix becomes DX10GpuMatrixHandleC::DX10GpuMatrixHandleC, followed by the kind named in
  // the text.
  auto wrongKind = [](const char* handle, const char* kind) {
    return ErrorText((std::string(handle) + "::" + handle).c_str(),
                     std::string(" initialized ") + handle + " with a handle not identified as " +
                         kind + " in the effect file!");
  };
  // The wrong-kind rows expect true: the lookup prints its report but still returns a non-null
  // handle. Only the unknown name yields null.
  struct Case {
    std::function<bool()> lookup;
    bool handle;
    std::string printed;
  } cases[] = {
      {[&] { return !p->GetMatrixHandle("View").IsNull(); }, true, ""},
      {[&] { return !p->GetVector4Handle("colMul").IsNull(); }, true, ""},
      {[&] { return !p->GetVector3Handle("tint").IsNull(); }, true, ""},
      {[&] { return !p->GetScalarHandle("spriteRot").IsNull(); }, true, ""},
      {[&] { return !p->GetSamplerHandle("tex2D").IsNull(); }, true, ""},
      {[&] { return !p->GetScalarHandle("noSuchValue").IsNull(); }, false,
       ErrorText("GetConstantHandle",
                 " constant variable: noSuchValue does not exist in effect file!")},
      {[&] { return !p->GetMatrixHandle("colMul").IsNull(); }, true,
       wrongKind("DX10GpuMatrixHandleC", "a matrix")},
      {[&] { return !p->GetVector4Handle("View").IsNull(); }, true,
       wrongKind("DX10GpuVector4HandleC", "a vector")},
      {[&] { return !p->GetScalarHandle("tex2D").IsNull(); }, true,
       wrongKind("DX10GpuScalarHandleC", "a scalar")},
      {[&] { return !p->GetSamplerHandle("spriteRot").IsNull(); }, true,
       wrongKind("DX10GpuSamplerHandleC", "a sampler")},
  };
  // A fresh capture per row keeps one row's report out of the next; the row number labels any
  // failure.
  int row = 0;
  for (const Case& c : cases) {
    StdoutCapture out;
    EXPECT_EQ(c.lookup(), c.handle) << "row " << row;
    EXPECT_EQ(out.Text(), c.printed) << "row " << row;
    ++row;
  }
  // A handle of the wrong kind was cached all the same, and every write through it fails.
  StdoutCapture out;
  p->GetMatrixHandle("colMul")->Set(Matrix4{});
  // Sixteen bytes do not fit a three-float vector.
  p->GetVector4Handle("tint")->Set(Vector4{});
  // Only the vector failure ends with the text for an invalid argument ("invalid argument \n").
  // The matrix failure's line stops after its trailing spaces.
  EXPECT_EQ(out.Text(),
            ErrorText("DX10GpuMatrixHandleC::Set",
                      " failed to set matrix in: DX10GpuMatrixHandleC::Set(Matrix4 &vec)   ") +
                ErrorText("DX10GpuVector4HandleC::Set",
                          " failed to set vector in: DX10GpuVector4HandleC::Set(Vector4 &vec)  "
                          " invalid argument \n"));
}

// The technique report names the path bare, while pass reports quote it and add the technique
// name, so the expected texts differ in form and not only in numbers.
TEST_F(EffectTest, MissingTechniquesAndPassesAreReportedOnEveryRequest) {
  struct Case {
    const char* technique;
    unsigned pass;
    std::string message;
  } cases[] = {
      {"Missing", 0,
       " technique: 'Missing' not found in effect: " + kEffectPath +
           " during call to DX10EffectC::CreateGpuProgram"},
      {"Gradient", 1,
       " pass: '1' not found in effect: '" + kEffectPath +
           "' in technique: 'Gradient' during call to DX10EffectC::CreateGpuProgram"},
      {"Solid", 2,
       " pass: '2' not found in effect: '" + kEffectPath +
           "' in technique: 'Solid' during call to DX10EffectC::CreateGpuProgram"},
  };
  // Each case is requested twice, each time in a fresh capture.
  for (const Case& c : cases) {
    // Failures are not cached: the second request looks again and reports again.
    for (int attempt = 0; attempt < 2; ++attempt) {
      StdoutCapture out;
      EXPECT_TRUE(effect.GetGpuProgram(c.technique, c.pass).IsNull());
      EXPECT_EQ(out.Text(), ErrorText("DX10EffectC::CreateGpuProgram", c.message));
    }
  }
}

TEST_F(EffectTest, AVariableSetThroughOneTechniqueIsSeenByAnother) {
  // Both programs come from the same effect, so variables written through Gradient's handles are
  // read when Solid draws.
  RefC<GpuProgramC> gradient = Program("Gradient"), solid = Program("Solid");
  RefC<DX10ImmutableMeshC> quad = Quad(solid, {kPosition4});
  gradient->GetVector4Handle("colMul")->Set(Vector4{0, 1, 0, 1});
  gradient->GetVector3Handle("tint")->Set(Vector4{0, 0, 0.5f, 7});  // w is not written
  float red = 0.25f;
  gradient->GetScalarHandle("spriteRot")->SetFromReference(RefC<float>(&red));
  // The expected 64 and 128 are 0.25 and 0.5 of 255, rounded: the values written through spriteRot
  // and tint. The 255 green comes from colMul's y of 1.
  EXPECT_EQ(DrawInto(solid, quad)[0], Rgba(64, 255, 128));
  // A later value reaches a pass that was applied before.
  solid->GetVector4Handle("colMul")->Set(Vector4{1, 0, 0, 1});
  // Blue stays 128 because tint was not touched. Red and green follow the new colMul.
  EXPECT_EQ(DrawInto(solid, quad)[0], Rgba(255, 0, 128));
  // A null value holder is the reference's to report; nothing is written.
  StdoutCapture out;
  solid->GetScalarHandle("spriteRot")->SetFromReference(RefC<float>());
  // Whether the null reference prints depends on kChecked; with it off, nothing is printed at all.
  EXPECT_EQ(out.Text(), kChecked ? ErrorText("RefC<float>::Get",
                                             " attempting to Get() NULL value in ReferenceC!")
                                 : "");
  // The same colour as before shows the null holder changed nothing in the shared store.
  EXPECT_EQ(DrawInto(solid, quad)[0], Rgba(255, 0, 128));
  DropMesh(quad);
}

TEST_F(EffectTest, MatricesArriveAsTheyLieInMemory) {
  RefC<GpuProgramC> gradient = Program("Gradient");
  RefC<DX10ImmutableMeshC> quad = Quad(gradient, {kPosition4});
  // With colMul all ones, every covered pixel reads back as opaque white.
  gradient->GetVector4Handle("colMul")->Set(Vector4{1, 1, 1, 1});
  Matrix4 view;
  view.m[3][0] = 0.5f;  // row vectors: the translation lives in row 3
  gradient->GetMatrixHandle("View")->Set(view);
  std::vector<uint32_t> px = DrawInto(gradient, quad);
  // The half-size quad moved right by a quarter of the target.
  const unsigned row = 4 * kSize;
  EXPECT_EQ(px[row + 1], vptest::kBlack);
  EXPECT_EQ(px[row + 3], vptest::kBlack);
  EXPECT_EQ(px[row + 4], Rgba(255, 255, 255));
  EXPECT_EQ(px[row + 7], Rgba(255, 255, 255));
  DropMesh(quad);
}

TEST_F(EffectTest, TexturesSampleOnTheirUnitAndPassesBlend) {
  // Pass 1 of Solid samples tex2D, so its quad needs texture coordinates as well as positions.
  RefC<GpuProgramC> textured = Program("Solid", 1);
  RefC<DX10ImmutableMeshC> quad = Quad(textured, {kPosition4, kTexture0});
  RefC<PixelBufferC> source = MakeTarget();
  // The source is red at half alpha, and that alpha drives the blend with the blue target.
  device->ClearTarget(source, 1, 0, 0, 0.5f);
  StdoutCapture out;
  // The capture spans the sampler Set and the draw; both must be silent.
  textured->GetSamplerHandle("tex2D")->Set(source);
  const float blue[4] = {0, 0, 1, 1};
  std::vector<uint32_t> px = DrawInto(textured, quad, 1, blue);
  EXPECT_EQ(out.Text(), "");
  // Half of the source's red over the blue target.
  uint32_t r = px[0] & 0xFF, b = px[0] >> 16 & 0xFF;
  EXPECT_NEAR(r, 128, 2);
  EXPECT_NEAR(b, 127, 2);
  DropMesh(quad);
  Drop(source);
}

TEST_F(EffectTest, ASamplerSetFromADepthTargetReportsTheMissingShaderAccess) {
  RefC<PixelBufferC> depth = MakeDepth();
  StdoutCapture out;
  // A depth target has no shader view, so two reports print in order: first the pixel buffer's,
  // then the sampler's.
  Program("Solid")->GetSamplerHandle("depth2D")->Set(depth);
  EXPECT_EQ(out.Text(), ErrorText("DX10PixelBufferC::GetShaderAccess",
                                  " textureView was equal to NULL while accessing with "
                                  "DX10PixelBufferC::GetShaderAccess()!") +
                            ErrorText("DX10GpuSamplerHandleC::Set",
                                      " attempted to set a texture whose shader access was NULL in "
                                      "DX10GpuSamplerHandleC::Set"));
  Drop(depth);
}

// An image that did not load (an empty normal map) has no shader access either: both reports
// name its file, as the loader's own report did.
TEST_F(EffectTest, ASamplerSetFromAnImageThatFailedNamesItsFile) {
  RefC<PixelBufferC> texture;
  {
    StdoutCapture loading;
    // The loader's own report is discarded, yet it still returns a non-null buffer for the empty
    // bytes; the assertion relies on that.
    texture = TextureFactoryC::LoadFromMemory("Media\\normal.png", {});
  }
  ASSERT_FALSE(texture.IsNull());
  StdoutCapture out;
  Program("Solid")->GetSamplerHandle("depth2D")->Set(texture);
  // The file line follows each of the two reports, so it appears twice in the expected text.
  const std::string named = " texture: Media\\normal.png\n";
  EXPECT_EQ(out.Text(), ErrorText("DX10PixelBufferC::GetShaderAccess",
                                  " textureView was equal to NULL while accessing with "
                                  "DX10PixelBufferC::GetShaderAccess()!") +
                            named +
                            ErrorText("DX10GpuSamplerHandleC::Set",
                                      " attempted to set a texture whose shader access was NULL in "
                                      "DX10GpuSamplerHandleC::Set") +
                            named);
  texture.Delete();
}

TEST_F(EffectTest, LayoutsAreValidatedAgainstThePassInputsBeforeTheyCanBeSet) {
  // Comparing this pass's inputs with each layout decides which rows validate.
  RefC<GpuProgramC> textured = Program("Solid", 1);  // reads POSITION0 and TEXTURE0
  // Each call builds a new layout owned by the returned reference; every row deletes its own.
  auto layoutOf = [](std::vector<int> codes) {
    auto* layout = new DX10LayoutC;
    for (int code : codes) layout->AddElement(code);
    return RefC<LayoutC>(layout);
  };
  const std::string refused = ErrorText("DX10GpuProgramC::SetLayout",
                                        " coult not set layout in DX10GpuProgramC::SetLayout");
  struct Case {
    std::vector<int> codes;
    std::string validation;
  } cases[] = {
      {{kPosition4}, "invalid layout argument\nCould not create Input Layout!\n"},
      {{kTexture0, kPosition4}, ""},
      // The host's second quad: more elements than the pass reads, in three-float positions.
      {{kPosition3, kNormal3, kTexture0, kCornerInstance3}, ""},
      {{kPosition4, kCornerInstance0}, ""},
  };
  for (const Case& c : cases) {
    RefC<LayoutC> layout = layoutOf(c.codes);
    StdoutCapture out;
    // SetLayout comes before validation on purpose: an unvalidated layout is always refused, so
    // every row expects the refusal first.
    textured->SetLayout(layout);
    textured->ValidateLayout(layout);
    EXPECT_EQ(out.Text(), refused + c.validation) << c.codes.size() << " codes";
    // An input layout exists exactly when validation printed nothing. The lone POSITION row lacks
    // the TEXTURE0 this pass reads, while element order and extra elements do not matter.
    EXPECT_EQ(layout->HasInputLayout(), c.validation.empty());
    StdoutCapture again;
    textured->SetLayout(layout);
    // Once validated, the same layout is accepted silently; a layout that failed is still refused.
    EXPECT_EQ(again.Text(), c.validation.empty() ? "" : refused);
    if (auto* il = layout.CastPtr<DX10LayoutC>()->inputLayout) il->Release();
    layout.Delete();
  }
  // A program with no pass has nothing to validate against, nor an effect to bind buffers in.
  DX10GpuProgramC empty(nullptr, RefC<EffectC>());
  RefC<LayoutC> layout = layoutOf({kPosition4});
  StdoutCapture out;
  empty.ValidateLayout(layout);
  empty.SetConstantBuffer("SpriteInstanceTransforms", RefC<ConstantBufferC>());
  EXPECT_EQ(out.Text(), ErrorText("DX10GpuProgramC::ValidateLayout",
                                  " cannot call DX10GpuProgramC::ValidateLayout on a "
                                  "non-initialized GpuProgram!") +
                            ErrorText("DX10GpuProgramC::SetConstantBuffer",
                                      " GPU program had no parent effect"));
  layout.Delete();
}

TEST_F(EffectTest, AConstantBufferBlockDrawsEachInstanceFromItsOwnFields) {
  RefC<GpuProgramC> program = Program("DefaultInstance");
  StdoutCapture created;
  RefC<ConstantBufferTypedC<SpriteBatchStructC>> buffer =
      ConstantBuffFactoryC::Create<SpriteBatchStructC>();
  // The factory reports the size of the struct it allocates for, so changing SpriteBatchStructC
  // changes this text.
  EXPECT_EQ(created.Text(), "Creating instance constant buffer for sizeof: 1536\n");
  ASSERT_FALSE(buffer.IsNull());
  // Instances 0..3 fill the four quarters; every later one would cover the whole target.
  SpriteBatchStructC block;
  const float centres[4][2] = {{-0.5f, 0.5f}, {0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, -0.5f}};
  const uint32_t colours[4] = {Rgba(255, 0, 0), Rgba(0, 255, 0), Rgba(0, 0, 255),
                               Rgba(255, 255, 0)};
  // All sixteen slots are filled. Slots 0 to 3 get a quarter centre, size 1 and their colour.
  // Later slots are centred, size 2 and white, so drawing any of them would hide the quarters.
  // Colour channel k is byte k of the Rgba word; for example, Rgba(255, 255, 0) becomes 1, 1, 0.
  for (int i = 0; i < 16; ++i) {
    bool quarter = i < 4;
    block.position[i][0] = quarter ? centres[i][0] : 0;
    block.position[i][1] = quarter ? centres[i][1] : 0;
    block.size[i][0] = block.size[i][1] = quarter ? 1.0f : 2.0f;
    for (int k = 0; k < 3; ++k)
      block.colour[i][k] = quarter ? float(colours[i] >> (8 * k) & 0xFF) / 255 : 1.0f;
    block.rotationDepthOpacityId[i][2] = 1.0f;
  }
  buffer->Set(block);
  StdoutCapture quiet;
  program->SetConstantBuffer("SpriteInstanceTransforms", buffer);
  // The mesh carries sixteen copies, but only four are drawn, so just slots 0 to 3 reach the
  // target.
  RefC<DX10ImmutableMeshC> quad = Quad(program, {kPosition4, kCornerInstance3}, 16);
  std::vector<uint32_t> px = DrawInto(program, quad, 4);
  EXPECT_EQ(quiet.Text(), "");
  // The index is two for the lower half plus one for the right half. Read-back row 0 is the top,
  // so the slot centred at (-0.5, 0.5) is the red top-left.
  for (unsigned y = 0; y < kSize; ++y)
    for (unsigned x = 0; x < kSize; ++x)
      EXPECT_EQ(px[y * kSize + x], colours[(y >= kSize / 2) * 2 + (x >= kSize / 2)])
          << x << ", " << y;
  StdoutCapture out;
  // Seventeen exceeds the sixteen copies the mesh was built with, and the report gives both
  // numbers.
  quad->DrawInstanced(program, 17, 1);
  EXPECT_EQ(out.Text(), ErrorText("DX10MeshC::DrawInstanced",
                                  " call to DX10MeshC::DrawInstanced() passed number of "
                                  "instances that was too damn high! Max: 16   Passed: 17"));
  DropMesh(quad);
  DropBuffer(buffer);
}

// Each row: a call on a constant buffer or on the effect's binding, and what it prints.
TEST_F(EffectTest, ConstantBufferMisuseIsReported) {
  // Built directly and never created, so every call on it takes the not-initialized path. Its
  // reference wraps a stack object that the test never deletes.
  DX10ConstantBufferC<CustomBatchStructC> uncreated;
  RefC<ConstantBufferC> uncreatedRef(&uncreated);
  RefC<ConstantBufferTypedC<CustomBatchStructC>> created;
  {
    StdoutCapture quiet;
    created = ConstantBuffFactoryC::Create<CustomBatchStructC>();
  }
  // The same text appears both from a direct GetBufferObject and inside the effect's binding
  // report.
  const std::string notCreated =
      ErrorText("DX10ConstantBufferC<struct CustomBatchStructC>::GetBufferObject",
                " called DX10ConstantBufferC::GetBufferObject() on constant buffer that was "
                "not initialized!");
  struct Case {
    std::function<void()> call;
    std::string printed;
  } cases[] = {
      {[&] { uncreated.Set(CustomBatchStructC{}); },
       ErrorText("DX10ConstantBufferC<struct CustomBatchStructC>::Set",
                 " called DX10ConstantBufferC::Set() on constant buffer that was not "
                 "initialized!")},
      {[&] { EXPECT_TRUE(uncreated.GetBufferObject().IsNull()); }, notCreated},
      {[&] { uncreated.Release(); },
       ErrorText("DX10ConstantBufferC<struct CustomBatchStructC>::Release",
                 " called DX10ConstantBufferC::Release() on constant buffer that was not "
                 "initialized!")},
      {[&] { created->Release(); },
       ErrorText("DX10ConstantBufferC<struct CustomBatchStructC>::Release",
                 " nothing called for DX10ConstantBufferC::Release() ")},
      // Still usable after its Release.
      {[&] { created->Set(CustomBatchStructC{}); }, ""},
      {[&] { effect.SetConstantBuffer("CustomInstanceTransforms", uncreatedRef); },
       notCreated +
           "ERROR: could not reteive constant buffer gpu object from command with "
           "CustomInstanceTransforms in effect: " +
           kEffectPath + "\n"},
      {[&] { effect.SetConstantBuffer("CustomInstanceTransforms", created); },
       "ERROR: could not reteive constant buffer CustomInstanceTransforms in effect: " +
           kEffectPath + "\n"},
      {[&] { effect.SetConstantBuffer("SpriteInstanceTransforms", created); }, ""},
  };
  // Rows run in order and share both buffers, so the row that Sets after Release depends on the
  // row before it.
  int row = 0;
  for (const Case& c : cases) {
    StdoutCapture out;
    c.call();
    EXPECT_EQ(out.Text(), c.printed) << "row " << row++;
  }
  // Release on the created buffer printed "nothing called", and it still counts as created; the
  // uncreated one never became created.
  EXPECT_TRUE(created->IsCreated());
  EXPECT_FALSE(uncreated.IsCreated());
  DropBuffer(created);
}

TEST_F(EffectTest, ASecondLoadIsRefusedAndTheFirstEffectKept) {
  struct Case {
    std::function<void()> load;
    const char* method;
  } cases[] = {
      {[&] { effect.LoadFromFile("other.fx"); }, "DX10EffectC::LoadFromFile"},
      {[&] { effect.LoadFromPrecompiled("other.fx"); }, "DX10EffectC::LoadFromPrecompiled"},
  };
  // The first effect's pointer is kept to show that neither refused load replaces it.
  fx::Effect* first = effect.GetApiEffect().GetPtr();
  for (const Case& c : cases) {
    StdoutCapture out;
    c.load();
    // The report's tail is the same for both methods; only the ErrorText prefix names the method
    // that was called.
    EXPECT_EQ(out.Text(), ErrorText(c.method,
                                    " shader already initialized! Tried to load: "
                                    "other.fx in DX10ShaderC::LoadFromFile"));
    EXPECT_EQ(effect.GetApiEffect().GetPtr(), first);
    EXPECT_EQ(effect.GetFileName(), kEffectPath);
  }
}

TEST_F(EffectTest, LoadFailuresLeaveTheEffectUnloaded) {
  // The work directory is temporary, so the relative file names below are written and read there.
  vptest::TempWorkDir dir;
  std::ofstream("bad_format.fx") << "scalar a\nbogus words\n";
  std::ofstream("bad_stage.fx") << "technique Broken\npass 0\nvertex\nvoid main() { }\nend\n"
                                   "fragment\nvoid main() { this is not glsl; }\nend\n";
  // Follows the "shader loading for:" line whenever no compiler text is available, and the real
  // cause is printed after it.
  const std::string empty = " failed but error string was empty, DX device was probably null\n";
  struct Case {
    std::function<void(DX10EffectC&)> load;
    std::string printedStart;  // the whole text when no compiler text follows
    std::string compilerText;  // a pattern the compiler's text must match
  } cases[] = {
      {[](DX10EffectC& e) { e.LoadFromFile("bad_format.fx"); },
       "\t\tFAILED to create d3dxEffect\nbad_format.fx(2): error: unknown directive 'bogus'\n", ""},
      // The driver's message carries the line of the file.
      {[](DX10EffectC& e) { e.LoadFromFile("bad_stage.fx"); },
       "\t\tFAILED to create d3dxEffect\nbad_stage.fx: technique 'Broken' pass 0: ",
       "(:7\\(|\\(7\\))"},
      // Without a compiler's text the fixed line stands, and what went wrong follows it.
      {[](DX10EffectC& e) { e.LoadFromFile("missing.fx"); },
       "ERROR: shader loading for:missing.fx" + empty + "missing.fx: the file cannot be opened\n",
       ""},
      {[](DX10EffectC& e) { e.LoadFromPrecompiled("missing.fxo"); },
       "ERROR: shader loading for:missing.fxo" + empty + "missing.fxo: the file cannot be opened\n",
       ""},
      {[](DX10EffectC& e) { e.LoadFromPrecompiled("bad_format.fx"); },
       "ERROR: shader loading for:bad_format.fx" + empty +
           "bad_format.fx(2): error: unknown directive 'bogus'\n",
       ""},
      {[](DX10EffectC& e) { e.LoadFromPrecompiled("bad_stage.fx"); },
       "ERROR: shader loading for:bad_stage.fx" + empty +
           "bad_stage.fx: technique 'Broken' pass 0: ",
       "(:7\\(|\\(7\\))"},
  };
  int row = 0;
  for (const Case& c : cases) {
    // A fresh effect per row, because the fixture's loaded effect would refuse any second load.
    DX10EffectC failed;
    StdoutCapture out;
    c.load(failed);
    std::string text = out.Text();
    if (c.compilerText.empty()) {
      EXPECT_EQ(text, c.printedStart) << "row " << row;
    } else {
      EXPECT_EQ(text.substr(0, c.printedStart.size()), c.printedStart) << "row " << row;
      EXPECT_TRUE(std::regex_search(text, std::regex(c.compilerText))) << text;
    }
    // After a failed load the effect holds nothing, and the later lookup's report names an empty
    // file.
    EXPECT_TRUE(failed.GetApiEffect().IsNull());
    StdoutCapture later;
    EXPECT_TRUE(failed.GetGpuProgram("Gradient", 0).IsNull());
    EXPECT_EQ(later.Text(), ErrorText("DX10EffectC::CreateGpuProgram",
                                      " technique: 'Gradient' not found in effect:  during call "
                                      "to DX10EffectC::CreateGpuProgram"));
    ++row;
  }
}

TEST_F(EffectTest, BothLoadPathsReadTheSameText) {
  DX10EffectC precompiled;
  StdoutCapture out;
  // Loading the fixture's own file through the precompiled path must yield a working Solid
  // program.
  precompiled.LoadFromPrecompiled(kEffectPath);
  RefC<GpuProgramC> solid = precompiled.GetGpuProgram("Solid", 0);
  EXPECT_EQ(out.Text(), "");
  ASSERT_FALSE(solid.IsNull());
  RefC<DX10ImmutableMeshC> quad = Quad(solid, {kPosition4});
  solid->GetVector4Handle("colMul")->Set(Vector4{0, 0, 1, 1});
  // colMul's blue alone gives opaque blue.
  EXPECT_EQ(DrawInto(solid, quad)[0], Rgba(0, 0, 255));
  DropMesh(quad);
  // Releasing the effect's programs prints per-program reports, which are discarded here.
  StdoutCapture quiet;
  precompiled.Release();
}

TEST_F(EffectTest, AnEmptyFileIsAnEmptyEffectThroughEitherPath) {
  vptest::TempWorkDir dir;
  std::ofstream("empty.fx").close();
  // Loops over both load methods through member pointers, with a new effect each time.
  for (auto load : {&DX10EffectC::LoadFromFile, &DX10EffectC::LoadFromPrecompiled}) {
    DX10EffectC empty;
    StdoutCapture out;
    (empty.*load)("empty.fx");
    // An empty file still yields an API effect; the captured text is shown only if it does not.
    EXPECT_FALSE(empty.GetApiEffect().IsNull()) << out.Text();
    empty.Release();
  }
}

TEST_F(EffectTest, ReleaseFreesTheProgramsOnceAndLeavesNoEffect) {
  Program("Gradient");
  Program("Solid", 1);
  StdoutCapture out;
  // Two programs were created, so Release prints the nothing-freed report exactly twice, once per
  // program.
  effect.Release();
  const std::string freesNothing =
      ErrorText("ResourceC::Release",
                " nothing called for ResourceC::Release()! Resource was of a type with no dynamic "
                "allocation!");
  EXPECT_EQ(out.Text(), freesNothing + freesNothing);
  EXPECT_TRUE(effect.GetApiEffect().IsNull());
  StdoutCapture again;
  // A second Release finds nothing loaded and reports it; TearDown then skips, because the API
  // effect is already null.
  effect.Release();
  EXPECT_EQ(again.Text(), ErrorText("DX10EffectC::Release",
                                    " shader was not initialized! Tried to Delete empty shader "
                                    "in DX10ShaderC::Release()"));
}

}  // namespace
