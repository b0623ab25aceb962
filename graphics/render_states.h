#pragma once
// Depth-stencil and rasterizer states and viewports: descriptions committed once into
// immutable platform state objects, and the viewport records the device binds.

#include <cstdint>
#include <memory>

#include "foundation/element_traits.h"
#include "foundation/ref.h"
#include "graphics/gpu_refs.h"
#include "graphics/resource.h"

class DepthStencilStateC : public ResourceC {
 public:
  virtual void SetDepthFuncNever() = 0;
  virtual void EnableDepth() = 0;
  virtual void DisableDepth() = 0;
  virtual void EnableStencil() = 0;
  virtual void DisableStencil() = 0;
  virtual void SetStencilFailKeep() = 0;
  virtual void SetStencilPassReplace() = 0;
  virtual void SetStencilPassKeep() = 0;
  virtual void SetStencilFuncGreater() = 0;
  virtual void SetStencilFuncAlways() = 0;
  virtual void Commit() = 0;
};

// Setters change the description only; a committed state keeps the platform object it was
// committed with until Release, after which it may be committed again.
class DX10DepthStencilStateC : public DepthStencilStateC {
 public:
  DX10DepthStencilStateC();
  // A copy takes its own hold on a committed object, so releasing both copies is safe.
  DX10DepthStencilStateC(const DX10DepthStencilStateC& other);
  DX10DepthStencilStateC(DX10DepthStencilStateC&& other) noexcept;
  DX10DepthStencilStateC& operator=(const DX10DepthStencilStateC& other);
  ~DX10DepthStencilStateC() override = default;

  void Release() override;
  void SetDepthFuncNever() override { desc.depthFunc = gpu::Comparison::kNever; }
  void EnableDepth() override { desc.depthEnable = true; }
  void DisableDepth() override { desc.depthEnable = false; }
  void EnableStencil() override { desc.stencilEnable = true; }
  void DisableStencil() override { desc.stencilEnable = false; }
  void SetStencilFailKeep() override;
  void SetStencilPassReplace() override;
  void SetStencilPassKeep() override;
  void SetStencilFuncGreater() override;
  void SetStencilFuncAlways() override;
  void Commit() override;

  gpu::DepthStencilState* GetApiState() const;
  bool IsCommitted() const { return apiState_ != nullptr; }
  uint32_t GetUniqueId() const { return uniqueId_; }

  gpu::DepthStencilDesc desc;  // the render set-up writes fields directly before Commit

 private:
  gpu::DepthStencilState* apiState_ = nullptr;
  uint32_t uniqueId_;
};

class RasterizerStateC : public ResourceC {
 public:
  virtual void SetCullMode(gpu::CullMode mode) = 0;
  virtual void SetFillMode(gpu::FillMode mode) = 0;
  virtual void Commit() = 0;
};

// Copies share the description and the committed object. A committed state refuses changes.
class DX10RasterizerStateC : public RasterizerStateC {
 public:
  DX10RasterizerStateC();

  void Release() override;
  void SetCullMode(gpu::CullMode mode) override;
  void SetFillMode(gpu::FillMode mode) override;
  void Commit() override;

  RefC<gpu::RasterizerState> GetApiState() const;
  // The description, empty after Release.
  const std::shared_ptr<gpu::RasterizerDesc>& GetDesc() const { return desc_; }

 private:
  bool IsCommitedAutoError() const;

  std::shared_ptr<gpu::RasterizerDesc> desc_;
  RefC<gpu::RasterizerState> apiState_;
};

class ViewportC : public ResourceC {
 public:
  virtual void SetX(int x) = 0;
  virtual void SetY(int y) = 0;
  virtual void SetWidth(int width) = 0;
  virtual void SetHeight(int height) = 0;
  virtual void SetMaxDepth(unsigned depth) = 0;
  virtual void SetMinDepth(unsigned depth) = 0;
};

// Copies share the record. After Release the viewport has none: setters do nothing and the
// device refuses to bind it.
class DX10ViewportC : public ViewportC {
 public:
  DX10ViewportC();
  DX10ViewportC(unsigned width, unsigned height, float minDepth, float maxDepth);

  void Release() override { record_.reset(); }
  void SetX(int x) override;
  void SetY(int y) override;
  void SetWidth(int width) override;
  void SetHeight(int height) override;
  void SetMaxDepth(unsigned depth) override;
  void SetMinDepth(unsigned depth) override;

  const std::shared_ptr<gpu::Viewport>& GetApiViewport() const { return record_; }

 private:
  std::shared_ptr<gpu::Viewport> record_;
};

VP_CLASS_NAME(DepthStencilStateC)
VP_CLASS_NAME(DX10DepthStencilStateC)
VP_CLASS_NAME(RasterizerStateC)
VP_CLASS_NAME(DX10RasterizerStateC)
VP_CLASS_NAME(ViewportC)
VP_CLASS_NAME(DX10ViewportC)

// Depth-stencil states fill the stencil-layer databases and are never freed one by one.
template <>
struct CacheElementTraitsC<DX10DepthStencilStateC>
    : AlwaysAliveElementTraitsC<DX10DepthStencilStateC> {};
