#pragma once
// What the gpu layer's source files share: the format table, the framebuffer cache and the
// device's state cache. Not part of the layer's interface.

#include <epoxy/gl.h>

#include <array>
#include <map>
#include <optional>
#include <string>

#include "platform/gpu/gpu.h"

struct SDL_Window;

namespace gpu {

struct FormatInfo {
  GLenum internalFormat;
  GLenum format;
  GLenum type;
  int size;
  bool integer;
  bool depth;
};
const FormatInfo& Info(Format format);

// A shader's or program's info log, without the NUL that GL counts in its length.
std::string InfoLog(GLuint object, PFNGLGETSHADERIVPROC getParameter,
                    PFNGLGETSHADERINFOLOGPROC getLog);

// The attachments of one framebuffer object, by GL texture name (0: none).
struct Attachments {
  std::array<GLuint, kMaxRenderTargets> colour{};
  GLuint depth = 0;
  int count = 0;
  bool Empty() const { return count == 0 && depth == 0; }
  auto operator<=>(const Attachments&) const = default;
};

// A copy's rectangle in the source (corner and size) and its corner in the destination, already
// clipped to both textures.
struct CopyRegion {
  int srcX, srcY, dstX, dstY, width, height;
};

struct Device::Impl {
  SDL_Window* window = nullptr;
  void* context = nullptr;
  bool clipControl = false;
  bool dsa = false;
  bool copyImage = false;
  bool resetStatus = false;
  GLuint vao = 0;

  // Framebuffer objects, made on first use for each set of attachments.
  std::map<Attachments, GLuint> framebuffers;
  GLuint Framebuffer(const Attachments& attachments);
  GLuint FramebufferOf(const Texture* texture);

  // The copy paths of CopySubresourceRegion, by where each side lives: CPU (staging) or GPU.
  void CopyCpuToCpu(Texture* destination, const Texture* source, const CopyRegion& region);
  void ReadBack(Texture* destination, const Texture* source, const CopyRegion& region);
  void Upload(Texture* destination, const Texture* source, const CopyRegion& region);
  void CopyGpuToGpu(Texture* destination, const Texture* source, const CopyRegion& region);

  // The state cache: what is bound, so redundant binds are skipped and clears and copies can
  // put back what they disturb. Raw pointers: an object going away clears itself here.
  GLuint boundFramebuffer = 0;
  // The textures last set as targets. Binding them waits for the first draw: a target a frame
  // binds and never draws into needs no storage, which the driver would otherwise zero-fill.
  std::array<const Texture*, kMaxRenderTargets> targetTextures{};
  const Texture* depthTexture = nullptr;
  int targetCount = 0;
  bool targetsBound = true;
  bool bindingTargets = false;  // inside BindTargets, which may clear a texture it gives storage
  void BindTargets();
  // Binds the targets set when the texture is one of them (its colour slot, or -1 for the depth
  // target) and binding gives no texture of theirs its storage; nullopt otherwise. A clear made
  // through the targets' own framebuffer spares the driver two framebuffer switches, each of
  // which ends its batch of work.
  std::optional<int> BindTargetsHolding(const Texture& texture);

  // Sampling a texture that has no storage yet reads a known value: zeros, or the clear
  // remembered for it. A one-texel texture of the same format holding that value stands in on
  // its unit, so a target a frame only clears and samples never needs its storage. A program
  // that reads texels by index or asks the size sees the texture itself.
  std::array<const Texture*, kShaderResourceSlots> sampled{};
  unsigned standInSlots = 0;  // bit per slot whose texture had no storage when last looked at
  std::map<std::pair<Format, std::array<uint32_t, 4>>, GLuint> standIns;  // by the value's bits
  GLuint StandIn(const Texture& texture);
  void BindSampled();
  const DepthStencilState* depthStencil = nullptr;
  unsigned stencilRef = 0;
  bool depthStencilDirty = true;
  const RasterizerState* rasterizer = nullptr;
  bool rasterizerDirty = true;
  const InputLayout* layout = nullptr;
  const Buffer* vertexBuffer = nullptr;
  unsigned stride = 0;
  unsigned vertexOffset = 0;
  bool attributesDirty = true;
  unsigned enabledAttributes = 0;  // bit per attribute location
  const Buffer* indexBuffer = nullptr;
  IndexFormat indexFormat = IndexFormat::kUInt16;
  unsigned indexOffset = 0;
  Topology topology = Topology::kTriangleList;
  const Program* program = nullptr;

  void ForgetTexture(const Texture& texture);
  // Gives a texture its storage, with the initial contents when there are any.
  // Then applies the last clear that was made while the storage was pending.
  void AllocateStorage(const Texture& texture, const ImageData* initial);
  void ApplyPendingClear(const Texture& texture);
  void ClearColour(const Texture& texture, const float colour[4], const Box* box = nullptr);
  // Clears a colour draw buffer of the bound draw framebuffer.
  void ClearBound(bool integer, const float colour[4], int drawBuffer = 0);
  void ClearDepthStencil(const Texture& texture, unsigned flags, float depth, uint8_t stencil,
                         const Box* box = nullptr);
  // A box clear's part of the texture: the whole texture (nullopt), an empty part (nothing to
  // clear), or a part, which the storage must then exist for.
  static std::optional<Box> ClearPart(const Texture& texture, const Box* box);
};

// Clears, copies and Present write whatever the write masks and scissor say; this opens them
// for its lifetime and puts them back afterwards. With a box it limits the writes to that box
// instead (a clear of part of a target).
class WriteScope {
 public:
  explicit WriteScope(const Box* box = nullptr) {
    glGetIntegerv(GL_SCISSOR_BOX, scissorBox_);
    glGetBooleanv(GL_COLOR_WRITEMASK, colour_);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_);
    glGetIntegerv(GL_STENCIL_WRITEMASK, &stencilFront_);
    glGetIntegerv(GL_STENCIL_BACK_WRITEMASK, &stencilBack_);
    scissor_ = glIsEnabled(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    if (box == nullptr) {
      glDisable(GL_SCISSOR_TEST);
    } else {
      glEnable(GL_SCISSOR_TEST);
      glScissor(box->left, box->top, box->right - box->left, box->bottom - box->top);
    }
  }
  ~WriteScope() {
    glColorMask(colour_[0], colour_[1], colour_[2], colour_[3]);
    glDepthMask(depth_);
    glStencilMaskSeparate(GL_FRONT, static_cast<GLuint>(stencilFront_));
    glStencilMaskSeparate(GL_BACK, static_cast<GLuint>(stencilBack_));
    glScissor(scissorBox_[0], scissorBox_[1], scissorBox_[2], scissorBox_[3]);
    if (scissor_) {
      glEnable(GL_SCISSOR_TEST);
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
  }

 private:
  GLint scissorBox_[4];
  GLboolean colour_[4];
  GLboolean depth_;
  GLint stencilFront_;
  GLint stencilBack_;
  GLboolean scissor_;
};

// Texture slot the layer uses for its own uploads, so no bound shader resource is disturbed.
constexpr int kScratchTextureSlot = static_cast<int>(kShaderResourceSlots);

}  // namespace gpu
