// Effects, programs and variable handles over the platform's effect layer.

#include "graphics/effect.h"
#include "foundation/path.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <vector>

#include "foundation/streams.h"
#include "graphics/constant_buffer.h"
#include "graphics/gpu_refs.h"
#include "graphics/mesh.h"
#include "graphics/pixel_buffer.h"

namespace {

// The lock keeps this line from interleaving with other writers that share StreamMutex.
void WriteErrorLine(const std::string& text) {
  StreamLockC lock(StreamMutex());
  gErrorStream << text << LineEnd;
}

// The fixed line, then what the reader or the driver said, line by line: without it a broken
// effect file only ever shows as a black window.
void ReportEmptyLoadFailure(const std::string& path, const std::string& log) {
  // Held across the fixed line and every log line, so one report stays in one block.
  StreamLockC lock(StreamMutex());
  gErrorStream << "ERROR: shader loading for:" + path +
                      " failed but error string was empty, DX device was probably null"
               << LineEnd;
  // Splits the log on newlines and writes each piece with LineEnd; an empty log adds nothing after
  // the fixed line.
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) gErrorStream << line << LineEnd;
}

// Used as the log text, so the report says why the load failed instead of just "failed".
std::string CannotOpen(const std::string& path) { return path + ": the file cannot be opened"; }

}  // namespace

// --- abstract bases --------------------------------------------------------------------------

void EffectC::Release() {
  // Base behaviour only reports; effect types override it.
  ReportError(VP_METHOD("EffectC::Release"),
              " cannot call abstract instance of EffectC::Release\t()");
}

void EffectC::LoadFromFile(const std::string&) {
  ReportError(VP_METHOD("EffectC::LoadFromFile"),
              " cannot call abstract instance of EffectC::LoadFromFile (string filename)");
}

namespace {

template <class Handle>
void DeleteHandles(std::map<std::string, RefC<Handle>>& cache) {
  // Deleted by their owner directly: holders that outlive the program are its users' mistake,
  // not something to report at every shutdown.
  for (auto& [name, handle] : cache) delete handle.GetPtr();
  // Cleared after the deletes, so no entry keeps a pointer to freed memory.
  cache.clear();
}

}  // namespace

// Frees the five per-kind handle caches; the next program starts with none.
GpuProgramC::~GpuProgramC() {
  DeleteHandles(matrixHandles);
  DeleteHandles(vector4Handles);
  DeleteHandles(vector3Handles);
  DeleteHandles(samplerHandles);
  DeleteHandles(scalarHandles);
}

void GpuProgramC::ValidateLayout(const RefC<LayoutC>&) {
  ReportError(VP_METHOD("GpuProgramC::ValidateLayout"),
              " cannot call abstract isntance of GpuProgramC::ValidateLayout");
}

void GpuProgramC::SetLayout(const RefC<LayoutC>&) {
  ReportError(VP_METHOD("GpuProgramC::SetLayout"),
              " cannot call abstract isntance of GpuProgramC::SetLayout");
}

void GpuOutputStateC::Apply() {
  ReportError(VP_METHOD("GpuOutputStateC::Apply"),
              " cannot call abstract instance of GpuOutputStateC::Apply(void)");
}

// Resets the pack's fields to empty; nothing is freed here.
ShaderPackC::~ShaderPackC() {
  technique.clear();
  pass = 0;
  parameters.clear();
}

// --- DX10EffectC -----------------------------------------------------------------------------

bool DX10EffectC::CheckLoad(const char* method, const std::string& path) const {
  // A loaded effect refuses a second load until Release has reset effect_.
  if (!effect_.IsNull()) {
    ReportError(method, " shader already initialized! Tried to load: ", path,
                " in DX10ShaderC::LoadFromFile");
    return false;
  }
  // A null device is only reported here; the load still goes on, and the create call's failure is
  // reported on its own path.
  if (GetDx10Device() == nullptr)
    WriteErrorLine("ERROR: dx10 device was NULL for D3DX10CreateEffectFromFile");
  return true;
}

void DX10EffectC::LoadFromFile(const std::string& path) {
  if (!CheckLoad(VP_METHOD("DX10EffectC::LoadFromFile"), path)) return;
  fx::Effect* effect = nullptr;
  std::string errors;
  const gpu::Result result =
      fx::CreateEffectFromFile(ToOpenPath(path), GetDx10Device(), &effect, &errors);
  if (gpu::Failed(result)) {
    // With no reader text, the file-not-found case is explained by CannotOpen and any other
    // failure gets only the fixed line.
    if (errors.empty()) {
      ReportEmptyLoadFailure(path, result == gpu::Result::kFileNotFound ? CannotOpen(path) : "");
      return;
    }
    std::cout << "\t\tFAILED to create d3dxEffect" << std::endl;
    StreamLockC lock(StreamMutex());
    // The reader's text is written as it came, with no line end added.
    for (char c : errors) gErrorStream << c;
    return;
  }
  // The effect and its name are stored only on success, so a failed load leaves the object
  // unloaded and ready for another try.
  effect_ = RefC<fx::Effect>(effect);
  fileName_ = path;
}

void DX10EffectC::LoadFromPrecompiled(const std::string& path) {
  if (!CheckLoad(VP_METHOD("DX10EffectC::LoadFromPrecompiled"), path)) return;
  // The whole file is read as raw bytes and handed to the effect layer from memory.
  std::ifstream in(ToOpenPath(path), std::ios::binary);
  if (!in) {
    ReportEmptyLoadFailure(path, CannotOpen(path));
    return;
  }
  const std::istreambuf_iterator<char> begin(in), end;
  const std::vector<char> bytes(begin, end);
  // Reading to the end sets eof and fail as a matter of course, so only bad() marks a real read
  // error.
  if (in.bad()) {
    ReportEmptyLoadFailure(path, path + ": the file cannot be read");
    return;
  }
  fx::Effect* effect = nullptr;
  std::string errors;
  if (gpu::Failed(fx::CreateEffectFromMemory(bytes.data(), bytes.size(), GetDx10Device(), &effect,
                                             &errors, path))) {
    // The reader's text may be empty, in which case only the fixed line appears.
    ReportEmptyLoadFailure(path, errors);
    return;
  }
  effect_ = RefC<fx::Effect>(effect);
  fileName_ = path;
}

RefC<GpuProgramC> DX10EffectC::GetGpuProgram(const std::string& technique, unsigned pass) {
  // The cache key joins technique and pass, e.g. technique "Sprite" with pass 1 gives "Sprite_1".
  std::string key = technique + "_" + std::to_string(pass);
  auto found = programs_.find(key);
  if (found != programs_.end()) return found->second;
  // On a miss the program is created and cached; a failed creation caches nothing, so each later
  // call tries again and reports again.
  return CreateGpuProgram(technique, pass);
}

RefC<GpuProgramC> DX10EffectC::CreateGpuProgram(const std::string& technique, unsigned pass) {
  const char* kMethod = VP_METHOD("DX10EffectC::CreateGpuProgram");
  // An effect that never loaded has no techniques at all.
  fx::Technique* found =
      effect_.IsNull() ? nullptr : effect_.GetPtr()->GetTechniqueByName(technique);
  if (found == nullptr) {
    ReportError(kMethod, " technique: '", technique, "' not found in effect: ", fileName_,
                " during call to DX10EffectC::CreateGpuProgram");
    return RefC<GpuProgramC>();
  }
  fx::Pass* apiPass = found->GetPassByIndex(pass);
  if (apiPass == nullptr) {
    ReportError(kMethod, " pass: '", pass, "' not found in effect: '", fileName_,
                "' in technique: '", technique, "' during call to DX10EffectC::CreateGpuProgram");
    return RefC<GpuProgramC>();
  }
  // The program keeps a reference back to this effect, which its variable lookups and buffer
  // bindings go through.
  RefC<GpuProgramC> program(new DX10GpuProgramC(apiPass, RefC<EffectC>(this)));
  // Stored under the same key form that GetGpuProgram looks up.
  programs_[technique + "_" + std::to_string(pass)] = program;
  return program;
}

void DX10EffectC::SetConstantBuffer(const std::string& name, const RefC<ConstantBufferC>& buffer) {
  ConstantBufferC* source = buffer.Get();
  // A null buffer, or one whose platform object is not yet created, ends with the first report and
  // nothing bound.
  RefC<gpu::Buffer> object = source != nullptr ? source->GetBufferObject() : RefC<gpu::Buffer>();
  if (object.IsNull()) {
    WriteErrorLine("ERROR: could not reteive constant buffer gpu object from command with " + name +
                   " in effect: " + fileName_);
    return;
  }
  fx::ConstantBuffer* slot =
      effect_.IsNull() ? nullptr : effect_.GetPtr()->GetConstantBufferByName(name);
  if (slot == nullptr) {
    WriteErrorLine("ERROR: could not reteive constant buffer " + name + " in effect: " + fileName_);
    return;
  }
  // The binding is made on the effect, so it applies to every pass that reads this constant
  // buffer.
  if (gpu::Failed(slot->SetConstantBuffer(object.GetPtr())))
    ReportError(VP_METHOD("DX10EffectC::SetConstantBuffer"),
                " could not set constant buffer: ", name);
}

void DX10EffectC::Release() {
  // Releasing an unloaded effect only reports, so a second Release is harmless apart from the
  // message.
  if (effect_.IsNull()) {
    ReportError(VP_METHOD("DX10EffectC::Release"),
                " shader was not initialized! Tried to Delete empty shader in "
                "DX10ShaderC::Release()");
    return;
  }
  // Programs go first: each one holds a pass taken from this effect.
  for (auto& [key, program] : programs_) {
    program->Release();
    program.Delete();
  }
  programs_.clear();
  effect_.GetPtr()->Release();
  // Resetting effect_ lets CheckLoad accept a new load; fileName_ keeps the old name until then.
  effect_ = RefC<fx::Effect>();
}

// --- DX10GpuProgramC -------------------------------------------------------------------------

DX10GpuProgramC::DX10GpuProgramC(fx::Pass* pass, const RefC<EffectC>& parent) : pass_(pass) {
  // The parent reference is what FindVariable and SetConstantBuffer use.
  parentEffect = parent;
}

namespace {

fx::Variable* FindVariable(const RefC<EffectC>& parent, const std::string& name) {
  // Null when the parent is missing, is not a DX10 effect, or has not loaded.
  auto* effect = parent.IsNull() ? nullptr : dynamic_cast<DX10EffectC*>(parent.GetPtr());
  if (effect == nullptr || effect->GetApiEffect().IsNull()) return nullptr;
  return effect->GetApiEffect().GetPtr()->GetVariableByName(name);
}

}  // namespace

template <class Handle, class Base>
RefC<Base> DX10GpuProgramC::GetConstantHandle(std::map<std::string, RefC<Base>>& cache,
                                              const std::string& name) {
  // Each handle kind has its own cache, so the same name can be held once per kind.
  auto found = cache.find(name);
  if (found != cache.end()) return found->second;
  fx::Variable* variable = FindVariable(parentEffect, name);
  // A missing variable is not cached, so each request reports again.
  if (variable == nullptr) {
    ReportError(VP_METHOD("GetConstantHandle"), " constant variable: ", name,
                " does not exist in effect file!");
    return RefC<Base>();
  }
  // The handle is cached even when its kind check failed, so the kind report appears once and each
  // later write reports a failure.
  RefC<Base> handle(new Handle(variable));
  cache[name] = handle;
  return handle;
}

RefC<GpuMatrixHandleC> DX10GpuProgramC::GetMatrixHandle(const std::string& name) {
  // Base is deduced from the cache, so only the concrete handle type is named.
  return GetConstantHandle<DX10GpuMatrixHandleC>(matrixHandles, name);
}
RefC<GpuVector4HandleC> DX10GpuProgramC::GetVector4Handle(const std::string& name) {
  return GetConstantHandle<DX10GpuVector4HandleC>(vector4Handles, name);
}
RefC<GpuVector3HandleC> DX10GpuProgramC::GetVector3Handle(const std::string& name) {
  return GetConstantHandle<DX10GpuVector3HandleC>(vector3Handles, name);
}
RefC<GpuSamplerHandleC> DX10GpuProgramC::GetSamplerHandle(const std::string& name) {
  return GetConstantHandle<DX10GpuSamplerHandleC>(samplerHandles, name);
}
RefC<GpuScalarHandleC> DX10GpuProgramC::GetScalarHandle(const std::string& name) {
  return GetConstantHandle<DX10GpuScalarHandleC>(scalarHandles, name);
}

void DX10GpuProgramC::SetConstantBuffer(const std::string& name,
                                        const RefC<ConstantBufferC>& buffer) {
  if (parentEffect.IsNull()) {
    ReportError(VP_METHOD("DX10GpuProgramC::SetConstantBuffer"),
                " GPU program had no parent effect");
    return;
  }
  // Forwarded to the effect, which binds the buffer by name for the whole effect, not just this
  // pass.
  parentEffect->SetConstantBuffer(name, buffer);
}

void DX10GpuProgramC::ValidateLayout(const RefC<LayoutC>& target) {
  if (pass_ == nullptr) {
    ReportError(VP_METHOD("DX10GpuProgramC::ValidateLayout"),
                " cannot call DX10GpuProgramC::ValidateLayout on a non-initialized GpuProgram!");
    return;
  }
  // A layout of another platform type is ignored without a report.
  auto* dx10 = target.CastPtr<DX10LayoutC>();
  if (dx10 == nullptr) return;
  if (pass_->GetProgram() == nullptr) {
    std::cout << "ERROR in DX10GpuProgramC::ValidateLayout: pass description is invalid for gpu "
                 "program"
              << std::endl;
    return;
  }
  gpu::Device* device = GetDx10Device();
  gpu::InputLayout* created = nullptr;
  // A null device is turned into a failure and reported like a refused creation.
  gpu::Result result = device == nullptr ? gpu::Result::kInvalidCall
                                         : device->CreateInputLayout(dx10->GetDescriptions(),
                                                                     pass_->GetProgram(), &created);
  if (gpu::Failed(result)) {
    // An invalid argument gets an extra line before the general message.
    if (result == gpu::Result::kInvalidArg) WriteErrorLine("invalid layout argument");
    WriteErrorLine("Could not create Input Layout!");
    return;
  }
  // A layout validated again keeps only its newest input layout.
  if (dx10->inputLayout != nullptr) dx10->inputLayout->Release();
  dx10->inputLayout = created;
  // The flag is set only after a layout was actually created.
  dx10->inputLayoutFlag = true;
}

void DX10GpuProgramC::SetLayout(const RefC<LayoutC>& target) {
  // A null target or one without an input layout is refused, leaving the stored layout unchanged.
  if (target.IsNull() || !target.GetPtr()->HasInputLayout()) {
    ReportError(VP_METHOD("DX10GpuProgramC::SetLayout"),
                " coult not set layout in DX10GpuProgramC::SetLayout");
    return;
  }
  layout = target;
}

void DX10GpuProgramC::ApplyProgram() {
  // A program with no pass prints the same error as a refused apply.
  gpu::Result result = pass_ != nullptr ? pass_->Apply() : gpu::Result::kInvalidCall;
  if (gpu::Failed(result))
    std::cout << "ERROR could not apply effect in DX10GpuProgramC::ApplyProgram:    "
              << HresultToText(result) << std::endl;
}

// --- handles ---------------------------------------------------------------------------------

namespace {

// Whether the variable is of the kind; reported under the handle's constructor otherwise.
bool CheckKind(fx::Variable* variable, bool (fx::Variable::*is)() const, const char* method,
               const char* handle, const char* kind) {
  // A null variable fails the check too, so the handle is created in its invalid state.
  if (variable != nullptr && (variable->*is)()) return true;
  ReportError(method, " initialized ", handle, " with a handle not identified as ", kind,
              " in the effect file!");
  return false;
}

}  // namespace

// A variable of another kind fails like any refused write.
template <class Base>
void DX10GpuHandleC<Base>::Write(const void* data, size_t size, const char* method,
                                 const char* text) {
  // Writes size raw bytes at offset 0; an invalid handle goes straight to the failure report.
  gpu::Result result = valid_ ? variable_->SetRawValue(data, 0, size) : gpu::Result::kFail;
  if (gpu::Failed(result)) ReportError(method, text, HresultToText(result));
}

DX10GpuMatrixHandleC::DX10GpuMatrixHandleC(fx::Variable* variable)
    : DX10GpuHandleC(variable, CheckKind(variable, &fx::Variable::IsMatrix,
                                         VP_METHOD("DX10GpuMatrixHandleC::DX10GpuMatrixHandleC"),
                                         "DX10GpuMatrixHandleC", "a matrix")) {}

void DX10GpuMatrixHandleC::Set(const Matrix4& value) {
  // 64 bytes, the sixteen floats of the matrix.
  Write(value.Data(), 64, VP_METHOD("DX10GpuMatrixHandleC::Set"),
        " failed to set matrix in: DX10GpuMatrixHandleC::Set(Matrix4 &vec)   ");
}

DX10GpuVector4HandleC::DX10GpuVector4HandleC(fx::Variable* variable)
    : DX10GpuHandleC(variable, CheckKind(variable, &fx::Variable::IsVector,
                                         VP_METHOD("DX10GpuVector4HandleC::DX10GpuVector4HandleC"),
                                         "DX10GpuVector4HandleC", "a vector")) {}

void DX10GpuVector4HandleC::Set(const Vector4& value) {
  // Copied into a plain array so exactly four floats, 16 bytes, are written.
  const float data[4] = {value.x, value.y, value.z, value.w};
  Write(data, 16, VP_METHOD("DX10GpuVector4HandleC::Set"),
        " failed to set vector in: DX10GpuVector4HandleC::Set(Vector4 &vec)   ");
}

DX10GpuVector3HandleC::DX10GpuVector3HandleC(fx::Variable* variable)
    : DX10GpuHandleC(variable, CheckKind(variable, &fx::Variable::IsVector,
                                         VP_METHOD("DX10GpuVector3HandleC::DX10GpuVector3HandleC"),
                                         "DX10GpuVector3HandleC", "a vector")) {}

void DX10GpuVector3HandleC::Set(const Vector4& value) {
  // Only x, y and z go out, 12 bytes; w is dropped.
  const float data[3] = {value.x, value.y, value.z};
  Write(data, 12, VP_METHOD("DX10GpuVector3HandleC::Set"),
        " failed to set vector in: DX10GpuVector3HandleC::Set(Vector4 &vec)   ");
}

DX10GpuScalarHandleC::DX10GpuScalarHandleC(fx::Variable* variable)
    : DX10GpuHandleC(variable, CheckKind(variable, &fx::Variable::IsScalar,
                                         VP_METHOD("DX10GpuScalarHandleC::DX10GpuScalarHandleC"),
                                         "DX10GpuScalarHandleC", "a scalar")) {}

void DX10GpuScalarHandleC::Set(const float& value) {
  // 4 bytes, the single float.
  Write(&value, 4, VP_METHOD("DX10GpuScalarHandleC::Set"),
        " failed to set scalar in: DX10GpuScalarHandleC::Set(float val)   ");
}

DX10GpuSamplerHandleC::DX10GpuSamplerHandleC(fx::Variable* variable)
    : DX10GpuHandleC(variable, CheckKind(variable, &fx::Variable::IsTexture,
                                         VP_METHOD("DX10GpuSamplerHandleC::DX10GpuSamplerHandleC"),
                                         "DX10GpuSamplerHandleC", "a sampler")) {}

void DX10GpuSamplerHandleC::Set(const RefC<PixelBufferC>& texture) {
  const char* kMethod = VP_METHOD("DX10GpuSamplerHandleC::Set");
  // A buffer of another platform type, or one with no shader view, is reported and nothing is
  // bound.
  auto* buffer = texture.CastPtr<DX10PixelBufferC>();
  gpu::ShaderResourceView* view = buffer != nullptr ? buffer->GetShaderAccess() : nullptr;
  if (view == nullptr) {
    const char* const kText =
        " attempted to set a texture whose shader access was NULL in DX10GpuSamplerHandleC::Set";
    // The texture's name is added to the report only when there is one.
    if (texture.IsNull() || texture->name.empty()) {
      ReportError(kMethod, kText);
    } else {
      ReportError(kMethod, kText, LineEnd, " texture: ", texture->name);
    }
    return;
  }
  // An invalid handle goes to the failure report without touching the variable.
  gpu::Result result = valid_ ? variable_->SetResource(view) : gpu::Result::kFail;
  if (gpu::Failed(result))
    ReportError(kMethod,
                " failed to set sampler in: DX10GpuSamplerHandleC::Set(RefC<PixelBufferC> tex)   ",
                HresultToText(result));
}
