/*
 * Implements the platform buffers over the process-wide device. A render target creates its
 * texture, then a viewport of its size, then a render-target view and a shader view, in that
 * order; a depth target creates its texture and a depth-stencil view. Both share the base's copy,
 * staging and release paths. Every copy passes through AsDx10 and CheckCopyStatsFine before any
 * device call, so a mismatch is reported and nothing is copied. CreateCpuBuffer must make the
 * staging copy before CopyToCpuBuffer can fill it; platform failures go to the console, misuse
 * through ReportError.
 */
#include "graphics/pixel_buffer.h"

#include <iostream>

#include "foundation/host_settings.h"
#include "foundation/streams.h"
#include "foundation/unique_id.h"

namespace {

// The platform's failure messages of this file go to the console only.
void PrintFailure(const char* text, gpu::Result result) {
  // HresultToText turns the platform result into readable text after the caller's message.
  std::cout << text << HresultToText(result) << std::endl;
}

// A null reference or a buffer of another class yields nullptr, so the copy methods then return
// without doing anything.
DX10PixelBufferC* AsDx10(const RefC<PixelBufferC>& buffer) {
  return buffer.IsNull() ? nullptr : dynamic_cast<DX10PixelBufferC*>(buffer.GetPtr());
}

}  // namespace

gpu::Format PixelFormatOfCode(int formatCode) {
  static const gpu::Format kFormats[] = {
      gpu::Format::kUnknown,     gpu::Format::kRGBA8UInt,   gpu::Format::kRGBA8UNorm,
      gpu::Format::kRGBA16Float, gpu::Format::kRGBA32Float, gpu::Format::kRG16Float,
      gpu::Format::kR32Float,    gpu::Format::kRG32Float,   gpu::Format::kR8UNorm,
  };
  // Index 0 holds kUnknown so a code indexes the table directly: code 3 gives kRGBA16Float and
  // code 8 kR8UNorm, while 0, 9 or a negative code fail the range check and give kUnknown without
  // reading the table.
  return formatCode >= 1 && formatCode <= 8 ? kFormats[formatCode] : gpu::Format::kUnknown;
}

void PixelBufferC::Release() {
  // The abstract base owns no platform objects; each concrete buffer overrides this, so reaching
  // it is reported as an error.
  ReportError(VP_METHOD("PixelBufferC::Release"),
              " cannot call PixelBufferC::Release() on an abstract pixel buffer instance!");
}

// --- DX10PixelBufferC ---------------------------------------------------------------------------

void DX10PixelBufferC::Release() {
  // A missing texture is reported but the other objects are still released, and each pointer is
  // nulled after its release so a second call releases nothing twice.
  if (texture_ == nullptr)
    std::cout << "ERROR texture was equal to NULL while releasing!" << std::endl;
  if (cpuCopy_ != nullptr) cpuCopy_->Release();
  cpuCopy_ = nullptr;
  if (texture_ != nullptr) texture_->Release();
  texture_ = nullptr;
  if (shaderView_ != nullptr) shaderView_->Release();
  shaderView_ = nullptr;
}

bool DX10PixelBufferC::IsCopyCompatible(const PixelBufferC& other) const {
  // Static textures and depth targets never accept a copy, so only a render target with the same
  // format code qualifies.
  if (other.bufferKind == kStaticTexture || other.bufferKind == kDepthTarget) return false;
  return other.pixelFormat == pixelFormat;
}

bool DX10PixelBufferC::SharesTexture(const PixelBufferC& other) const {
  // Compares platform texture pointers, so two buffers wrapping one texture match; a buffer of
  // another class never does.
  auto* dx10 = dynamic_cast<const DX10PixelBufferC*>(&other);
  return dx10 != nullptr && dx10->texture_ == texture_;
}

namespace {

// Whether a copy from `source` into `destination` may go on.
bool CheckCopyStatsFine(const PixelBufferC& destination, const PixelBufferC& source) {
  const char* method = VP_METHOD("DX10PixelBufferC::CheckCopyStatsFine");
  // Only the destination's kind is checked; the source may be of any kind as long as the format
  // codes agree.
  if (destination.bufferKind == kStaticTexture) {
    ReportError(method, " attempted to copy from a pixel buffer to a staticc texture!");
    return false;
  }
  if (destination.bufferKind == kDepthTarget) {
    ReportError(method, " attempted to copy from a pixel buffer to a depth target!");
    return false;
  }
  if (destination.pixelFormat != source.pixelFormat) {
    ReportError(method,
                " attempted to copy from a pixel buffer to a pixel buffer with non-matching pixel "
                "format!");
    return false;
  }
  return true;
}

}  // namespace

void DX10PixelBufferC::CopyTo(const RefC<PixelBufferC>& destination) {
  DX10PixelBufferC* target = AsDx10(destination);
  if (target == nullptr || !CheckCopyStatsFine(*target, *this)) return;
  // CopyResource copies the whole texture, so width and height must match as well as kind and
  // format.
  if (target->width != width || target->height != height) {
    ReportError(VP_METHOD("DX10PixelBufferC::CopyTo"),
                " attempted to copy from a pixel buffer to a pixel buffer with non-matching "
                "dimensions!");
    return;
  }
  gpu::Device* device = GetDx10Device();
  if (device != nullptr) device->CopyResource(target->texture_, texture_);
}

void DX10PixelBufferC::CopyRegionTo(const RefC<PixelBufferC>& destination, int dstX, int dstY,
                                    int left, int top, int right, int bottom) {
  DX10PixelBufferC* target = AsDx10(destination);
  if (target == nullptr || !CheckCopyStatsFine(*target, *this)) return;
  // Only kind and format were checked here; the box (left, top, right, bottom) names the region of
  // this texture, written with its top-left at (dstX, dstY) in the target.
  gpu::Device* device = GetDx10Device();
  if (device != nullptr)
    device->CopySubresourceRegion(target->texture_, dstX, dstY, texture_,
                                  gpu::Box{left, top, right, bottom});
}

void DX10PixelBufferC::CreateCpuBuffer() {
  gpu::Device* device = GetDx10Device();
  if (texture_ == nullptr || device == nullptr) {
    ReportError(VP_METHOD("DX10PixelBufferC::CreateCpuBuffer"),
                " cannot create CPU buffer for a pixel buffer that did not exist!");
    return;
  }
  // The staging copy takes this texture's description, so size and format match for CopyResource;
  // staging usage makes it readable by the CPU, and such a texture may carry no bind flags.
  gpu::TextureDesc desc = texture_->Desc();
  desc.usage = gpu::Usage::kStaging;
  desc.bindFlags = 0;
  gpu::Texture* copy = nullptr;
  gpu::Result result = device->CreateTexture2D(desc, nullptr, &copy);
  if (gpu::Failed(result)) {
    PrintFailure("FAILED to create cpu pixel buffer in: DX10PixelBufferC::CreateCpuBuffer()   ",
                 result);
    return;
  }
  // The old staging copy is replaced only once the new one exists, so a failed creation keeps the
  // previous one.
  if (cpuCopy_ != nullptr) cpuCopy_->Release();
  cpuCopy_ = copy;
}

void DX10PixelBufferC::CopyToCpuBuffer() {
  gpu::Device* device = GetDx10Device();
  if (cpuCopy_ == nullptr || device == nullptr) {
    ReportError(VP_METHOD("DX10PixelBufferC::CopyToCpuBuffer"),
                " attempted to copy to CPU buffer that did not extist!");
    return;
  }
  // Overwrites the staging copy with the texture's current contents; calling it again refreshes
  // them.
  device->CopyResource(cpuCopy_, texture_);
}

gpu::ShaderResourceView* DX10PixelBufferC::GetShaderAccess() const {
  // A missing view is reported, but null is still returned, so callers must check.
  if (shaderView_ == nullptr) {
    const char* const kMethod = VP_METHOD("DX10PixelBufferC::GetShaderAccess");
    const char* const kText =
        " textureView was equal to NULL while accessing with DX10PixelBufferC::GetShaderAccess()!";
    // A texture made from a file (an empty or broken image) names it, as the loader's report did.
    if (name.empty()) {
      ReportError(kMethod, kText);
    } else {
      ReportError(kMethod, kText, LineEnd, " texture: ", name);
    }
  }
  return shaderView_;
}

void DX10PixelBufferC::CreateShaderView() {
  gpu::Device* device = GetDx10Device();
  // Without a device or a texture no call is made and the result is set to kInvalidCall, so the
  // failure is printed like a platform one.
  gpu::Result result = device != nullptr && texture_ != nullptr
                           ? device->CreateShaderResourceView(texture_, &shaderView_)
                           : gpu::Result::kInvalidCall;
  if (gpu::Failed(result)) PrintFailure("FAILED to create texture shader resource: ", result);
}

// --- render target -------------------------------------------------------------------------

DX10RenderTargetC::DX10RenderTargetC(uint32_t uniqueId)
    : DX10PixelBufferC(kRenderTarget, uniqueId) {}

void DX10RenderTargetC::Create(int width, int height, int formatCode) {
  gpu::Format format = PixelFormatOfCode(formatCode);
  // The format is checked before any field is set, so an unknown code leaves the target's size and
  // format unchanged.
  if (format == gpu::Format::kUnknown) {
    ReportError(VP_METHOD("DX10RenderTargetC::Create"),
                " pixel format entered in DX10RenderTargetC::Create\t() is unknown!");
    return;
  }
  // Size and format are recorded before the texture is made, so a platform failure leaves them set
  // on a target with no texture, viewport or views.
  pixelFormat = formatCode;
  this->height = height;
  this->width = width;
  gpu::Device* device = GetDx10Device();
  gpu::TextureDesc desc{width, height, format, gpu::Usage::kDefault,
                        gpu::kBindShaderResource | gpu::kBindRenderTarget};
  gpu::Result result = device != nullptr ? device->CreateTexture2D(desc, nullptr, &texture_)
                                         : gpu::Result::kInvalidCall;
  if (gpu::Failed(result)) {
    PrintFailure("FAILED to create render target texture in DX10RenderTargetC::Create: ", result);
    return;
  }
  // The viewport covers the whole target with depths 0 to 1 and exists only once the texture was
  // created, which Release relies on.
  viewport_ = RefC<ViewportC>(
      new DX10ViewportC(static_cast<unsigned>(width), static_cast<unsigned>(height), 0.0f, 1.0f));
  // A failed render view leaves renderView_ null; only the shader view's failure is printed.
  device->CreateRenderTargetView(texture_, &renderView_);
  CreateShaderView();
}

void DX10RenderTargetC::Release() {
  // A target whose creation failed has no viewport to release.
  if (!viewport_.IsNull()) {
    // The viewport drops its record before the reference to it is deleted.
    viewport_->Release();
    viewport_.Delete();
  }
  // The base frees the staging copy, texture and shader view before the render view goes.
  DX10PixelBufferC::Release();
  if (renderView_ != nullptr) renderView_->Release();
  renderView_ = nullptr;
}

// --- depth-stencil target ------------------------------------------------------------------

DX10DepthStencilTargetC::DX10DepthStencilTargetC(uint32_t uniqueId)
    : DX10PixelBufferC(kDepthTarget, uniqueId) {}

void DX10DepthStencilTargetC::Create(int height, int width) {
  // Depth targets record format code 3 although their texture is kD24UNormS8UInt; copies refuse
  // depth targets by kind before any format is compared.
  pixelFormat = 3;
  this->height = height;
  this->width = width;
  const char* failure =
      "FAILED to create depth target texture in DX10DepthStencilTargetC::Create: ";
  gpu::Device* device = GetDx10Device();
  // The arguments arrive as height then width, but the description takes width first.
  gpu::TextureDesc desc{width, height, gpu::Format::kD24UNormS8UInt, gpu::Usage::kDefault,
                        gpu::kBindDepthStencil};
  gpu::Result result = device != nullptr ? device->CreateTexture2D(desc, nullptr, &texture_)
                                         : gpu::Result::kInvalidCall;
  if (gpu::Failed(result)) {
    PrintFailure(failure, result);
    return;
  }
  // If the view fails the texture stays, so Release still has it to free.
  result = device->CreateDepthStencilView(texture_, &depthView_);
  if (gpu::Failed(result)) PrintFailure(failure, result);
}

void DX10DepthStencilTargetC::Release() {
  DX10PixelBufferC::Release();
  if (depthView_ != nullptr) depthView_->Release();
  depthView_ = nullptr;
}

gpu::DepthStencilView* const* DX10DepthStencilTargetC::GetPtrToDepthView() const {
  if (depthView_ == nullptr) {
    ReportError(VP_METHOD("DX10DepthStencilTargetC::GetPtrToDepthView"),
                " renderView in render target was NULL!");
  }
  // Returns the member's address, so a caller holding it sees the view as it is later, including
  // null after Release.
  return &depthView_;
}

// --- screen-size targets -------------------------------------------------------------------

RefC<PixelBufferC> CreateScreenRenderTarget() {
  // Creation failure is not checked: the target is returned even without a texture, with the
  // screen's width and height already recorded.
  auto* target = new DX10RenderTargetC(GetNewUniqueId(0));
  target->Create(static_cast<int>(GetScreenWidth()), static_cast<int>(GetScreenHeight()), 3);
  return RefC<PixelBufferC>(target);
}

RefC<PixelBufferC> CreateScreenDepthTarget() {
  auto* target = new DX10DepthStencilTargetC(GetNewUniqueId(0));
  // Height goes first, matching the parameter order of DX10DepthStencilTargetC::Create.
  target->Create(static_cast<int>(GetScreenHeight()), static_cast<int>(GetScreenWidth()));
  return RefC<PixelBufferC>(target);
}
