// The effect format and store on a headless device: every format fault names its line, a valid
// file gives its techniques, passes and input signatures by either load path, and values are
// written only within their kind and size.

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/fx/effect_file.h"
#include "tests/support/headless.h"
#include "tests/support/test_support.h"

namespace {

using gpu::Result;
using vptest::GpuRef;

// A pass body that compiles.
const std::string kStages =
    "vertex\nvoid main() { gl_Position = vec4(0.0); }\nend\n"
    "fragment\nout vec4 r;\nvoid main() { r = vec4(1.0); }\nend\n";

// Fixture for every test here that needs a device: each test gets its own headless GL device and
// its own temporary working directory, and Compile writes its text into that directory as "t.fx".
class EffectFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP inside SetUp skips the test body, so machines without a GL context report these
    // tests as skipped instead of failed.
    if (!gpu_.Create()) GTEST_SKIP() << "no GL context can be made here";
  }
  // Compiles `text` as "t.fx"; the compiler's text in errors.
  Result Compile(const std::string& text, GpuRef<fx::Effect>& out, std::string* errors) {
    // The unnamed ofstream is destroyed at the end of this statement, which flushes and closes the
    // file before CreateEffectFromFile opens it. Each call replaces the previous "t.fx".
    std::ofstream("t.fx") << text;
    return fx::CreateEffectFromFile("t.fx", gpu_.device, out.Out(), errors);
  }

  // A quad's vertex buffer of the four corners given and its two triangles' index buffer.
  bool MakeQuad(const void* corners, size_t bytes, GpuRef<gpu::Buffer>& vertices,
                GpuRef<gpu::Buffer>& indexBuffer) {
    // Callers give the corners in the order top-left, top-right, bottom-left, bottom-right. The
    // triangles (0,1,2) and (1,3,2) share the diagonal 1–2 and wind the same way, so together they
    // cover the whole quad.
    const uint16_t indices[6] = {0, 1, 2, 1, 3, 2};
    // The && makes the index buffer only after the vertex buffer succeeded. A failure in either
    // gives false, which the callers ASSERT on.
    return gpu_.device->CreateBuffer({bytes, gpu::Usage::kImmutable, gpu::kBindVertexBuffer},
                                     corners, vertices.Out()) == Result::kOk &&
           gpu_.device->CreateBuffer(
               {sizeof indices, gpu::Usage::kImmutable, gpu::kBindIndexBuffer}, indices,
               indexBuffer.Out()) == Result::kOk;
  }

  vptest::HeadlessGpu gpu_;
  // Declared after gpu_, so it is destroyed before the device.
  vptest::TempWorkDir dir_;
};

// Each malformed text must fail the same way on both entry points, with the device and with the
// parser alone. The expected string is the full error text, so the order, wording and 1-based line
// numbers all count. A fault that is only known later, such as a technique with no pass, is
// reported after the inner faults but names the line where the technique opened.
TEST_F(EffectFileTest, FormatFaultsNameTheirLine) {
  std::string sixteenTextures;
  for (int i = 0; i < 16; ++i) sixteenTextures += "texture t" + std::to_string(i) + "\n";
  struct Case {
    std::string text;
    std::string errors;
  } cases[] = {
      {"# comment\n\nbogus words\n", "t.fx(3): error: unknown directive 'bogus'\n"},
      {"scalar\n", "t.fx(1): error: expected 'scalar NAME'\n"},
      {"scalar 2x\n", "t.fx(1): error: '2x' is not a name\n"},
      {"scalar a\ncbuffer a\nend\n", "t.fx(2): error: 'a' is declared twice\n"},
      {"pass 0\n", "t.fx(1): error: 'pass' outside a technique\n"},
      {"vertex\nend\n", "t.fx(1): error: 'vertex' outside a pass\n"},
      {"technique T\npass 1\n",
       "t.fx(2): error: passes must be numbered 0, 1, 2... in order; expected pass 0\n"
       "t.fx(1): error: technique 'T' has no pass\n"},
      {"technique T\npass 0\n" + kStages + "technique T\npass 0\n" + kStages,
       "t.fx(10): error: technique 'T' is declared twice\n"},
      {"technique T\npass 0\nvertex\nvoid main() {}\n",
       "t.fx(3): error: block 'vertex' has no 'end'\n"
       "t.fx(2): error: a pass needs a vertex and a fragment stage\n"},
      {"technique T\npass 0\nblend sometimes\n" + kStages,
       "t.fx(3): error: unknown blend mode 'sometimes'\n"},
      {"technique T\npass 0\nblend none first\n" + kStages + "pass 1\nblend alpha last\n" + kStages,
       "t.fx(3): error: 'blend none' takes no 'first'\n"
       "t.fx(12): error: expected 'blend none|alpha|premultiplied|additive [first]'\n"},
      {"texture a\ntechnique T\npass 0\nsampler b point clamp\nsampler a bilinear clamp\n" +
           kStages,
       "t.fx(5): error: expected 'sampler TEXTURE point|linear clamp|wrap'\n"
       "t.fx(3): error: sampler for 'b', which is no texture\n"},
      {"technique T\npass 0\ninput vec4 POSITION1\ninput vec4 TEXTURE8\ninput mat4 NORMAL0\n"
       "input vec2 TEXTURE3\ninput vec2 TEXTURE3\n" +
           kStages,
       "t.fx(3): error: 'POSITION1' is not a known semantic with its index\n"
       "t.fx(4): error: 'TEXTURE8' is not a known semantic with its index\n"
       "t.fx(5): error: input type must be float, vec2, vec3 or vec4\n"
       "t.fx(7): error: input 'TEXTURE3' is read twice\n"},
      {sixteenTextures, "t.fx(16): error: more than 15 textures\n"},
  };
  for (const Case& c : cases) {
    GpuRef<fx::Effect> effect;
    std::string errors;
    // A failed compile must leave the out reference empty, not a half-built effect.
    EXPECT_EQ(Compile(c.text, effect, &errors), Result::kFail) << c.text;
    EXPECT_EQ(effect.get(), nullptr);
    EXPECT_EQ(errors, c.errors) << c.text;
    std::string parsed;
    // ParseEffectText takes no device, so matching its text shows that every format check runs
    // before any GPU work.
    EXPECT_FALSE(fx::ParseEffectText(c.text, "t.fx", &parsed)) << c.text;
    EXPECT_EQ(parsed, c.errors) << c.text;
  }
}

TEST_F(EffectFileTest, NothingToCompileLeavesNoText) {
  GpuRef<fx::Effect> effect;
  // Starts non-empty, so the test can see that both failures below reset it to "" rather than
  // leave it as it was.
  std::string errors = "stale";
  EXPECT_EQ(fx::CreateEffectFromFile("absent.fx", gpu_.device, effect.Out(), &errors),
            Result::kFileNotFound);
  EXPECT_EQ(errors, "");
  // The file exists and is valid, so the kInvalidArg below can only come from the null device.
  std::ofstream("t.fx") << "scalar a\n";
  EXPECT_EQ(fx::CreateEffectFromFile("t.fx", nullptr, effect.Out(), &errors), Result::kInvalidArg);
  EXPECT_EQ(errors, "");
  EXPECT_EQ(effect.get(), nullptr);
}

TEST_F(EffectFileTest, BothPathsGiveTechniquesPassesAndSignatures) {
  // Technique One has two passes; pass 1 is additive and reads POSITION0 then TEXTURE3. The
  // cbuffer member `rows` must not become a top-level variable.
  const std::string text =
      "vector3 tint\ntexture image\ncbuffer Block\n  vec4 rows[2];\nend\n"
      "technique One\npass 0\n" +
      kStages +
      "pass 1\nblend additive\ninput vec4 POSITION0\n"
      "input vec2 TEXTURE3\n" +
      kStages + "technique Two\npass 0\n" + kStages;
  GpuRef<fx::Effect> fromFile, fromMemory;
  std::string errors;
  ASSERT_EQ(Compile(text, fromFile, &errors), Result::kOk) << errors;
  ASSERT_EQ(fx::CreateEffectFromMemory(text.data(), text.size(), gpu_.device, fromMemory.Out()),
            Result::kOk);
  // The file path and the memory path are checked by the same assertions, so they must build the
  // same structure.
  for (fx::Effect* effect : {fromFile.get(), fromMemory.get()}) {
    EXPECT_EQ(effect->TechniqueCount(), 2u);
    fx::Technique* one = effect->GetTechniqueByName("One");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->PassCount(), 2u);
    // An index equal to PassCount gives nullptr instead of failing.
    EXPECT_EQ(one->GetPassByIndex(2), nullptr);
    fx::Pass* pass = one->GetPassByIndex(1);
    EXPECT_EQ(pass->Blend(), fx::BlendMode::kAdditive);
    // The input signature keeps declaration order: entry 0 is POSITION0 and entry 1 is TEXTURE3.
    ASSERT_EQ(pass->InputSignature().size(), 2u);
    EXPECT_EQ(pass->InputSignature()[1].semantic, "TEXTURE");
    EXPECT_EQ(pass->InputSignature()[1].index, 3u);
    EXPECT_EQ(pass->Apply(), Result::kOk);
    EXPECT_EQ(effect->GetTechniqueByName("Three"), nullptr);
    EXPECT_EQ(effect->GetVariableByName("tint")->Kind(), fx::VariableKind::kVector3);
    EXPECT_EQ(effect->GetVariableByName("rows"), nullptr);
    EXPECT_NE(effect->GetConstantBufferByName("Block"), nullptr);
    // Variables and constant buffers are looked up separately, so the scalar name "tint" finds no
    // buffer.
    EXPECT_EQ(effect->GetConstantBufferByName("tint"), nullptr);
  }
  // A null pointer with a non-zero size is refused. The same null pointer with size 0 is accepted
  // below as an empty effect.
  EXPECT_EQ(fx::CreateEffectFromMemory(nullptr, 4, gpu_.device, fromMemory.Out()),
            Result::kInvalidArg);

  // An empty effect reads the same both ways: valid, with nothing in it.
  ASSERT_EQ(Compile("", fromFile, &errors), Result::kOk);
  ASSERT_EQ(fx::CreateEffectFromMemory(nullptr, 0, gpu_.device, fromMemory.Out()), Result::kOk);
  EXPECT_EQ(fromFile->TechniqueCount(), 0u);
  EXPECT_EQ(fromMemory->TechniqueCount(), 0u);
}

// A constant buffer is declared only in the stages that read it, by a member's name or through
// the shared code: a std140 block is active wherever it is declared, and the driver takes each
// new binding of it as new state for every such stage. A block read by a member (or by the shared
// code) still works where it is read; one that no code names, or that only a longer name
// contains, is not declared at all.
TEST_F(EffectFileTest, StagesDeclareOnlyTheBlocksTheyRead) {
  // Moves is read in the vertex stage through `offsets`. Tints is read in the fragment stage
  // through `tint`, while its other members go unused. Common is reached only through `scale`
  // inside the shared function Scaled, which only the fragment stage calls. Unread's only member,
  // `tintx`, appears in no code at all.
  const std::string text =
      "cbuffer Moves\n  vec4 offsets[4];\nend\n"
      "cbuffer Tints\n  vec4 tint, shade;\n  vec4 extra[2];\nend\n"
      "cbuffer Common\n  vec4 scale;\nend\n"
      "cbuffer Unread\n  vec4 tintx;\nend\n"
      "shared\nvec4 Scaled(vec4 v) { return v * scale; }\nend\n"
      "technique T\npass 0\ninput vec4 POSITION0\n"
      "vertex\nvoid main() { gl_Position = POSITION0 + offsets[gl_VertexID & 3]; }\nend\n"
      "fragment\nout vec4 r;\nvoid main() { r = Scaled(tint); }\nend\n";
  GpuRef<fx::Effect> effect;
  std::string errors;
  ASSERT_EQ(Compile(text, effect, &errors), Result::kOk) << errors;
  // The chain assumes technique T and pass 0 exist; the ASSERT above guarantees a successful
  // compile.
  const GLuint program = effect->GetTechniqueByName("T")->GetPassByIndex(0)->GetProgram()->GlName();
  ASSERT_NE(program, 0u);
  struct Row {
    const char* block;
    bool vertex, fragment;
  } rows[] = {{"Moves", true, false}, {"Tints", false, true}, {"Common", false, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.block);
    // GL_INVALID_INDEX here would mean the linker found no active block by this name.
    const GLuint index = glGetUniformBlockIndex(program, row.block);
    ASSERT_NE(index, GL_INVALID_INDEX);
    GLint vertex = -1, fragment = -1;
    // The REFERENCED_BY queries write a non-zero value when that stage uses the block. The -1
    // starting values make a query that writes nothing show up as a mismatch.
    glGetActiveUniformBlockiv(program, index, GL_UNIFORM_BLOCK_REFERENCED_BY_VERTEX_SHADER,
                              &vertex);
    glGetActiveUniformBlockiv(program, index, GL_UNIFORM_BLOCK_REFERENCED_BY_FRAGMENT_SHADER,
                              &fragment);
    EXPECT_EQ(vertex != 0, row.vertex);
    EXPECT_EQ(fragment != 0, row.fragment);
  }
  // Unread must be missing from the linked program entirely, not merely unreferenced.
  EXPECT_EQ(glGetUniformBlockIndex(program, "Unread"), GL_INVALID_INDEX) << "declared";
}

// Each row: the pass's sampler line for a two-texel texture (red, blue) drawn with u running
// 0..2 over eight columns, and the red of each column. Both load paths: from memory the program
// is linked, and its textures and variables found, only when first used, after the values were set.
TEST_F(EffectFileTest, PassesSampleWithTheirOwnSamplerStates) {
  struct Case {
    std::string sampler;
    std::vector<int> reds;  // -1: a mix of both texels
  } cases[] = {
      {"sampler image point wrap\n", {255, 255, 0, 0, 255, 255, 0, 0}},
      {"sampler image point clamp\n", {255, 255, 0, 0, 0, 0, 0, 0}},
      {"sampler image linear clamp\n", {255, -1, -1, 0, 0, 0, 0, 0}},
  };
  gpu::Device* device = gpu_.device;
  // Two RGBA8 texels stored as 32-bit words. The red channel is in the low byte, which is also how
  // the readback below extracts red.
  const uint32_t texels[2] = {0xFF0000FF, 0xFFFF0000};
  GpuRef<gpu::Texture> texture;
  GpuRef<gpu::ShaderResourceView> view;
  gpu::TextureDesc desc{2, 1, gpu::Format::kRGBA8UNorm, gpu::Usage::kImmutable,
                        gpu::kBindShaderResource};
  // 8 bytes for the single row: two texels of 4 bytes each.
  gpu::ImageData data{texels, 8};
  ASSERT_EQ(device->CreateTexture2D(desc, &data, texture.Out()), Result::kOk);
  ASSERT_EQ(device->CreateShaderResourceView(texture, view.Out()), Result::kOk);
  gpu::TextureDesc targetDesc{vptest::HeadlessGpu::kSize, vptest::HeadlessGpu::kSize,
                              gpu::Format::kRGBA8UNorm, gpu::Usage::kDefault,
                              gpu::kBindRenderTarget};
  GpuRef<gpu::Texture> target;
  GpuRef<gpu::RenderTargetView> targetView;
  ASSERT_EQ(device->CreateTexture2D(targetDesc, nullptr, target.Out()), Result::kOk);
  ASSERT_EQ(device->CreateRenderTargetView(target, targetView.Out()), Result::kOk);
  // A full-target quad: x, y, u, v per corner.
  const float corners[4][4] = {{-1, 1, 0, 0}, {1, 1, 2, 0}, {-1, -1, 0, 1}, {1, -1, 2, 1}};
  GpuRef<gpu::Buffer> vertices, indexBuffer;
  ASSERT_TRUE(MakeQuad(corners, sizeof corners, vertices, indexBuffer));
  // With eight columns, column x samples u = (x + 0.5) / 4. Column 4 samples u = 1.125: wrap
  // brings that back to 0.125 and red, while clamp holds it at the blue texel. With linear
  // filtering, columns 1 and 2 (u = 0.375 and 0.625) fall between the two texel centres and mix
  // them.
  for (const Case& c : cases) {
    for (bool fromMemory : {false, true}) {
      GpuRef<fx::Effect> effect;
      std::string errors;
      // `other` is declared first and never read. The sampler line names `image`, so the expected
      // reds come out only if that sampler is attached to `image` itself.
      const std::string text = "texture other\nvector4 tint\ntexture image\ntechnique T\npass 0\n" +
                               c.sampler +
                               "input vec2 POSITION0\ninput vec2 TEXTURE0\n"
                               "vertex\nout vec2 uv;\nvoid main() { gl_Position = vec4(POSITION0,"
                               " 0.5, 1.0); uv = TEXTURE0; }\nend\nfragment\nin vec2 uv;\n"
                               "out vec4 r;\nvoid main() { r = texture(image, uv) * tint; }\nend\n";
      if (fromMemory) {
        ASSERT_EQ(fx::CreateEffectFromMemory(text.data(), text.size(), device, effect.Out()),
                  Result::kOk);
      } else {
        ASSERT_EQ(Compile(text, effect, &errors), Result::kOk) << errors;
      }
      // The tint is set to white so the sampled texel passes through unchanged. It is set before
      // Apply on purpose: on the memory path the variables are found only at first use.
      const float white[4] = {1, 1, 1, 1};
      ASSERT_EQ(effect->GetVariableByName("tint")->SetRawValue(white, 0, sizeof white),
                Result::kOk);
      fx::Pass* pass = effect->GetTechniqueByName("T")->GetPassByIndex(0);
      GpuRef<gpu::InputLayout> layout;
      // The element offsets 0 and 8 match each corner's row of x, y, u, v. The stride of 16 bytes
      // is given to SetVertexBuffer below.
      ASSERT_EQ(device->CreateInputLayout({{"POSITION", 0, gpu::ElementFormat::kFloat2, 0},
                                           {"TEXTURE", 0, gpu::ElementFormat::kFloat2, 8}},
                                          pass->GetProgram(), layout.Out()),
                Result::kOk);
      ASSERT_EQ(effect->GetVariableByName("image")->SetResource(view), Result::kOk);
      gpu::RenderTargetView* views[] = {targetView};
      device->SetRenderTargets(1, views, nullptr);
      device->SetViewport({0, 0, vptest::HeadlessGpu::kSize, vptest::HeadlessGpu::kSize, 0, 1});
      device->SetInputLayout(layout);
      device->SetVertexBuffer(vertices, 16, 0);
      device->SetIndexBuffer(indexBuffer, gpu::IndexFormat::kUInt16, 0);
      // Apply comes after the resources and values are set and before the draw, since it is where
      // a pass built from memory first links.
      ASSERT_EQ(pass->Apply(), Result::kOk);
      device->DrawIndexed(6, 0, 0);
      std::vector<uint32_t> px = gpu_.Pixels(target);
      for (size_t x = 0; x < c.reds.size(); ++x) {
        int red = int(px[x] & 0xFF);
        if (c.reds[x] < 0) {
          EXPECT_GT(red, 5) << c.sampler << "column " << x;
          EXPECT_LT(red, 250) << c.sampler << "column " << x;
        } else {
          EXPECT_NEAR(red, c.reds[x], 1) << c.sampler << "column " << x;
        }
      }
      // Unbinds the layout before `layout` goes out of scope at the end of this iteration, so the
      // next draw starts with no layout bound.
      device->SetInputLayout(nullptr);
    }
  }
}

// "first" leaves every colour target but the first unblended, and the next pass that blends
// them all does so again; "premultiplied" takes the colour as already multiplied by its alpha.
TEST_F(EffectFileTest, BlendModesWeighTheFragmentAndTheTarget) {
  gpu::Device* device = gpu_.device;
  const int size = vptest::HeadlessGpu::kSize;
  GpuRef<gpu::Texture> targets[2];
  GpuRef<gpu::RenderTargetView> views[2];
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(device->CreateTexture2D({unsigned(size), unsigned(size), gpu::Format::kRGBA8UNorm,
                                       gpu::Usage::kDefault, gpu::kBindRenderTarget},
                                      nullptr, targets[i].Out()),
              Result::kOk);
    ASSERT_EQ(device->CreateRenderTargetView(targets[i], views[i].Out()), Result::kOk);
  }
  // Only x and y per corner, hence the 8-byte stride below.
  const float corners[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
  GpuRef<gpu::Buffer> vertices, indexBuffer;
  ASSERT_TRUE(MakeQuad(corners, sizeof corners, vertices, indexBuffer));
  // Half-transparent red into both targets, over blue.
  const std::string stages =
      "input vec2 POSITION0\nvertex\nvoid main() { gl_Position = vec4(POSITION0, 0.5, 1.0); }\n"
      "end\nfragment\nlayout(location = 0) out vec4 a;\nlayout(location = 1) out vec4 b;\n"
      "void main() { a = vec4(1.0, 0.0, 0.0, 0.5); b = a; }\nend\n";
  GpuRef<fx::Effect> effect;
  std::string errors;
  ASSERT_EQ(Compile("technique First\npass 0\nblend alpha first\n" + stages +
                        "technique All\npass 0\nblend alpha\n" + stages +
                        "technique Premultiplied\npass 0\nblend premultiplied\n" + stages,
                    effect, &errors),
            Result::kOk)
      << errors;
  // ABGR words: red 1 weighted by 0.5 or taken whole, over blue weighted by 0.5.
  const uint32_t blended = 0xFF800080, unblended = 0x800000FF, premultiplied = 0xFF8000FF;
  const struct Case {
    const char* technique;
    uint32_t first, second;
  } cases[] = {{"First", blended, unblended},
               {"All", blended, blended},
               {"Premultiplied", premultiplied, premultiplied}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.technique);
    fx::Pass* pass = effect->GetTechniqueByName(c.technique)->GetPassByIndex(0);
    // Only the "blend alpha first" pass should report that it blends the first target alone.
    EXPECT_EQ(pass->BlendsFirstTargetOnly(), c.second == unblended);
    GpuRef<gpu::InputLayout> layout;
    ASSERT_EQ(device->CreateInputLayout({{"POSITION", 0, gpu::ElementFormat::kFloat2, 0}},
                                        pass->GetProgram(), layout.Out()),
              Result::kOk);
    const float blue[4] = {0, 0, 1, 1};
    gpu::RenderTargetView* bound[] = {views[0], views[1]};
    device->SetRenderTargets(2, bound, nullptr);
    // Both targets are cleared to blue for every case, so each case blends over the same colour
    // regardless of what the previous case drew.
    for (gpu::RenderTargetView* view : bound) device->ClearRenderTargetView(view, blue);
    device->SetViewport({0, 0, unsigned(size), unsigned(size), 0, 1});
    device->SetInputLayout(layout);
    device->SetVertexBuffer(vertices, 8, 0);
    device->SetIndexBuffer(indexBuffer, gpu::IndexFormat::kUInt16, 0);
    ASSERT_EQ(pass->Apply(), Result::kOk);
    device->DrawIndexed(6, 0, 0);
    // Allows each 8-bit channel to be off by one. The expected values are halves of 255, and
    // drivers may round them either way.
    const auto near = [](uint32_t a, uint32_t b) {
      for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 1) return false;
      return true;
    };
    EXPECT_TRUE(near(gpu_.Pixels(targets[0])[0], c.first))
        << std::hex << gpu_.Pixels(targets[0])[0];
    EXPECT_TRUE(near(gpu_.Pixels(targets[1])[0], c.second))
        << std::hex << gpu_.Pixels(targets[1])[0];
    device->SetInputLayout(nullptr);
  }
}

// Stages that compile but do not link: from a file the load fails with the driver's words, from
// memory the effect loads and the pass fails when applied, every time.
TEST_F(EffectFileTest, ALinkFailureShowsAtLoadFromAFileAndAtFirstUseFromMemory) {
  // Both stages compile, but the fragment stage defines paint() and no main(), so the program can
  // only fail when it links.
  const std::string text =
      "technique T\npass 0\nvertex\nvoid main() { gl_Position = vec4(0.0); }\nend\n"
      "fragment\nout vec4 r;\nvoid paint() { r = vec4(1.0); }\nend\n";
  GpuRef<fx::Effect> effect;
  std::string errors;
  EXPECT_EQ(Compile(text, effect, &errors), Result::kFail);
  // rfind with position 0 works as a starts-with check. The size check below then requires the
  // driver's own log text to follow the prefix.
  EXPECT_EQ(errors.rfind("t.fx: technique 'T' pass 0: ", 0), 0u) << errors;
  EXPECT_GT(errors.size(), std::string("t.fx: technique 'T' pass 0: \n").size());
  // The memory path links nothing at load time, so the same text loads without error.
  ASSERT_EQ(fx::CreateEffectFromMemory(text.data(), text.size(), gpu_.device, effect.Out()),
            Result::kOk);
  fx::Pass* pass = effect->GetTechniqueByName("T")->GetPassByIndex(0);
  EXPECT_EQ(pass->Apply(), Result::kFail);
  // A second Apply must fail again rather than keep a program that failed to link.
  EXPECT_EQ(pass->Apply(), Result::kFail);
}

// Each semantic has a fixed attribute location. TEXTURE indexes 0 to 7 take locations 6 to 13;
// TEXTURE8, POSITION with any index other than 0, and the unknown name TEXCOORD all give -1.
TEST(EffectSemanticsTest, EverySemanticHasItsOwnLocation) {
  struct Case {
    const char* semantic;
    unsigned index;
    int location;
  } cases[] = {{"POSITION", 0, 0},  {"NORMAL", 0, 1},    {"TANGENT", 0, 2},  {"COLOR", 0, 3},
               {"POSITIONT", 0, 4}, {"PSIZE", 0, 5},     {"TEXTURE", 0, 6},  {"TEXTURE", 7, 13},
               {"TEXTURE", 8, -1},  {"POSITION", 1, -1}, {"TEXCOORD", 0, -1}};
  for (const Case& c : cases)
    EXPECT_EQ(fx::AttributeLocation(c.semantic, c.index), c.location) << c.semantic << c.index;
}

// Each row: a write into one variable of the store and what it answers.
TEST_F(EffectFileTest, ValuesAreWrittenOnlyWithinTheirKindAndSize) {
  GpuRef<fx::Effect> effect;
  std::string errors;
  ASSERT_EQ(Compile("matrix m\nvector4 v4\nvector3 v3\nscalar s\ntexture t\n", effect, &errors),
            Result::kOk)
      << errors;
  // Sixteen zero floats make 64 bytes, which covers the largest write in the table, the whole
  // matrix.
  const float data[16] = {};
  struct Case {
    const char* variable;
    size_t offset, size;
    Result result;
  } cases[] = {
      {"m", 0, 64, Result::kOk},
      {"m", 4, 64, Result::kInvalidArg},
      {"v4", 0, 16, Result::kOk},
      {"v3", 0, 16, Result::kInvalidArg},
      {"v3", 8, 4, Result::kOk},
      {"v3", 12, 4, Result::kInvalidArg},
      {"s", 0, 4, Result::kOk},
      {"s", 0, 8, Result::kInvalidArg},
      {"s", size_t(-1), 2, Result::kInvalidArg},
      {"t", 0, 4, Result::kInvalidCall},
  };
  // Sizes are in bytes: the matrix holds 64, v3 holds 12 and s holds 4. So offset 4 with size 64
  // ends at 68 and is refused, and v3 at offset 12 is refused even with size 4. For s at offset
  // size_t(-1) with size 2, offset + size wraps around to 1, which fits in 4 bytes, yet the write
  // must still be refused. A write that is out of range gives kInvalidArg, while a raw write to a
  // texture gives kInvalidCall.
  for (const Case& c : cases)
    EXPECT_EQ(effect->GetVariableByName(c.variable)->SetRawValue(data, c.offset, c.size), c.result)
        << c.variable << " at " << c.offset << " size " << c.size;
  // SetResource follows the same split the other way: refused with kInvalidCall on a scalar, and
  // accepted on a texture even with nullptr.
  EXPECT_EQ(effect->GetVariableByName("s")->SetResource(nullptr), Result::kInvalidCall);
  EXPECT_EQ(effect->GetVariableByName("t")->SetResource(nullptr), Result::kOk);
}

}  // namespace
