#pragma once
// Pixel buffers: texture-like GPU resources that are static textures, render targets (colour
// textures drawn into and sampled) or depth-stencil targets, and the screen-size targets the
// render pipeline borrows from its pools.
//
// Every platform call goes through the process-wide device (GetDx10Device) on the main thread.
// A buffer's owner calls Release before dropping it; destruction alone frees no GPU memory.

#include <cstdint>
#include <string>

#include "foundation/ref.h"
#include "graphics/gpu_refs.h"
#include "graphics/render_states.h"
#include "graphics/resource.h"

enum PixelBufferKindE { kStaticTexture = 1, kRenderTarget = 2, kDepthTarget = 3 };

// Pixel format codes 1..8 name the texture formats of render targets; a depth target records 3.
// Any other code gives kUnknown.
gpu::Format PixelFormatOfCode(int formatCode);

class PixelBufferC : public ResourceC {
 public:
  PixelBufferC(int bufferKind, uint32_t uniqueId) : bufferKind(bufferKind), uniqueId(uniqueId) {}

  void Release() override;
  virtual bool HasCpuBuffer() const = 0;
  virtual std::string GetDescription() const = 0;
  virtual bool IsCopyCompatible(const PixelBufferC& other) const = 0;
  virtual bool SharesTexture(const PixelBufferC& other) const = 0;
  virtual void CopyRegionTo(const RefC<PixelBufferC>& destination, int dstX, int dstY, int left,
                            int top, int right, int bottom) = 0;
  virtual void CopyTo(const RefC<PixelBufferC>& destination) = 0;
  virtual void CopyToCpuBuffer() = 0;

  uint32_t GetUniqueId() const { return uniqueId; }

  int bufferKind;
  int pixelFormat = 0;
  int height = 0;
  int width = 0;
  uint32_t uniqueId;
};

class DX10PixelBufferC : public PixelBufferC {
 public:
  using PixelBufferC::PixelBufferC;

  void Release() override;
  bool HasCpuBuffer() const override { return cpuCopy_ != nullptr; }
  bool IsCopyCompatible(const PixelBufferC& other) const override;
  bool SharesTexture(const PixelBufferC& other) const override;
  void CopyRegionTo(const RefC<PixelBufferC>& destination, int dstX, int dstY, int left, int top,
                    int right, int bottom) override;
  void CopyTo(const RefC<PixelBufferC>& destination) override;
  void CopyToCpuBuffer() override;
  virtual void CreateCpuBuffer();

  gpu::ShaderResourceView* GetShaderAccess() const;
  gpu::Texture* GetTexture() const { return texture_; }
  // The staging copy that CopyToCpuBuffer fills, for mapping; null until CreateCpuBuffer.
  gpu::Texture* GetCpuBuffer() const { return cpuCopy_; }

 protected:
  // A 2D shader view of the whole texture; failure is printed and leaves no view.
  void CreateShaderView();

  gpu::ShaderResourceView* shaderView_ = nullptr;
  gpu::Texture* texture_ = nullptr;
  gpu::Texture* cpuCopy_ = nullptr;
};

class DX10RenderTargetC : public DX10PixelBufferC {
 public:
  explicit DX10RenderTargetC(uint32_t uniqueId);

  // Creates the texture, its viewport and its views; an unknown format code creates nothing.
  void Create(int width, int height, int formatCode);
  void Release() override;
  std::string GetDescription() const override { return "dx10 target: "; }

  RefC<ViewportC> GetViewport() const { return viewport_; }
  gpu::RenderTargetView* GetRenderView() const { return renderView_; }

 private:
  RefC<ViewportC> viewport_;
  gpu::RenderTargetView* renderView_ = nullptr;
};

class DX10DepthStencilTargetC : public DX10PixelBufferC {
 public:
  explicit DX10DepthStencilTargetC(uint32_t uniqueId);

  void Create(int height, int width);
  void Release() override;
  std::string GetDescription() const override { return "dx10 depth target: "; }

  gpu::DepthStencilView* const* GetPtrToDepthView() const;

 private:
  gpu::DepthStencilView* depthView_ = nullptr;
};

// New screen-size targets (the host's screen size), each with a new unique id. The render
// target uses format code 3; it is returned even when the platform refused its texture.
RefC<PixelBufferC> CreateScreenRenderTarget();
RefC<PixelBufferC> CreateScreenDepthTarget();

VP_CLASS_NAME(PixelBufferC)
VP_CLASS_NAME(DX10PixelBufferC)
VP_CLASS_NAME(DX10RenderTargetC)
VP_CLASS_NAME(DX10DepthStencilTargetC)
