// The gpu layer against read-back: every Direct3D convention it promises, on both the GL 4.5
// path (clip control, direct state access) and the bare 3.3 path.

#include <epoxy/gl.h>

#include <array>
#include <cmath>

#include "tests/support/headless.h"

namespace {

using gpu::Result;
using vptest::GpuRef;
using vptest::HeadlessGpu;

constexpr int kSize = HeadlessGpu::kSize;
constexpr uint32_t kBlack = 0xFF000000, kRed = 0xFF0000FF, kGreen = 0xFF00FF00;

struct Vec4 {
  float x, y, z, w;
};

// World matrix and colour, as the shaders read them: row-major, row vectors.
struct Constants {
  std::array<float, 16> world{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  std::array<float, 4> colour{1, 0, 0, 1};
};

const char* kFlatVertex = R"(
layout(std140, row_major) uniform Constants { mat4 world; vec4 colour; };
in vec4 POSITION0;
void main() { gl_Position = POSITION0 * world; }
)";
const char* kFlatFragment = R"(
layout(std140, row_major) uniform Constants { mat4 world; vec4 colour; };
out vec4 result;
void main() { result = colour; }
)";

struct Target {
  GpuRef<gpu::Texture> texture;
  GpuRef<gpu::RenderTargetView> view;
};

// Axis-aligned quad in clip space, two clockwise triangles.
std::vector<Vec4> Quad(float left, float top, float right, float bottom, float z = 0.5f) {
  return {{left, top, z, 1},  {right, top, z, 1},    {left, bottom, z, 1},
          {right, top, z, 1}, {right, bottom, z, 1}, {left, bottom, z, 1}};
}

gpu::DepthStencilDesc NoDepth() {
  gpu::DepthStencilDesc d;
  d.depthEnable = false;
  return d;
}

class GpuTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (!gpu_.Create(GetParam())) GTEST_SKIP() << "no GL context can be made here";
    ASSERT_EQ(Dev()->CreateProgram(kFlatVertex, kFlatFragment, program_.Out()), Result::kOk);
    program_->BindConstantBlock("Constants", 0);
    gpu::BufferDesc desc{sizeof(Constants), gpu::Usage::kDynamic, gpu::kBindConstantBuffer};
    ASSERT_EQ(Dev()->CreateBuffer(desc, nullptr, constants_.Out()), Result::kOk);
    ASSERT_EQ(Dev()->CreateInputLayout({{"POSITION", 0, gpu::ElementFormat::kFloat4, 0}}, program_,
                                       layout_.Out()),
              Result::kOk);
    Dev()->SetViewport({0, 0, kSize, kSize, 0.0f, 1.0f});
    // The engine's own default: no culling, depth clip off.
    gpu::RasterizerDesc raster;
    raster.cullMode = gpu::CullMode::kNone;
    raster.depthClipEnable = false;
    ASSERT_EQ(Dev()->CreateRasterizerState(raster, rasterizer_.Out()), Result::kOk);
    Dev()->SetRasterizerState(rasterizer_);
  }

  gpu::Device* Dev() { return gpu_.device.get(); }

  // A target as made, before anything has used it.
  Target MakeUnusedTarget(gpu::Format format = gpu::Format::kRGBA8UNorm) {
    Target t;
    gpu::TextureDesc desc{kSize, kSize, format, gpu::Usage::kDefault,
                          gpu::kBindRenderTarget | gpu::kBindShaderResource};
    EXPECT_EQ(Dev()->CreateTexture2D(desc, nullptr, t.texture.Out()), Result::kOk);
    EXPECT_EQ(Dev()->CreateRenderTargetView(t.texture, t.view.Out()), Result::kOk);
    return t;
  }

  Target MakeTarget(gpu::Format format = gpu::Format::kRGBA8UNorm) {
    Target t = MakeUnusedTarget(format);
    const float black[4] = {0, 0, 0, 1};
    if (t.view.get() != nullptr) Dev()->ClearRenderTargetView(t.view, black);
    return t;
  }

  struct Depth {
    GpuRef<gpu::Texture> texture;
    GpuRef<gpu::DepthStencilView> view;
  };
  Depth MakeDepth() {
    Depth d;
    gpu::TextureDesc desc{kSize, kSize, gpu::Format::kD24UNormS8UInt, gpu::Usage::kDefault,
                          gpu::kBindDepthStencil};
    EXPECT_EQ(Dev()->CreateTexture2D(desc, nullptr, d.texture.Out()), Result::kOk);
    EXPECT_EQ(Dev()->CreateDepthStencilView(d.texture, d.view.Out()), Result::kOk);
    return d;
  }

  gpu::DepthStencilState* MakeState(const gpu::DepthStencilDesc& desc) {
    gpu::DepthStencilState* state = nullptr;
    EXPECT_EQ(Dev()->CreateDepthStencilState(desc, &state), Result::kOk);
    states_.emplace_back(state);
    return state;
  }

  void SetConstants(const Constants& c) {
    void* data = nullptr;
    ASSERT_EQ(Dev()->MapDiscard(constants_, &data), Result::kOk);
    std::memcpy(data, &c, sizeof c);
    Dev()->Unmap(constants_.get());
  }

  // A red quad over the top half of the target, and the check that column 3 shows it over
  // `below`.
  void DrawTopHalf(const Target& t) {
    gpu::RenderTargetView* views[] = {t.view};
    Dev()->SetRenderTargets(1, views, nullptr);
    Dev()->SetDepthStencilState(MakeState(NoDepth()), 0);
    Draw(Quad(-1, 1, 1, 0));
  }
  void ExpectTopHalf(gpu::Texture* texture, uint32_t below) {
    std::vector<uint32_t> px = Pixels(texture);
    for (int row = 0; row < kSize; ++row)
      EXPECT_EQ(px[row * kSize + 3], row < kSize / 2 ? kRed : below) << "row " << row;
  }

  // Draws the vertices in order with the flat program.
  void Draw(const std::vector<Vec4>& vertices, const Constants& c = {},
            gpu::Topology topology = gpu::Topology::kTriangleList) {
    SetConstants(c);
    Dev()->SetConstantBuffer(0, constants_);
    DrawWith(program_, layout_, vertices, topology);
  }

  // Draws the vertices in order with the program and layout given.
  void DrawWith(gpu::Program* program, gpu::InputLayout* layout, const std::vector<Vec4>& vertices,
                gpu::Topology topology = gpu::Topology::kTriangleList) {
    GpuRef<gpu::Buffer> vb, ib;
    gpu::BufferDesc vdesc{vertices.size() * sizeof(Vec4), gpu::Usage::kImmutable,
                          gpu::kBindVertexBuffer};
    ASSERT_EQ(Dev()->CreateBuffer(vdesc, vertices.data(), vb.Out()), Result::kOk);
    std::vector<uint16_t> indices(vertices.size());
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint16_t>(i);
    gpu::BufferDesc idesc{indices.size() * 2, gpu::Usage::kImmutable, gpu::kBindIndexBuffer};
    ASSERT_EQ(Dev()->CreateBuffer(idesc, indices.data(), ib.Out()), Result::kOk);
    Dev()->SetProgram(program);
    Dev()->SetInputLayout(layout);
    Dev()->SetVertexBuffer(vb, sizeof(Vec4), 0);
    Dev()->SetIndexBuffer(ib, gpu::IndexFormat::kUInt16, 0);
    Dev()->SetPrimitiveTopology(topology);
    Dev()->DrawIndexed(static_cast<unsigned>(indices.size()), 0, 0);
  }

  std::vector<uint32_t> Pixels(gpu::Texture* t) { return gpu_.Pixels(t); }

  // Depth values of a depth target, 0..1.
  std::vector<double> DepthValues(gpu::Texture* t) {
    std::vector<uint32_t> words = Pixels(t);
    std::vector<double> out;
    for (uint32_t w : words) out.push_back((w & 0xFFFFFF) / double(0xFFFFFF));
    return out;
  }

  HeadlessGpu gpu_;
  GpuRef<gpu::Program> program_;
  GpuRef<gpu::Buffer> constants_;
  GpuRef<gpu::InputLayout> layout_;
  GpuRef<gpu::RasterizerState> rasterizer_;
  std::vector<GpuRef<gpu::DepthStencilState>> states_;
};

// A quad over the top half must land in rows 0..3 of the target; an uploaded image's row 0
// must be what a shader samples at v = 0 (the top) and what read-back returns first.
TEST_P(GpuTest, RowZeroIsTheTopForTargetsImagesAndReadBack) {
  Target t = MakeTarget();
  DrawTopHalf(t);
  ExpectTopHalf(t.texture, kBlack);
  std::vector<uint32_t> px;

  // A 1x2 image, red on top, sampled over the whole target.
  const uint32_t image[2] = {kRed, kGreen};
  gpu::TextureDesc desc{1, 2, gpu::Format::kRGBA8UNorm, gpu::Usage::kImmutable,
                        gpu::kBindShaderResource};
  gpu::ImageData data{image, 4};
  GpuRef<gpu::Texture> texture;
  GpuRef<gpu::ShaderResourceView> srv;
  ASSERT_EQ(Dev()->CreateTexture2D(desc, &data, texture.Out()), Result::kOk);
  ASSERT_EQ(Dev()->CreateShaderResourceView(texture, srv.Out()), Result::kOk);
  GpuRef<gpu::Program> sampler;
  std::string log;
  ASSERT_EQ(Dev()->CreateProgram(
                "in vec4 POSITION0; out vec2 uv;\n"
                "void main() { gl_Position = POSITION0; uv = vec2(POSITION0.x * 0.5 + 0.5,"
                " 0.5 - POSITION0.y * 0.5); }\n",
                "uniform sampler2D image; in vec2 uv; out vec4 result;\n"
                "void main() { result = texture(image, uv); }\n",
                sampler.Out(), &log),
            Result::kOk)
      << log;
  EXPECT_TRUE(sampler->BindTextureSlot("image", 2));
  GpuRef<gpu::InputLayout> layout;
  ASSERT_EQ(Dev()->CreateInputLayout({{"POSITION", 0, gpu::ElementFormat::kFloat4, 0}}, sampler,
                                     layout.Out()),
            Result::kOk);
  Dev()->SetShaderResource(2, srv);
  DrawWith(sampler, layout, Quad(-1, 1, 1, -1));
  px = Pixels(t.texture);
  EXPECT_EQ(px[0], kRed);
  EXPECT_EQ(px[kSize * kSize - 1], kGreen);
}

// Depth runs 0..1 (z 0.25 stores 0.25, not GL's 0.625); with depth clip off, geometry in front
// of or behind the volume is clamped and drawn, with it on it is clipped away.
TEST_P(GpuTest, DepthRunsZeroToOneAndClampsUnlessClipIsOn) {
  struct Case {
    float z;
    bool depthClip;
    bool drawn;
    double depth;
  } cases[] = {
      {0.25f, false, true, 0.25}, {-0.5f, false, true, 0.0}, {1.5f, false, true, 1.0},
      {0.25f, true, true, 0.25},  {-0.5f, true, false, 1.0}, {1.5f, true, false, 1.0},
  };
  for (const Case& c : cases) {
    Target t = MakeTarget();
    Depth d = MakeDepth();
    gpu::RenderTargetView* views[] = {t.view};
    Dev()->SetRenderTargets(1, views, d.view);
    Dev()->ClearDepthStencilView(d.view, gpu::kClearDepth | gpu::kClearStencil, 1.0f, 0);
    gpu::DepthStencilDesc desc;
    desc.depthFunc = gpu::Comparison::kLessEqual;
    Dev()->SetDepthStencilState(MakeState(desc), 0);
    gpu::RasterizerDesc raster;
    raster.cullMode = gpu::CullMode::kNone;
    raster.depthClipEnable = c.depthClip;
    GpuRef<gpu::RasterizerState> state;
    ASSERT_EQ(Dev()->CreateRasterizerState(raster, state.Out()), Result::kOk);
    Dev()->SetRasterizerState(state);
    Draw(Quad(-1, 1, 1, -1, c.z));
    EXPECT_EQ(Pixels(t.texture)[9], c.drawn ? kRed : kBlack) << "z " << c.z;
    EXPECT_NEAR(DepthValues(d.texture)[9], c.depth, 1e-5) << "z " << c.z;
    Dev()->SetRasterizerState(rasterizer_);
  }
}

// Clockwise on screen is the front face unless the state says counter-clockwise.
TEST_P(GpuTest, ClockwiseTrianglesFaceFront) {
  const std::vector<Vec4> clockwise = {{-1, 1, 0.5f, 1}, {1, 1, 0.5f, 1}, {-1, -1, 0.5f, 1}};
  const std::vector<Vec4> counter = {{-1, 1, 0.5f, 1}, {-1, -1, 0.5f, 1}, {1, 1, 0.5f, 1}};
  struct Case {
    bool clockwiseTriangle;
    gpu::CullMode cull;
    bool frontCounterClockwise;
    bool drawn;
  } cases[] = {
      {true, gpu::CullMode::kBack, false, true},   {false, gpu::CullMode::kBack, false, false},
      {true, gpu::CullMode::kFront, false, false}, {false, gpu::CullMode::kFront, false, true},
      {true, gpu::CullMode::kBack, true, false},   {false, gpu::CullMode::kBack, true, true},
  };
  Dev()->SetDepthStencilState(MakeState(NoDepth()), 0);
  for (const Case& c : cases) {
    Target t = MakeTarget();
    gpu::RenderTargetView* views[] = {t.view};
    Dev()->SetRenderTargets(1, views, nullptr);
    GpuRef<gpu::RasterizerState> state;
    ASSERT_EQ(Dev()->CreateRasterizerState(
                  {gpu::FillMode::kSolid, c.cull, c.frontCounterClockwise, false}, state.Out()),
              Result::kOk);
    Dev()->SetRasterizerState(state);
    Draw(c.clockwiseTriangle ? clockwise : counter);
    EXPECT_EQ(Pixels(t.texture)[0], c.drawn ? kRed : kBlack)
        << "clockwise " << c.clockwiseTriangle << " cull " << int(c.cull) << " ccw "
        << c.frontCounterClockwise;
  }
}

// The constant buffer reaches the shader byte for byte: the translation in the matrix's last
// row (elements 12 and 13) moves a row vector.
TEST_P(GpuTest, MatricesArriveAsTheyLieInMemory) {
  Target t = MakeTarget();
  gpu::RenderTargetView* views[] = {t.view};
  Dev()->SetRenderTargets(1, views, nullptr);
  Dev()->SetDepthStencilState(MakeState(NoDepth()), 0);
  Constants c;
  c.world[12] = 0.5f;
  c.world[13] = 0.5f;
  Draw(Quad(-0.25f, 0.25f, 0.25f, -0.25f), c);
  std::vector<uint32_t> px = Pixels(t.texture);
  EXPECT_EQ(px[2 * kSize + 5], kRed);  // moved right and up
  EXPECT_EQ(px[4 * kSize + 4], kBlack);
}

// Clears write every channel, depth and stencil bit whatever the masks say.
TEST_P(GpuTest, ClearsIgnoreWriteMasks) {
  Target t = MakeTarget();
  Depth d = MakeDepth();
  gpu::DepthStencilDesc desc;
  desc.depthWriteAll = false;
  desc.stencilEnable = true;
  desc.stencilWriteMask = 0;
  Dev()->SetDepthStencilState(MakeState(desc), 0);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);  // as a blend state might leave it
  const float green[4] = {0, 1, 0, 1};
  Dev()->ClearRenderTargetView(t.view, green);
  Dev()->ClearDepthStencilView(d.view, gpu::kClearDepth | gpu::kClearStencil, 0.5f, 0xA5);
  GLboolean mask[4];
  glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  EXPECT_EQ(mask[0], GL_FALSE) << "the caller's mask is put back";
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  EXPECT_EQ(Pixels(t.texture)[0], kGreen);
  uint32_t word = Pixels(d.texture)[0];
  EXPECT_EQ(word >> 24, 0xA5u);
  EXPECT_NEAR((word & 0xFFFFFF) / double(0xFFFFFF), 0.5, 1e-6);

  // Clearing only the stencil leaves depth alone, and the other way round.
  Dev()->ClearDepthStencilView(d.view, gpu::kClearStencil, 0.0f, 3);
  word = Pixels(d.texture)[0];
  EXPECT_EQ(word >> 24, 3u);
  EXPECT_NEAR((word & 0xFFFFFF) / double(0xFFFFFF), 0.5, 1e-6);
  Dev()->ClearDepthStencilView(d.view, gpu::kClearDepth, 1.0f, 9);
  word = Pixels(d.texture)[0];
  EXPECT_EQ(word >> 24, 3u);
  EXPECT_EQ(word & 0xFFFFFF, 0xFFFFFFu);
}

// The scissor box is in target pixels with row 0 at the top, as the viewport is; clears ignore
// it and are limited only by a box of their own, which may fall partly outside the target.
TEST_P(GpuTest, ScissorLimitsDrawsAndABoxLimitsAClear) {
  Target t = MakeTarget();
  const gpu::Box topLeft{0, 0, kSize / 2, kSize / 2};
  Dev()->SetScissorRect(&topLeft);
  DrawTopHalf(t);  // the whole width of the top half, cut to its left half
  std::vector<uint32_t> px = Pixels(t.texture);
  for (int row = 0; row < kSize; ++row)
    for (int col = 0; col < kSize; ++col)
      EXPECT_EQ(px[row * kSize + col], row < kSize / 2 && col < kSize / 2 ? kRed : kBlack)
          << row << ", " << col;

  const float green[4] = {0, 1, 0, 1};
  Dev()->ClearRenderTargetView(t.view, green);
  EXPECT_EQ(Pixels(t.texture)[kSize * kSize - 1], kGreen) << "a clear ignores the scissor";

  const float black[4] = {0, 0, 0, 1};
  const gpu::Box box{-3, 2, 3, 5};  // columns 0..2 of rows 2..4
  Dev()->ClearRenderTargetView(t.view, black, &box);
  GLint scissor[4];
  glGetIntegerv(GL_SCISSOR_BOX, scissor);
  EXPECT_EQ(scissor[2], kSize / 2) << "the draws' box is put back";
  Dev()->SetScissorRect(nullptr);
  DrawTopHalf(t);
  px = Pixels(t.texture);
  for (int row = 0; row < kSize; ++row)
    for (int col = 0; col < kSize; ++col) {
      const uint32_t want = row < kSize / 2                    ? kRed
                            : (row >= 2 && row < 5 && col < 3) ? kBlack
                                                               : kGreen;
      EXPECT_EQ(px[row * kSize + col], want) << row << ", " << col;
    }
}

// A target or depth-stencil among the targets set is cleared through their framebuffer: only
// that plane changes, in whichever slot it sits, and drawing goes on into the same set.
TEST_P(GpuTest, ClearingATargetOfTheSetClearsThatPlaneOnly) {
  Target first = MakeTarget(), second = MakeTarget();
  Depth d = MakeDepth();
  Dev()->ClearDepthStencilView(d.view, gpu::kClearDepth | gpu::kClearStencil, 1.0f, 0);
  gpu::RenderTargetView* views[] = {first.view, second.view};
  Dev()->SetRenderTargets(2, views, d.view);
  Dev()->SetDepthStencilState(MakeState(NoDepth()), 0);
  Draw(Quad(-1, 1, 1, -1));  // red into the first; the flat program writes no second output

  const float green[4] = {0, 1, 0, 1};
  Dev()->ClearRenderTargetView(second.view, green);
  Dev()->ClearDepthStencilView(d.view, gpu::kClearStencil, 0.0f, 6);
  EXPECT_EQ(Pixels(first.texture)[0], kRed);
  EXPECT_EQ(Pixels(second.texture)[0], kGreen);
  EXPECT_EQ(Pixels(d.texture)[0] >> 24, 6u);
  EXPECT_NEAR(DepthValues(d.texture)[0], 1.0, 1e-6) << "the depth stays";

  Dev()->ClearRenderTargetView(first.view, green);
  Constants blue;
  blue.colour = {0, 0, 1, 1};
  Draw(Quad(-1, 1, 0, -1), blue);  // the left half
  const std::vector<uint32_t> px = Pixels(first.texture);
  EXPECT_EQ(px[0], 0xFFFF0000u);
  EXPECT_EQ(px[kSize - 1], kGreen);
}

// A box clear of a target or depth-stencil whose storage waits keeps the clear remembered for the
// rest; an empty box clears nothing.
TEST_P(GpuTest, BoxClearsKeepTheRememberedClearOutsideTheBox) {
  Target t = MakeUnusedTarget();
  const float green[4] = {0, 1, 0, 1}, red[4] = {1, 0, 0, 1};
  Dev()->ClearRenderTargetView(t.view, green);
  const gpu::Box corner{kSize - 1, kSize - 1, kSize + 4, kSize + 4};
  Dev()->ClearRenderTargetView(t.view, red, &corner);
  const gpu::Box empty{3, 3, 3, 6};
  Dev()->ClearRenderTargetView(t.view, red, &empty);
  std::vector<uint32_t> px = Pixels(t.texture);
  for (int i = 0; i < kSize * kSize; ++i)
    EXPECT_EQ(px[i], i == kSize * kSize - 1 ? kRed : kGreen) << i;

  Depth d = MakeDepth();
  Dev()->ClearDepthStencilView(d.view, gpu::kClearDepth | gpu::kClearStencil, 1.0f, 5);
  const gpu::Box left{0, 0, 2, kSize};
  Dev()->ClearDepthStencilView(d.view, gpu::kClearStencil, 0.0f, 9, &left);
  px = Pixels(d.texture);
  for (int col = 0; col < kSize; ++col) {
    EXPECT_EQ(px[col] >> 24, col < 2 ? 9u : 5u) << col;
    EXPECT_EQ(px[col] & 0xFFFFFF, 0xFFFFFFu) << "the depth stays";
  }
}

// A mask written with "replace" where the left half was drawn lets an "equal" pass through
// only there.
TEST_P(GpuTest, StencilMasksDrawing) {
  Target t = MakeTarget();
  Depth d = MakeDepth();
  gpu::RenderTargetView* views[] = {t.view};
  Dev()->SetRenderTargets(1, views, d.view);
  Dev()->ClearDepthStencilView(d.view, gpu::kClearDepth | gpu::kClearStencil, 1.0f, 0);
  gpu::DepthStencilDesc write = NoDepth();
  write.stencilEnable = true;
  write.frontFace.passOp = write.backFace.passOp = gpu::StencilOp::kReplace;
  Dev()->SetDepthStencilState(MakeState(write), 1);
  Constants black;
  black.colour = {0, 0, 0, 1};
  Draw(Quad(-1, 1, 0, -1), black);
  gpu::DepthStencilDesc test = NoDepth();
  test.stencilEnable = true;
  test.frontFace.func = test.backFace.func = gpu::Comparison::kEqual;
  Dev()->SetDepthStencilState(MakeState(test), 1);
  Draw(Quad(-1, 1, 1, -1));
  std::vector<uint32_t> px = Pixels(t.texture);
  for (int col = 0; col < kSize; ++col)
    EXPECT_EQ(px[3 * kSize + col], col < kSize / 2 ? kRed : kBlack) << "column " << col;
  // The read mask applies to both sides: reference 3 seen through mask 1 matches layer 1.
  test.stencilReadMask = 1;
  Dev()->SetDepthStencilState(MakeState(test), 3);
  Target other = MakeTarget();
  gpu::RenderTargetView* otherViews[] = {other.view};
  Dev()->SetRenderTargets(1, otherViews, d.view);
  Draw(Quad(-1, 1, 1, -1));
  px = Pixels(other.texture);
  EXPECT_EQ(px[3 * kSize], kRed);
  EXPECT_EQ(px[3 * kSize + kSize - 1], kBlack);
}

TEST_P(GpuTest, StateBlockRestoresDepthStencilStateAndReference) {
  gpu::DepthStencilState* captured = MakeState({});
  gpu::DepthStencilState* other = MakeState(NoDepth());
  GpuRef<gpu::StateBlock> block;
  ASSERT_EQ(Dev()->CreateStateBlock(block.Out()), Result::kOk);
  Dev()->SetDepthStencilState(captured, 3);
  block->Capture();
  Dev()->SetDepthStencilState(other, 9);
  block->Apply();
  gpu::DepthStencilState* state = nullptr;
  unsigned ref = 0;
  Dev()->GetDepthStencilState(&state, &ref);
  EXPECT_EQ(state, captured);
  EXPECT_EQ(ref, 3u);
  if (state != nullptr) state->Release();
}

// Eight targets at once, each with its own output; then a depth target with no colour target.
TEST_P(GpuTest, EightTargetsOrDepthAlone) {
  std::string fragment = "out vec4 o0;";
  std::string body;
  for (int i = 1; i < gpu::kMaxRenderTargets; ++i)
    fragment += "layout(location = " + std::to_string(i) + ") out vec4 o" + std::to_string(i) + ";";
  fragment = "layout(location = 0) " + fragment + "\nvoid main() {";
  for (int i = 0; i < gpu::kMaxRenderTargets; ++i)
    fragment +=
        " o" + std::to_string(i) + " = vec4(" + std::to_string(i * 30) + ".0 / 255.0, 0, 0, 1);";
  fragment += " }\n";
  GpuRef<gpu::Program> eight;
  std::string log;
  ASSERT_EQ(Dev()->CreateProgram("in vec4 POSITION0; void main() { gl_Position = POSITION0; }\n",
                                 fragment, eight.Out(), &log),
            Result::kOk)
      << log;
  std::vector<Target> targets;
  std::vector<gpu::RenderTargetView*> views;
  for (int i = 0; i < gpu::kMaxRenderTargets; ++i) targets.push_back(MakeTarget());
  for (Target& t : targets) views.push_back(t.view);
  Dev()->SetRenderTargets(gpu::kMaxRenderTargets, views.data(), nullptr);
  Dev()->SetDepthStencilState(MakeState(NoDepth()), 0);
  std::swap(program_, eight);
  Draw(Quad(-1, 1, 1, -1));
  std::swap(program_, eight);
  for (int i = 0; i < gpu::kMaxRenderTargets; ++i)
    EXPECT_EQ(Pixels(targets[i].texture)[0] & 0xFF, uint32_t(i * 30)) << "target " << i;

  Depth d = MakeDepth();
  Dev()->SetRenderTargets(0, nullptr, d.view);
  Dev()->ClearDepthStencilView(d.view, gpu::kClearDepth, 1.0f, 0);
  Dev()->SetDepthStencilState(MakeState({}), 0);
  Draw(Quad(-1, 1, 1, -1, 0.75f));
  EXPECT_NEAR(DepthValues(d.texture)[0], 0.75, 1e-5);
}

TEST_P(GpuTest, TopologiesDrawTrianglesLinesAndPoints) {
  // Pixel centres in clip space.
  auto x = [](float col) { return (col + 0.5f) / kSize * 2 - 1; };
  auto y = [](float row) { return 1 - (row + 0.5f) / kSize * 2; };
  struct Case {
    gpu::Topology topology;
    std::vector<Vec4> vertices;
    std::vector<int> lit;  // pixel indices expected red; all others black
  } cases[] = {
      {gpu::Topology::kPointList,
       {{x(2), y(1), 0.5f, 1}, {x(6), y(5), 0.5f, 1}},
       {1 * kSize + 2, 5 * kSize + 6}},
      {gpu::Topology::kLineList,
       {{x(1), y(3), 0.5f, 1}, {x(5), y(3), 0.5f, 1}},
       {3 * kSize + 1, 3 * kSize + 2, 3 * kSize + 3, 3 * kSize + 4}},
      {gpu::Topology::kTriangleList,
       Quad(-1, 1, 0, 0),
       {0, 1, 2, 3, 8, 9, 10, 11, 16, 17, 18, 19, 24, 25, 26, 27}},
  };
  Dev()->SetDepthStencilState(MakeState(NoDepth()), 0);
  for (const Case& c : cases) {
    Target t = MakeTarget();
    gpu::RenderTargetView* views[] = {t.view};
    Dev()->SetRenderTargets(1, views, nullptr);
    Draw(c.vertices, {}, c.topology);
    std::vector<uint32_t> px = Pixels(t.texture);
    std::vector<int> lit;
    for (int i = 0; i < kSize * kSize; ++i)
      if (px[i] == kRed) lit.push_back(i);
    EXPECT_EQ(lit, c.lit) << "topology " << int(c.topology);
  }
}

// Every pixel format code, cleared and read back byte for byte; the depth format in the
// platform's layout (depth low 24 bits, stencil high 8).
TEST_P(GpuTest, FormatsClearAndReadBackExactly) {
  const float colour[4] = {0.25f, 0.5f, 0.75f, 1.0f};
  const float integers[4] = {1, 2, 3, 255};
  auto floats = [](std::initializer_list<float> values) {
    std::vector<unsigned char> bytes(values.size() * 4);
    std::memcpy(bytes.data(), values.begin(), bytes.size());
    return bytes;
  };
  struct Case {
    gpu::Format format;
    std::vector<unsigned char> first;
  } cases[] = {
      {gpu::Format::kRGBA8UInt, {1, 2, 3, 255}},
      {gpu::Format::kRGBA8UNorm, {64, 128, 191, 255}},
      {gpu::Format::kRGBA16Float, {0x00, 0x34, 0x00, 0x38, 0x00, 0x3A, 0x00, 0x3C}},
      {gpu::Format::kRGBA32Float, floats({0.25f, 0.5f, 0.75f, 1.0f})},
      {gpu::Format::kRG16Float, {0x00, 0x34, 0x00, 0x38}},
      {gpu::Format::kR32Float, floats({0.25f})},
      {gpu::Format::kRG32Float, floats({0.25f, 0.5f})},
      {gpu::Format::kR8UNorm, {64}},
  };
  for (const Case& c : cases) {
    Target t = MakeTarget(c.format);
    ASSERT_NE(t.view.get(), nullptr);
    Dev()->ClearRenderTargetView(t.view, c.format == gpu::Format::kRGBA8UInt ? integers : colour);
    std::vector<unsigned char> bytes = gpu_.ReadBack(t.texture);
    ASSERT_EQ(bytes.size(), size_t(kSize * kSize * gpu::FormatSize(c.format)));
    std::vector<unsigned char> first(bytes.begin(), bytes.begin() + c.first.size());
    EXPECT_EQ(first, c.first) << "format " << int(c.format);
    std::vector<unsigned char> last(bytes.end() - c.first.size(), bytes.end());
    EXPECT_EQ(last, c.first) << "format " << int(c.format);
  }

  struct Bad {
    gpu::TextureDesc desc;
  } bad[] = {
      {{kSize, kSize, gpu::Format::kUnknown, gpu::Usage::kDefault, gpu::kBindRenderTarget}},
      {{0, kSize, gpu::Format::kRGBA8UNorm, gpu::Usage::kDefault, gpu::kBindRenderTarget}},
      {{kSize, kSize, gpu::Format::kD24UNormS8UInt, gpu::Usage::kDefault,
        gpu::kBindDepthStencil | gpu::kBindShaderResource}},
      {{kSize, kSize, gpu::Format::kRGBA8UNorm, gpu::Usage::kDefault, gpu::kBindDepthStencil}},
      {{kSize, kSize, gpu::Format::kRGBA8UNorm, gpu::Usage::kImmutable, gpu::kBindShaderResource}},
  };
  for (const Bad& b : bad) {
    gpu::Texture* texture = reinterpret_cast<gpu::Texture*>(1);
    EXPECT_EQ(Dev()->CreateTexture2D(b.desc, nullptr, &texture), Result::kInvalidArg);
    EXPECT_EQ(texture, nullptr);
  }
}

// Whole copies, region copies that hang over either edge, and uploads from a staging texture.
TEST_P(GpuTest, CopiesMoveTexelsAndStayInsideBothTextures) {
  Target a = MakeTarget(), b = MakeTarget();
  const float red[4] = {1, 0, 0, 1};
  Dev()->ClearRenderTargetView(a.view, red);
  Dev()->CopyResource(b.texture, a.texture);
  EXPECT_EQ(Pixels(b.texture), std::vector<uint32_t>(kSize * kSize, kRed));

  Target c = MakeTarget();
  Dev()->CopySubresourceRegion(c.texture, 4, 4, a.texture, {-2, -1, 4, 4});
  std::vector<uint32_t> px = Pixels(c.texture);
  for (int row = 0; row < kSize; ++row)
    for (int col = 0; col < kSize; ++col)
      EXPECT_EQ(px[row * kSize + col], row >= 5 && col >= 6 ? kRed : kBlack) << row << "," << col;

  // An image written on the CPU reaches a target with row 0 on top.
  std::vector<uint32_t> image(kSize * kSize, kGreen);
  image[1] = kRed;
  gpu::TextureDesc desc{kSize, kSize, gpu::Format::kRGBA8UNorm, gpu::Usage::kStaging, 0};
  gpu::ImageData data{image.data(), kSize * 4};
  GpuRef<gpu::Texture> staging;
  ASSERT_EQ(Dev()->CreateTexture2D(desc, &data, staging.Out()), Result::kOk);
  Dev()->CopyResource(c.texture, staging);
  EXPECT_EQ(Pixels(c.texture), image);

  // A depth word written on the CPU survives the trip through a depth target.
  Depth d = MakeDepth();
  std::vector<uint32_t> words(kSize * kSize, 0x07123456);
  gpu::TextureDesc ddesc{kSize, kSize, gpu::Format::kD24UNormS8UInt, gpu::Usage::kStaging, 0};
  gpu::ImageData ddata{words.data(), kSize * 4};
  ASSERT_EQ(Dev()->CreateTexture2D(ddesc, &ddata, staging.Out()), Result::kOk);
  Dev()->CopyResource(d.texture, staging);
  EXPECT_EQ(Pixels(d.texture), words);
}

// A texture made without contents gets its storage only when something first uses it, and every
// first use (read-back, sampling, copy either way, drawing) must then find zeros, as a texture
// made with storage at once did.
TEST_P(GpuTest, StorageWaitsForFirstUseAndStartsAtZero) {
  gpu::TextureDesc desc{kSize, kSize, gpu::Format::kRGBA8UNorm, gpu::Usage::kDefault,
                        gpu::kBindRenderTarget | gpu::kBindShaderResource};
  const auto fresh = [&] {
    Target t = MakeUnusedTarget();
    EXPECT_FALSE(t.texture->HasStorage()) << "made or viewed, not yet used";
    return t;
  };
  const std::vector<uint32_t> zeros(kSize * kSize, 0);

  Target readBack = fresh();
  EXPECT_EQ(Pixels(readBack.texture), zeros);

  // Bound for sampling, a texture without storage gets a stand-in on the unit asked for, which
  // stays active.
  Target sampled = fresh();
  GpuRef<gpu::ShaderResourceView> srv;
  ASSERT_EQ(Dev()->CreateShaderResourceView(sampled.texture, srv.Out()), Result::kOk);
  Dev()->SetShaderResource(3, srv);
  EXPECT_FALSE(sampled.texture->HasStorage());
  GLint active = 0, bound = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(active, GL_TEXTURE3);
  EXPECT_NE(bound, 0);
  Dev()->SetShaderResource(3, nullptr);

  Target red = MakeTarget();
  const float redColour[4] = {1, 0, 0, 1};
  Dev()->ClearRenderTargetView(red.view, redColour);
  Target copiedInto = fresh();
  Dev()->CopyResource(copiedInto.texture, red.texture);
  EXPECT_EQ(Pixels(copiedInto.texture), std::vector<uint32_t>(kSize * kSize, kRed));
  Target copiedFrom = fresh();
  Dev()->CopyResource(red.texture, copiedFrom.texture);
  EXPECT_EQ(Pixels(red.texture), zeros);

  Target drawn = fresh();
  DrawTopHalf(drawn);
  ExpectTopHalf(drawn.texture, 0);

  // Contents given at creation are there at once.
  std::vector<uint32_t> image(kSize * kSize, kGreen);
  gpu::ImageData data{image.data(), kSize * 4};
  GpuRef<gpu::Texture> filled;
  ASSERT_EQ(Dev()->CreateTexture2D(desc, &data, filled.Out()), Result::kOk);
  EXPECT_TRUE(filled->HasStorage());
  EXPECT_EQ(Pixels(filled), image);
}

// Clears made before first use are remembered and made at first use: the last colour wins, and
// a depth target keeps zero in the part that no clear named.
TEST_P(GpuTest, ClearsBeforeFirstUseAreMadeAtFirstUse) {
  Target t = MakeUnusedTarget();
  const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1};
  Dev()->ClearRenderTargetView(t.view, red);
  Dev()->ClearRenderTargetView(t.view, green);
  EXPECT_FALSE(t.texture->HasStorage()) << "a target only cleared needs no storage";
  // Drawn into next: the clear lies under the drawing.
  DrawTopHalf(t);
  ExpectTopHalf(t.texture, kGreen);

  const struct {
    const char* what;
    std::vector<std::pair<unsigned, std::pair<float, uint8_t>>> clears;
    uint32_t expected;  // stencil in the top byte, depth in the low 24 bits
  } kCases[] = {
      {"depth only", {{gpu::kClearDepth, {1.0f, 9}}}, 0x00FFFFFF},
      {"stencil only", {{gpu::kClearStencil, {1.0f, 9}}}, 0x09000000},
      {"depth then stencil",
       {{gpu::kClearDepth, {1.0f, 0}}, {gpu::kClearStencil, {0.0f, 5}}},
       0x05FFFFFF},
      {"both, then depth",
       {{gpu::kClearDepth | gpu::kClearStencil, {1.0f, 7}}, {gpu::kClearDepth, {0.0f, 0}}},
       0x07000000},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    Depth d = MakeDepth();
    for (const auto& [flags, value] : c.clears)
      Dev()->ClearDepthStencilView(d.view, flags, value.first, value.second);
    EXPECT_FALSE(d.texture->HasStorage());
    EXPECT_EQ(Pixels(d.texture), std::vector<uint32_t>(kSize * kSize, c.expected));
  }
}

// Targets are bound when a draw needs them: a set replaced or dropped before any draw leaves
// its textures without storage, and a draw after its set went away lands nowhere, not in the
// set bound before it.
TEST_P(GpuTest, TargetsGetStorageOnlyWhenDrawnInto) {
  Target drawn = MakeTarget();
  DrawTopHalf(drawn);
  ExpectTopHalf(drawn.texture, kBlack);

  Target unused = MakeUnusedTarget();
  Depth depth = MakeDepth();
  gpu::RenderTargetView* views[] = {unused.view};
  Dev()->SetRenderTargets(1, views, depth.view);
  Target next = MakeTarget();
  DrawTopHalf(next);
  ExpectTopHalf(next.texture, kBlack);
  EXPECT_FALSE(unused.texture->HasStorage());
  EXPECT_FALSE(depth.texture->HasStorage());

  {
    Target gone = MakeUnusedTarget();
    gpu::RenderTargetView* goneViews[] = {gone.view};
    Dev()->SetRenderTargets(1, goneViews, nullptr);
  }
  Constants green;
  green.colour = {0, 1, 0, 1};
  Draw(Quad(-1, 1, 1, -1), green);
  ExpectTopHalf(next.texture, kBlack);

  // The same for a staging texture given a target's flag, which GL never sees.
  {
    gpu::TextureDesc desc{kSize, kSize, gpu::Format::kRGBA8UNorm, gpu::Usage::kStaging,
                          gpu::kBindRenderTarget};
    GpuRef<gpu::Texture> staging;
    ASSERT_EQ(Dev()->CreateTexture2D(desc, nullptr, staging.Out()), Result::kOk);
    GpuRef<gpu::RenderTargetView> view;
    ASSERT_EQ(Dev()->CreateRenderTargetView(staging, view.Out()), Result::kOk);
    gpu::RenderTargetView* stagingViews[] = {view};
    Dev()->SetRenderTargets(1, stagingViews, nullptr);
  }
  Draw(Quad(-1, 1, 1, -1), green);
  ExpectTopHalf(next.texture, kBlack);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A texture sampled before it has storage reads what it would hold (zeros or its last clear)
// without getting storage; drawn into while bound, it is read itself at the next draw; a
// program that fetches texels by index or asks the size gets the texture itself.
TEST_P(GpuTest, SamplingATextureWithoutStorageReadsItsClear) {
  constexpr const char* kSample = "result = texture(image, vec2(0.5));";
  constexpr const char* kFetch = "result = texelFetch(image, ivec2(gl_FragCoord.xy), 0);";
  const std::string sampleHere =
      "result = texture(image, gl_FragCoord.xy / " + std::to_string(kSize) + ".0);";
  const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1};
  // Draws a quad over all of `into` with a program whose fragment stage runs `body` over the
  // texture on unit 2.
  const auto drawSampling = [&](const Target& into, const char* body) {
    GpuRef<gpu::Program> program;
    std::string log;
    ASSERT_EQ(Dev()->CreateProgram("in vec4 POSITION0; void main() { gl_Position = POSITION0; }\n",
                                   std::string("uniform sampler2D image; out vec4 result;\n"
                                               "void main() { ") +
                                       body + " }\n",
                                   program.Out(), &log),
              Result::kOk)
        << log;
    program->BindTextureSlot("image", 2);
    GpuRef<gpu::InputLayout> layout;
    ASSERT_EQ(Dev()->CreateInputLayout({{"POSITION", 0, gpu::ElementFormat::kFloat4, 0}}, program,
                                       layout.Out()),
              Result::kOk);
    gpu::RenderTargetView* views[] = {into.view};
    Dev()->SetRenderTargets(1, views, nullptr);
    Dev()->SetDepthStencilState(MakeState(NoDepth()), 0);
    DrawWith(program, layout, Quad(-1, 1, 1, -1));
  };
  const auto bindForSampling = [&](const Target& source) {
    GpuRef<gpu::ShaderResourceView> srv;
    ASSERT_EQ(Dev()->CreateShaderResourceView(source.texture, srv.Out()), Result::kOk);
    Dev()->SetShaderResource(2, srv);
  };

  struct Case {
    const char* what;
    const float* clear;       // made before binding; null: none
    const float* clearBound;  // made after binding; null: none
    const char* body;
    uint32_t expected;
    bool storage;
  } kCases[] = {
      {"never cleared", nullptr, nullptr, kSample, 0x00000000, false},
      {"cleared", red, nullptr, kSample, kRed, false},
      {"cleared again while bound", red, green, kSample, kGreen, false},
      {"fetched by index", red, nullptr, kFetch, kRed, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Target source = MakeUnusedTarget();
    if (c.clear != nullptr) Dev()->ClearRenderTargetView(source.view, c.clear);
    bindForSampling(source);
    if (c.clearBound != nullptr) Dev()->ClearRenderTargetView(source.view, c.clearBound);
    Target into = MakeTarget();
    drawSampling(into, c.body);
    EXPECT_EQ(Pixels(into.texture)[0], c.expected);
    EXPECT_EQ(source.texture->HasStorage(), c.storage);
    Dev()->SetShaderResource(2, nullptr);
  }

  // Drawn into while bound for sampling: the next draw reads the drawing.
  Target source = MakeUnusedTarget();
  Dev()->ClearRenderTargetView(source.view, green);
  bindForSampling(source);
  DrawTopHalf(source);
  Target into = MakeTarget();
  drawSampling(into, sampleHere.c_str());
  ExpectTopHalf(into.texture, kGreen);

  // Released while bound, the texture leaves its unit empty.
  {
    Target gone = MakeUnusedTarget();
    Dev()->ClearRenderTargetView(gone.view, red);
    bindForSampling(gone);
  }
  drawSampling(into, kSample);
  EXPECT_EQ(Pixels(into.texture)[0], kBlack);
  Dev()->SetShaderResource(2, nullptr);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_P(GpuTest, WriteDiscardMappingReplacesTheWholeBuffer) {
  Target t = MakeTarget();
  gpu::RenderTargetView* views[] = {t.view};
  Dev()->SetRenderTargets(1, views, nullptr);
  Dev()->SetDepthStencilState(MakeState(NoDepth()), 0);
  Constants green;
  green.colour = {0, 1, 0, 1};
  Draw(Quad(-1, 1, 1, -1), green);
  EXPECT_EQ(Pixels(t.texture)[0], kGreen);

  void* data = nullptr;
  ASSERT_EQ(Dev()->MapDiscard(constants_, &data), Result::kOk);
  EXPECT_EQ(static_cast<unsigned char*>(data)[0], 0) << "nothing of the old content is kept";
  void* again = nullptr;
  EXPECT_EQ(Dev()->MapDiscard(constants_, &again), Result::kInvalidCall);
  Dev()->Unmap(constants_.get());

  GpuRef<gpu::Buffer> still;
  ASSERT_EQ(Dev()->CreateBuffer({16, gpu::Usage::kDefault, gpu::kBindConstantBuffer}, nullptr,
                                still.Out()),
            Result::kOk);
  EXPECT_EQ(Dev()->MapDiscard(still, &data), Result::kInvalidCall);
  EXPECT_EQ(Dev()->CreateBuffer(
                {16, gpu::Usage::kDefault, gpu::kBindConstantBuffer | gpu::kBindVertexBuffer},
                nullptr, still.Out()),
            Result::kInvalidArg);
}

// A target released while bound is unbound, not drawn into.
TEST_P(GpuTest, ReleasingABoundTargetUnbindsIt) {
  {
    Target t = MakeTarget();
    gpu::RenderTargetView* views[] = {t.view};
    Dev()->SetRenderTargets(1, views, nullptr);
  }
  Dev()->SetDepthStencilState(MakeState(NoDepth()), 0);
  Draw(Quad(-1, 1, 1, -1));
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_P(GpuTest, PresentShowsTheBackBufferOrReportsWhyNot) {
  GpuRef<gpu::Texture> back(gpu_.swapChain->GetBuffer());
  EXPECT_EQ(back->Desc().width, kSize);
  EXPECT_EQ(gpu_.swapChain->Present(0, 0), Result::kOk);
  EXPECT_EQ(gpu_.swapChain->Present(1, 0), Result::kOk);
  SDL_HideWindow(gpu_.SdlWindow());
  EXPECT_EQ(gpu_.swapChain->Present(0, gpu::SwapChain::kPresentTest), Result::kOccluded);
  EXPECT_EQ(gpu_.swapChain->Present(0, 0), Result::kOccluded);
  SDL_ShowWindow(gpu_.SdlWindow());
  EXPECT_EQ(gpu_.swapChain->Present(0, gpu::SwapChain::kPresentTest), Result::kOk);
  // The full-screen switch goes to the window and back.
  ASSERT_EQ(gpu_.swapChain->SetFullscreenState(true), Result::kOk);
  EXPECT_NE(SDL_GetWindowFlags(gpu_.SdlWindow()) & SDL_WINDOW_FULLSCREEN, 0u);
  ASSERT_EQ(gpu_.swapChain->SetFullscreenState(false), Result::kOk);
  EXPECT_EQ(SDL_GetWindowFlags(gpu_.SdlWindow()) & SDL_WINDOW_FULLSCREEN, 0u);
  EXPECT_EQ(gpu_.swapChain->Present(0, 0), Result::kOk);
  gpu_.swapChain->ForceNextPresentResult(Result::kDeviceRemoved);
  EXPECT_EQ(gpu_.swapChain->Present(0, 0), Result::kDeviceRemoved);
  EXPECT_EQ(gpu_.swapChain->Present(0, 0), Result::kOk);
}

// The driver's words come back as text: whole, and without the NUL GL counts in the log's length.
TEST_P(GpuTest, RefusedProgramsGiveTheDriversLog) {
  const std::string vertex = "in vec4 POSITION0; void main() { gl_Position = POSITION0; }\n";
  const struct {
    std::string vertex, fragment;
  } cases[] = {
      {"void main() { this is not glsl; }\n", kFlatFragment},     // compile
      {vertex, "out vec4 c; void paint() { c = vec4(1.0); }\n"},  // link: no main
  };
  for (const auto& c : cases) {
    GpuRef<gpu::Program> program;
    std::string log;
    EXPECT_EQ(Dev()->CreateProgram(c.vertex, c.fragment, program.Out(), &log), Result::kFail);
    EXPECT_EQ(program.get(), nullptr);
    EXPECT_FALSE(log.empty());
    EXPECT_EQ(log.find('\0'), std::string::npos) << log;
  }
}

// A program whose link waits for its first use draws as one linked at once; a compile error is
// still refused at creation, and a link error shows at first use: the log comes back and the
// program draws nothing, not even with the program bound before it.
TEST_P(GpuTest, ProgramsLinkedAtFirstUseDrawOrReportThen) {
  const auto later = gpu::ProgramLink::kAtFirstUse;
  GpuRef<gpu::Program> refused;
  EXPECT_EQ(Dev()->CreateProgram("void main() { this is not glsl; }\n", kFlatFragment,
                                 refused.Out(), nullptr, later),
            Result::kFail);
  EXPECT_EQ(refused.get(), nullptr);

  GpuRef<gpu::Program> flat;
  ASSERT_EQ(Dev()->CreateProgram(kFlatVertex, kFlatFragment, flat.Out(), nullptr, later),
            Result::kOk);
  EXPECT_TRUE(flat->BindConstantBlock("Constants", 0));
  GpuRef<gpu::InputLayout> layout;
  ASSERT_EQ(Dev()->CreateInputLayout({{"POSITION", 0, gpu::ElementFormat::kFloat4, 0}}, flat,
                                     layout.Out()),
            Result::kOk);
  Target t = MakeTarget();
  gpu::RenderTargetView* views[] = {t.view};
  Dev()->SetRenderTargets(1, views, nullptr);
  Dev()->SetDepthStencilState(MakeState(NoDepth()), 0);
  SetConstants({});
  Dev()->SetConstantBuffer(0, constants_);
  DrawWith(flat, layout, Quad(-1, 1, 1, 0));
  ExpectTopHalf(t.texture, kBlack);

  GpuRef<gpu::Program> broken;
  std::string log;
  ASSERT_EQ(Dev()->CreateProgram("in vec4 POSITION0; void main() { gl_Position = POSITION0; }\n",
                                 "out vec4 c; void paint() { c = vec4(1.0); }\n", broken.Out(),
                                 &log, later),
            Result::kOk);
  EXPECT_EQ(log, "");
  EXPECT_FALSE(broken->Link(&log));
  EXPECT_FALSE(log.empty());
  EXPECT_EQ(log.find('\0'), std::string::npos) << log;
  EXPECT_EQ(broken->GlName(), 0u);
  EXPECT_FALSE(broken->BindTextureSlot("image", 0));
  GpuRef<gpu::InputLayout> none;
  EXPECT_EQ(Dev()->CreateInputLayout({{"POSITION", 0, gpu::ElementFormat::kFloat4, 0}}, broken,
                                     none.Out()),
            Result::kFail);
  Target untouched = MakeTarget();
  gpu::RenderTargetView* second[] = {untouched.view};
  Dev()->SetRenderTargets(1, second, nullptr);
  Dev()->SetProgram(flat);  // the working program is the one bound before
  DrawWith(broken, layout, Quad(-1, 1, 1, -1));
  EXPECT_EQ(Pixels(untouched.texture)[kSize * kSize / 2], kBlack);
}

INSTANTIATE_TEST_SUITE_P(Paths, GpuTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Core33" : "Newest"; });

TEST(GpuCreation, RefusesAMissingWindowOrSize) {
  gpu::Device* device = nullptr;
  gpu::SwapChain* swapChain = nullptr;
  EXPECT_EQ(gpu::CreateDeviceAndSwapChain({nullptr, 8, 8, true}, &device, &swapChain),
            Result::kInvalidArg);
  EXPECT_EQ(device, nullptr);
  os::WindowHandle window = vptest::MakeHeadlessWindow(8, 8);
  if (window == nullptr) GTEST_SKIP() << "no video driver";
  EXPECT_EQ(gpu::CreateDeviceAndSwapChain({window, 0, 8, true}, &device, &swapChain),
            Result::kInvalidArg);
  // A window that has gone no longer names an SDL window.
  os::DestroyWindow(window);
  EXPECT_EQ(gpu::CreateDeviceAndSwapChain({window, 8, 8, true}, &device, &swapChain),
            Result::kInvalidArg);
  EXPECT_EQ(device, nullptr);
}

}  // namespace
