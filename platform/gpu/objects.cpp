// Reference counting, the format table and the small objects of the gpu layer.

#include <utility>

#include "platform/gpu/device_internal.h"

namespace gpu {

// Info maps a format to its GL internal format, pixel format, pixel type and bytes per pixel, plus
// two flags: the first is set only for the integer format and the second only for the
// depth-stencil format. The table is indexed by the enum's value, so its rows must stay in the
// order of Format.
const FormatInfo& Info(Format format) {
  static const FormatInfo kTable[] = {
      {0, 0, 0, 0, false, false},                                       // kUnknown
      {GL_RGBA8UI, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE, 4, true, false},  // kRGBA8UInt
      {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, false, false},           // kRGBA8UNorm
      {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 8, false, false},            // kRGBA16Float
      {GL_RGBA32F, GL_RGBA, GL_FLOAT, 16, false, false},                // kRGBA32Float
      {GL_RG16F, GL_RG, GL_HALF_FLOAT, 4, false, false},                // kRG16Float
      {GL_R32F, GL_RED, GL_FLOAT, 4, false, false},                     // kR32Float
      {GL_RG32F, GL_RG, GL_FLOAT, 8, false, false},                     // kRG32Float
      {GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, false, false},               // kR8UNorm
      {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 4, false, true},
  };
  auto index = static_cast<size_t>(format);
  // Any value past the table's end falls back to the kUnknown row, so FormatSize gives 0 and every
  // GL code is 0 rather than reading out of bounds.
  return index < std::size(kTable) ? kTable[index] : kTable[0];
}

int FormatSize(Format format) { return Info(format).size; }

// Every object made with a device takes a reference on it here, so the device outlives all its
// objects; a null device takes none.
Object::Object(Device* device) : device_(device) {
  if (device_ != nullptr) device_->AddRef();
}

Object::~Object() = default;

// The order matters. Forget runs first, while the address still names a live object, so the state
// cache can drop it. The device is released only after delete, because destructors such as
// Texture's still reach into the device; if that was the device's last reference, the device goes
// last of all.
unsigned Object::Release() {
  if (--refs_ != 0) return refs_;
  Device* device = device_;
  if (device != nullptr) device->Forget(this);
  delete this;
  if (device != nullptr) device->Release();
  return 0;
}

Texture::Texture(Device* device, const TextureDesc& desc) : Object(device), desc_(desc) {}

unsigned Texture::GlName() const {
  // On the first call after a texture was created without contents, the device allocates the
  // storage now, with no initial pixels, before the name is handed out.
  if (storagePending_) GetDevice()->impl_->AllocateStorage(*this, nullptr);
  return name_;
}

Texture::~Texture() {
  // Staging textures too: a view of one may have been set, though GL never saw it.
  GetDevice()->impl_->ForgetTexture(*this);
  // Staging textures keep name 0 and live only in cpu_, so GL is not called for them.
  if (name_ != 0) glDeleteTextures(1, &name_);
}

View::View(Device* device, Texture* texture) : Object(device), texture_(texture) {
  // The view holds this reference until its destructor, so a texture cannot be freed while any
  // view of it exists.
  texture_->AddRef();
}

View::~View() { texture_->Release(); }

Buffer::Buffer(Device* device, const BufferDesc& desc) : Object(device), desc_(desc) {}

Buffer::~Buffer() { glDeleteBuffers(1, &name_); }

DepthStencilState::DepthStencilState(Device* device, const DepthStencilDesc& desc)
    : Object(device), desc_(desc) {}

RasterizerState::RasterizerState(Device* device, const RasterizerDesc& desc)
    : Object(device), desc_(desc) {}

Program::Program(Device* device, unsigned name) : Object(device), name_(name) {}

Program::~Program() { glDeleteProgram(name_); }

unsigned Program::GlName() const {
  // Linking is attempted at most once. After a failure link_ stays kFailed, so every later call
  // returns 0 without relinking.
  if (link_ == LinkState::kPending) Link();
  return link_ == LinkState::kLinked ? name_ : 0;
}

bool Program::Link(std::string* log) const {
  if (link_ == LinkState::kPending) {
    glLinkProgram(name_);
    GLint ok = 0;
    glGetProgramiv(name_, GL_LINK_STATUS, &ok);
    link_ = ok != 0 ? LinkState::kLinked : LinkState::kFailed;
    // The driver's log is kept, so each later Link call can still hand it out after the first
    // failure.
    if (ok == 0) linkLog_ = InfoLog(name_, glGetProgramiv, glGetProgramInfoLog);
  }
  if (link_ == LinkState::kFailed && log != nullptr) *log = linkLog_;
  return link_ == LinkState::kLinked;
}

bool Program::BindConstantBlock(const char* blockName, unsigned slot) {
  // GlName comes first so that a pending link is made: block indices and uniform locations exist
  // only in a linked program.
  if (GlName() == 0) return false;
  GLuint index = glGetUniformBlockIndex(name_, blockName);
  if (index == GL_INVALID_INDEX) return false;
  glUniformBlockBinding(name_, index, slot);
  return true;
}

bool Program::BindTextureSlot(const char* samplerName, unsigned slot) {
  if (GlName() == 0) return false;
  GLint location = glGetUniformLocation(name_, samplerName);
  if (location < 0) return false;
  // glUniform1i sets the uniform of whichever program is current. This program is therefore made
  // current only for the call, and the previous one is restored, so the device's cache of the
  // bound program stays true.
  GLint current = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &current);
  glUseProgram(name_);
  glUniform1i(location, static_cast<GLint>(slot));
  glUseProgram(static_cast<GLuint>(current));
  return true;
}

InputLayout::InputLayout(Device* device, std::vector<Attribute> attributes)
    : Object(device), attributes_(std::move(attributes)) {}

StateBlock::StateBlock(Device* device) : Object(device) {}

StateBlock::~StateBlock() {
  if (state_ != nullptr) state_->Release();
}

void StateBlock::Capture() {
  // The previously captured state's reference is dropped first. GetDepthStencilState adds a new
  // one, which the block holds until the next Capture or its destruction.
  if (state_ != nullptr) state_->Release();
  GetDevice()->GetDepthStencilState(&state_, &stencilRef_);
}

// A state that was never captured is null, which binds the DepthStencilDesc defaults.
void StateBlock::Apply() { GetDevice()->SetDepthStencilState(state_, stencilRef_); }

}  // namespace gpu
