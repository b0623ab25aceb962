#pragma once
// Effects and their programs on the platform's effect layer (platform/fx): an effect loads once,
// from a text file compiled at load or from a file read whole into memory, and hands out one
// program per technique pass, created on first request and cached under "technique_pass".
//
// Every failure is reported and answered with a null reference or by leaving the effect
// unloaded; none is fatal (the start-up decides what an unloaded effect means). A failed load
// shows what the reader or the driver said. Main thread only.

#include <map>
#include <string>

#include "foundation/ref.h"
#include "foundation/type_name.h"
#include "graphics/gpu_program.h"
#include "graphics/resource.h"
#include "platform/fx/effect_file.h"

VP_TYPE_NAME(fx::Effect, "struct ID3D10Effect")
template <>
struct RefFreesOnDeleteC<fx::Effect> : std::false_type {};

class EffectC : public ResourceC {
 public:
  void Release() override;
  virtual RefC<GpuProgramC> CreateGpuProgram(const std::string& technique, unsigned pass) = 0;
  virtual void LoadFromFile(const std::string& path);
  virtual void SetConstantBuffer(const std::string& name, const RefC<ConstantBufferC>& buffer) = 0;
  virtual RefC<GpuProgramC> GetGpuProgram(const std::string& technique, unsigned pass) = 0;
};

class DX10EffectC : public EffectC {
 public:
  void Release() override;
  RefC<GpuProgramC> CreateGpuProgram(const std::string& technique, unsigned pass) override;
  // Compiles the effect text at `path`.
  void LoadFromFile(const std::string& path) override;
  void SetConstantBuffer(const std::string& name, const RefC<ConstantBufferC>& buffer) override;
  RefC<GpuProgramC> GetGpuProgram(const std::string& technique, unsigned pass) override;

  // Creates the effect from the file's bytes, read whole. Its programs are linked at their first
  // use.
  void LoadFromPrecompiled(const std::string& path);
  bool IsLoaded() const { return !effect_.IsNull(); }
  RefC<fx::Effect> GetApiEffect() const { return effect_; }
  const std::string& GetFileName() const { return fileName_; }

 private:
  // The already-loaded refusal and the null-device note both load paths share; false to stop.
  bool CheckLoad(const char* method, const std::string& path) const;

  std::string fileName_;
  RefC<fx::Effect> effect_;
  std::map<std::string, RefC<GpuProgramC>> programs_;
};

class DX10GpuProgramC : public GpuProgramC {
 public:
  DX10GpuProgramC(fx::Pass* pass, const RefC<EffectC>& parent);

  void SetConstantBuffer(const std::string& name, const RefC<ConstantBufferC>& buffer) override;
  RefC<GpuMatrixHandleC> GetMatrixHandle(const std::string& name) override;
  RefC<GpuVector4HandleC> GetVector4Handle(const std::string& name) override;
  RefC<GpuVector3HandleC> GetVector3Handle(const std::string& name) override;
  RefC<GpuSamplerHandleC> GetSamplerHandle(const std::string& name) override;
  RefC<GpuScalarHandleC> GetScalarHandle(const std::string& name) override;
  void ValidateLayout(const RefC<LayoutC>& layout) override;
  void SetLayout(const RefC<LayoutC>& layout) override;
  void ApplyProgram() override;

  fx::Pass* GetApiPass() const { return pass_; }
  RefC<LayoutC> GetLayout() const { return layout; }

 private:
  template <class Handle, class Base>
  RefC<Base> GetConstantHandle(std::map<std::string, RefC<Base>>& cache, const std::string& name);

  fx::Pass* pass_;
};

// The handles keep the effect's variable; a handle of the wrong kind is reported when made and
// its every Set then fails (reported).
template <class Base>
class DX10GpuHandleC : public Base {
 protected:
  DX10GpuHandleC(fx::Variable* variable, bool valid) : variable_(variable), valid_(valid) {}
  // Writes the value's bytes; a refused write is reported under `method` with `text`.
  void Write(const void* data, size_t size, const char* method, const char* text);

  fx::Variable* variable_;
  bool valid_;  // the variable is of the handle's kind
};

class DX10GpuMatrixHandleC : public DX10GpuHandleC<GpuMatrixHandleC> {
 public:
  explicit DX10GpuMatrixHandleC(fx::Variable* variable);
  void Set(const Matrix4& value) override;
};

class DX10GpuVector4HandleC : public DX10GpuHandleC<GpuVector4HandleC> {
 public:
  explicit DX10GpuVector4HandleC(fx::Variable* variable);
  void Set(const Vector4& value) override;
};

class DX10GpuVector3HandleC : public DX10GpuHandleC<GpuVector3HandleC> {
 public:
  explicit DX10GpuVector3HandleC(fx::Variable* variable);
  void Set(const Vector4& value) override;
};

class DX10GpuScalarHandleC : public DX10GpuHandleC<GpuScalarHandleC> {
 public:
  explicit DX10GpuScalarHandleC(fx::Variable* variable);
  void Set(const float& value) override;
};

class DX10GpuSamplerHandleC : public DX10GpuHandleC<GpuSamplerHandleC> {
 public:
  explicit DX10GpuSamplerHandleC(fx::Variable* variable);
  void Set(const RefC<PixelBufferC>& texture) override;
};

// A sprite's custom shading: the technique and pass it draws with and its named scalars.
class ShaderPackC {
 public:
  virtual ~ShaderPackC();

  std::string technique;
  int pass = 0;
  std::map<std::string, float> parameters;
};

class GpuOutputStateC {
 public:
  virtual ~GpuOutputStateC() = default;
  virtual void Apply();
};

VP_CLASS_NAME(EffectC)
VP_CLASS_NAME(DX10EffectC)
VP_CLASS_NAME(DX10GpuProgramC)
VP_CLASS_NAME(DX10GpuMatrixHandleC)
VP_CLASS_NAME(DX10GpuVector4HandleC)
VP_CLASS_NAME(DX10GpuVector3HandleC)
VP_CLASS_NAME(DX10GpuScalarHandleC)
VP_CLASS_NAME(DX10GpuSamplerHandleC)
VP_CLASS_NAME(ShaderPackC)
