#pragma once
// A GPU program: one technique pass of an effect. It hands out typed handles to the effect's
// variables by name (cached, so per-frame lookups cost a map search), binds constant buffers,
// validates vertex layouts against its inputs and applies its pass before a draw.
//
// Handles write into the effect's one variable store, so a value set through one program is
// seen by every program of the same effect.

#include <map>
#include <string>

#include "foundation/matrix.h"
#include "foundation/ref.h"
#include "foundation/type_name.h"
#include "foundation/vector.h"
#include "graphics/resource.h"

class ConstantBufferC;
class EffectC;
class LayoutC;
class PixelBufferC;

class GpuConstantHandleC : public ResourceC {};

// A handle that sets values of type V.
template <class V>
class GpuTypedHandleC : public GpuConstantHandleC {
 public:
  // Sets the value the reference holds; a null reference is reported by the reference itself.
  void SetFromReference(const RefC<V>& holder) {
    if (V* value = holder.Get()) Set(*value);
  }
  virtual void Set(const V& value) = 0;
};

class GpuMatrixHandleC : public GpuTypedHandleC<Matrix4> {};
class GpuVector4HandleC : public GpuTypedHandleC<Vector4> {};
// Sets the first three floats of the vector.
class GpuVector3HandleC : public GpuTypedHandleC<Vector4> {};
class GpuScalarHandleC : public GpuTypedHandleC<float> {};
class GpuSamplerHandleC : public GpuTypedHandleC<RefC<PixelBufferC>> {};

class GpuProgramC : public ResourceC {
 public:
  // Frees the cached handles: they are the program's own, and a handle of a program that is
  // gone has nothing left to write into.
  ~GpuProgramC() override;

  virtual void SetConstantBuffer(const std::string& name, const RefC<ConstantBufferC>& buffer) = 0;
  // Null references (after a report) for names the effect does not hold.
  virtual RefC<GpuMatrixHandleC> GetMatrixHandle(const std::string& name) = 0;
  virtual RefC<GpuVector4HandleC> GetVector4Handle(const std::string& name) = 0;
  virtual RefC<GpuVector3HandleC> GetVector3Handle(const std::string& name) = 0;
  virtual RefC<GpuSamplerHandleC> GetSamplerHandle(const std::string& name) = 0;
  virtual RefC<GpuScalarHandleC> GetScalarHandle(const std::string& name) = 0;
  // Creates the layout's input layout for this program's inputs.
  virtual void ValidateLayout(const RefC<LayoutC>& layout);
  // Holds a validated layout.
  virtual void SetLayout(const RefC<LayoutC>& layout);
  // Binds the pass's programs, states and variables for the next draw.
  virtual void ApplyProgram() = 0;

  RefC<EffectC> GetParentEffect() const { return parentEffect; }

 protected:
  RefC<LayoutC> layout;
  RefC<EffectC> parentEffect;
  std::map<std::string, RefC<GpuMatrixHandleC>> matrixHandles;
  std::map<std::string, RefC<GpuVector4HandleC>> vector4Handles;
  std::map<std::string, RefC<GpuVector3HandleC>> vector3Handles;
  std::map<std::string, RefC<GpuSamplerHandleC>> samplerHandles;
  std::map<std::string, RefC<GpuScalarHandleC>> scalarHandles;
};

VP_CLASS_NAME(GpuProgramC)
VP_CLASS_NAME(GpuConstantHandleC)
VP_CLASS_NAME(GpuMatrixHandleC)
VP_CLASS_NAME(GpuVector4HandleC)
VP_CLASS_NAME(GpuVector3HandleC)
VP_CLASS_NAME(GpuScalarHandleC)
VP_CLASS_NAME(GpuSamplerHandleC)
