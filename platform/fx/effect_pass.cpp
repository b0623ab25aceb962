// The effect's store and the application of a pass.

#include <epoxy/gl.h>

#include <cstring>

#include "platform/fx/effect_file.h"

namespace fx {

namespace {

// Blending on for every colour target, or for the first alone. Set target by target, a pass that
// agrees with the last one changes no state.
void EnableBlend(bool firstOnly) {
  if (!firstOnly) {
    glEnable(GL_BLEND);
    return;
  }
  // Only draw buffer 0 blends; the loop turns blending off on every other target a previous pass
  // may have left on.
  glEnablei(GL_BLEND, 0);
  for (GLuint target = 1; target < static_cast<GLuint>(gpu::kMaxRenderTargets); ++target)
    glDisablei(GL_BLEND, target);
}

}  // namespace

Variable::Variable(std::string name, VariableKind kind, int unit)
    : name_(std::move(name)), kind_(kind), unit_(unit) {}

Variable::~Variable() {
  if (view_ != nullptr) view_->Release();
}

// Copies `size` bytes into the value at byte `offset` and bumps the version, which is how
// Pass::Apply knows to upload it again; texture variables take no raw value.
gpu::Result Variable::SetRawValue(const void* data, size_t offset, size_t size) {
  if (IsTexture()) return gpu::Result::kInvalidCall;
  // The test is size > total - offset rather than offset + size > total, so a huge size cannot
  // wrap around. Example: with a 16-byte value, offset 12 and size 8 fail, while offset 12 and
  // size 4 pass.
  if (data == nullptr || offset > VariableSize(kind_) || size > VariableSize(kind_) - offset)
    return gpu::Result::kInvalidArg;
  std::memcpy(reinterpret_cast<unsigned char*>(value_) + offset, data, size);
  ++version_;
  return gpu::Result::kOk;
}

// Holds a reference on the view until it is replaced or destroyed. The new view is referenced
// before the old one is released, so setting the same view again cannot drop it to zero.
gpu::Result Variable::SetResource(gpu::ShaderResourceView* view) {
  if (!IsTexture()) return gpu::Result::kInvalidCall;
  if (view != nullptr) view->AddRef();
  if (view_ != nullptr) view_->Release();
  view_ = view;
  return gpu::Result::kOk;
}

ConstantBuffer::~ConstantBuffer() {
  if (buffer_ != nullptr) buffer_->Release();
}

// Takes only buffers created with the constant-buffer bind flag; null detaches. References are
// swapped in the same order as in SetResource.
gpu::Result ConstantBuffer::SetConstantBuffer(gpu::Buffer* buffer) {
  if (buffer != nullptr && (buffer->Desc().bindFlags & gpu::kBindConstantBuffer) == 0)
    return gpu::Result::kInvalidArg;
  if (buffer != nullptr) buffer->AddRef();
  if (buffer_ != nullptr) buffer_->Release();
  buffer_ = buffer;
  return gpu::Result::kOk;
}

// Sampler objects are deleted one by one, skipping zero entries, and then the program reference is
// released.
Pass::~Pass() {
  for (GLuint sampler : samplerObjects_)
    if (sampler != 0) glDeleteSamplers(1, &sampler);
  if (program_ != nullptr) program_->Release();
}

// Runs once per pass, on its first Apply. It records each non-texture variable's uniform location
// in the order of the effect's variables, and ties each texture variable and constant block to its
// unit or slot in this pass's program. A program without a GL name leaves the pass unprepared, and
// Apply then fails.
bool Pass::Prepare() {
  if (prepared_) return true;
  GLuint program = program_->GlName();
  if (program == 0) return false;
  for (const auto& variable : effect_->variables_) {
    const char* name = variable->name_.c_str();
    if (variable->IsTexture()) {
      program_->BindTextureSlot(name, static_cast<unsigned>(variable->unit_));
      // -1 keeps locations_ index-aligned with the variables. A uniform the program does not use
      // also gets -1 from GL and is skipped in the same way.
      locations_.push_back(-1);
    } else {
      locations_.push_back(glGetUniformLocation(program, name));
    }
  }
  // Versions last uploaded, kept per variable and per pass, since each pass's program holds its
  // own uniform values.
  uploaded_.assign(effect_->variables_.size(), 0);
  for (const auto& buffer : effect_->buffers_)
    program_->BindConstantBlock(buffer->name_.c_str(), buffer->slot_);
  prepared_ = true;
  return true;
}

// Makes this pass's program current and binds every texture with its unit's sampler. It uploads
// only the uniforms whose version changed since this pass last sent them, binds each constant
// buffer to its slot and sets the blend state. Blend state is set on every call, whatever the
// previous pass left.
gpu::Result Pass::Apply() {
  if (program_ == nullptr) return gpu::Result::kInvalidCall;
  if (!Prepare()) return gpu::Result::kFail;
  gpu::Device* device = effect_->GetDevice();
  device->SetProgram(program_);
  const auto& variables = effect_->variables_;
  for (size_t i = 0; i < variables.size(); ++i) {
    const Variable& v = *variables[i];
    if (v.IsTexture()) {
      auto unit = static_cast<unsigned>(v.unit_);
      device->SetShaderResource(unit, v.view_);
      // samplerObjects_ is indexed by unit, so it needs an entry for every unit a texture variable
      // names. A zero entry binds no sampler object, and the texture's own parameters then apply.
      glBindSampler(unit, samplerObjects_[unit]);
      continue;
    }
    // Example: after two SetRawValue calls the version has moved on twice, yet one upload here
    // brings the pass up to date.
    if (locations_[i] < 0 || uploaded_[i] == v.version_) continue;
    switch (v.kind_) {
      // Uploaded as they lie in memory: a shader multiplies row vectors, `p * View`.
      case VariableKind::kMatrix: glUniformMatrix4fv(locations_[i], 1, GL_TRUE, v.value_); break;
      case VariableKind::kVector4: glUniform4fv(locations_[i], 1, v.value_); break;
      case VariableKind::kVector3: glUniform3fv(locations_[i], 1, v.value_); break;
      case VariableKind::kScalar: glUniform1f(locations_[i], v.value_[0]); break;
      case VariableKind::kTexture: break;
    }
    uploaded_[i] = v.version_;
  }
  for (const auto& buffer : effect_->buffers_)
    device->SetConstantBuffer(buffer->slot_, buffer->buffer_);
  // kNone disables blending on every target; the other modes enable it per blendFirstOnly_ and set
  // their factors. Alpha mode gives alpha its own factors: source alpha 0.5 over destination alpha
  // 0.5 gives 0.5 + 0.5 × 0.5 = 0.75.
  switch (blend_) {
    case BlendMode::kNone: glDisable(GL_BLEND); break;
    case BlendMode::kAlpha:
      EnableBlend(blendFirstOnly_);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      break;
    case BlendMode::kPremultiplied:
      EnableBlend(blendFirstOnly_);
      glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      break;
    case BlendMode::kAdditive:
      EnableBlend(blendFirstOnly_);
      glBlendFunc(GL_ONE, GL_ONE);
      break;
  }
  return gpu::Result::kOk;
}

Pass* Technique::GetPassByIndex(size_t index) const {
  return index < passes_.size() ? passes_[index].get() : nullptr;
}

Effect::~Effect() {
  // Passes first: their programs and samplers go while the device is still held.
  techniques_.clear();
  // Variables and buffers go after the techniques, so their views and buffers are released last.
  variables_.clear();
  buffers_.clear();
}

// Linear search by exact name; the first match wins, and null means none. The variable and buffer
// lookups below work the same way.
Technique* Effect::GetTechniqueByName(const std::string& name) const {
  for (const auto& t : techniques_)
    if (t->Name() == name) return t.get();
  return nullptr;
}

Variable* Effect::GetVariableByName(const std::string& name) const {
  for (const auto& v : variables_)
    if (v->Name() == name) return v.get();
  return nullptr;
}

ConstantBuffer* Effect::GetConstantBufferByName(const std::string& name) const {
  for (const auto& b : buffers_)
    if (b->Name() == name) return b.get();
  return nullptr;
}

}  // namespace fx
