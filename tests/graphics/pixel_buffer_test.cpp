// Pixel buffers and the target pools against the platform: format codes, copies and their
// refusals, CPU copies, a target drawn into and read back, pool reuse and trimming.

#include "graphics/buffer_pool.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/test_support.h"

namespace {

using vptest::ErrorText;
using vptest::FlatProgramC;
using vptest::GraphicsDeviceTest;
using vptest::kBlack;
using vptest::kRed;
using vptest::QuadsMeshC;
using vptest::StdoutCapture;

// Stands for a static texture (kind 1) where only the kind matters.
class StaticLikeC : public DX10PixelBufferC {
 public:
  // The pixel format is set to 2, the code `small` is also created with, so that in the copy
  // checks the buffer kind is what differs.
  StaticLikeC() : DX10PixelBufferC(kStaticTexture, 7) { pixelFormat = 2; }
  std::string GetDescription() const override { return "static"; }
};

using PixelBufferTest = GraphicsDeviceTest;

// Each code gets a fresh target. Codes 0 and 9 through -1 print the unknown-format error, leave no
// texture and a null viewport, and reset pixelFormat to 0.
TEST_F(PixelBufferTest, FormatCodesPickTheTextureFormatOrNothing) {
  struct Case {
    int code;
    gpu::Format format;
  } cases[] = {
      {0, gpu::Format::kUnknown},     {1, gpu::Format::kRGBA8UInt},   {2, gpu::Format::kRGBA8UNorm},
      {3, gpu::Format::kRGBA16Float}, {4, gpu::Format::kRGBA32Float}, {5, gpu::Format::kRG16Float},
      {6, gpu::Format::kR32Float},    {7, gpu::Format::kRG32Float},   {8, gpu::Format::kR8UNorm},
      {9, gpu::Format::kUnknown},     {-1, gpu::Format::kUnknown},
  };
  for (const Case& c : cases) {
    DX10RenderTargetC target(55);
    EXPECT_EQ(target.bufferKind, kRenderTarget);
    StdoutCapture out;
    target.Create(kSize, kSize / 2, c.code);
    if (c.format == gpu::Format::kUnknown) {
      EXPECT_EQ(out.Text(),
                ErrorText("DX10RenderTargetC::Create",
                          " pixel format entered in DX10RenderTargetC::Create\t() is unknown!"));
      EXPECT_EQ(target.GetTexture(), nullptr);
      EXPECT_TRUE(target.GetViewport().IsNull());
      EXPECT_EQ(target.pixelFormat, 0);
      out.Clear();
      // Release still prints its null-texture message in this case.
      target.Release();  // nothing to release, and no viewport to trip over
      EXPECT_EQ(out.Text(), "ERROR texture was equal to NULL while releasing!\n");
      continue;
    }
    EXPECT_EQ(out.Text(), "") << "code " << c.code;
    ASSERT_NE(target.GetTexture(), nullptr) << "code " << c.code;
    EXPECT_EQ(target.GetTexture()->Desc().format, c.format);
    EXPECT_EQ(target.pixelFormat, c.code);
    EXPECT_EQ(target.width, int(kSize));
    EXPECT_EQ(target.height, int(kSize / 2));
    EXPECT_NE(target.GetShaderAccess(), nullptr);
    EXPECT_NE(target.GetRenderView(), nullptr);
    // The viewport is a DX10ViewportC sized to the target, with depth up to 1.
    auto* view = target.GetViewport().CastPtr<DX10ViewportC>();
    const gpu::Viewport& record = *view->GetApiViewport();
    EXPECT_EQ(record.width, kSize);
    EXPECT_EQ(record.height, kSize / 2);
    EXPECT_EQ(record.maxDepth, 1.0f);
    target.Release();
    EXPECT_EQ(target.GetTexture(), nullptr);
  }
}

TEST_F(PixelBufferTest, DepthTargetsHaveNoShaderViewAndDescribeThemselves) {
  DX10DepthStencilTargetC depth(56);
  // The assertions below show the first argument becoming height and the second becoming the
  // texture width.
  depth.Create(kSize / 2, kSize);
  EXPECT_EQ(depth.bufferKind, kDepthTarget);
  EXPECT_EQ(depth.pixelFormat, 3);
  EXPECT_EQ(depth.height, int(kSize / 2));
  EXPECT_EQ(depth.GetTexture()->Desc().format, gpu::Format::kD24UNormS8UInt);
  EXPECT_EQ(depth.GetTexture()->Desc().width, int(kSize));
  EXPECT_NE(*depth.GetPtrToDepthView(), nullptr);
  EXPECT_EQ(depth.GetDescription(), "dx10 depth target: ");
  StdoutCapture out;
  // A depth target has no shader view, so the getter returns null and prints an error.
  EXPECT_EQ(depth.GetShaderAccess(), nullptr);
  EXPECT_EQ(out.Text(), ErrorText("DX10PixelBufferC::GetShaderAccess",
                                  " textureView was equal to NULL while accessing with "
                                  "DX10PixelBufferC::GetShaderAccess()!"));
  depth.Release();
  out.Clear();
  // After Release the depth view is gone, so asking for it prints the error shown.
  depth.GetPtrToDepthView();
  EXPECT_EQ(out.Text(), ErrorText("DX10DepthStencilTargetC::GetPtrToDepthView",
                                  " renderView in render target was NULL!"));
}

// A target cleared, drawn into over its top half and read back: row 0 is the top.
TEST_F(PixelBufferTest, DrawnTargetReadsBackWithRowZeroOnTop) {
  RefC<PixelBufferC> target = MakeTarget();
  auto program = std::make_shared<FlatProgramC>();
  // The quad's four numbers are expected to cover the top half of the target, as the row check
  // below requires.
  RefC<MeshC> mesh(new QuadsMeshC({{-1, 1, 1, 0}}, program->program));
  ASSERT_TRUE(device->SetTargetAndViewport(target, RefC<PixelBufferC>()));
  ASSERT_TRUE(device->ClearTarget(target, 0, 0, 0, 1));
  ASSERT_TRUE(device->Draw(DrawCallC(mesh, RefC<GpuProgramC>(program.get()))));
  // ReadBack gives kSize x kSize pixels row by row, and column 5 is sampled on every row.
  std::vector<uint32_t> px = ReadBack(*target.CastPtr<DX10PixelBufferC>());
  for (unsigned row = 0; row < kSize; ++row)
    EXPECT_EQ(px[row * kSize + 5], row < kSize / 2 ? kRed : kBlack) << "row " << row;
  mesh.Delete();
  Drop(target);
}

TEST_F(PixelBufferTest, CopiesAreCheckedBeforeTheyRun) {
  // floats is made with format code 3 and the rest with the default, so only floats differs in
  // format.
  RefC<PixelBufferC> source = MakeTarget(), same = MakeTarget(), floats = MakeTarget(3);
  RefC<PixelBufferC> depth = MakeDepth(), statik(new StaticLikeC);
  auto* small = new DX10RenderTargetC(57);
  small->Create(kSize / 2, kSize / 2, 2);
  RefC<PixelBufferC> smaller(small);
  // The source is cleared red and the destinations black, so any copied pixel shows up as red.
  device->ClearTarget(source, 1, 0, 0, 1);
  device->ClearTarget(same, 0, 0, 0, 1);
  device->ClearTarget(smaller, 0, 0, 0, 1);
  const char* check = "DX10PixelBufferC::CheckCopyStatsFine";
  struct Case {
    RefC<PixelBufferC>* destination;
    bool region;
    std::string printed;
  } cases[] = {
      {&statik, false,
       ErrorText(check, " attempted to copy from a pixel buffer to a staticc texture!")},
      {&depth, true, ErrorText(check, " attempted to copy from a pixel buffer to a depth target!")},
      {&floats, false,
       ErrorText(check,
                 " attempted to copy from a pixel buffer to a pixel buffer with non-matching "
                 "pixel format!")},
      {&smaller, false,
       ErrorText("DX10PixelBufferC::CopyTo",
                 " attempted to copy from a pixel buffer to a pixel buffer with non-matching "
                 "dimensions!")},
      {&smaller, true, ""},  // a region copy does not compare sizes
      {&same, false, ""},
  };
  auto* from = source.CastPtr<DX10PixelBufferC>();
  // Each copy must print exactly the expected text. Refused copies print and leave the destination
  // black.
  for (const Case& c : cases) {
    StdoutCapture out;
    if (c.region) {
      from->CopyRegionTo(*c.destination, 1, 1, 0, 0, 2, 2);
    } else {
      from->CopyTo(*c.destination);
    }
    EXPECT_EQ(out.Text(), c.printed);
  }
  // small's rows are kSize / 2 wide. Pixels (1,1) and (2,2) turned red while (0,0) and (3,3)
  // stayed black, so the 2 x 2 region landed at offset 1,1.
  std::vector<uint32_t> px = ReadBack(*small);
  EXPECT_EQ(px[0], kBlack);
  EXPECT_EQ(px[1 * (kSize / 2) + 1], kRed);
  EXPECT_EQ(px[2 * (kSize / 2) + 2], kRed);
  EXPECT_EQ(px[3 * (kSize / 2) + 3], kBlack);
  EXPECT_EQ(ReadBack(*same.CastPtr<DX10PixelBufferC>()),
            std::vector<uint32_t>(kSize * kSize, kRed));

  // Only a render target with the same format is compatible, and a buffer shares a texture only
  // with itself.
  struct Compat {
    RefC<PixelBufferC>* other;
    bool compatible;
    bool shares;
  } compat[] = {{&same, true, false},
                {&floats, false, false},
                {&depth, false, false},
                {&statik, false, false},
                {&source, true, true}};
  for (const Compat& c : compat) {
    EXPECT_EQ(from->IsCopyCompatible(**c.other), c.compatible);
    EXPECT_EQ(from->SharesTexture(**c.other), c.shares);
  }
  for (RefC<PixelBufferC>* b : {&source, &same, &floats, &depth, &smaller}) Drop(*b);
  // statik is deleted directly instead of going through Drop.
  statik.Delete();
}

TEST_F(PixelBufferTest, CpuCopiesNeedTheirTextureAndEachOther) {
  // Without a texture both calls refuse, in call order, and no CPU buffer is made.
  StaticLikeC empty;
  StdoutCapture out;
  empty.CreateCpuBuffer();
  empty.CopyToCpuBuffer();
  EXPECT_EQ(out.Text(),
            ErrorText("DX10PixelBufferC::CreateCpuBuffer",
                      " cannot create CPU buffer for a pixel buffer that did not exist!") +
                ErrorText("DX10PixelBufferC::CopyToCpuBuffer",
                          " attempted to copy to CPU buffer that did not extist!"));
  EXPECT_FALSE(empty.HasCpuBuffer());
}

TEST_F(PixelBufferTest, ScreenTargetsTakeTheScreenSizeAndNewIds) {
  RefC<PixelBufferC> a = CreateScreenRenderTarget(), b = CreateScreenRenderTarget();
  RefC<PixelBufferC> d = CreateScreenDepthTarget();
  // Each screen target gets a new id even when created twice in a row.
  EXPECT_NE(a->GetUniqueId(), b->GetUniqueId());
  EXPECT_EQ(a->pixelFormat, 3);
  EXPECT_EQ(a->width, int(kSize));
  EXPECT_EQ(d->bufferKind, kDepthTarget);
  EXPECT_EQ(d->height, int(kSize));
  for (RefC<PixelBufferC>* buffer : {&a, &b, &d}) Drop(*buffer);
}

TEST_F(PixelBufferTest, PoolReusesOnlyBuffersNobodyHolds) {
  VorurozezBufferPoolC pool;
  EXPECT_EQ(pool.cache.name, "VorurozezBufferPool");
  // Two live handles get two different buffers.
  PoolHandleC first = GetPooledRenderTarget(pool);
  PoolHandleC second = GetPooledRenderTarget(pool);
  ASSERT_TRUE(first.IsValid());
  ASSERT_TRUE(second.IsValid());
  EXPECT_NE(first->GetUniqueId(), second->GetUniqueId());
  const uint32_t firstId = first->GetUniqueId();
  // Once the first handle is invalidated its buffer is free, so the next request gets that same
  // buffer back and no third one is made.
  first.Invalidate();
  PoolHandleC again = GetPooledRenderTarget(pool);
  EXPECT_EQ(again->GetUniqueId(), firstId);
  EXPECT_EQ(pool.cache.GetNumAlive(), 2u);

  // Depth targets come from their own pool the same way.
  VorurozezBufferPoolC depthPool;
  PoolHandleC depth = GetPooledDepthTarget(depthPool);
  EXPECT_EQ(depth->Get()->bufferKind, kDepthTarget);
  { PixelBufferHandlePair pair(again, depth); }
  EXPECT_EQ(again.GetNumHandlesExist(), 1u);
  depth.Invalidate();
  TrimVorurozezBufferPool(depthPool);  // counter 0 -> 1, nothing leaves
  // Setting the counter to the period makes the next call trim, and the freed depth target goes.
  depthPool.callCounter = depthPool.trimPeriod;
  TrimVorurozezBufferPool(depthPool);
  EXPECT_EQ(depthPool.cache.GetNumAlive(), 0u);
  again.Invalidate();
  second.Invalidate();
  std::vector<PoolHandleC> all;
  pool.cache.GetAllHandles(all);
  // The remaining buffers are released through the cache directly.
  for (PoolHandleC& h : all) pool.cache.DeleteAndReleaseObject(h);
}

// With the period 500 a trim happens on every 501st call, one free buffer at a time; a held
// buffer is never trimmed.
TEST_F(PixelBufferTest, TrimmingLetsOneFreeBufferGoEvery501Calls) {
  VorurozezBufferPoolC pool;
  PoolHandleC held = GetPooledRenderTarget(pool);
  PoolHandleC freed = GetPooledRenderTarget(pool);
  freed.Invalidate();
  // Calls 1 through 500 only raise the counter.
  for (int call = 1; call <= 500; ++call) TrimVorurozezBufferPool(pool);
  EXPECT_EQ(pool.cache.GetNumAlive(), 2u);
  EXPECT_EQ(pool.callCounter, 500u);
  // Call 501 trims the one free buffer and resets the counter to 0.
  TrimVorurozezBufferPool(pool);
  EXPECT_EQ(pool.cache.GetNumAlive(), 1u);
  EXPECT_EQ(pool.callCounter, 0u);
  EXPECT_TRUE(held.IsValid());
  // The next trim comes on call 501 again, but the only buffer left is held, so it stays.
  for (int call = 1; call <= 501; ++call) TrimVorurozezBufferPool(pool);
  EXPECT_TRUE(held.IsValid());
  EXPECT_EQ(pool.cache.GetNumAlive(), 1u);
  pool.cache.DeleteAndReleaseObject(held);
}

TEST_F(PixelBufferTest, FullPoolGivesTheNullHandle) {
  if (!kChecked) GTEST_SKIP() << "the release build caps no cache";
  VorurozezBufferPoolC pool;
  std::vector<PoolHandleC> held;
  // The pool is filled to its limit with buffers that are all still held.
  for (uint32_t i = 0; i < VorurozezBufferPoolC::kObjectLimit; ++i)
    held.push_back(GetPooledRenderTarget(pool));
  EXPECT_TRUE(held.back().IsValid());
  {
    StdoutCapture out;
    // The request past the limit gets the null handle and a warning, and the alive count stays at
    // the limit.
    PoolHandleC refused = GetPooledRenderTarget(pool);
    EXPECT_FALSE(refused.IsValid());
    EXPECT_EQ(out.Text(),
              "WARNING: ObjectCacheC<class ObjectRefC<class PixelBufferC> >::AllocateObject\n"
              " attemping to exceed max number of objects. Nothing created!\n");
  }
  EXPECT_EQ(pool.cache.GetNumAlive(), VorurozezBufferPoolC::kObjectLimit);
  for (PoolHandleC& h : held) pool.cache.DeleteAndReleaseObject(h);
}

}  // namespace
