#pragma once
// Effects: techniques of numbered passes over one store of variables and constant buffers,
// read from the text format described in EFFECT_FORMAT.md beside this file.
//
// An effect is created on a device, either compiled from a file (the compiler's text comes back
// on failure) or from the same text read whole into memory. Each pass is one linked GLSL program
// with its blend and sampler states and its input signature (the vertex inputs it reads, by
// semantic and index).
//
// The variable store belongs to the effect, not to a pass: a value set once is seen by every
// technique, and each pass uploads what changed since it was last applied. Textures sit on fixed
// units and constant buffers on fixed slots, both by declaration order, the same in every pass.
//
// Objects are counted like the gpu layer's: the effect holds its device, Release frees it with
// the last reference. Variables, buffers, techniques and passes live as long as their effect.
// Main thread only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gpu/gpu.h"

namespace fx {

class EffectBuilder;

enum class VariableKind { kMatrix, kVector4, kVector3, kScalar, kTexture };

// Bytes a value of the kind takes in the store (0 for textures, which hold a view).
size_t VariableSize(VariableKind kind);

class Variable {
 public:
  ~Variable();
  const std::string& Name() const { return name_; }
  VariableKind Kind() const { return kind_; }
  bool IsMatrix() const { return kind_ == VariableKind::kMatrix; }
  bool IsVector() const {
    return kind_ == VariableKind::kVector4 || kind_ == VariableKind::kVector3;
  }
  bool IsScalar() const { return kind_ == VariableKind::kScalar; }
  bool IsTexture() const { return kind_ == VariableKind::kTexture; }

  // Writes `size` bytes at `offset` of the value: kInvalidCall for a texture, kInvalidArg when
  // the bytes pass the end of the value.
  gpu::Result SetRawValue(const void* data, size_t offset, size_t size);
  // Holds the view (with a reference) for every pass; kInvalidCall for a non-texture.
  gpu::Result SetResource(gpu::ShaderResourceView* view);

 private:
  friend class EffectBuilder;
  friend class Pass;
  Variable(std::string name, VariableKind kind, int unit);

  std::string name_;
  VariableKind kind_;
  int unit_;              // texture unit, -1 for values
  float value_[16] = {};  // a matrix as it lies in memory, row by row
  uint64_t version_ = 0;  // 0: never set
  gpu::ShaderResourceView* view_ = nullptr;
};

class ConstantBuffer {
 public:
  ~ConstantBuffer();
  const std::string& Name() const { return name_; }
  // Binds the buffer (with a reference) for every pass; null unbinds.
  gpu::Result SetConstantBuffer(gpu::Buffer* buffer);

 private:
  friend class EffectBuilder;
  friend class Pass;
  ConstantBuffer(std::string name, unsigned slot) : name_(std::move(name)), slot_(slot) {}
  std::string name_;
  unsigned slot_;
  gpu::Buffer* buffer_ = nullptr;
};

// kAlpha multiplies the fragment's colour by its alpha; kPremultiplied takes a colour already
// multiplied by it (as a target blended with kAlpha from clear black holds it) and adds the
// target times one minus the fragment's alpha.
enum class BlendMode { kNone, kAlpha, kPremultiplied, kAdditive };

struct SamplerState {
  std::string texture;  // the texture variable it applies to
  bool linear = true;   // false: nearest
  bool wrap = false;    // false: clamp to edge
};

// One vertex input of a pass: the attribute named semantic + index ("TEXTURE3").
struct SignatureElement {
  std::string semantic;
  unsigned index = 0;
};

class Effect;

class Pass {
 public:
  ~Pass();
  // The inputs the vertex stage reads.
  const std::vector<SignatureElement>& InputSignature() const { return signature_; }
  gpu::Program* GetProgram() const { return program_; }
  BlendMode Blend() const { return blend_; }
  // True when only the first colour target blends and the others take the fragment's values as
  // they are ("blend alpha first"): the same result where those values' alpha is 1, with less
  // work per pixel.
  bool BlendsFirstTargetOnly() const { return blendFirstOnly_; }
  // Binds the program, its states, the effect's textures and constant buffers, and uploads the
  // variables set since this pass was last applied. kFail when the program's link failed.
  gpu::Result Apply();

 private:
  friend class EffectBuilder;
  explicit Pass(Effect* effect) : effect_(effect) {}
  // Finds the program's variables and ties its textures and blocks to their slots, linking the
  // program first if that was left for its first use. False when the link failed.
  bool Prepare();

  Effect* effect_;
  gpu::Program* program_ = nullptr;
  BlendMode blend_ = BlendMode::kNone;
  bool blendFirstOnly_ = false;
  std::vector<SamplerState> samplers_;
  std::vector<unsigned> samplerObjects_;  // one per texture unit, 0: the texture's own
  std::vector<SignatureElement> signature_;
  std::vector<int> locations_;      // uniform location per variable, -1 when unused
  std::vector<uint64_t> uploaded_;  // version of each variable last uploaded
  bool prepared_ = false;
};

class Technique {
 public:
  const std::string& Name() const { return name_; }
  size_t PassCount() const { return passes_.size(); }
  // Null when the technique has no such pass.
  Pass* GetPassByIndex(size_t index) const;

 private:
  friend class EffectBuilder;
  explicit Technique(std::string name) : name_(std::move(name)) {}
  std::string name_;
  std::vector<std::unique_ptr<Pass>> passes_;
};

class Effect : public gpu::Object {
 public:
  // Null when the effect has no such name.
  Technique* GetTechniqueByName(const std::string& name) const;
  Variable* GetVariableByName(const std::string& name) const;
  ConstantBuffer* GetConstantBufferByName(const std::string& name) const;
  size_t TechniqueCount() const { return techniques_.size(); }

 private:
  friend class EffectBuilder;
  friend class Pass;
  explicit Effect(gpu::Device* device) : gpu::Object(device) {}
  ~Effect() override;

  std::vector<std::unique_ptr<Technique>> techniques_;
  std::vector<std::unique_ptr<Variable>> variables_;
  std::vector<std::unique_ptr<ConstantBuffer>> buffers_;
};

// The semantics a vertex input may use, each on its fixed attribute location: POSITION 0,
// NORMAL 1, TANGENT 2, COLOR 3, POSITIONT 4, PSIZE 5, TEXTURE0..7 at 6..13. -1 for any other.
int AttributeLocation(const std::string& semantic, unsigned index);

// Compiles the effect in a text file. On failure *errors (when given) holds what went wrong,
// "path(line): error: ..." for the format and the driver's log for a GLSL stage; it stays empty
// when there was nothing to compile (no device, no file).
gpu::Result CreateEffectFromFile(const std::string& path, gpu::Device* device, Effect** out,
                                 std::string* errors);
// The same from the file's bytes in memory, with `origin` in place of the path in the error text.
// No bytes (data may then be null) are an empty effect, as an empty file is. The stages are
// compiled here but each pass's program is linked when the pass is first applied or its program
// first used, so an effect whose passes are mostly never drawn with loads quickly; a pass whose
// link fails then fails to apply.
gpu::Result CreateEffectFromMemory(const void* data, size_t size, gpu::Device* device, Effect** out,
                                   std::string* errors = nullptr,
                                   const std::string& origin = "memory");

// Reads the effect text without building anything, so it needs no device: true when the format
// holds, else *errors (when given) as CreateEffectFromFile words them with `origin` as the path.
// The GLSL inside the blocks is not looked at.
bool ParseEffectText(const std::string& source, const std::string& origin, std::string* errors);

}  // namespace fx
