// The frame pipeline's GPU objects: made in the host's start-up order, released in its shut-down
// order, every object the start-up list or the pipeline's table names.

#include "scene/render_resources.h"

#include "foundation/streams.h"
#include "foundation/unique_id.h"
#include "graphics/sprite_sheet.h"
#include "scene/render_values_internal.h"

// clang-format off
const char* const kRenderTechniques[kRenderTechniqueCount] = {
    "IrradTest",     "Default5",       "Custom",          "CustomRefraction",
    "CustomEffect",  "CustomWater",    "WaterDefault",    "DefaultInstance",
    "WaterInstance", "CustomInstance", "WaterCustomInstance", "Reflection",
    "AdditivePass",  "AdditiveInstance", "SuperSample",   "Debug",
    "LightBlend",    "SpotLight",      "WaterLightBlend", "Ambient",
    "AmbientWater",  "ShadowInstance", "VolumetricRay",   "Refraction",
    "Gradient",      "FrameBlend",     "Downsample",      "TonemapDivide",
    "WaterThreshold", "Transfer",      "Threshold",       "GaussBlurVertical",
    "GaussBlurHorizontal", "DoubleVision", "DefaultInstanceFlat", "BloomBlurHorizontal",
    "BloomBlurVertical", "AdaptLuminance", "SkyAmbient"};
// clang-format on

namespace {

using TargetMember = RefC<PixelBufferC> RenderResourcesC::*;
using StateMember = RefC<DX10DepthStencilStateC> RenderResourcesC::*;
using DatabaseMember = RefC<StencilLayerDatabaseC> RenderResourcesC::*;

constexpr unsigned kScreen = 0;  // a size of 0 in the table means the screen's

struct TargetRowC {
  TargetMember member;
  unsigned width;
  unsigned height;
  int formatCode;  // 2 RGBA8, 3 RGBA16F, 4 RGBA32F, 8 R8
};

// Creation order: the screen and 256 targets before the viewports, the luminance chain after.
constexpr TargetRowC kEarlyTargets[] = {
    {&RenderResourcesC::sceneColorTarget, kScreen, kScreen, 3},
    {&RenderResourcesC::scenePositionTarget, kScreen, kScreen, 4},
    {&RenderResourcesC::sceneDepthTarget, kScreen, kScreen, 3},
    {&RenderResourcesC::occlusionMaskTarget, kScreen, kScreen, 8},
    {&RenderResourcesC::waterColorTarget, kScreen, kScreen, 3},
    {&RenderResourcesC::waterDepthTarget, kScreen, kScreen, 3},
    {&RenderResourcesC::waterPositionTarget, kScreen, kScreen, 3},
    {&RenderResourcesC::particleColorTarget, kScreen, kScreen, 3},
    {&RenderResourcesC::particlePositionTarget, kScreen, kScreen, 4},
    {&RenderResourcesC::particleDepthTarget, kScreen, kScreen, 3},
    {&RenderResourcesC::spareMaskTarget, kScreen, kScreen, 8},
    {&RenderResourcesC::raysTarget, kSmallTargetSize, kSmallTargetSize, 2},
    {&RenderResourcesC::bloomTargetA, kSmallTargetSize, kSmallTargetSize, 3},
    {&RenderResourcesC::bloomTargetB, kSmallTargetSize, kSmallTargetSize, 3},
    {&RenderResourcesC::bloomTargetC, kSmallTargetSize, kSmallTargetSize, 3},
    {&RenderResourcesC::frameTarget, kScreen, kScreen, 3},
    {&RenderResourcesC::frameCopyTarget, kScreen, kScreen, 3},
};
constexpr TargetRowC kLuminanceTargets[] = {
    {&RenderResourcesC::luminanceTarget32, 32, 32, 3},
    {&RenderResourcesC::luminanceTarget16, 16, 16, 3},
    {&RenderResourcesC::luminanceTarget4, 4, 4, 3},
    {&RenderResourcesC::adaptedLuminanceTarget, 1, 1, 3},
};

// Shut-down order of the targets and depth targets (the luminance chain's first three and the
// spare mask go first, with the effect and the debug mesh between them and the rest).
constexpr TargetMember kFirstReleased[] = {
    &RenderResourcesC::spareMaskTarget, &RenderResourcesC::luminanceTarget32,
    &RenderResourcesC::luminanceTarget16, &RenderResourcesC::luminanceTarget4};
constexpr TargetMember kThenReleased[] = {
    &RenderResourcesC::frameTarget,         &RenderResourcesC::sceneDepthTarget,
    &RenderResourcesC::waterColorTarget,    &RenderResourcesC::waterDepthTarget,
    &RenderResourcesC::waterPositionTarget, &RenderResourcesC::waterDepthStencil,
    &RenderResourcesC::particleColorTarget, &RenderResourcesC::particlePositionTarget,
    &RenderResourcesC::particleDepthTarget, &RenderResourcesC::raysTarget,
    &RenderResourcesC::bloomTargetA,        &RenderResourcesC::bloomTargetB,
    &RenderResourcesC::bloomTargetC,        &RenderResourcesC::sceneDepthStencil};
constexpr TargetMember kLastReleased[] = {
    &RenderResourcesC::sceneColorTarget, &RenderResourcesC::scenePositionTarget,
    &RenderResourcesC::frameCopyTarget, &RenderResourcesC::occlusionMaskTarget,
    &RenderResourcesC::adaptedLuminanceTarget};

struct StateRowC {
  StateMember member;
  bool depth;       // depth test on (less-or-equal)
  bool depthWrite;  // false: depth write mask zero
  bool stencil;
  gpu::Comparison func;
  gpu::StencilOp pass;
};

using gpu::Comparison;
using gpu::StencilOp;

// The shared states in commit order.
constexpr StateRowC kStates[] = {
    {&RenderResourcesC::stencilNotEqualReplaceState, false, false, true, Comparison::kNotEqual,
     StencilOp::kReplace},
    {&RenderResourcesC::stencilReplaceState, false, true, true, Comparison::kAlways,
     StencilOp::kReplace},
    {&RenderResourcesC::stencilEqualState, false, true, true, Comparison::kEqual, StencilOp::kKeep},
    {&RenderResourcesC::depthWriteState, true, true, false, Comparison::kAlways, StencilOp::kKeep},
    {&RenderResourcesC::stencilEqualNoDepthState, false, true, true, Comparison::kEqual,
     StencilOp::kKeep},
    // (the rasterizer state is committed here)
    {&RenderResourcesC::stencilKeepState, false, true, true, Comparison::kAlways, StencilOp::kKeep},
    {&RenderResourcesC::depthReadState, true, false, false, Comparison::kAlways, StencilOp::kKeep},
    {&RenderResourcesC::noDepthState, false, true, false, Comparison::kAlways, StencilOp::kKeep},
};
constexpr int kStatesBeforeRasterizer = 5;

struct DatabaseRowC {
  DatabaseMember member;
  bool depth;
  bool depthWrite;
  Comparison func;
  StencilOp pass;
};

constexpr DatabaseRowC kDatabases[] = {
    {&RenderResourcesC::writeStencilDatabase, false, false, Comparison::kAlways,
     StencilOp::kReplace},
    {&RenderResourcesC::equalStencilDatabase, false, false, Comparison::kEqual, StencilOp::kKeep},
    {&RenderResourcesC::depthWriteStencilDatabase, true, true, Comparison::kEqual,
     StencilOp::kKeep},
    {&RenderResourcesC::depthReadStencilDatabase, true, false, Comparison::kEqual,
     StencilOp::kKeep},
};

// The programs the sprite layout is given, in order.
constexpr const char* kSpriteLayoutPrograms[] = {
    "DefaultInstance",     "Default5",        "VolumetricRay",      "Gradient",
    "LightBlend",          "Ambient",         "FrameBlend",         "Refraction",
    "Reflection",          "AdditivePass",    "AdditiveInstance",   "CustomRefraction",
    "CustomEffect",        "WaterThreshold",  "CustomWater",        "WaterDefault",
    "AmbientWater",        "WaterLightBlend", "ShadowInstance",     "CustomInstance",
    "WaterCustomInstance", "Transfer",        "DefaultInstanceFlat"};

void Describe(DX10DepthStencilStateC& state, bool depth, bool depthWrite, bool stencil,
              Comparison func, StencilOp pass) {
  gpu::DepthStencilDesc& d = state.desc;
  d.depthEnable = depth;
  d.depthWriteAll = depthWrite;
  d.depthFunc = Comparison::kLessEqual;
  d.stencilEnable = stencil;
  d.frontFace.func = d.backFace.func = func;
  d.frontFace.passOp = d.backFace.passOp = pass;
}

void SetScalar(GpuProgramC& program, const char* name, float value) {
  if (RefC<GpuScalarHandleC> handle = program.GetScalarHandle(name); !handle.IsNull())
    handle->Set(value);
}

// Each target gets a fresh unique id, and the returned reference takes the raw pointer, which Drop
// later releases and deletes. A failed Create is not checked here, so the reference comes back
// whether or not the GPU object was made.
RefC<PixelBufferC> MakeTarget(unsigned width, unsigned height, int formatCode) {
  auto* target = new DX10RenderTargetC(GetNewUniqueId(0));
  target->Create(static_cast<int>(width), static_cast<int>(height), formatCode);
  return RefC<PixelBufferC>(target);
}

// Makes one depth-stencil target; this file makes two, for the scene and for water, both at screen
// size.
RefC<PixelBufferC> MakeDepthTarget(unsigned width, unsigned height) {
  auto* target = new DX10DepthStencilTargetC(GetNewUniqueId(0));
  target->Create(static_cast<int>(height), static_cast<int>(width));
  return RefC<PixelBufferC>(target);
}

// Walks the rows in order and stores each target through its pointer-to-member, so targets are
// made in table order. For an 800 x 600 screen, the row {raysTarget, 256, 256, 2} stays 256 x 256,
// and {frameTarget, kScreen, kScreen, 3} becomes 800 x 600.
void CreateTargets(RenderResourcesC& r, const TargetRowC* rows, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const TargetRowC& row = rows[i];
    r.*row.member = MakeTarget(row.width == kScreen ? r.screenWidth : row.width,
                               row.height == kScreen ? r.screenHeight : row.height, row.formatCode);
  }
}

// A committed mesh of the quad, line or circle on the sprite layout.
RefC<MeshC> CommitSpriteMesh(const RefC<LayoutC>& layout, void (*fill)(MeshC&)) {
  // The steps run in a fixed order: fill the shape, attach the layout, run RefineToLayout, then
  // commit. The commit therefore sees the mesh only after it has been refined to the sprite
  // layout.
  auto* mesh = new DX10ImmutableMeshC;
  fill(*mesh);
  mesh->layout = layout;
  RefineToLayout(*layout, *mesh);
  mesh->CommitToGpu();
  return RefC<MeshC>(mesh);
}

// One quad is repeated kSpriteBatchCopies (16) times as instances, so a single draw covers up to
// sixteen sprites.
void FillSpriteQuad(MeshC& mesh) {
  mesh.CreateQuad();
  mesh.CreateInstances(kSpriteBatchCopies);
}

// Null references are skipped. Otherwise Release frees the object's GPU side before Delete removes
// the object itself.
template <class T>
void Drop(RefC<T>& object) {
  if (object.IsNull()) return;
  object->Release();
  object.Delete();
}

// Deleted without Release: the object's GPU part is owned elsewhere or already gone.
template <class T>
void Forget(RefC<T>& object) {
  // Used for the stencil databases and the depth-stencil states, whose GPU parts the loops just
  // before it in ReleaseRenderResources have already released.
  if (!object.IsNull()) object.Delete();
}

// A mesh made by CreateInstancedQuadMesh owns its layout; the others share the sprite layout.
void DropLayout(RefC<LayoutC>& layout);

// A layout is dropped only when ownsLayout is set and the mesh is a RefinedMeshC. The raw vertex
// and index buffers are released and nulled before the mesh's own Release. quadMesh, for one,
// shares spriteLayout and passes false, so that layout lives on until DropLayout(r.spriteLayout)
// near the end of shut-down.
void DropMesh(RefC<MeshC>& mesh, bool ownsLayout = false) {
  if (mesh.IsNull()) return;
  if (auto* refined = dynamic_cast<RefinedMeshC*>(mesh.GetPtr()); refined != nullptr && ownsLayout)
    DropLayout(refined->layout);
  if (auto* gpuMesh = dynamic_cast<DX10MeshC*>(mesh.GetPtr())) {
    if (gpuMesh->vertexBuffer != nullptr) gpuMesh->vertexBuffer->Release();
    if (gpuMesh->indexBuffer != nullptr) gpuMesh->indexBuffer->Release();
    gpuMesh->vertexBuffer = gpuMesh->indexBuffer = nullptr;
  }
  mesh->Release();
  mesh.Delete();
}

// The API input layout is released and nulled before the layout's own Release. A layout that is
// not a DX10LayoutC goes straight to Release.
void DropLayout(RefC<LayoutC>& layout) {
  if (layout.IsNull()) return;
  if (auto* dx10 = dynamic_cast<DX10LayoutC*>(layout.GetPtr())) {
    if (dx10->inputLayout != nullptr) dx10->inputLayout->Release();
    dx10->inputLayout = nullptr;
  }
  layout->Release();
  layout.Delete();
}

void DropEffect(RefC<DX10EffectC>& effect) {
  if (effect.IsNull()) return;
  // An effect that never loaded has nothing to free and says so; spare the report.
  if (!effect->GetApiEffect().IsNull()) effect->Release();
  effect.Delete();
}

}  // namespace

// A function-local static, built on first call and shared by every caller. It holds no GPU objects
// until CreateRenderResources, or its two halves, fills it.
RenderResourcesC& GetRenderResources() {
  static RenderResourcesC resources;
  return resources;
}

// Uses find rather than operator[], so an unknown name leaves the map unchanged and returns an
// empty reference after the report.
RefC<GpuProgramC> RenderResourcesC::GetProgram(const std::string& technique) const {
  auto found = programs.find(technique);
  if (found != programs.end()) return found->second;
  ReportError(VP_METHOD("RenderResourcesC::GetProgram"), " no render technique named: ", technique);
  return RefC<GpuProgramC>();
}

// Fills only the members that are still null. Calling it again, or running CreateRenderEffects
// after the host already made the databases, keeps the existing ones.
void CreateStencilLayerDatabases(RenderResourcesC& r) {
  for (const DatabaseRowC& row : kDatabases)
    if ((r.*row.member).IsNull())
      r.*row.member = RefC<StencilLayerDatabaseC>(new StencilLayerDatabaseC);
}

// Runs the two halves back to back. CreateRenderEffects repeats this created check, and
// CreateRenderPipelineObjects guards itself with pipelineCreated.
void CreateRenderResources(RenderResourcesC& r, GraphicsDevC& device,
                           const RenderResourceDescC& desc) {
  if (r.created) {
    ReportError(VP_METHOD("CreateRenderResources"), " render resources were already created");
    return;
  }
  CreateRenderEffects(r, device, desc);
  CreateRenderPipelineObjects(r, device);
}

// created is set before any object is made. A second call therefore reports and returns, even if
// this one left some objects empty.
void CreateRenderEffects(RenderResourcesC& r, GraphicsDevC&, const RenderResourceDescC& desc) {
  if (r.created) {
    ReportError(VP_METHOD("CreateRenderEffects"), " render resources were already created");
    return;
  }
  r.created = true;
  r.screenWidth = desc.screenWidth;
  r.screenHeight = desc.screenHeight;
  CreateStencilLayerDatabases(r);

  // The screen pass: its effect, layout and mesh.
  r.basicEffect = RefC<DX10EffectC>(new DX10EffectC);
  // The load result is not checked here. The null check on renderScreenProgram below is what
  // guards the screen layout's validation.
  r.basicEffect->LoadFromFile(desc.basicEffectPath);
  r.renderScreenProgram = r.basicEffect->GetGpuProgram("RenderScreen", 0);
  auto* screenLayout = new DX10LayoutC;
  // These are the same three elements, in the same order, as those given to
  // CreateInstancedQuadMesh for screenMesh.
  for (int code : {kPosition4, kNormal3, kTexture0}) screenLayout->AddElement(code);
  r.screenLayout = RefC<LayoutC>(screenLayout);
  // screenMesh gets its own layout, separate from screenLayout. That is why ReleaseRenderResources
  // drops it with ownsLayout set.
  r.screenMesh =
      CreateInstancedQuadMesh(r.renderScreenProgram, {kPosition4, kNormal3, kTexture0}, 8);
  if (!r.renderScreenProgram.IsNull()) r.renderScreenProgram->ValidateLayout(r.screenLayout);

  // The sprite layout is the screen layout's three elements plus kCornerInstance3. This one object
  // is shared by the quad, line and circle meshes and by every program in kSpriteLayoutPrograms.
  auto* spriteLayout = new DX10LayoutC;
  for (int code : {kPosition4, kNormal3, kTexture0, kCornerInstance3})
    spriteLayout->AddElement(code);
  r.spriteLayout = RefC<LayoutC>(spriteLayout);

  r.renderEffect = RefC<DX10EffectC>(new DX10EffectC);
  // Loaded from a precompiled file, unlike basicEffect. The pipeline half checks only that this
  // reference is non-null, not that the load worked.
  r.renderEffect->LoadFromPrecompiled(desc.renderEffectPath);
}

void CreateRenderPipelineObjects(RenderResourcesC& r, GraphicsDevC& device) {
  // Needs the effects half to have set renderEffect, and refuses a second run. Both cases give the
  // same report and create nothing.
  if (r.renderEffect.IsNull() || r.pipelineCreated) {
    ReportError(VP_METHOD("CreateRenderPipelineObjects"),
                " needs the effects loaded, and runs once");
    return;
  }
  r.pipelineCreated = true;
  // Every technique gets a map entry, null when renderEffect lacks it. The operator[] lookups
  // below only read entries that already exist.
  for (const char* technique : kRenderTechniques)
    r.programs[technique] = r.renderEffect->GetGpuProgram(technique, 0);

  r.quadMesh = CommitSpriteMesh(r.spriteLayout, FillSpriteQuad);
  // DefaultInstance gets the screen size once, here, as floats. An 800 x 600 screen sets
  // screenWidth 800.0 and screenHeight 600.0, and nothing in this file updates them later.
  if (RefC<GpuProgramC> instanced = r.programs["DefaultInstance"]; !instanced.IsNull()) {
    SetScalar(*instanced, "screenWidth", static_cast<float>(r.screenWidth));
    SetScalar(*instanced, "screenHeight", static_cast<float>(r.screenHeight));
  }
  // DefaultInstanceFlat gets the four components of kBlankNormalTexel as its fixed normal.
  if (RefC<GpuProgramC> flat = r.programs["DefaultInstanceFlat"]; !flat.IsNull())
    SetHandle(flat->GetVector4Handle("flatNormal"),
              MakeVector4(kBlankNormalTexel[0], kBlankNormalTexel[1], kBlankNormalTexel[2],
                          kBlankNormalTexel[3]));
  // Built on Default5 with the four sprite elements. Like screenMesh it gets its own layout, so it
  // is released with ownsLayout set.
  r.debugQuadMesh = CreateInstancedQuadMesh(r.programs["Default5"],
                                            {kPosition4, kNormal3, kTexture0, kCornerInstance3},
                                            kCornerInstance3);
  r.lineMesh = CommitSpriteMesh(r.spriteLayout, CreateLineMesh);
  r.circleMesh = CommitSpriteMesh(r.spriteLayout, CreateCircleMesh);

  // The sprite layout's input layout is made once, on "Default5"; every program reads its
  // inputs by semantic, so the others take the same one. A missing technique is skipped: its
  // lookup has already been reported.
  if (RefC<GpuProgramC> sprite = r.programs["Default5"]; !sprite.IsNull())
    sprite->ValidateLayout(r.spriteLayout);
  // A program gets the shared layout only once that layout has an input layout. If Default5 is
  // missing, or its validation left none, no program gets it.
  for (const char* name : kSpriteLayoutPrograms)
    if (RefC<GpuProgramC> program = r.programs[name];
        !program.IsNull() && r.spriteLayout->HasInputLayout())
      program->SetLayout(r.spriteLayout);

  // sceneDepthStencil is made before every colour target, while waterDepthStencil waits until the
  // database prototypes are set.
  r.sceneDepthStencil = MakeDepthTarget(r.screenWidth, r.screenHeight);
  CreateTargets(r, kEarlyTargets, std::size(kEarlyTargets));
  // The screen viewport is made between the early and the luminance targets and set on the device
  // at once. raysViewport is made but not set.
  r.screenViewport = RefC<ViewportC>(new DX10ViewportC(r.screenWidth, r.screenHeight, 0.0f, 1.0f));
  device.SetViewport(r.screenViewport);
  r.raysViewport =
      RefC<ViewportC>(new DX10ViewportC(kSmallTargetSize, kSmallTargetSize, 0.0f, 1.0f));
  CreateTargets(r, kLuminanceTargets, std::size(kLuminanceTargets));

  // All eight states are described here but none is committed; the commits follow in a fixed order
  // below.
  for (const StateRowC& row : kStates) {
    r.*row.member = RefC<DX10DepthStencilStateC>(new DX10DepthStencilStateC);
    Describe(*(r.*row.member), row.depth, row.depthWrite, row.stencil, row.func, row.pass);
  }
  r.pipelineRasterState = RefC<DX10RasterizerStateC>(new DX10RasterizerStateC);
  // The not-equal state is committed before the databases get their prototypes.
  r.stencilNotEqualReplaceState->Commit();
  for (const DatabaseRowC& row : kDatabases) {
    // A fresh local for each database, described with stencil always on and not committed in this
    // loop.
    DX10DepthStencilStateC prototype;
    Describe(prototype, row.depth, row.depthWrite, true, row.func, row.pass);
    (r.*row.member)->SetBaseState(prototype);
  }
  r.waterDepthStencil = MakeDepthTarget(r.screenWidth, r.screenHeight);
  // Starts at 1 because row 0 was committed before the prototypes. With kStatesBeforeRasterizer at
  // 5, the order is rows 1 to 4, then the rasterizer, then rows 5 to 7.
  for (size_t i = 1; i < std::size(kStates); ++i) {
    if (i == kStatesBeforeRasterizer) r.pipelineRasterState->Commit();
    (r.*kStates[i].member)->Commit();
  }
}

// Each helper here skips null members, so this also runs after a creation that stopped early or
// never ran.
void ReleaseRenderResources(RenderResourcesC& r) {
  for (TargetMember member : kFirstReleased) Drop(r.*member);
  // The effects free their programs; drop our copies first so nothing dangles.
  r.programs.clear();
  r.renderScreenProgram = RefC<GpuProgramC>();
  DropEffect(r.renderEffect);
  // debugQuadMesh brings its own layout, so that layout is dropped with it here.
  DropMesh(r.debugQuadMesh, true);
  for (TargetMember member : kThenReleased) Drop(r.*member);
  DropMesh(r.circleMesh);
  for (TargetMember member : kLastReleased) Drop(r.*member);
  // The databases' states are all released in a loop of their own before any database object is
  // deleted.
  for (const DatabaseRowC& row : kDatabases)
    if (!(r.*row.member).IsNull()) (r.*row.member)->ReleaseStates();
  for (const DatabaseRowC& row : kDatabases) Forget(r.*row.member);
  // Only committed states have a GPU part to release. After a full creation all eight are
  // committed: row 0 before the prototypes, rows 1 to 7 in the final loop.
  for (const StateRowC& row : kStates)
    if (!(r.*row.member).IsNull() && (r.*row.member)->IsCommitted()) (r.*row.member)->Release();
  for (const StateRowC& row : kStates) Forget(r.*row.member);
  Drop(r.pipelineRasterState);
  Drop(r.screenViewport);
  Drop(r.raysViewport);
  DropMesh(r.quadMesh);
  DropMesh(r.lineMesh);
  DropMesh(r.screenMesh, true);
  // The sprite layout goes only after every program map entry and every mesh that shared it has
  // been dropped.
  DropLayout(r.spriteLayout);
  DropLayout(r.screenLayout);
  DropEffect(r.basicEffect);
  // Both flags are cleared last, so the guards in the create functions allow a fresh start-up.
  r.created = false;
  r.pipelineCreated = false;
}
