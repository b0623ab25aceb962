// Render states, viewports and the stencil-layer database, down to what a draw leaves in the
// stencil buffer.

#include "graphics/stencil_layer_database.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/test_support.h"

namespace {

using vptest::ErrorLogCapture;
using vptest::ErrorText;
using vptest::FlatProgramC;
using vptest::GraphicsDeviceTest;
using vptest::kBlack;
using vptest::kRed;
using vptest::QuadsMeshC;
using vptest::StdoutCapture;

using RenderStatesTest = GraphicsDeviceTest;

// Checks the default description a new depth/stencil state starts from, that setters change only
// that description, and how Commit, GetApiState and Release report misuse by printing an error
// instead of failing.
TEST_F(RenderStatesTest, DepthStencilStateSettersCommitAndRelease) {
  DX10DepthStencilStateC state;
  const gpu::DepthStencilDesc& d = state.desc;
  EXPECT_TRUE(d.depthEnable);
  EXPECT_TRUE(d.depthWriteAll);
  EXPECT_EQ(d.depthFunc, gpu::Comparison::kLessEqual);
  EXPECT_FALSE(d.stencilEnable);
  EXPECT_EQ(d.stencilReadMask, 0xFF);
  EXPECT_EQ(d.frontFace.func, gpu::Comparison::kAlways);

  state.DisableDepth();
  state.SetDepthFuncNever();
  state.EnableStencil();
  state.SetStencilPassReplace();
  state.SetStencilFuncGreater();
  EXPECT_FALSE(d.depthEnable);
  EXPECT_EQ(d.depthFunc, gpu::Comparison::kNever);
  EXPECT_TRUE(d.stencilEnable);
  // SetStencilPassReplace and SetStencilFuncGreater write both faces, so the front and back faces
  // are checked alike.
  for (const gpu::StencilFaceDesc* face : {&d.frontFace, &d.backFace}) {
    EXPECT_EQ(face->passOp, gpu::StencilOp::kReplace);
    EXPECT_EQ(face->func, gpu::Comparison::kGreater);
  }

  StdoutCapture out;
  // Before any Commit there is no device object, so the getter returns null and prints one error
  // that names itself.
  EXPECT_EQ(state.GetApiState(), nullptr);
  EXPECT_EQ(out.Text(), ErrorText("DX10DepthStencilStateC::GetApiState",
                                  " attempted obtain a null depth/stencil state from "
                                  "DX10DepthStencilStateC::GetApiState()!"));
  state.Commit();
  gpu::DepthStencilState* committed = state.GetApiState();
  ASSERT_NE(committed, nullptr);
  EXPECT_TRUE(committed->Desc().stencilEnable);
  out.Clear();
  // The committed object keeps its own copy of the description, so EnableDepth does not reach it;
  // the second Commit is refused with an error, and GetApiState still returns the first object.
  state.EnableDepth();  // changes the description only
  state.Commit();
  EXPECT_EQ(out.Text(),
            ErrorText("DX10DepthStencilStateC::Commit",
                      " attempted to commit an already committed depth/stencil state!"));
  EXPECT_EQ(state.GetApiState(), committed);
  EXPECT_FALSE(committed->Desc().depthEnable);

  // A copy holds the committed object too; releasing both is safe.
  DX10DepthStencilStateC copy(state);
  copy.Release();
  state.Release();
  out.Clear();
  // A second Release on the same state only prints an error.
  state.Release();
  EXPECT_EQ(out.Text(), ErrorText("DX10DepthStencilStateC::Release",
                                  " release an already released depth/stencil state!"));
  state.Commit();  // a released state may be committed again
  EXPECT_TRUE(state.IsCommitted());
  state.Release();
}

// Unlike the depth/stencil state, the rasterizer state refuses setter calls after Commit: the
// setter prints an error and leaves the description as it was.
TEST_F(RenderStatesTest, RasterizerStateRefusesChangesOnceCommitted) {
  DX10RasterizerStateC state;
  // d refers into the state's own description, so it shows setter changes directly; the pointer it
  // comes from becomes null after Release, and d is not read after that.
  const gpu::RasterizerDesc& d = *state.GetDesc();
  EXPECT_EQ(d.fillMode, gpu::FillMode::kSolid);
  EXPECT_EQ(d.cullMode, gpu::CullMode::kNone);
  EXPECT_FALSE(d.frontCounterClockwise);
  EXPECT_FALSE(d.depthClipEnable);
  state.SetCullMode(gpu::CullMode::kBack);
  state.SetFillMode(gpu::FillMode::kWireframe);
  EXPECT_EQ(d.cullMode, gpu::CullMode::kBack);
  state.Commit();
  ASSERT_FALSE(state.GetApiState().IsNull());
  EXPECT_EQ(state.GetApiState()->Desc().fillMode, gpu::FillMode::kWireframe);

  StdoutCapture out;
  // Two error lines are expected in this order: the setter's refusal, then Commit's refusal to
  // commit a second time.
  state.SetCullMode(gpu::CullMode::kFront);
  state.Commit();
  EXPECT_EQ(out.Text(),
            ErrorText("DX10RasterizerStateC::IsCommitedAutoError",
                      " attempted to change the properties of a commited (unchangable) rasterizer "
                      "state!") +
                ErrorText("DX10RasterizerStateC::Commit",
                          " attempted to commit an already committed rasterizer state!"));
  EXPECT_EQ(d.cullMode, gpu::CullMode::kBack);

  state.Release();
  // Release drops the description as well as the device object, which is why a later Commit has
  // nothing to build from.
  EXPECT_EQ(state.GetDesc(), nullptr);
  out.Clear();
  state.Commit();  // nothing left to commit: stays uncommitted, silently
  EXPECT_EQ(out.Text(), "");
  EXPECT_TRUE(state.GetApiState().IsNull());
  // Only the getter call prints here; the Commit on the released state printed nothing.
  EXPECT_EQ(out.Text(), ErrorText("DX10RasterizerStateC::GetApiState",
                                  " attempted obtain a null rasterizer state from "
                                  "ID3D10RasterizerStateC::GetApiState()!"));
}

// Copies of a viewport point at one shared record, so setters called on the copy show through the
// original; Release on the copy detaches only the copy, and the record stays readable through the
// original.
TEST_F(RenderStatesTest, ViewportsShareTheirRecord) {
  DX10ViewportC zeros;
  EXPECT_EQ(zeros.GetApiViewport()->width, 0u);
  EXPECT_EQ(zeros.GetApiViewport()->maxDepth, 0.0f);
  DX10ViewportC viewport(640, 480, 0.0f, 1.0f);
  DX10ViewportC copy(viewport);
  copy.SetX(3);
  copy.SetY(4);
  copy.SetWidth(10);
  copy.SetHeight(20);
  copy.SetMinDepth(1);
  // A minimum depth above the maximum is stored as given, with no check or reordering.
  copy.SetMaxDepth(0);
  const gpu::Viewport& r = *viewport.GetApiViewport();
  EXPECT_EQ(r.topLeftX, 3);
  EXPECT_EQ(r.topLeftY, 4);
  EXPECT_EQ(r.width, 10u);
  EXPECT_EQ(r.height, 20u);
  EXPECT_EQ(r.minDepth, 1.0f);
  EXPECT_EQ(r.maxDepth, 0.0f);
  copy.Release();
  EXPECT_EQ(copy.GetApiViewport(), nullptr);
  copy.SetX(5);  // no record: nothing happens
  EXPECT_EQ(r.topLeftX, 3);
  // The device will not bind a viewport without a record.
  auto* released = new DX10ViewportC(1, 1, 0, 1);
  released->Release();
  RefC<ViewportC> ref(released);
  EXPECT_FALSE(device->SetViewport(ref));
  ref.Delete();
}

// The database keeps one committed state per layer value, built from the base state, and logs each
// creation once.
TEST_F(RenderStatesTest, StencilDatabaseKeepsOneStatePerLayerSet) {
  ErrorLogCapture log;
  StencilLayerDatabaseC database;
  EXPECT_EQ(database.cache.name, "StencilDatabase");
  DX10DepthStencilStateC prototype;
  prototype.EnableStencil();
  database.SetBaseState(prototype);
  const std::string line = "Creating new state stencil state with layer bits: ";

  HandleC<DX10DepthStencilStateC> five = database.GetStateForLayerBits(5);
  // The second lookup of 5 finds the cached entry: it has the same index, and the log still holds
  // a single creation line.
  HandleC<DX10DepthStencilStateC> again = database.GetStateForLayerBits(5);
  ASSERT_TRUE(five.IsValid());
  EXPECT_EQ(five.index, again.index);
  EXPECT_EQ(log.Text(), line + "5\n");

  // The key is the whole value; the masks take its low 8 bits.
  HandleC<DX10DepthStencilStateC> wide = database.GetStateForLayerBits(0x105);
  EXPECT_NE(wide.index, five.index);
  for (auto* h : {&five, &wide}) {
    EXPECT_EQ((*h)->desc.stencilReadMask, 0x05);
    EXPECT_EQ((*h)->desc.stencilWriteMask, 0x05);
    EXPECT_TRUE((*h)->desc.stencilEnable);
    EXPECT_TRUE((*h)->IsCommitted());
  }
  // Two entries are alive, for keys 5 and 261.
  EXPECT_EQ(database.cache.GetNumAlive(), 2u);

  // ReleaseStates uncommits each cached state and empties the lookup, so the old handle still
  // points at a state that is no longer committed, and asking for 5 again builds a new entry at
  // another index and logs a third line.
  database.ReleaseStates();
  EXPECT_FALSE(five->IsCommitted());
  EXPECT_FALSE(database.GetHandleFromLookup(5).IsValid());
  HandleC<DX10DepthStencilStateC> renewed = database.GetStateForLayerBits(5);
  EXPECT_NE(renewed.index, five.index);
  EXPECT_TRUE(renewed->IsCommitted());
  EXPECT_EQ(log.Text(), line + "5\n" + line + "261\n" + line + "5\n");
  renewed->Release();
}

// The host's first two prototypes: one writes the layer bits where a sprite is drawn, the
// other lets a later draw through only where those bits are set.
TEST_F(RenderStatesTest, StencilLayersMaskDrawing) {
  // The writer's prototype always passes and replaces the stencil value, while the tester's keeps
  // the stencil and passes only on equality; depth testing and depth writes are off in both, so
  // only the stencil decides what is drawn.
  StencilLayerDatabaseC writer, tester;
  DX10DepthStencilStateC write;
  write.DisableDepth();
  write.desc.depthWriteAll = false;
  write.EnableStencil();
  write.SetStencilPassReplace();
  write.SetStencilFuncAlways();
  writer.SetBaseState(write);
  DX10DepthStencilStateC test;
  test.DisableDepth();
  test.desc.depthWriteAll = false;
  test.EnableStencil();
  test.SetStencilPassKeep();
  test.desc.frontFace.func = test.desc.backFace.func = gpu::Comparison::kEqual;
  tester.SetBaseState(test);

  RefC<PixelBufferC> target = MakeTarget(), depth = MakeDepth();
  auto program = std::make_shared<FlatProgramC>();
  RefC<MeshC> strips(new QuadsMeshC(QuadsMeshC::Strips(2), program->program));
  RefC<GpuProgramC> programRef(program.get());
  ASSERT_TRUE(device->SetTarget(target, depth));
  ASSERT_TRUE(device->ClearTarget(target, 0, 0, 0, 1));
  ASSERT_TRUE(device->ClearDepthTarget(depth, 3, 1.0f, 0));

  // Bind fetches the cached state for the bits and also hands the same bits to the device with it,
  // so one value selects both the masks and the value written or compared.
  auto Bind = [&](StencilLayerDatabaseC& db, unsigned bits) {
    HandleC<DX10DepthStencilStateC> h = db.GetStateForLayerBits(bits);
    RefC<DepthStencilStateC> state(h.operator->());
    return device->SetDepthStencilState(state, bits);
  };
  // Layer 1 written on the left half only (drawn black, so only the stencil changes).
  ASSERT_TRUE(Bind(writer, 1));
  // A colour[0] of zero draws black on a target cleared to black, so this draw changes only the
  // stencil, writing 1 over the left half.
  program->colour[0] = 0;
  ASSERT_TRUE(device->Draw(DrawCallC(strips, programRef)));
  // Layer 1 tested over both halves: only the left is drawn. Layer 2 was never written.
  program->colour[0] = 1;
  auto DrawBoth = [&] {
    DrawCallC both(strips, programRef);
    // Two instances cover both halves of the target.
    both.instanceCount = 2;
    return device->Draw(both);
  };
  // With value 2 and mask 2, no pixel's stencil value (0 or 1) masked by 2 equals 2, so nothing is
  // drawn and the row stays black.
  ASSERT_TRUE(Bind(tester, 2));
  ASSERT_TRUE(DrawBoth());
  std::vector<uint32_t> px = ReadBack(*target.CastPtr<DX10PixelBufferC>());
  // Index 2 * kSize + col reads row 2 of the read-back image, one value per pixel.
  EXPECT_EQ(px[2 * kSize + 1], kBlack);
  // With value 1 and mask 1, only the left-half pixels hold 1 and pass, so red appears only in
  // columns below kSize / 2.
  ASSERT_TRUE(Bind(tester, 1));
  ASSERT_TRUE(DrawBoth());
  px = ReadBack(*target.CastPtr<DX10PixelBufferC>());
  for (unsigned col = 0; col < kSize; ++col)
    EXPECT_EQ(px[2 * kSize + col], col < kSize / 2 ? kRed : kBlack) << "column " << col;

  // Each database releases its cached states before it goes out of scope, and the mesh and both
  // targets are then dropped.
  writer.ReleaseStates();
  tester.ReleaseStates();
  strips.Delete();
  Drop(target);
  Drop(depth);
}

}  // namespace
