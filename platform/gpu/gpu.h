#pragma once
// The engine's GPU layer: a small Direct3D-10-style device over OpenGL 3.3 core (libepoxy).
//
// What it does: one device and one swap chain on a game window of the os layer; 2D textures in the
// engine's pixel formats; render-target, depth-stencil and shader-resource views; vertex, index and
// constant buffers; depth-stencil and rasterizer state objects; GLSL programs; DrawIndexed;
// clears, copies and read-back through CPU-side staging textures; Present.
//
// What it does not do: create windows (the caller owns the window, of a game-surface class),
// blend or sampler state objects, mip maps, multisampling, arrays, more
// than one context or any thread but the one that created the device.
//
// Conventions kept from Direct3D, whatever GL does underneath:
// - row 0 of every texture is the top row: uploaded images, render targets and read-back all
//   agree, and the back buffer is flipped only when it is shown;
// - clip-space depth runs 0..1; the rasterizer clamps depth instead of clipping unless asked;
// - a triangle whose vertices run clockwise on screen is front-facing unless the rasterizer
//   state says counter-clockwise;
// - constant buffers are uploaded byte for byte, so a matrix arrives as it lies in memory
//   (shaders declare their blocks row_major and multiply row vectors);
// - clears ignore colour, depth and stencil write masks and the scissor rectangle (a clear is
//   limited only by the box it is given).
// With GL 4.5 (or ARB_clip_control) the first three come from glClipControl; on a bare 3.3
// context the layer rewrites each vertex program's output instead.
//
// The device keeps a cache of what is bound and skips binds it believes already made, so
// programs, buffers, layouts, states and targets are bound through it, never by GL calls of
// one's own. It holds no reference on what is bound: an object released while bound is simply
// unbound.
//
// Objects are reference counted like the platform they stand in for: creation hands out one
// reference, AddRef takes another, Release drops one and frees the GL object with the last.
// Every object keeps its device alive.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/messages.h"

namespace gpu {

enum class Result : int32_t {
  kOk = 0,
  kOccluded,       // Present: the window cannot be seen; nothing was shown
  kDeviceRemoved,  // Present: the GL context was lost
  kDeviceReset,    // Present: the GL context was reset
  kInvalidArg,
  kInvalidCall,
  kFileNotFound,
  kOutOfMemory,
  kFail,
};

inline bool Failed(Result r) { return r != Result::kOk && r != Result::kOccluded; }

// Texture formats: the engine's pixel format codes 1..8 and the depth-stencil format.
enum class Format {
  kUnknown,
  kRGBA8UInt,
  kRGBA8UNorm,
  kRGBA16Float,
  kRGBA32Float,
  kRG16Float,
  kR32Float,
  kRG32Float,
  kR8UNorm,
  kD24UNormS8UInt,  // read back as 32-bit words: depth in the low 24 bits, stencil in the top 8
};
// Bytes per pixel of a format (0 for kUnknown).
int FormatSize(Format format);

enum class Usage { kDefault, kImmutable, kDynamic, kStaging };

enum BindFlags : unsigned {
  kBindVertexBuffer = 0x1,
  kBindIndexBuffer = 0x2,
  kBindConstantBuffer = 0x4,
  kBindShaderResource = 0x8,
  kBindRenderTarget = 0x20,
  kBindDepthStencil = 0x40,
};

class Device;

class Object {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  unsigned AddRef() { return ++refs_; }
  unsigned Release();
  Device* GetDevice() const { return device_; }

 protected:
  explicit Object(Device* device);
  virtual ~Object();

 private:
  unsigned refs_ = 1;
  Device* device_;  // holds a reference, except on the device itself
};

struct TextureDesc {
  int width = 0;
  int height = 0;
  Format format = Format::kUnknown;
  Usage usage = Usage::kDefault;
  unsigned bindFlags = 0;
};

// Rows of pixels, row 0 at the top, rowPitch bytes apart.
struct ImageData {
  const void* pixels = nullptr;
  int rowPitch = 0;
};

class Texture : public Object {
 public:
  const TextureDesc& Desc() const { return desc_; }
  // The GL texture, with its storage: a texture created without contents gets its storage
  // here, when it is first drawn into, sampled, copied or read back (see CreateTexture2D).
  unsigned GlName() const;
  // Whether the driver has allocated the texture's storage yet.
  bool HasStorage() const { return !storagePending_; }

 private:
  friend class Device;
  Texture(Device* device, const TextureDesc& desc);
  ~Texture() override;
  TextureDesc desc_;
  unsigned name_ = 0;  // GL texture; 0 for staging textures
  mutable bool storagePending_ = false;
  // A clear made before the storage: the colour, or the depth in colour[0] and the stencil.
  struct PendingClear {
    std::array<float, 4> colour{0.0f, 0.0f, 0.0f, 0.0f};
    uint8_t stencil = 0;
  };
  mutable std::optional<PendingClear> pendingClear_;
  std::vector<unsigned char> cpu_;  // staging textures live in CPU memory
  bool mapped_ = false;
};

// Views keep their texture alive.
class View : public Object {
 public:
  Texture* GetTexture() const { return texture_; }

 protected:
  View(Device* device, Texture* texture);
  ~View() override;

 private:
  Texture* texture_;
};

class RenderTargetView : public View {
  friend class Device;
  using View::View;
};
class DepthStencilView : public View {
  friend class Device;
  using View::View;
};
class ShaderResourceView : public View {
  friend class Device;
  using View::View;
};

struct BufferDesc {
  size_t byteWidth = 0;
  Usage usage = Usage::kDefault;  // kDynamic for buffers written through Map
  unsigned bindFlags = 0;         // exactly one of the vertex, index or constant bits
};

class Buffer : public Object {
 public:
  const BufferDesc& Desc() const { return desc_; }

 private:
  friend class Device;
  Buffer(Device* device, const BufferDesc& desc);
  ~Buffer() override;
  BufferDesc desc_;
  unsigned name_ = 0;
  std::vector<unsigned char> mapping_;  // what Map hands out; sent to GL by Unmap
  bool mapped_ = false;
};

enum class Comparison {
  kNever,
  kLess,
  kEqual,
  kLessEqual,
  kGreater,
  kNotEqual,
  kGreaterEqual,
  kAlways
};
enum class StencilOp { kKeep, kZero, kReplace, kIncrSat, kDecrSat, kInvert, kIncr, kDecr };

struct StencilFaceDesc {
  StencilOp failOp = StencilOp::kKeep;
  StencilOp depthFailOp = StencilOp::kKeep;
  StencilOp passOp = StencilOp::kKeep;
  Comparison func = Comparison::kAlways;
};

// The defaults are the platform's defaults for an unbound state.
struct DepthStencilDesc {
  bool depthEnable = true;
  bool depthWriteAll = true;  // false: depth write mask zero
  Comparison depthFunc = Comparison::kLess;
  bool stencilEnable = false;
  uint8_t stencilReadMask = 0xFF;
  uint8_t stencilWriteMask = 0xFF;
  StencilFaceDesc frontFace;
  StencilFaceDesc backFace;
};

class DepthStencilState : public Object {
 public:
  const DepthStencilDesc& Desc() const { return desc_; }

 private:
  friend class Device;
  DepthStencilState(Device* device, const DepthStencilDesc& desc);
  DepthStencilDesc desc_;
};

enum class FillMode { kWireframe, kSolid };
enum class CullMode { kNone, kFront, kBack };

// The defaults are the platform's defaults for an unbound state.
struct RasterizerDesc {
  FillMode fillMode = FillMode::kSolid;
  CullMode cullMode = CullMode::kBack;
  bool frontCounterClockwise = false;
  bool depthClipEnable = true;
};

class RasterizerState : public Object {
 public:
  const RasterizerDesc& Desc() const { return desc_; }

 private:
  friend class Device;
  RasterizerState(Device* device, const RasterizerDesc& desc);
  RasterizerDesc desc_;
};

// When a program's stages are linked: at creation, or when the program is first used (bound,
// asked for its inputs or names). The driver's link costs time and memory that a program never
// drawn with need not pay.
enum class ProgramLink { kNow, kAtFirstUse };

// A GLSL vertex and fragment program.
class Program : public Object {
 public:
  // The linked program, linking it first when that was left for its first use; 0 when the link
  // failed.
  unsigned GlName() const;
  // Links now if that was left for later; false when the link failed, with the driver's log in
  // *log when given.
  bool Link(std::string* log = nullptr) const;
  // Ties a uniform block to a constant-buffer slot, a sampler uniform to a texture slot.
  // Names the program does not use are ignored; the result says whether it was found.
  bool BindConstantBlock(const char* blockName, unsigned slot);
  bool BindTextureSlot(const char* samplerName, unsigned slot);

 private:
  friend class Device;
  enum class LinkState { kPending, kLinked, kFailed };
  Program(Device* device, unsigned name);
  ~Program() override;
  unsigned name_;
  mutable LinkState link_ = LinkState::kPending;
  mutable std::string linkLog_;    // the driver's words when the link failed
  bool readsTextureSize_ = false;  // reads texels by index or asks a texture's size
};

enum class ElementFormat { kFloat1, kFloat2, kFloat3, kFloat4, kUInt1, kUByte4Norm };

// A vertex element. The program reads it from the attribute named semantic + index
// ("POSITION0", "TEXTURE3"). With a location, the element is fed there whether or not the
// program that made the layout reads it, so programs whose inputs sit on the same fixed locations
// can share one layout (as they share one input layout on the platform it stands in for).
struct InputElement {
  std::string semantic;
  unsigned semanticIndex = 0;
  ElementFormat format = ElementFormat::kFloat4;
  unsigned offset = 0;
  int location = -1;  // -1: wherever the program reads it, or not at all
};

class InputLayout : public Object {
 private:
  friend class Device;
  struct Attribute {
    unsigned location;
    ElementFormat format;
    unsigned offset;
  };
  InputLayout(Device* device, std::vector<Attribute> attributes);
  std::vector<Attribute> attributes_;
};

// Captures and restores the bound depth-stencil state and its stencil reference.
class StateBlock : public Object {
 public:
  void Capture();
  void Apply();

 private:
  friend class Device;
  explicit StateBlock(Device* device);
  ~StateBlock() override;
  DepthStencilState* state_ = nullptr;
  unsigned stencilRef_ = 0;
};

struct Viewport {
  int topLeftX = 0;
  int topLeftY = 0;
  unsigned width = 0;
  unsigned height = 0;
  float minDepth = 0.0f;
  float maxDepth = 1.0f;
};

// A region of a texture: columns [left, right), rows [top, bottom).
struct Box {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

enum class Topology { kTriangleList, kLineList, kPointList };
enum class IndexFormat { kUInt16, kUInt32 };

enum ClearFlags : unsigned { kClearDepth = 0x1, kClearStencil = 0x2 };

struct MappedTexture {
  void* data = nullptr;
  int rowPitch = 0;
};

constexpr int kMaxRenderTargets = 8;
// Shader-resource slots 0..14; SetShaderResource ignores higher ones (the layer keeps the next
// texture unit for its own uploads).
constexpr unsigned kShaderResourceSlots = 15;

class SwapChain;

struct SwapChainDesc {
  os::WindowHandle window = nullptr;  // a live game-surface window
  int width = 0;
  int height = 0;
  bool windowed = true;
};

// Makes the GL context for the window, the device and its swap chain.
Result CreateDeviceAndSwapChain(const SwapChainDesc& desc, Device** device, SwapChain** swapChain);

// Tests only: behave as if the context offered no more than GL 3.3 (no clip control, no direct
// state access), so the fallback paths can be proven on any machine. Read at device creation.
void LimitToCore33ForTesting(bool limit);

class Device : public Object {
 public:
  // A texture without initial contents gets its storage at first use, not here: the driver
  // zero-fills storage as it allocates it, and a render target that a run never uses (a
  // disabled post effect's) then costs neither the fill nor the memory. Its contents at first
  // use are zero, or what the last clear before that use set. Clears before first use are
  // remembered, not made, so a target that is only ever cleared gets no storage at all.
  Result CreateTexture2D(const TextureDesc& desc, const ImageData* initial, Texture** out);
  Result CreateRenderTargetView(Texture* texture, RenderTargetView** out);
  Result CreateDepthStencilView(Texture* texture, DepthStencilView** out);
  Result CreateShaderResourceView(Texture* texture, ShaderResourceView** out);
  Result CreateBuffer(const BufferDesc& desc, const void* initial, Buffer** out);
  Result CreateDepthStencilState(const DepthStencilDesc& desc, DepthStencilState** out);
  Result CreateRasterizerState(const RasterizerDesc& desc, RasterizerState** out);
  // GLSL sources without a #version line (the layer adds its own). A failed compile, or a
  // failed link when linking now, leaves the driver's log in *log when given.
  Result CreateProgram(const std::string& vertexSource, const std::string& fragmentSource,
                       Program** out, std::string* log = nullptr,
                       ProgramLink link = ProgramLink::kNow);
  // kInvalidArg when the program reads an input that no element feeds.
  Result CreateInputLayout(const std::vector<InputElement>& elements, Program* program,
                           InputLayout** out);
  Result CreateStateBlock(StateBlock** out);

  // Output merger. Up to kMaxRenderTargets colour targets plus an optional depth target;
  // no colour target binds the depth target alone.
  void SetRenderTargets(int count, RenderTargetView* const* targets, DepthStencilView* depth);
  // A null state binds the defaults of DepthStencilDesc.
  void SetDepthStencilState(DepthStencilState* state, unsigned stencilRef);
  // Both held with a reference; release them.
  void GetDepthStencilState(DepthStencilState** state, unsigned* stencilRef);

  // Rasterizer. A null state binds the defaults of RasterizerDesc.
  void SetRasterizerState(RasterizerState* state);
  void SetViewport(const Viewport& viewport);
  // Limits draws to the box (in the targets' pixels, row 0 at the top); null lifts the limit.
  // Set, it holds for every target bound until lifted.
  void SetScissorRect(const Box* box);

  // Input and programs.
  void SetInputLayout(InputLayout* layout);
  void SetPrimitiveTopology(Topology topology);
  void SetVertexBuffer(Buffer* buffer, unsigned stride, unsigned offset);
  void SetIndexBuffer(Buffer* buffer, IndexFormat format, unsigned offset);
  void SetProgram(Program* program);
  void SetConstantBuffer(unsigned slot, Buffer* buffer);
  void SetShaderResource(unsigned slot, ShaderResourceView* view);

  void DrawIndexed(unsigned indexCount, unsigned startIndex, int baseVertex);

  // With a box, only the part of the target inside it is cleared (nothing for an empty box).
  void ClearRenderTargetView(RenderTargetView* view, const float colour[4],
                             const Box* box = nullptr);
  void ClearDepthStencilView(DepthStencilView* view, unsigned flags, float depth, uint8_t stencil,
                             const Box* box = nullptr);

  // Whole-texture copy between textures of one format and size (staging textures included,
  // which is how the CPU reads a texture back).
  void CopyResource(Texture* destination, Texture* source);
  // The source box lands at (dstX, dstY); parts outside either texture are left out.
  void CopySubresourceRegion(Texture* destination, int dstX, int dstY, Texture* source,
                             const Box& box);

  // Write-discard mapping of a dynamic buffer: the whole content is replaced by what is
  // written before Unmap.
  Result MapDiscard(Buffer* buffer, void** data);
  void Unmap(Buffer* buffer);
  // Mapping of a staging texture for reading and writing.
  Result Map(Texture* staging, MappedTexture* mapped);
  void Unmap(Texture* staging);

  bool HasClipControl() const;
  bool HasDirectStateAccess() const;

  struct Impl;  // the GL context, the state cache and the framebuffer cache

 private:
  friend Result CreateDeviceAndSwapChain(const SwapChainDesc&, Device**, SwapChain**);
  friend class Object;
  friend class Texture;
  friend class SwapChain;
  explicit Device(Impl* impl);
  ~Device() override;
  // Drops what the state cache knows of an object that is going away.
  void Forget(const Object* object);
  Impl* impl_;
};

class SwapChain : public Object {
 public:
  // Shows the back buffer. interval 0 presents at once, 1 or more waits for vertical sync.
  // kPresentTest only asks whether a present would show anything.
  static constexpr unsigned kPresentTest = 0x1;
  Result Present(unsigned syncInterval, unsigned flags);
  Result SetFullscreenState(bool fullscreen);
  // The back buffer, a render-target texture of the swap chain's size (one reference added).
  Texture* GetBuffer();
  // Tests only: the next Present returns this result (as a lost or reset context would).
  void ForceNextPresentResult(Result result) { forced_ = result; }

 private:
  friend Result CreateDeviceAndSwapChain(const SwapChainDesc&, Device**, SwapChain**);
  SwapChain(Device* device, const SwapChainDesc& desc, Texture* backBuffer);
  ~SwapChain() override;
  SwapChainDesc desc_;
  Texture* backBuffer_;
  Result forced_ = Result::kOk;
  int interval_ = -1;
};

}  // namespace gpu
