// The device: resource creation, the state cache, draws, clears and copies.
//
// Row 0 at the top: GL puts row 0 of a texture at window y 0, which is the bottom of the
// picture in GL's own terms. The layer keeps every texture in memory order (row 0 first) and
// flips clip space instead (glClipControl's upper-left origin, or the rewritten vertex
// output), so rendering, uploads, sampling and read-back all meet at row 0 = top. Viewports
// therefore go to GL unchanged, and only Present flips, when it shows the back buffer.

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/gpu/device_internal.h"

namespace gpu {

namespace {

// Indexed by the enum's value, so Comparison's enumerators must run in this table's order: never,
// less, equal, less-equal, greater, not-equal, greater-equal, always.
GLenum GlComparison(Comparison c) {
  static const GLenum kTable[] = {GL_NEVER,   GL_LESS,     GL_EQUAL,  GL_LEQUAL,
                                  GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
  return kTable[static_cast<int>(c)];
}

// The same rule as for GlComparison: StencilOp must be declared in this table's order.
GLenum GlStencilOp(StencilOp op) {
  static const GLenum kTable[] = {GL_KEEP, GL_ZERO,   GL_REPLACE,   GL_INCR,
                                  GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
  return kTable[static_cast<int>(op)];
}

// D3D-style depth-stencil words keep depth in the low 24 bits; GL packs it in the high 24.
uint32_t ToGlDepthStencil(uint32_t word) { return (word << 8) | (word >> 24); }
// A rotate by 8 bits each way, so the two functions are inverses. Example: 0xAB123456 (stencil
// 0xAB above depth 0x123456) becomes 0x123456AB for GL, and then back again.
uint32_t FromGlDepthStencil(uint32_t word) { return (word >> 8) | (word << 24); }

// GL takes offsets into the bound buffer as pointers.
const void* BufferOffset(size_t offset) { return reinterpret_cast<const void*>(offset); }

// Index 0 gives GL_COLOR_ATTACHMENT0 and index 2 gives GL_COLOR_ATTACHMENT2, since the attachment
// enums are consecutive.
GLenum DrawBufferOf(int index) { return GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(index); }

// Creation asks GL whether it went well; an error left by an earlier call must not count.
void DrainErrors() {
  while (glGetError() != GL_NO_ERROR) {
  }
}

// Only the first pending error decides the result. The rest are drained so the next creation
// starts from an empty queue. GL_OUT_OF_MEMORY becomes kOutOfMemory, and any other error becomes
// kFail.
Result GlResult() {
  GLenum error = glGetError();
  if (error == GL_NO_ERROR) return Result::kOk;
  while (glGetError() != GL_NO_ERROR) {
  }
  return error == GL_OUT_OF_MEMORY ? Result::kOutOfMemory : Result::kFail;
}

}  // namespace

// --- framebuffer cache ---------------------------------------------------------------------

GLuint Device::Impl::Framebuffer(const Attachments& a) {
  // Framebuffers are cached by their exact attachment set, so the same targets reuse one GL
  // object. An entry lives until ForgetTexture drops it because it uses a texture that is going
  // away.
  auto found = framebuffers.find(a);
  if (found != framebuffers.end()) return found->second;
  GLuint fb = 0;
  GLenum drawBuffers[kMaxRenderTargets];
  // A zero colour name becomes GL_NONE, so fragment outputs at that index are discarded while
  // later indices keep their places.
  for (int i = 0; i < a.count; ++i) drawBuffers[i] = a.colour[i] != 0 ? DrawBufferOf(i) : GL_NONE;
  if (dsa) {
    glCreateFramebuffers(1, &fb);
    for (int i = 0; i < a.count; ++i)
      glNamedFramebufferTexture(fb, DrawBufferOf(i), a.colour[i], 0);
    if (a.depth != 0) glNamedFramebufferTexture(fb, GL_DEPTH_STENCIL_ATTACHMENT, a.depth, 0);
    glNamedFramebufferDrawBuffers(fb, a.count, drawBuffers);
    // The read buffer is colour 0 when there is one; read-backs and blits read through it.
    glNamedFramebufferReadBuffer(fb, a.count > 0 ? GL_COLOR_ATTACHMENT0 : GL_NONE);
  } else {
    glGenFramebuffers(1, &fb);
    glBindFramebuffer(GL_FRAMEBUFFER, fb);  // draw and read: the read buffer is set below
    for (int i = 0; i < a.count; ++i)
      glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, DrawBufferOf(i), GL_TEXTURE_2D, a.colour[i], 0);
    if (a.depth != 0)
      glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D,
                             a.depth, 0);
    if (a.count > 0) {
      glDrawBuffers(a.count, drawBuffers);
    } else {
      // A depth-only set draws to no colour buffer at all.
      glDrawBuffer(GL_NONE);
    }
    glReadBuffer(a.count > 0 ? GL_COLOR_ATTACHMENT0 : GL_NONE);
    // Resets the read binding to 0 and restores the cached draw binding, so the draw target that
    // callers rely on is unchanged.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, boundFramebuffer);
  }
  framebuffers.emplace(a, fb);
  return fb;
}

GLuint Device::Impl::FramebufferOf(const Texture* texture) {
  Attachments a;
  // A depth format attaches as depth-stencil and any other format as colour 0. The cache returns
  // the same framebuffer for this texture on each call.
  if (Info(texture->Desc().format).depth) {
    a.depth = texture->GlName();
  } else {
    a.colour[0] = texture->GlName();
    a.count = 1;
  }
  return Framebuffer(a);
}

// Drops every reference the device keeps to a texture: the target set, the sampled slots and each
// cached framebuffer that attaches it.
void Device::Impl::ForgetTexture(const Texture& texture) {
  // A target that goes away unbinds the whole set, as its framebuffer does below.
  const bool targeted =
      depthTexture == &texture ||
      std::find(targetTextures.begin(), targetTextures.end(), &texture) != targetTextures.end();
  if (targeted) {
    targetTextures = {};
    depthTexture = nullptr;
    targetCount = 0;
  }
  // A sampled texture that goes away leaves its unit empty, stand-in or not.
  for (unsigned slot = 0; slot < sampled.size(); ++slot) {
    if (sampled[slot] != &texture) continue;
    sampled[slot] = nullptr;
    if ((standInSlots & (1u << slot)) == 0) continue;
    standInSlots &= ~(1u << slot);
    glActiveTexture(GL_TEXTURE0 + slot);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  const GLuint name = texture.name_;
  // A texture with no GL name is attached to no cached framebuffer, so the scan is skipped.
  if (name == 0) return;
  for (auto it = framebuffers.begin(); it != framebuffers.end();) {
    const Attachments& a = it->first;
    bool uses =
        a.depth == name || std::find(a.colour.begin(), a.colour.end(), name) != a.colour.end();
    if (!uses) {
      ++it;
      continue;
    }
    // The cached binding is reset as well, so the next BindTargets sees a change and binds again
    // instead of trusting a deleted name.
    if (it->second == boundFramebuffer) {
      boundFramebuffer = 0;
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    }
    glDeleteFramebuffers(1, &it->second);
    it = framebuffers.erase(it);
  }
}

// --- device --------------------------------------------------------------------------------

Device::Device(Impl* impl) : Object(nullptr), impl_(impl) {}

bool Device::HasClipControl() const { return impl_->clipControl; }
bool Device::HasDirectStateAccess() const { return impl_->dsa; }

// Clears every cached pointer to an object that is going away, so a later object at the same
// address is not mistaken for the one already set. The matching dirty flag makes the next draw or
// Set apply the state again.
void Device::Forget(const Object* object) {
  Impl& s = *impl_;
  if (s.depthStencil == object) {
    s.depthStencil = nullptr;
    s.depthStencilDirty = true;
  }
  if (s.rasterizer == object) {
    s.rasterizer = nullptr;
    s.rasterizerDirty = true;
  }
  if (s.layout == object) {
    s.layout = nullptr;
    s.attributesDirty = true;
  }
  if (s.vertexBuffer == object) {
    s.vertexBuffer = nullptr;
    s.attributesDirty = true;
  }
  if (s.indexBuffer == object) s.indexBuffer = nullptr;
  if (s.program == object) s.program = nullptr;
}

Result Device::CreateTexture2D(const TextureDesc& desc, const ImageData* initial, Texture** out) {
  *out = nullptr;
  // All validation comes before any GL object exists. Both sides must be within
  // GL_MAX_TEXTURE_SIZE, and the format must have a non-zero pixel size.
  const FormatInfo& info = Info(desc.format);
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  if (info.size == 0 || desc.width <= 0 || desc.height <= 0 || desc.width > maxSize ||
      desc.height > maxSize)
    return Result::kInvalidArg;
  // Depth formats can be neither sampled nor used as colour targets here, and only depth formats
  // take the depth-stencil flag.
  if (info.depth && (desc.bindFlags & (kBindShaderResource | kBindRenderTarget)) != 0)
    return Result::kInvalidArg;
  if (!info.depth && (desc.bindFlags & kBindDepthStencil) != 0) return Result::kInvalidArg;
  if (desc.usage == Usage::kImmutable && initial == nullptr) return Result::kInvalidArg;
  // The pitch must cover one row and be a whole number of pixels, because AllocateStorage hands it
  // to GL as a row length in pixels. Example: width 100 at 4 bytes a pixel needs a pitch of at
  // least 400; 404 passes and 402 fails.
  if (initial != nullptr &&
      (initial->pixels == nullptr || initial->rowPitch < desc.width * info.size ||
       initial->rowPitch % info.size != 0))
    return Result::kInvalidArg;

  DrainErrors();
  auto* texture = new Texture(this, desc);
  size_t rowBytes = static_cast<size_t>(desc.width) * info.size;
  // Staging textures live only in CPU memory, tightly packed at width times pixel size. The
  // initial rows are copied without their pitch padding, and no GL object is made.
  if (desc.usage == Usage::kStaging) {
    texture->cpu_.assign(rowBytes * desc.height, 0);
    if (initial != nullptr) {
      for (int row = 0; row < desc.height; ++row)
        std::memcpy(&texture->cpu_[row * rowBytes],
                    static_cast<const unsigned char*>(initial->pixels) + row * initial->rowPitch,
                    rowBytes);
    }
    *out = texture;
    return Result::kOk;
  }

  // Integer and depth formats are sampled nearest, and all others linearly.
  GLenum filter = info.integer || info.depth ? GL_NEAREST : GL_LINEAR;
  GLuint& name = texture->name_;
  if (impl_->dsa) {
    glCreateTextures(GL_TEXTURE_2D, 1, &name);
    glTextureParameteri(name, GL_TEXTURE_MAX_LEVEL, 0);
    glTextureParameteri(name, GL_TEXTURE_MIN_FILTER, filter);
    glTextureParameteri(name, GL_TEXTURE_MAG_FILTER, filter);
    glTextureParameteri(name, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTextureParameteri(name, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  } else {
    // The scratch unit is used so that no unit a shader samples from loses its binding.
    glActiveTexture(GL_TEXTURE0 + kScratchTextureSlot);
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(filter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(filter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  // Without initial data no storage is made yet. The texture is marked pending, and clears before
  // its first use are only remembered.
  if (initial != nullptr) {
    impl_->AllocateStorage(*texture, initial);
  } else {
    texture->storagePending_ = true;
  }
  // Earlier errors were drained first, so only GL failures from this creation count. A failure
  // releases the half-made texture.
  Result result = GlResult();
  if (result != Result::kOk) {
    texture->Release();
    return result;
  }
  *out = texture;
  return Result::kOk;
}

// Gives a texture its single mip level of storage, filled from `initial` when that is given. It
// then applies any clear remembered while storage was pending.
void Device::Impl::AllocateStorage(const Texture& texture, const ImageData* initial) {
  const TextureDesc& desc = texture.Desc();
  const FormatInfo& info = Info(desc.format);
  texture.storagePending_ = false;
  // Alignment 1 and a row length in pixels let GL read rows at the caller's pitch. Example: a
  // pitch of 404 bytes at 4 bytes a pixel is a row length of 101.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, initial != nullptr ? initial->rowPitch / info.size : 0);
  const void* pixels = initial != nullptr ? initial->pixels : nullptr;
  if (dsa) {
    glTextureStorage2D(texture.name_, 1, info.internalFormat, desc.width, desc.height);
    if (pixels != nullptr)
      glTextureSubImage2D(texture.name_, 0, 0, 0, desc.width, desc.height, info.format, info.type,
                          pixels);
  } else {
    // Called in the middle of binding a texture to a slot too, so the active unit is kept.
    GLint active = GL_TEXTURE0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glActiveTexture(GL_TEXTURE0 + kScratchTextureSlot);
    glBindTexture(GL_TEXTURE_2D, texture.name_);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(info.internalFormat), desc.width, desc.height,
                 0, info.format, info.type, pixels);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(static_cast<GLenum>(active));
  }
  // The row length goes back to 0 so that later uploads are not read with this pitch.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  ApplyPendingClear(texture);
}

Result Device::CreateRenderTargetView(Texture* texture, RenderTargetView** out) {
  *out = nullptr;
  // Each view requires its matching bind flag on the texture, and a null texture is refused; the
  // depth and shader-resource views below follow the same rule.
  if (texture == nullptr || (texture->Desc().bindFlags & kBindRenderTarget) == 0)
    return Result::kInvalidArg;
  *out = new RenderTargetView(this, texture);
  return Result::kOk;
}

Result Device::CreateDepthStencilView(Texture* texture, DepthStencilView** out) {
  *out = nullptr;
  if (texture == nullptr || (texture->Desc().bindFlags & kBindDepthStencil) == 0)
    return Result::kInvalidArg;
  *out = new DepthStencilView(this, texture);
  return Result::kOk;
}

Result Device::CreateShaderResourceView(Texture* texture, ShaderResourceView** out) {
  *out = nullptr;
  if (texture == nullptr || (texture->Desc().bindFlags & kBindShaderResource) == 0)
    return Result::kInvalidArg;
  *out = new ShaderResourceView(this, texture);
  return Result::kOk;
}

Result Device::CreateBuffer(const BufferDesc& desc, const void* initial, Buffer** out) {
  *out = nullptr;
  // Exactly one of the vertex, index and constant flags is allowed, and no other flag. Example:
  // vertex alone is one bit, so kinds & (kinds - 1) is 0 and it passes. Vertex plus index leaves a
  // bit and fails, as does any flag outside the three.
  unsigned kinds = desc.bindFlags & (kBindVertexBuffer | kBindIndexBuffer | kBindConstantBuffer);
  bool oneKind = kinds != 0 && (kinds & (kinds - 1)) == 0 && kinds == desc.bindFlags;
  // Staging buffers are refused, and an immutable buffer needs its contents at creation.
  if (desc.byteWidth == 0 || !oneKind || desc.usage == Usage::kStaging ||
      (desc.usage == Usage::kImmutable && initial == nullptr))
    return Result::kInvalidArg;
  DrainErrors();
  auto* buffer = new Buffer(this, desc);
  // Only the usage hint differs; dynamic buffers are meant to be rewritten through MapDiscard and
  // Unmap.
  GLenum usage = desc.usage == Usage::kDynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
  auto size = static_cast<GLsizeiptr>(desc.byteWidth);
  if (impl_->dsa) {
    glCreateBuffers(1, &buffer->name_);
    glNamedBufferData(buffer->name_, size, initial, usage);
  } else {
    // The copy target leaves the vertex-array state (index buffer binding) alone.
    glGenBuffers(1, &buffer->name_);
    glBindBuffer(GL_COPY_WRITE_BUFFER, buffer->name_);
    glBufferData(GL_COPY_WRITE_BUFFER, size, initial, usage);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
  }
  Result result = GlResult();
  if (result != Result::kOk) {
    buffer->Release();
    return result;
  }
  *out = buffer;
  return Result::kOk;
}

// State objects only keep their description. GL sees it when SetDepthStencilState or
// SetRasterizerState applies it.
Result Device::CreateDepthStencilState(const DepthStencilDesc& desc, DepthStencilState** out) {
  *out = new DepthStencilState(this, desc);
  return Result::kOk;
}

Result Device::CreateRasterizerState(const RasterizerDesc& desc, RasterizerState** out) {
  *out = new RasterizerState(this, desc);
  return Result::kOk;
}

// Reads the log of a shader or a program through the matching GL query and log functions. The
// string is cut to the length GL reports writing, kept within 0..length, which drops the trailing
// terminator.
std::string InfoLog(GLuint object, PFNGLGETSHADERIVPROC getParameter,
                    PFNGLGETSHADERINFOLOGPROC getLog) {
  GLint length = 0;
  getParameter(object, GL_INFO_LOG_LENGTH, &length);
  if (length <= 0) return {};
  std::string log(static_cast<size_t>(length), '\0');
  GLsizei written = 0;
  getLog(object, length, &written, log.data());
  log.resize(static_cast<size_t>(std::clamp<GLsizei>(written, 0, length)));
  return log;
}

namespace {

// Returns the shader name, or 0 with the log filled when compilation fails; a failed shader is
// deleted.
GLuint Compile(GLenum stage, const std::string& source, std::string* log) {
  GLuint shader = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == 0) {
    if (log != nullptr) *log = InfoLog(shader, glGetShaderiv, glGetShaderInfoLog);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

Result Device::CreateProgram(const std::string& vertexSource, const std::string& fragmentSource,
                             Program** out, std::string* log, ProgramLink link) {
  *out = nullptr;
  // Both stages get this version line, so the sources must not carry their own.
  std::string vertex = "#version 330 core\n";
  // Without clip control, the macro renames the program's main so a wrapper main can run it and
  // then adjust gl_Position. Example for depth: z = 0 becomes -w and z = w stays w, which after
  // division are GL's -1 and 1.
  if (impl_->clipControl) {
    vertex += vertexSource;
  } else {
    // Without clip control the program's own output is turned into GL's: y flipped so row 0
    // is the top, depth 0..1 spread over GL's -1..1.
    vertex += "#define main vp_program_main\n" + vertexSource +
              "\n#undef main\nvoid main() {\n  vp_program_main();\n"
              "  gl_Position.y = -gl_Position.y;\n"
              "  gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;\n}\n";
  }
  GLuint vs = Compile(GL_VERTEX_SHADER, vertex, log);
  if (vs == 0) return Result::kFail;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, "#version 330 core\n" + fragmentSource, log);
  if (fs == 0) {
    glDeleteShader(vs);
    return Result::kFail;
  }
  // The stages stay attached (GL keeps shaders flagged for deletion while attached) so the link
  // can come later.
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glDeleteShader(vs);
  glDeleteShader(fs);
  auto* made = new Program(this, program);
  // With deferred linking, the program is returned unlinked and Link runs later. A link that fails
  // now releases the program and returns kFail.
  if (link == ProgramLink::kNow && !made->Link(log)) {
    made->Release();
    return Result::kFail;
  }
  *out = made;
  for (const std::string* source : {&vertexSource, &fragmentSource})
    for (const char* call : {"texelFetch", "textureSize", "textureQuery"})
      if (source->find(call) != std::string::npos) (*out)->readsTextureSize_ = true;
  return Result::kOk;
}

Result Device::CreateInputLayout(const std::vector<InputElement>& elements, Program* program,
                                 InputLayout** out) {
  *out = nullptr;
  // The program must have a GL name, because the check below reads its active attributes.
  if (program == nullptr) return Result::kInvalidArg;
  const GLuint linked = program->GlName();
  if (linked == 0) return Result::kFail;
  // Like a signature check: every input the program reads must be fed by an element.
  GLint active = 0;
  glGetProgramiv(linked, GL_ACTIVE_ATTRIBUTES, &active);
  // Built-in inputs (names starting with gl_) are skipped. Every other attribute must equal an
  // element's semantic followed by its index, so TEXCOORD with index 1 feeds TEXCOORD1. Names are
  // read into 64 bytes.
  for (GLint i = 0; i < active; ++i) {
    char read[64] = {};
    GLint size = 0;
    GLenum type = 0;
    glGetActiveAttrib(linked, static_cast<GLuint>(i), sizeof read, nullptr, &size, &type, read);
    if (std::strncmp(read, "gl_", 3) == 0) continue;
    bool fed = std::any_of(elements.begin(), elements.end(), [&](const InputElement& e) {
      return e.semantic + std::to_string(e.semanticIndex) == read;
    });
    if (!fed) return Result::kInvalidArg;
  }
  std::vector<InputLayout::Attribute> attributes;
  for (const InputElement& e : elements) {
    std::string name = e.semantic + std::to_string(e.semanticIndex);
    // An element's explicit location wins; otherwise the location is looked up by the same name.
    // Only locations 0 to 31 are kept, the range of the 32-bit enabled-attribute mask that
    // DrawIndexed keeps.
    GLint location = e.location >= 0 ? e.location : glGetAttribLocation(linked, name.c_str());
    // Elements the program does not read are carried but not fed.
    if (location >= 0 && location < 32)
      attributes.push_back({static_cast<unsigned>(location), e.format, e.offset});
  }
  *out = new InputLayout(this, std::move(attributes));
  return Result::kOk;
}

Result Device::CreateStateBlock(StateBlock** out) {
  *out = new StateBlock(this);
  return Result::kOk;
}

// --- output merger and rasterizer --------------------------------------------------------

void Device::SetRenderTargets(int count, RenderTargetView* const* targets,
                              DepthStencilView* depth) {
  // Only records the targets; BindTargets binds the framebuffer at the next draw or clear that
  // needs it. A null entry in the array leaves that slot empty.
  Impl& s = *impl_;
  s.targetTextures = {};
  s.targetCount = std::clamp(count, 0, kMaxRenderTargets);
  for (int i = 0; i < s.targetCount; ++i)
    s.targetTextures[i] = targets[i] != nullptr ? targets[i]->GetTexture() : nullptr;
  while (s.targetCount > 0 && s.targetTextures[s.targetCount - 1] == nullptr) --s.targetCount;
  s.depthTexture = depth != nullptr ? depth->GetTexture() : nullptr;
  s.targetsBound = false;
}

// Finds where `texture` sits in the current target set: -1 for depth, or its index for colour, the
// last match if it is listed twice. It binds the set first unless the set is already bound. It
// returns null when the texture is not a target, when called from inside BindTargets, or when some
// target still lacks storage.
std::optional<int> Device::Impl::BindTargetsHolding(const Texture& texture) {
  if (bindingTargets) return std::nullopt;
  std::optional<int> slot;
  if (depthTexture == &texture) slot = -1;
  for (int i = 0; i < targetCount; ++i)
    if (targetTextures[i] == &texture) slot = i;
  if (!slot) return std::nullopt;
  if (!targetsBound) {
    if (depthTexture != nullptr && !depthTexture->HasStorage()) return std::nullopt;
    for (int i = 0; i < targetCount; ++i)
      if (targetTextures[i] != nullptr && !targetTextures[i]->HasStorage()) return std::nullopt;
    BindTargets();
  }
  return slot;
}

// Binds the recorded set, building or reusing its framebuffer; an empty set binds the default
// framebuffer 0. GL is touched only when the framebuffer changes.
void Device::Impl::BindTargets() {
  if (targetsBound) return;
  targetsBound = true;
  // Raised while the names are fetched, so a clear reached from inside this call does not bind the
  // set again through BindTargetsHolding.
  bindingTargets = true;
  // Storage first: giving a texture its storage may clear it through another framebuffer.
  Attachments a;
  a.count = targetCount;
  for (int i = 0; i < a.count; ++i)
    a.colour[i] = targetTextures[i] != nullptr ? targetTextures[i]->GlName() : 0;
  a.depth = depthTexture != nullptr ? depthTexture->GlName() : 0;
  bindingTargets = false;
  GLuint fb = a.Empty() ? 0 : Framebuffer(a);
  if (fb != boundFramebuffer) {
    boundFramebuffer = fb;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fb);
  }
}

void Device::SetDepthStencilState(DepthStencilState* state, unsigned stencilRef) {
  Impl& s = *impl_;
  // The state is reapplied only when the state, the reference or the dirty flag has changed; a
  // null state applies the default description.
  if (s.depthStencil == state && s.stencilRef == stencilRef && !s.depthStencilDirty) return;
  s.depthStencil = state;
  s.stencilRef = stencilRef;
  static const DepthStencilDesc kDefault;
  const DepthStencilDesc& d = state != nullptr ? state->Desc() : kDefault;
  if (d.depthEnable) {
    glEnable(GL_DEPTH_TEST);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  glDepthMask(d.depthWriteAll ? GL_TRUE : GL_FALSE);
  glDepthFunc(GlComparison(d.depthFunc));
  if (d.stencilEnable) {
    glEnable(GL_STENCIL_TEST);
  } else {
    glDisable(GL_STENCIL_TEST);
  }
  // GL takes the reference as an int, and only its low 8 bits are kept.
  GLint ref = static_cast<GLint>(stencilRef & 0xFF);
  const std::pair<GLenum, const StencilFaceDesc*> faces[] = {{GL_FRONT, &d.frontFace},
                                                             {GL_BACK, &d.backFace}};
  for (const auto& [face, f] : faces) {
    glStencilFuncSeparate(face, GlComparison(f->func), ref, d.stencilReadMask);
    glStencilOpSeparate(face, GlStencilOp(f->failOp), GlStencilOp(f->depthFailOp),
                        GlStencilOp(f->passOp));
  }
  glStencilMask(d.stencilWriteMask);
  s.depthStencilDirty = false;
}

// The returned state carries a new reference that the caller must release; it is null when no
// state is set.
void Device::GetDepthStencilState(DepthStencilState** state, unsigned* stencilRef) {
  *state = const_cast<DepthStencilState*>(impl_->depthStencil);
  if (*state != nullptr) (*state)->AddRef();
  *stencilRef = impl_->stencilRef;
}

void Device::SetRasterizerState(RasterizerState* state) {
  Impl& s = *impl_;
  // The same caching as for depth-stencil state: the state is reapplied only when it changes or is
  // dirty, and null means the default description.
  if (s.rasterizer == state && !s.rasterizerDirty) return;
  s.rasterizer = state;
  static const RasterizerDesc kDefault;
  const RasterizerDesc& d = state != nullptr ? state->Desc() : kDefault;
  glPolygonMode(GL_FRONT_AND_BACK, d.fillMode == FillMode::kSolid ? GL_FILL : GL_LINE);
  if (d.cullMode == CullMode::kNone) {
    glDisable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
    glCullFace(d.cullMode == CullMode::kFront ? GL_FRONT : GL_BACK);
  }
  // The rewritten vertex output mirrors the picture in GL's window space, so a triangle that
  // is clockwise on screen reaches GL counter-clockwise; clip control's upper-left origin
  // reverses GL's winding test along with y, so there the two agree.
  bool glClockwise = d.frontCounterClockwise != s.clipControl;
  // Example: frontCounterClockwise false without clip control gives GL_CCW, and with clip control
  // gives GL_CW.
  glFrontFace(glClockwise ? GL_CW : GL_CCW);
  // Turning depth clipping off is done with depth clamping, so geometry beyond the near or far
  // plane is clamped rather than cut.
  if (d.depthClipEnable) {
    glDisable(GL_DEPTH_CLAMP);
  } else {
    glEnable(GL_DEPTH_CLAMP);
  }
  s.rasterizerDirty = false;
}

// Not cached: each call goes straight to GL, in the same row-0-at-the-top coordinates that the
// textures use.
void Device::SetViewport(const Viewport& v) {
  glViewport(v.topLeftX, v.topLeftY, static_cast<GLsizei>(v.width), static_cast<GLsizei>(v.height));
  glDepthRange(v.minDepth, v.maxDepth);
}

// Like the viewport, the box goes to GL unflipped: window row 0 is texture row 0.
void Device::SetScissorRect(const Box* box) {
  if (box == nullptr) {
    glDisable(GL_SCISSOR_TEST);
    return;
  }
  glEnable(GL_SCISSOR_TEST);
  // The box is turned into GL's corner and size. An inverted box gets zero width or height and so
  // passes no pixel; for example, left 10 and right 4 give width 0.
  glScissor(box->left, box->top, std::max(box->right - box->left, 0),
            std::max(box->bottom - box->top, 0));
}

// --- input assembly and draws ----------------------------------------------------------------

void Device::SetInputLayout(InputLayout* layout) {
  // The layout is only recorded. DrawIndexed rebuilds the vertex attributes while the dirty flag
  // is set.
  if (impl_->layout == layout) return;
  impl_->layout = layout;
  impl_->attributesDirty = true;
}

// Read at draw time as an index into DrawIndexed's mode table.
void Device::SetPrimitiveTopology(Topology topology) { impl_->topology = topology; }

void Device::SetVertexBuffer(Buffer* buffer, unsigned stride, unsigned offset) {
  Impl& s = *impl_;
  // Any change of buffer, stride or offset marks the attributes dirty, because stride and offset
  // are built into each attribute pointer.
  if (s.vertexBuffer == buffer && s.stride == stride && s.vertexOffset == offset) return;
  s.vertexBuffer = buffer;
  s.stride = stride;
  s.vertexOffset = offset;
  s.attributesDirty = true;
}

void Device::SetIndexBuffer(Buffer* buffer, IndexFormat format, unsigned offset) {
  Impl& s = *impl_;
  s.indexBuffer = buffer;
  s.indexFormat = format;
  s.indexOffset = offset;
  // Bound at once and not cached; the draw reads indices from this binding, starting at
  // indexOffset.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer != nullptr ? buffer->name_ : 0);
}

void Device::SetProgram(Program* program) {
  // glUseProgram runs only when the program changes.
  if (impl_->program == program) return;
  impl_->program = program;
  glUseProgram(program != nullptr ? program->GlName() : 0);
}

void Device::SetConstantBuffer(unsigned slot, Buffer* buffer) {
  // The slot is a uniform-buffer binding point; Pass::Apply passes the slot its program's block
  // was tied to.
  glBindBufferBase(GL_UNIFORM_BUFFER, slot, buffer != nullptr ? buffer->name_ : 0);
}

void Device::SetShaderResource(unsigned slot, ShaderResourceView* view) {
  if (slot >= kScratchTextureSlot) return;
  Impl& s = *impl_;
  const Texture* texture = view != nullptr ? view->GetTexture() : nullptr;
  s.sampled[slot] = texture;
  GLuint name = 0;
  if (texture != nullptr && texture->storagePending_) {
    s.standInSlots |= 1u << slot;
    name = s.StandIn(*texture);
  } else {
    s.standInSlots &= ~(1u << slot);
    if (texture != nullptr) name = texture->GlName();
  }
  glActiveTexture(GL_TEXTURE0 + slot);
  glBindTexture(GL_TEXTURE_2D, name);
}

GLuint Device::Impl::StandIn(const Texture& texture) {
  const Format format = texture.Desc().format;
  const std::array<float, 4> colour =
      texture.pendingClear_ ? texture.pendingClear_->colour : std::array<float, 4>{};
  std::pair<Format, std::array<uint32_t, 4>> key{format, {}};
  std::memcpy(key.second.data(), colour.data(), sizeof colour);
  if (auto found = standIns.find(key); found != standIns.end()) return found->second;
  // Clear colours can change every frame; the stand-ins of old ones are let go.
  constexpr size_t kMostStandIns = 64;
  if (standIns.size() >= kMostStandIns) {
    for (const auto& [unused, name] : standIns) glDeleteTextures(1, &name);
    standIns.clear();
  }
  const FormatInfo& info = Info(format);
  // The active unit is saved and restored, and the work happens on the scratch unit.
  GLint active = GL_TEXTURE0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
  glActiveTexture(GL_TEXTURE0 + kScratchTextureSlot);
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  const GLint filter = info.integer ? GL_NEAREST : GL_LINEAR;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(info.internalFormat), 1, 1, 0, info.format,
               info.type, nullptr);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(static_cast<GLenum>(active));
  // Filled by the same clear the texture would get, so the value is converted alike.
  GLuint fb = 0;
  glGenFramebuffers(1, &fb);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fb);
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
  const GLenum drawBuffer = GL_COLOR_ATTACHMENT0;
  glDrawBuffers(1, &drawBuffer);
  {
    WriteScope scope;
    ClearBound(info.integer, colour.data());
  }
  // The temporary framebuffer is dropped once filled, and the draw binding goes back to the cached
  // one.
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, boundFramebuffer);
  glDeleteFramebuffers(1, &fb);
  standIns.emplace(key, name);
  return name;
}

void Device::Impl::BindSampled() {
  // Visits slots only up to the highest set bit. Example: standInSlots 0b101 visits slots 0, 1 and
  // 2, then stops at 3.
  for (unsigned slot = 0; standInSlots >> slot != 0; ++slot) {
    if ((standInSlots & (1u << slot)) == 0) continue;
    const Texture* texture = sampled[slot];
    GLuint name = 0;
    if (texture->storagePending_ && !program->readsTextureSize_) {
      name = StandIn(*texture);  // the remembered clear may have changed since it was bound
    } else {
      standInSlots &= ~(1u << slot);
      name = texture->GlName();
    }
    glActiveTexture(GL_TEXTURE0 + slot);
    glBindTexture(GL_TEXTURE_2D, name);
  }
}

void Device::DrawIndexed(unsigned indexCount, unsigned startIndex, int baseVertex) {
  Impl& s = *impl_;
  // With nothing bound to draw into or nothing to draw from, the platform draws nothing.
  if ((s.targetCount == 0 && s.depthTexture == nullptr) || s.program == nullptr ||
      s.indexBuffer == nullptr || s.vertexBuffer == nullptr || s.layout == nullptr ||
      indexCount == 0 || s.program->link_ == Program::LinkState::kFailed)
    return;
  s.BindTargets();
  s.BindSampled();
  if (s.depthStencilDirty)
    SetDepthStencilState(const_cast<DepthStencilState*>(s.depthStencil), s.stencilRef);
  if (s.rasterizerDirty) SetRasterizerState(const_cast<RasterizerState*>(s.rasterizer));
  if (s.attributesDirty) {
    glBindBuffer(GL_ARRAY_BUFFER, s.vertexBuffer->name_);
    // Each layout attribute gets a pointer at the vertex offset plus its own offset, with the
    // shared stride. The mask of locations enabled here replaces the previous mask.
    unsigned enabled = 0;
    for (const auto& a : s.layout->attributes_) {
      const void* at = BufferOffset(s.vertexOffset + a.offset);
      auto stride = static_cast<GLsizei>(s.stride);
      glEnableVertexAttribArray(a.location);
      switch (a.format) {
        case ElementFormat::kFloat1:
        case ElementFormat::kFloat2:
        case ElementFormat::kFloat3:
        case ElementFormat::kFloat4:
          // kFloat1 to kFloat4 must be the enum's first four values, since the value plus 1 is the
          // component count.
          glVertexAttribPointer(a.location, static_cast<GLint>(a.format) + 1, GL_FLOAT, GL_FALSE,
                                stride, at);
          break;
        case ElementFormat::kUInt1:
          glVertexAttribIPointer(a.location, 1, GL_UNSIGNED_INT, stride, at);
          break;
        case ElementFormat::kUByte4Norm:
          glVertexAttribPointer(a.location, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at);
          break;
      }
      enabled |= 1u << a.location;
    }
    // Locations that the previous layout enabled but this one does not are turned off.
    for (unsigned loc = 0; loc < 32; ++loc)
      if ((s.enabledAttributes & ~enabled) & (1u << loc)) glDisableVertexAttribArray(loc);
    s.enabledAttributes = enabled;
    s.attributesDirty = false;
  }
  // Indexed by Topology, so the enum must run triangles, lines, points.
  static const GLenum kModes[] = {GL_TRIANGLES, GL_LINES, GL_POINTS};
  bool wide = s.indexFormat == IndexFormat::kUInt32;
  size_t indexSize = wide ? 4 : 2;
  const void* first = BufferOffset(s.indexOffset + startIndex * indexSize);
  size_t available = s.indexBuffer->Desc().byteWidth;
  // Example: with 16-bit indices, index offset 0, start 10 and count 6 end at byte 32, so a
  // 30-byte buffer drops the draw.
  size_t end = s.indexOffset + (static_cast<size_t>(startIndex) + indexCount) * indexSize;
  if (end > available) return;  // never read past the index buffer
  glDrawElementsBaseVertex(kModes[static_cast<int>(s.topology)], static_cast<GLsizei>(indexCount),
                           wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, first, baseVertex);
}

// --- clears ------------------------------------------------------------------------------

std::optional<Box> Device::Impl::ClearPart(const Texture& texture, const Box* box) {
  // Null means a whole clear: no box, or a box covering the texture. Otherwise it returns the box
  // clipped to the texture, or an empty Box when nothing is left. Example: {-5, 0, 300, 50} on 256
  // x 256 becomes {0, 0, 256, 50}.
  if (box == nullptr) return std::nullopt;
  const TextureDesc& d = texture.Desc();
  Box part{std::max(box->left, 0), std::max(box->top, 0), std::min(box->right, d.width),
           std::min(box->bottom, d.height)};
  if (part.left <= 0 && part.top <= 0 && part.right >= d.width && part.bottom >= d.height)
    return std::nullopt;
  if (part.right <= part.left || part.bottom <= part.top) part = Box{};
  return part;
}

void Device::ClearRenderTargetView(RenderTargetView* view, const float colour[4], const Box* box) {
  if (view == nullptr) return;
  const Texture& texture = *view->GetTexture();
  // A part clear happens at once, and an empty part clears nothing.
  if (const std::optional<Box> part = Impl::ClearPart(texture, box)) {
    if (part->right > part->left) impl_->ClearColour(texture, colour, &*part);
    return;
  }
  if (!texture.storagePending_) {
    impl_->ClearColour(texture, colour);
    return;
  }
  // Until the texture is used, a clear is only remembered: a target that a frame clears and
  // then leaves alone never needs its storage.
  texture.pendingClear_ = Texture::PendingClear{};
  // Each whole clear starts a fresh record, so only the last one before use counts.
  texture.pendingClear_->colour = {colour[0], colour[1], colour[2], colour[3]};
}

void Device::ClearDepthStencilView(DepthStencilView* view, unsigned flags, float depth,
                                   uint8_t stencil, const Box* box) {
  // Nothing happens unless depth or stencil is asked for.
  if (view == nullptr || (flags & (kClearDepth | kClearStencil)) == 0) return;
  const Texture& texture = *view->GetTexture();
  if (const std::optional<Box> part = Impl::ClearPart(texture, box)) {
    if (part->right > part->left) impl_->ClearDepthStencil(texture, flags, depth, stencil, &*part);
    return;
  }
  if (!texture.storagePending_) {
    impl_->ClearDepthStencil(texture, flags, depth, stencil);
    return;
  }
  // Fresh storage holds depth 0 and stencil 0, so the part a clear leaves alone stays so.
  if (!texture.pendingClear_) texture.pendingClear_ = Texture::PendingClear{};
  // Depth is kept in the first colour slot, so a depth-only clear followed by a stencil-only clear
  // leaves both remembered.
  if (flags & kClearDepth) texture.pendingClear_->colour[0] = depth;
  if (flags & kClearStencil) texture.pendingClear_->stencil = stencil;
}

void Device::Impl::ApplyPendingClear(const Texture& texture) {
  if (!texture.pendingClear_) return;
  // The record is copied and emptied before the clear runs, so nothing reached from the clear can
  // apply it a second time.
  const Texture::PendingClear clear = *texture.pendingClear_;
  texture.pendingClear_.reset();
  // A depth texture clears both parts, and a part the record never set takes its default.
  if (Info(texture.Desc().format).depth) {
    ClearDepthStencil(texture, kClearDepth | kClearStencil, clear.colour[0], clear.stencil);
  } else {
    ClearColour(texture, clear.colour.data());
  }
}

// Part of a texture is cleared in its storage: FramebufferOf makes the storage, with any clear
// remembered before it, first.
void Device::Impl::ClearColour(const Texture& texture, const float colour[4], const Box* box) {
  const bool integer = Info(texture.Desc().format).integer;
  // When the texture is a bound colour target, its draw buffer is cleared in place. A depth slot
  // (-1) or no slot falls through to the texture's own framebuffer, which is bound for the clear
  // and then replaced by the cached binding.
  if (const std::optional<int> slot = BindTargetsHolding(texture); slot && *slot >= 0) {
    WriteScope scope(box);
    ClearBound(integer, colour, *slot);
    return;
  }
  GLuint fb = FramebufferOf(&texture);
  WriteScope scope(box);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fb);
  ClearBound(integer, colour);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, boundFramebuffer);
}

// Integer formats are cleared through the unsigned path. A float from 0 up to just under
// 4294967040 is truncated, and anything else, NaN included, becomes 0, so the cast stays in range.
// Example: 3.7 clears to 3, and -1 to 0.
void Device::Impl::ClearBound(bool integer, const float colour[4], int drawBuffer) {
  if (integer) {
    GLuint asUInt[4];
    for (int i = 0; i < 4; ++i)
      asUInt[i] =
          colour[i] >= 0.0f && colour[i] < 4294967040.0f ? static_cast<GLuint>(colour[i]) : 0;
    glClearBufferuiv(GL_COLOR, drawBuffer, asUInt);
  } else {
    glClearBufferfv(GL_COLOR, drawBuffer, colour);
  }
}

void Device::Impl::ClearDepthStencil(const Texture& texture, unsigned flags, float depth,
                                     uint8_t stencil, const Box* box) {
  // Through the targets' framebuffer when it holds the texture: no switch there and back.
  const bool held = BindTargetsHolding(texture).has_value();
  // A held texture is cleared through the bound targets' framebuffer, and any other through its
  // own.
  GLuint fb = held ? boundFramebuffer : FramebufferOf(&texture);
  WriteScope scope(box);
  // Depth is clamped to the range 0 to 1 first; for example, 1.5 clears to 1.
  depth = std::clamp(depth, 0.0f, 1.0f);
  GLint stencilValue = stencil;
  // Without DSA the framebuffer must be bound to clear it; the DSA calls name it directly and bind
  // nothing.
  if (!dsa && !held) glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fb);
  if ((flags & kClearDepth) && (flags & kClearStencil)) {
    if (dsa) {
      glClearNamedFramebufferfi(fb, GL_DEPTH_STENCIL, 0, depth, stencilValue);
    } else {
      glClearBufferfi(GL_DEPTH_STENCIL, 0, depth, stencilValue);
    }
  } else if (flags & kClearDepth) {
    if (dsa) {
      glClearNamedFramebufferfv(fb, GL_DEPTH, 0, &depth);
    } else {
      glClearBufferfv(GL_DEPTH, 0, &depth);
    }
  } else {
    if (dsa) {
      glClearNamedFramebufferiv(fb, GL_STENCIL, 0, &stencilValue);
    } else {
      glClearBufferiv(GL_STENCIL, 0, &stencilValue);
    }
  }
  // Restores the cached binding; when the texture was held, this rebinds the same framebuffer.
  if (!dsa) glBindFramebuffer(GL_DRAW_FRAMEBUFFER, boundFramebuffer);
}

// --- copies and mapping ----------------------------------------------------------------------

void Device::CopyResource(Texture* destination, Texture* source) {
  // A whole copy needs equal sizes. Refusals here and in CopySubresourceRegion return without
  // doing anything and report nothing.
  if (destination == nullptr || source == nullptr) return;
  const TextureDesc& d = destination->Desc();
  const TextureDesc& s = source->Desc();
  if (d.width != s.width || d.height != s.height) return;
  CopySubresourceRegion(destination, 0, 0, source, Box{0, 0, s.width, s.height});
}

namespace {

// The region's rectangle in the source, its corner in the destination, kept inside both
// textures; nothing when nothing of it is left.
std::optional<CopyRegion> ClipRegion(const TextureDesc& dd, int dstX, int dstY,
                                     const TextureDesc& sd, const Box& box) {
  // Example: box {-2, -2, 10, 10} copied to (0, 0) from 8 x 8 into 16 x 16. The clipped left and
  // top move the corner to (2, 2), and right and bottom stop at 8, giving an 8 x 8 copy from (0,
  // 0) to (2, 2).
  int left = std::max(box.left, 0), top = std::max(box.top, 0);
  dstX += left - box.left;
  dstY += top - box.top;
  int right = std::min(box.right, sd.width), bottom = std::min(box.bottom, sd.height);
  // A negative corner moves the source start on by the same amount.
  if (dstX < 0) {
    left -= dstX;
    dstX = 0;
  }
  if (dstY < 0) {
    top -= dstY;
    dstY = 0;
  }
  right = std::min(right, left + (dd.width - dstX));
  bottom = std::min(bottom, top + (dd.height - dstY));
  if (right <= left || bottom <= top) return std::nullopt;
  return CopyRegion{left, top, dstX, dstY, right - left, bottom - top};
}

}  // namespace

void Device::CopySubresourceRegion(Texture* destination, int dstX, int dstY, Texture* source,
                                   const Box& box) {
  if (destination == nullptr || source == nullptr || destination == source) return;
  const TextureDesc& dd = destination->Desc();
  const TextureDesc& sd = source->Desc();
  // Formats must match, neither texture may be mapped, and the same texture is refused at both
  // ends.
  if (dd.format != sd.format || destination->mapped_ || source->mapped_) return;
  const std::optional<CopyRegion> region = ClipRegion(dd, dstX, dstY, sd, box);
  if (!region) return;
  // The path depends on which ends are staging: CPU to CPU, GPU read-back into staging, upload
  // from staging, or GPU to GPU.
  const bool srcCpu = sd.usage == Usage::kStaging, dstCpu = dd.usage == Usage::kStaging;
  if (srcCpu && dstCpu) {
    impl_->CopyCpuToCpu(destination, source, *region);
  } else if (dstCpu) {
    impl_->ReadBack(destination, source, *region);
  } else if (srcCpu) {
    impl_->Upload(destination, source, *region);
  } else {
    impl_->CopyGpuToGpu(destination, source, *region);
  }
}

void Device::Impl::CopyCpuToCpu(Texture* destination, const Texture* source, const CopyRegion& r) {
  const size_t pixel = static_cast<size_t>(Info(source->Desc().format).size);
  const int dstWidth = destination->Desc().width, srcWidth = source->Desc().width;
  // Staging memory is tightly packed, so each row starts at y times width pixels.
  for (int row = 0; row < r.height; ++row)
    std::memcpy(&destination->cpu_[((r.dstY + row) * dstWidth + r.dstX) * pixel],
                &source->cpu_[((r.srcY + row) * srcWidth + r.srcX) * pixel], r.width * pixel);
}

void Device::Impl::ReadBack(Texture* destination, const Texture* source, const CopyRegion& r) {
  const FormatInfo& info = Info(source->Desc().format);
  const size_t pixel = static_cast<size_t>(info.size);
  const int dstWidth = destination->Desc().width;
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // The row length is the destination width, so GL writes each row straight into the staging
  // layout at the region's corner.
  glPixelStorei(GL_PACK_ROW_LENGTH, dstWidth);
  // The source is read through its own single-texture framebuffer; row 0 is the top on both sides,
  // so no flip is needed.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, FramebufferOf(source));
  unsigned char* at = &destination->cpu_[(r.dstY * dstWidth + r.dstX) * pixel];
  glReadPixels(r.srcX, r.srcY, r.width, r.height, info.format, info.type, at);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  // Depth words come back in GL's order and are rotated in place into the low-24-bit depth layout.
  if (!info.depth) return;
  for (int row = 0; row < r.height; ++row) {
    auto* words = reinterpret_cast<uint32_t*>(at + row * dstWidth * pixel);
    for (int i = 0; i < r.width; ++i) words[i] = FromGlDepthStencil(words[i]);
  }
}

void Device::Impl::Upload(Texture* destination, const Texture* source, const CopyRegion& r) {
  const FormatInfo& info = Info(source->Desc().format);
  const size_t pixel = static_cast<size_t>(info.size);
  const int srcWidth = source->Desc().width;
  std::vector<unsigned char> converted;
  const unsigned char* from = &source->cpu_[(r.srcY * srcWidth + r.srcX) * pixel];
  int rowLength = srcWidth;
  // Depth data is rotated into a tightly packed copy, so the row length becomes the region's width
  // instead of the staging width.
  if (info.depth) {
    converted.resize(static_cast<size_t>(r.width) * r.height * pixel);
    for (int row = 0; row < r.height; ++row) {
      auto* in = reinterpret_cast<const uint32_t*>(from + row * srcWidth * pixel);
      auto* out = reinterpret_cast<uint32_t*>(&converted[row * r.width * pixel]);
      for (int i = 0; i < r.width; ++i) out[i] = ToGlDepthStencil(in[i]);
    }
    from = converted.data();
    rowLength = r.width;
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
  if (dsa) {
    glTextureSubImage2D(destination->GlName(), 0, r.dstX, r.dstY, r.width, r.height, info.format,
                        info.type, from);
  } else {
    glActiveTexture(GL_TEXTURE0 + kScratchTextureSlot);
    glBindTexture(GL_TEXTURE_2D, destination->GlName());
    glTexSubImage2D(GL_TEXTURE_2D, 0, r.dstX, r.dstY, r.width, r.height, info.format, info.type,
                    from);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

void Device::Impl::CopyGpuToGpu(Texture* destination, const Texture* source, const CopyRegion& r) {
  // With copy-image support, the region moves without any framebuffer; otherwise it goes through a
  // blit.
  if (copyImage) {
    glCopyImageSubData(source->GlName(), GL_TEXTURE_2D, 0, r.srcX, r.srcY, 0, destination->GlName(),
                       GL_TEXTURE_2D, 0, r.dstX, r.dstY, 0, r.width, r.height, 1);
    return;
  }
  // Both framebuffers first: making one on the 3.3 path rebinds the read framebuffer.
  GLuint from = FramebufferOf(source);
  GLuint to = FramebufferOf(destination);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
  bool scissor = glIsEnabled(GL_SCISSOR_TEST);
  // Scissoring would cut the blit, so the test is turned off for it and turned back on only if it
  // was on.
  glDisable(GL_SCISSOR_TEST);
  // Depth formats blit depth and stencil together. A same-sized rectangle with nearest filtering
  // copies texels unchanged.
  GLbitfield mask = Info(source->Desc().format).depth ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT
                                                      : GL_COLOR_BUFFER_BIT;
  {
    WriteScope masks;  // a blit is no draw: write masks do not apply to it either
    glBlitFramebuffer(r.srcX, r.srcY, r.srcX + r.width, r.srcY + r.height, r.dstX, r.dstY,
                      r.dstX + r.width, r.dstY + r.height, mask, GL_NEAREST);
  }
  if (scissor) glEnable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, boundFramebuffer);
}

Result Device::MapDiscard(Buffer* buffer, void** data) {
  *data = nullptr;
  // Only dynamic buffers can be mapped, and only one mapping at a time.
  if (buffer == nullptr || buffer->Desc().usage != Usage::kDynamic || buffer->mapped_)
    return Result::kInvalidCall;
  // The mapping is a zero-filled CPU copy of the whole buffer. Old contents are not kept, so the
  // caller must write everything the next draws read.
  buffer->mapping_.assign(buffer->Desc().byteWidth, 0);
  buffer->mapped_ = true;
  *data = buffer->mapping_.data();
  return Result::kOk;
}

void Device::Unmap(Buffer* buffer) {
  if (buffer == nullptr || !buffer->mapped_) return;
  auto size = static_cast<GLsizeiptr>(buffer->mapping_.size());
  if (impl_->dsa) {
    // Orphan the old storage so a draw still reading it does not stall the upload.
    glNamedBufferData(buffer->name_, size, buffer->mapping_.data(), GL_DYNAMIC_DRAW);
  } else {
    // The same re-specification of the whole buffer from the CPU copy, done through the copy-write
    // target.
    glBindBuffer(GL_COPY_WRITE_BUFFER, buffer->name_);
    glBufferData(GL_COPY_WRITE_BUFFER, size, buffer->mapping_.data(), GL_DYNAMIC_DRAW);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
  }
  buffer->mapped_ = false;
}

Result Device::Map(Texture* staging, MappedTexture* mapped) {
  *mapped = MappedTexture{};
  if (staging == nullptr || staging->Desc().usage != Usage::kStaging || staging->mapped_)
    return Result::kInvalidCall;
  // Mapping hands out the staging memory itself with its tight pitch. Nothing is copied, and Unmap
  // only clears the flag.
  staging->mapped_ = true;
  mapped->data = staging->cpu_.data();
  mapped->rowPitch = staging->Desc().width * FormatSize(staging->Desc().format);
  return Result::kOk;
}

void Device::Unmap(Texture* staging) {
  if (staging != nullptr) staging->mapped_ = false;
}

}  // namespace gpu
