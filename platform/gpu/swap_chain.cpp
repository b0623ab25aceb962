// Device creation on the SDL window behind a game window, the swap chain and Present.
//
// The back buffer is an ordinary render-target texture (row 0 at the top like every other
// target); Present blits it upside down into the window's framebuffer and swaps.

#include <SDL2/SDL.h>

#include "platform/gpu/device_internal.h"
#include "platform/os/sdl_window.h"

namespace gpu {

namespace {
// Read only when a device is created, so changing it affects the next device, not an existing one.
bool gLimitToCore33 = false;
}

void LimitToCore33ForTesting(bool limit) { gLimitToCore33 = limit; }

Device::~Device() {
  Impl& s = *impl_;
  // Each GL object is deleted before SDL_GL_DeleteContext, while the context that owns it still
  // exists.
  for (auto& [attachments, fb] : s.framebuffers) glDeleteFramebuffers(1, &fb);
  for (auto& [key, name] : s.standIns) glDeleteTextures(1, &name);
  glDeleteVertexArrays(1, &s.vao);
  SDL_GL_DeleteContext(s.context);
  os::DestroyRetiredSurfaces();
  delete impl_;
}

Result CreateDeviceAndSwapChain(const SwapChainDesc& desc, Device** device, SwapChain** swapChain) {
  *device = nullptr;
  *swapChain = nullptr;
  SDL_Window* window = os::SdlWindowOf(desc.window);  // null for a tool or closed window
  // Bad arguments are rejected before any context is made, so a failure here leaves nothing to
  // clean up.
  if (window == nullptr || desc.width <= 0 || desc.height <= 0) return Result::kInvalidArg;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (context == nullptr) return Result::kFail;
  // epoxy_gl_version reports on the current context, so the context must be made current before
  // the version is checked. A driver may grant more than the 3.3 that was asked for.
  if (SDL_GL_MakeCurrent(window, context) != 0 || epoxy_gl_version() < 33) {
    SDL_GL_DeleteContext(context);
    return Result::kFail;
  }
  auto* impl = new Device::Impl;
  impl->window = window;
  impl->context = context;
  // Under the testing limit, the extension is ignored as well, so clip control, direct state
  // access, image copies and reset status all stay off.
  int version = gLimitToCore33 ? 33 : epoxy_gl_version();
  impl->clipControl =
      version >= 45 || (!gLimitToCore33 && epoxy_has_gl_extension("GL_ARB_clip_control"));
  impl->dsa = version >= 45;
  impl->copyImage = version >= 43;
  impl->resetStatus = version >= 45;
  // Set once for the context's life: upper-left origin and 0..1 depth, the conventions the header
  // promises.
  if (impl->clipControl) glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
  // A core profile cannot draw without a bound vertex array object, so one is made here and left
  // bound for good.
  glGenVertexArrays(1, &impl->vao);
  glBindVertexArray(impl->vao);
  auto* created = new Device(impl);

  TextureDesc bufferDesc;
  bufferDesc.width = desc.width;
  bufferDesc.height = desc.height;
  bufferDesc.format = Format::kRGBA8UNorm;
  bufferDesc.bindFlags = kBindRenderTarget;
  Texture* backBuffer = nullptr;
  // Created without contents, the back buffer gets its storage lazily like any other target. On
  // failure, releasing the device's only reference destroys the device and its context.
  Result result = created->CreateTexture2D(bufferDesc, nullptr, &backBuffer);
  if (Failed(result)) {
    created->Release();
    return result;
  }
  *device = created;
  *swapChain = new SwapChain(created, desc, backBuffer);
  return Result::kOk;
}

SwapChain::SwapChain(Device* device, const SwapChainDesc& desc, Texture* backBuffer)
    : Object(device), desc_(desc), backBuffer_(backBuffer) {}

SwapChain::~SwapChain() { backBuffer_->Release(); }

Texture* SwapChain::GetBuffer() {
  backBuffer_->AddRef();
  return backBuffer_;
}

Result SwapChain::SetFullscreenState(bool fullscreen) {
  // Desktop fullscreen covers the screen without changing the display mode.
  Uint32 mode = fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
  return SDL_SetWindowFullscreen(GetDevice()->impl_->window, mode) == 0 ? Result::kOk
                                                                        : Result::kFail;
}

Result SwapChain::Present(unsigned syncInterval, unsigned flags) {
  // A forced result is returned once and then cleared, so the following Present behaves normally.
  if (forced_ != Result::kOk) {
    Result result = forced_;
    forced_ = Result::kOk;
    return result;
  }
  Device::Impl& s = *GetDevice()->impl_;
  // A hidden or minimized window returns kOccluded before any other check, and nothing is swapped.
  if (SDL_GetWindowFlags(s.window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED))
    return Result::kOccluded;
  if (s.resetStatus) {
    // Only a GL 4.5 context is asked about resets. A guilty reset maps to kDeviceRemoved; an
    // innocent or unknown one maps to kDeviceReset.
    GLenum status = glGetGraphicsResetStatus();
    if (status == GL_GUILTY_CONTEXT_RESET) return Result::kDeviceRemoved;
    if (status != GL_NO_ERROR) return Result::kDeviceReset;
  }
  // A test present makes all the checks above but never draws or swaps.
  if (flags & kPresentTest) return Result::kOk;
  // Any interval of 1 or more becomes 1. The swap interval is set only when it changes, and
  // interval_ starts at -1 so that the first Present always sets it.
  int interval = syncInterval > 0 ? 1 : 0;
  if (interval != interval_) {
    SDL_GL_SetSwapInterval(interval);
    interval_ = interval;
  }
  int width = 0, height = 0;
  // The drawable size is in pixels and may differ from both the window size and the back buffer's
  // size; the blit scales to it with linear filtering.
  SDL_GL_GetDrawableSize(s.window, &width, &height);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, s.FramebufferOf(backBuffer_));
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  {
    WriteScope open;
    // Destination rows run from height down to 0, which flips the image: the back buffer keeps row
    // 0 at the top, while GL's window framebuffer has row 0 at the bottom.
    glBlitFramebuffer(0, 0, desc_.width, desc_.height, 0, height, width, 0, GL_COLOR_BUFFER_BIT,
                      GL_LINEAR);
  }
  SDL_GL_SwapWindow(s.window);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // The draw framebuffer is restored to the one the state cache believes is bound, so later cached
  // binds stay correct.
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.boundFramebuffer);
  return Result::kOk;
}

}  // namespace gpu
