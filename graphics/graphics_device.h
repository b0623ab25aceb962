#pragma once
// The graphics device: owns the platform device and the swap chain of the game window, creates
// the back-buffer view, and is the one entry through which the render code binds targets,
// viewports and states, clears, draws and presents. The host creates one at start-up, calls
// Initialize once and Release once at shut-down. Resources are created through the
// process-wide device (GetDx10Device), not through this object.
//
// Binding and clearing failures are reported and return false, leaving the previous binding in
// place. Failures to create the device, the swap chain or the back buffer end the process.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ref.h"
#include "foundation/type_name.h"
#include "graphics/gpu_refs.h"
#include "graphics/pixel_buffer.h"
#include "graphics/render_states.h"
#include "platform/os/messages.h"

class MeshC;
class GpuProgramC;

struct GraphicsDevDescC {
  // Takes the size from the host's screen size; no window, windowed.
  GraphicsDevDescC();
  GraphicsDevDescC(os::WindowHandle window, unsigned width, unsigned height,
                   unsigned char fullScreen);

  // Platform objects the device should use instead of creating its own (null: create).
  RefC<gpu::Device> device;
  RefC<gpu::SwapChain> swapChain;
  RefC<gpu::RenderTargetView> backBufferView;
  os::WindowHandle window = nullptr;
  unsigned width = 0;
  unsigned height = 0;
  unsigned char fullScreen = 0;
};

enum DrawTopologyE : unsigned { kDrawTriangles = 1, kDrawPoints = 2, kDrawLines = 3 };

// One draw request, built by the render passes.
struct DrawCallC {
  DrawCallC(const RefC<MeshC>& mesh, const RefC<GpuProgramC>& program)
      : mesh(mesh), program(program) {}

  RefC<MeshC> mesh;           // must be a DX10MeshC
  RefC<GpuProgramC> program;  // may be null
  unsigned instanceCount = 1;
  unsigned topology = kDrawTriangles;
};

using PixelBufferListC = std::vector<RefC<PixelBufferC>>;

class GraphicsDevC {
 public:
  virtual bool SetBackBufferTarget() = 0;
  virtual bool ClearBackBuffer(float red, float green, float blue, float alpha) = 0;
  virtual bool ClearDepthTarget(const RefC<PixelBufferC>& buffer, unsigned char clearFlags,
                                float depth, unsigned stencil) = 0;
  virtual bool SetRasterState(const RefC<RasterizerStateC>& state) = 0;
  virtual bool Draw(const DrawCallC& call) = 0;
  virtual void Present(unsigned syncInterval, unsigned flags) = 0;
  virtual bool SetTarget(const RefC<PixelBufferC>& target, const RefC<PixelBufferC>& depth) = 0;
  virtual bool SetTargets(const PixelBufferListC& targets, const RefC<PixelBufferC>& depth) = 0;
  virtual bool ClearTargets(const PixelBufferListC& targets, float red, float green, float blue,
                            float alpha) = 0;
  virtual bool ClearTarget(const RefC<PixelBufferC>& target, float red, float green, float blue,
                           float alpha) = 0;
  virtual bool SetViewport(const RefC<ViewportC>& viewport) = 0;
  virtual bool SetDepthStencilState(const RefC<DepthStencilStateC>& state, unsigned stencilRef) = 0;
  virtual bool SetTargetAndViewport(const RefC<PixelBufferC>& target,
                                    const RefC<PixelBufferC>& depth) = 0;
  virtual void Initialize() = 0;
  virtual void Release() = 0;

 protected:
  ~GraphicsDevC() = default;  // held as the concrete device, never deleted through this
};

class DX10GraphicsDevC : public GraphicsDevC {
 public:
  explicit DX10GraphicsDevC(const GraphicsDevDescC& desc) : desc_(desc) {}
  virtual ~DX10GraphicsDevC() { ReleaseDefaultRasterizer(); }

  bool SetBackBufferTarget() override;
  bool ClearBackBuffer(float red, float green, float blue, float alpha) override;
  bool ClearDepthTarget(const RefC<PixelBufferC>& buffer, unsigned char clearFlags, float depth,
                        unsigned stencil) override;
  bool SetRasterState(const RefC<RasterizerStateC>& state) override;
  bool Draw(const DrawCallC& call) override;
  void Present(unsigned syncInterval, unsigned flags) override;
  bool SetTarget(const RefC<PixelBufferC>& target, const RefC<PixelBufferC>& depth) override;
  bool SetTargets(const PixelBufferListC& targets, const RefC<PixelBufferC>& depth) override;
  bool ClearTargets(const PixelBufferListC& targets, float red, float green, float blue,
                    float alpha) override;
  bool ClearTarget(const RefC<PixelBufferC>& target, float red, float green, float blue,
                   float alpha) override;
  bool SetViewport(const RefC<ViewportC>& viewport) override;
  bool SetDepthStencilState(const RefC<DepthStencilStateC>& state, unsigned stencilRef) override;
  bool SetTargetAndViewport(const RefC<PixelBufferC>& target,
                            const RefC<PixelBufferC>& depth) override;
  void Initialize() override;
  void Release() override;

  static gpu::Device* GetDx10Device() { return ::GetDx10Device(); }

  const RefC<gpu::SwapChain>& GetSwapChain() const { return swapChain_; }
  const RefC<gpu::RenderTargetView>& GetBackBufferView() const { return backBufferView_; }

 private:
  void CreateDeviceAndSwapChain();
  void CreateBackBufferView();
  void ReleaseDefaultRasterizer();
  // The depth view to bind with a target: none for a null reference or for a buffer that is
  // not a depth target (reported).
  gpu::DepthStencilView* DepthViewOf(const RefC<PixelBufferC>& depth) const;

  RefC<gpu::Device> device_;
  RefC<gpu::SwapChain> swapChain_;
  RefC<gpu::RenderTargetView> backBufferView_;
  RefC<RasterizerStateC> defaultRasterizer_;
  GraphicsDevDescC desc_;
  std::shared_ptr<gpu::Viewport> viewport_;
};

// Writes the text to the error stream, waits for the user and ends the process with code 1.
[[noreturn]] void ReportFatalDeviceError(const std::string& text);

// Whether Present is waiting for the window to become visible again.
bool IsPresentOccluded();
