#pragma once
// Typed constant buffers: one dynamic platform buffer holding exactly one block of a fixed
// record, rewritten whole (write-discard) before every instanced draw. The three block types
// match the effect's constant buffers "SpriteInstanceTransforms", "CustomInstanceTransforms"
// and "ParticleInstConst": every array element is one 16-byte register of four floats.
//
// Buffers are created once, lazily, by the render code and never freed: Release only reports.
// Main thread only.

#include <cstring>
#include <iostream>
#include <new>

#include "foundation/ref.h"
#include "foundation/streams.h"
#include "foundation/type_name.h"
#include "graphics/gpu_refs.h"

// 16 sprites: position (x, y, z), scaled size (x, y), pivot (x, y), colour (r, g, b, a), frame
// (u, v, width, height), and (rotation, depth, opacity, unique id).
struct SpriteBatchStructC {
  float position[16][4] = {};
  float size[16][4] = {};
  float pivot[16][4] = {};
  float colour[16][4] = {};
  float frame[16][4] = {};
  float rotationDepthOpacityId[16][4] = {};
};
static_assert(sizeof(SpriteBatchStructC) == 1536);

// 16 sprites with four custom corners: corner k of instance i is element 4 i + k.
struct CustomBatchStructC {
  float corners[64][4] = {};
  float cornerUvs[64][4] = {};
  float tangent[16][4] = {};
  float colour[16][4] = {};
  float rotationDepthOpacityId[16][4] = {};
};
static_assert(sizeof(CustomBatchStructC) == 2816);

// 512 particles: (x, y, 0, first render value) and (next two render values, integer value, 0).
struct ParticleBatchStructC {
  float position[512][4] = {};
  float life[512][4] = {};
};
static_assert(sizeof(ParticleBatchStructC) == 16384);

VP_STRUCT_NAME(SpriteBatchStructC)
VP_STRUCT_NAME(CustomBatchStructC)
VP_STRUCT_NAME(ParticleBatchStructC)

class ConstantBufferC {
 public:
  virtual ~ConstantBufferC() = default;
  virtual void Release() = 0;
  // The platform buffer; null (after a report) before creation.
  virtual RefC<gpu::Buffer> GetBufferObject() = 0;
};

template <class T>
class ConstantBufferTypedC : public ConstantBufferC {
 public:
  virtual bool IsCreated() const = 0;
  // Uploads the whole block.
  virtual void Set(const T& block) = 0;
};

template <class T>
class DX10ConstantBufferC : public ConstantBufferTypedC<T> {
 public:
  void Release() override {
    Report("Release",
           buffer_ != nullptr
               ? " nothing called for DX10ConstantBufferC::Release() "
               : " called DX10ConstantBufferC::Release() on constant buffer that was not "
                 "initialized!");
  }

  RefC<gpu::Buffer> GetBufferObject() override {
    if (buffer_ == nullptr) {
      Report("GetBufferObject",
             " called DX10ConstantBufferC::GetBufferObject() on constant buffer that was not "
             "initialized!");
      return RefC<gpu::Buffer>();
    }
    return RefC<gpu::Buffer>(buffer_);
  }

  bool IsCreated() const override { return buffer_ != nullptr; }

  void Set(const T& block) override {
    if (buffer_ == nullptr) {
      Report("Set",
             " called DX10ConstantBufferC::Set() on constant buffer that was not initialized!");
      return;
    }
    gpu::Device* device = buffer_->GetDevice();
    void* data = nullptr;
    gpu::Result result = device->MapDiscard(buffer_, &data);
    if (gpu::Failed(result)) {
      Report("Set", " failed to set data in constant buffer ", HresultToText(result));
      return;
    }
    std::memcpy(data, &block, sizeof(T));
    device->Unmap(buffer_);
  }

  // Creates the platform buffer; false after a report.
  bool Create() {
    gpu::Device* device = GetDx10Device();
    gpu::Result result = gpu::Result::kInvalidCall;
    if (device != nullptr)
      result = device->CreateBuffer({sizeof(T), gpu::Usage::kDynamic, gpu::kBindConstantBuffer},
                                    nullptr, &buffer_);
    if (gpu::Failed(result)) {
      Report("Create", " cannot create constant buffer: ", HresultToText(result));
      return false;
    }
    return true;
  }

 private:
  template <class... Items>
  static void Report(const char* operation, const Items&... items) {
    ReportError(TemplateMethodName<T>("DX10ConstantBufferC", operation).c_str(), items...);
  }

  gpu::Buffer* buffer_ = nullptr;  // lives until the process ends
};

class ConstantBuffFactoryC {
 public:
  // A created buffer for block type T; null after a report.
  template <class T>
  static RefC<ConstantBufferTypedC<T>> Create() {
    auto* buffer = new (std::nothrow) DX10ConstantBufferC<T>;
    if (buffer == nullptr) {
      ReportError(VP_METHOD("ConstantBuffFactoryC::Create"),
                  " Could not allocate constant buffer of size: ", sizeof(T));
      return RefC<ConstantBufferTypedC<T>>();
    }
    std::cout << "Creating instance constant buffer for sizeof: " << sizeof(T) << std::endl;
    if (!buffer->Create()) {
      ReportError(VP_METHOD("ConstantBuffFactoryC::Create"),
                  " Could not commit constant buffer of size: ", sizeof(T));
      delete buffer;
      return RefC<ConstantBufferTypedC<T>>();
    }
    return RefC<ConstantBufferTypedC<T>>(buffer);
  }
};

VP_CLASS_NAME(ConstantBufferC)
template <class T>
struct TypeNameC<ConstantBufferTypedC<T>> {
  static std::string Get() {
    return "class " + TemplateName("ConstantBufferTypedC", {TypeName<T>()});
  }
};
template <class T>
struct TypeNameC<DX10ConstantBufferC<T>> {
  static std::string Get() {
    return "class " + TemplateName("DX10ConstantBufferC", {TypeName<T>()});
  }
};
