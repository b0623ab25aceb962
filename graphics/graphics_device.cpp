/*
 * Implements the graphics device on the platform layer: creating the platform device, swap chain
 * and back-buffer view, then binding, clearing, drawing and presenting through the held device.
 * Initialize either adopts the objects given in the description or creates them, then builds a
 * full-size viewport record and a no-cull default rasterizer and binds it. Release undoes this,
 * letting go of the device and swap chain only when this object created them. Two file-level
 * values are shared: the process-wide device pointer handed to resource code, and the occluded
 * flag that puts Present into test mode. Most binding methods validate their arguments first and
 * then return false without a report when no device is held.
 */
#include "graphics/graphics_device.h"

#include <cstdlib>

#include "foundation/frame_counter.h"
#include "foundation/host_settings.h"
#include "foundation/streams.h"
#include "graphics/gpu_program.h"
#include "graphics/mesh.h"
#include "platform/os/console.h"

namespace {

// Set only by CreateDeviceAndSwapChain and cleared by Release when it still matches the device
// this object created. A device adopted from the description never lands here, so GetDx10Device
// stays null in that case.
gpu::Device* gDx10Device = nullptr;
// Set by Present when the swap chain reports occlusion. While it is true, Present only tests and
// shows no frames until the test succeeds.
bool gPresentOccluded = false;

// A null reference yields null without a cast. A reference to another class also yields null,
// which the callers report as a failed cast.
template <class T, class B>
T* DownCast(const RefC<B>& ref) {
  return ref.IsNull() ? nullptr : dynamic_cast<T*>(ref.GetPtr());
}

// Empty text for a null reference, so the error message can still be built.
std::string DescriptionOf(const RefC<PixelBufferC>& buffer) {
  return buffer.IsNull() ? std::string() : buffer.GetPtr()->GetDescription();
}

// Null for a null reference, so each caller tests one raw pointer instead of the reference.
template <class T>
T* Raw(const RefC<T>& ref) {
  return ref.IsNull() ? nullptr : ref.GetPtr();
}

// Holds the shared stream lock for the whole line, so concurrent writers do not interleave their
// text.
void WriteError(const std::string& text) {
  StreamLockC lock(StreamMutex());
  gErrorStream << text << LineEnd;
}

void WriteWarning(const std::string& text) {
  StreamLockC lock(StreamMutex());
  gWarningStream << text << LineEnd;
}

}  // namespace

gpu::Device* GetDx10Device() { return gDx10Device; }

bool IsPresentOccluded() { return gPresentOccluded; }

// Each text ends in a space and a newline so it can be appended as is. Any other result gives an
// empty string, which adds nothing.
const char* HresultToText(gpu::Result result) {
  switch (result) {
    case gpu::Result::kFileNotFound: return "file not found \n";
    case gpu::Result::kInvalidArg: return "invalid argument \n";
    case gpu::Result::kInvalidCall: return "invalid call \n";
    default: return "";
  }
}

void ReportFatalDeviceError(const std::string& text) {
  WriteError(text);
  os::PauseForUser();
  std::exit(1);
}

GraphicsDevDescC::GraphicsDevDescC() : width(GetScreenWidth()), height(GetScreenHeight()) {}

GraphicsDevDescC::GraphicsDevDescC(os::WindowHandle window, unsigned width, unsigned height,
                                   unsigned char fullScreen)
    : window(window), width(width), height(height), fullScreen(fullScreen) {}

// --- creation -------------------------------------------------------------------------------

void DX10GraphicsDevC::Initialize() {
  // Adopting a device also takes the description's swap chain, even a null one. In that case the
  // back-buffer step below ends the process unless a view was given too.
  if (!desc_.device.IsNull()) {
    device_ = desc_.device;
    swapChain_ = desc_.swapChain;
  } else {
    CreateDeviceAndSwapChain();
  }
  if (!desc_.backBufferView.IsNull()) {
    backBufferView_ = desc_.backBufferView;
  } else {
    // Only an adopted device without a view is warned about. The view is then made from the
    // adopted swap chain.
    if (!desc_.device.IsNull())
      WriteWarning(
          "WARNING: provided DX10 device without an existing back buffer, this might be an error");
    CreateBackBufferView();
  }
  // The viewport spans the description's size with depth 0 to 1; for example, 1280 by 720 gives
  // {0, 0, 1280, 720, 0, 1}. It is a shared pointer so that Release can see whether others still
  // hold it.
  viewport_ =
      std::make_shared<gpu::Viewport>(gpu::Viewport{0, 0, desc_.width, desc_.height, 0.0f, 1.0f});
  // Culling is off, so both windings draw. The state is committed before it is bound as the
  // current rasterizer state.
  auto* rasterizer = new DX10RasterizerStateC;
  rasterizer->SetCullMode(gpu::CullMode::kNone);
  rasterizer->Commit();
  defaultRasterizer_ = RefC<RasterizerStateC>(rasterizer);
  SetRasterState(defaultRasterizer_);
}

void DX10GraphicsDevC::CreateDeviceAndSwapChain() {
  gpu::SwapChainDesc chain;
  chain.window = desc_.window;
  chain.width = static_cast<int>(desc_.width);
  chain.height = static_cast<int>(desc_.height);
  // Always created windowed. Full screen is switched on afterwards, at 370, when the description
  // asks for it.
  chain.windowed = true;
  gpu::Device* device = nullptr;
  gpu::SwapChain* swapChain = nullptr;
  // A failure ends the process, so the lines below can rely on both pointers being set.
  if (gpu::Failed(gpu::CreateDeviceAndSwapChain(chain, &device, &swapChain)))
    ReportFatalDeviceError("DX10 device and swap chain creation failed");
  // Published before anything else, so resource code can create through this device from now on.
  gDx10Device = device;
  device_ = RefC<gpu::Device>(device);
  swapChain_ = RefC<gpu::SwapChain>(swapChain);
  if (desc_.fullScreen) swapChain->SetFullscreenState(true);
}

void DX10GraphicsDevC::CreateBackBufferView() {
  // A null swap chain counts as a missing buffer and ends the process the same way.
  gpu::Texture* texture = swapChain_.IsNull() ? nullptr : swapChain_.GetPtr()->GetBuffer();
  if (texture == nullptr) ReportFatalDeviceError("ERROR: failed to get backbuffer, aborting");
  gpu::RenderTargetView* view = nullptr;
  gpu::Device* device = Raw(device_);
  if (device == nullptr || gpu::Failed(device->CreateRenderTargetView(texture, &view)))
    ReportFatalDeviceError("ERROR: failed to create backbuffer render view, aborting");
  // Released only after the view has been created from it. On the failing paths the process has
  // already ended.
  texture->Release();
  backBufferView_ = RefC<gpu::RenderTargetView>(view);
}

void DX10GraphicsDevC::Release() {
  // Only a device this object created is cleared below, so this check catches a repeated Release
  // only in that case.
  if (device_.IsNull()) {
    WriteError("ERROR: attempted to twice-release dx10 graphics device");
    return;
  }
  // A use count above one means another holder shares the record. It is reset here anyway, and the
  // other holders keep their copy.
  if (viewport_ && viewport_.use_count() > 1)
    WriteWarning("WARNING: links to DX10 device viewport still exist upon DX10 device deletion");
  viewport_.reset();
  // The default state is this object's alone and, like every platform object, keeps the
  // platform device alive: kept, it would hold the device and its context until exit.
  ReleaseDefaultRasterizer();
  // Objects adopted from the description are left for their supplier to release. The swap chain is
  // released before the device.
  if (desc_.device.IsNull()) {
    if (!swapChain_.IsNull()) swapChain_.GetPtr()->Release();
    // Resources hold the platform device until they are released; the process-wide pointer
    // goes now, so nothing new is created on a device that was let go.
    if (gDx10Device == device_.GetPtr()) gDx10Device = nullptr;
    device_.GetPtr()->Release();
    // The references are emptied after the raw Release calls, because these references do not free
    // their types. The emptied device is what marks this object as released.
    swapChain_ = RefC<gpu::SwapChain>();
    device_ = RefC<gpu::Device>();
  }
}

// Runs from Release and again from the destructor. The null check covers a device whose Initialize
// never ran.
void DX10GraphicsDevC::ReleaseDefaultRasterizer() {
  if (defaultRasterizer_.IsNull()) return;
  defaultRasterizer_->Release();
  defaultRasterizer_.Delete();
}

// --- binding and clearing ------------------------------------------------------------------

bool DX10GraphicsDevC::SetBackBufferTarget() {
  gpu::Device* device = Raw(device_);
  if (device == nullptr) return false;
  gpu::RenderTargetView* view = Raw(backBufferView_);
  // Binds exactly one colour target, which may be a null view, and no depth view.
  device->SetRenderTargets(1, &view, nullptr);
  return true;
}

bool DX10GraphicsDevC::ClearBackBuffer(float red, float green, float blue, float alpha) {
  gpu::Device* device = Raw(device_);
  if (device == nullptr) return false;
  const float colour[4] = {red, green, blue, alpha};
  device->ClearRenderTargetView(Raw(backBufferView_), colour);
  return true;
}

bool DX10GraphicsDevC::ClearDepthTarget(const RefC<PixelBufferC>& buffer, unsigned char clearFlags,
                                        float depth, unsigned stencil) {
  // The value is narrowed to eight bits at 448, so anything above 255 is refused rather than
  // wrapped (256 would become 0).
  if (stencil > 255) {
    WriteError("ERROR: cannot set reference passed 255");
    return false;
  }
  auto* target = DownCast<DX10DepthStencilTargetC>(buffer);
  if (target == nullptr) {
    ReportError(VP_METHOD("DX10GraphicsDevC::ClearDepthTarget"),
                " cannot cast pixel buffer to DX10DepthStencilTargetC");
    return false;
  }
  gpu::Device* device = Raw(device_);
  if (device == nullptr) return false;
  // Bit 1 of clearFlags selects depth and bit 2 selects stencil; for example, 3 clears both, and 0
  // passes no flags at all.
  unsigned flags = 0;
  if (clearFlags & 1) flags |= gpu::kClearDepth;
  if (clearFlags & 2) flags |= gpu::kClearStencil;
  device->ClearDepthStencilView(*target->GetPtrToDepthView(), flags, depth,
                                static_cast<uint8_t>(stencil));
  return true;
}

bool DX10GraphicsDevC::SetRasterState(const RefC<RasterizerStateC>& state) {
  auto* dx10 = DownCast<DX10RasterizerStateC>(state);
  gpu::Device* device = Raw(device_);
  if (dx10 == nullptr || device == nullptr) {
    WriteError("ERROR: failed to set raster state");
    return false;
  }
  device->SetRasterizerState(Raw(dx10->GetApiState()));
  return true;
}

gpu::DepthStencilView* DX10GraphicsDevC::DepthViewOf(const RefC<PixelBufferC>& depth) const {
  if (depth.IsNull()) return nullptr;
  auto* target = DownCast<DX10DepthStencilTargetC>(depth);
  if (target == nullptr) {
    WriteError("ERROR: cannot set depth parget to pixel buffer: " + DescriptionOf(depth));
    return nullptr;
  }
  return *target->GetPtrToDepthView();
}

bool DX10GraphicsDevC::SetTarget(const RefC<PixelBufferC>& target,
                                 const RefC<PixelBufferC>& depth) {
  return SetTargets(PixelBufferListC{target}, depth);
}

bool DX10GraphicsDevC::SetTargets(const PixelBufferListC& targets,
                                  const RefC<PixelBufferC>& depth) {
  if (targets.size() > gpu::kMaxRenderTargets) {
    WriteError("ERROR: cannot set more than 8 render targets for DX10 device");
    return false;
  }
  // The depth view is resolved first. A wrong depth buffer is reported, but the targets are still
  // bound without a depth view.
  gpu::DepthStencilView* depthView = DepthViewOf(depth);
  gpu::RenderTargetView* views[gpu::kMaxRenderTargets] = {};
  // Any entry that is not a render target aborts before anything is bound, so the earlier binding
  // stays. Unused slots stay null.
  for (size_t i = 0; i < targets.size(); ++i) {
    auto* target = DownCast<DX10RenderTargetC>(targets[i]);
    if (target == nullptr) {
      WriteError("ERROR: cannot set target to pixel buffer with name: " +
                 DescriptionOf(targets[i]));
      return false;
    }
    views[i] = target->GetRenderView();
  }
  gpu::Device* device = Raw(device_);
  if (device == nullptr) return false;
  device->SetRenderTargets(static_cast<int>(targets.size()), views, depthView);
  return true;
}

bool DX10GraphicsDevC::ClearTargets(const PixelBufferListC& targets, float red, float green,
                                    float blue, float alpha) {
  bool all = true;
  for (const RefC<PixelBufferC>& target : targets)
    all = ClearTarget(target, red, green, blue, alpha) && all;
  return all;
}

bool DX10GraphicsDevC::ClearTarget(const RefC<PixelBufferC>& target, float red, float green,
                                   float blue, float alpha) {
  auto* renderTarget = DownCast<DX10RenderTargetC>(target);
  if (renderTarget == nullptr) {
    WriteError("ERROR: cannot render target clear pixel buffer with name: " +
               DescriptionOf(target));
    return false;
  }
  gpu::Device* device = Raw(device_);
  if (device == nullptr) return false;
  const float colour[4] = {red, green, blue, alpha};
  device->ClearRenderTargetView(renderTarget->GetRenderView(), colour);
  return true;
}

bool DX10GraphicsDevC::SetViewport(const RefC<ViewportC>& viewport) {
  auto* dx10 = DownCast<DX10ViewportC>(viewport);
  if (dx10 == nullptr) {
    WriteError("ERROR: cannot cast viewport to DX10ViewportC");
    return false;
  }
  gpu::Device* device = Raw(device_);
  // A released viewport has no record left to bind.
  if (device == nullptr || dx10->GetApiViewport() == nullptr) return false;
  device->SetViewport(*dx10->GetApiViewport());
  return true;
}

bool DX10GraphicsDevC::SetDepthStencilState(const RefC<DepthStencilStateC>& state,
                                            unsigned stencilRef) {
  auto* dx10 = DownCast<DX10DepthStencilStateC>(state);
  if (dx10 == nullptr) {
    WriteError("ERROR: cannot cast depth stencil state to DX10 state");
    return false;
  }
  gpu::Device* device = Raw(device_);
  if (device == nullptr) return false;
  device->SetDepthStencilState(dx10->GetApiState(), stencilRef);
  return true;
}

bool DX10GraphicsDevC::SetTargetAndViewport(const RefC<PixelBufferC>& target,
                                            const RefC<PixelBufferC>& depth) {
  if (!SetTarget(target, depth)) return false;
  // SetTarget has already returned false for anything that is not a render target, so this cast
  // cannot yield null.
  return SetViewport(DownCast<DX10RenderTargetC>(target)->GetViewport());
}

// --- drawing and presenting ----------------------------------------------------------------

bool DX10GraphicsDevC::Draw(const DrawCallC& call) {
  // Zero instances draws nothing but counts as success.
  if (call.instanceCount == 0) {
    WriteWarning("WARNING: did you really mean to draw 0 geometry instances");
    return true;
  }
  gpu::Topology topology;
  switch (call.topology) {
    case kDrawTriangles: topology = gpu::Topology::kTriangleList; break;
    case kDrawLines: topology = gpu::Topology::kLineList; break;
    case kDrawPoints: topology = gpu::Topology::kPointList; break;
    default: {
      StreamLockC lock(StreamMutex());
      gErrorStream << "ERROR: unrecognized topology: " << call.topology << LineEnd;
      return false;
    }
  }
  // The program is applied before the mesh checks, so a rejected mesh still leaves that program's
  // pass bound.
  if (!call.program.IsNull()) call.program.GetPtr()->ApplyProgram();
  RefC<DX10MeshC> mesh = call.mesh.Cast<DX10MeshC>();
  if (mesh.IsNull()) return false;
  if (mesh->instanceCount < call.instanceCount) {
    ReportError(VP_METHOD("DX10GraphicsDevC::Draw"),
                " call to DX10GraphicsDevC::Draw() passed number of instances that was too damn "
                "high! Max: ",
                mesh->instanceCount, "   Passed: ", call.instanceCount);
    return false;
  }
  // A mesh's instanceCount of 0 was refused above, so this division is safe. The indices split
  // evenly: 600 indices over 4 instances gives 150, and drawing 2 instances then draws the first
  // 300.
  const auto indicesPerInstance = static_cast<unsigned>(mesh->indices.size() / mesh->instanceCount);
  auto* layout = DownCast<DX10LayoutC>(mesh->layout);
  if (layout == nullptr || layout->inputLayout == nullptr) {
    WriteError("ERROR: layout API object was NULL");
    return false;
  }
  gpu::Device* device = Raw(device_);
  if (device == nullptr) return false;
  device->SetInputLayout(layout->inputLayout);
  device->SetPrimitiveTopology(topology);
  device->SetVertexBuffer(mesh->vertexBuffer, layout->vertexSize, 0);
  // An index size of 2 selects 16-bit indices; any other size is read as 32-bit.
  device->SetIndexBuffer(
      mesh->indexBuffer,
      layout->indexSize == 2 ? gpu::IndexFormat::kUInt16 : gpu::IndexFormat::kUInt32, 0);
  device->DrawIndexed(call.instanceCount * indicesPerInstance, 0, 0);
  // Counted only once a draw has been issued.
  AddToFrameCounter();
  return true;
}

void DX10GraphicsDevC::Present(unsigned syncInterval, unsigned flags) {
  gpu::SwapChain* swapChain = Raw(swapChain_);
  if (swapChain == nullptr) return;
  // While occluded, Present only tests with interval 0. The first ok result clears the flag and
  // returns without presenting this frame.
  if (gPresentOccluded) {
    if (swapChain->Present(0, gpu::SwapChain::kPresentTest) != gpu::Result::kOk) return;
    WriteWarning("coming out of hibernation");
    gPresentOccluded = false;
    return;
  }
  // A removed or reset device is only warned about; nothing is recreated here.
  switch (swapChain->Present(syncInterval, flags)) {
    case gpu::Result::kDeviceRemoved:
      WriteWarning("WARNING: present returned device removed");
      break;
    case gpu::Result::kDeviceReset: WriteWarning("WARNING: present returned device reset"); break;
    case gpu::Result::kOccluded:
      WriteWarning("WARNING: status occluded, duck and cover!");
      gPresentOccluded = true;
      break;
    default: break;
  }
}
