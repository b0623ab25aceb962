#pragma once
// The particle buffer simulated on the CPU: a pool of particles with a free-index recycle queue,
// spawned from the spawn queue with uniformly random values, moved with a fixed step of 1/60 s
// under the constant "gravity", killed where they touch a shape of the buffer's collision space,
// and drawn 512 per instanced draw through the constant buffer "ParticleInstConst".
//
// Update runs on the particles-and-navigation worker and Render on the main thread; they never
// overlap (the area barrier), and Render draws the render list, the copies taken at the start of
// the last update. The lock flag only marks a buffer between two updates; it is not a mutex.

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "foundation/handle.h"
#include "foundation/ref.h"
#include "foundation/streams.h"
#include "foundation/type_name.h"
#include "graphics/constant_buffer.h"
#include "graphics/effect.h"
#include "graphics/gpu_program.h"
#include "graphics/mesh.h"
#include "graphics/sprite_sheet.h"
#include "physics/collision_space.h"
#include "scene/particle_space.h"

// One pooled particle. The instance value and the tag go to the GPU as they are; nothing sets
// them yet, so both stay 0.
struct ParticleC {
  float x = 0, y = 0;
  float velocityX = 0, velocityY = 0;
  float angle = 0;  // picked at spawn, not read again
  float instanceValue = 0;
  float life = 0;
  float initialLife = 0;
  uint32_t tag = 0;
  bool alive = false;
};
VP_CLASS_NAME(ParticleC)

// A pool whose freed slots are handed out again, oldest freed first.
template <class T>
class recycleBuffer {
 public:
  // The slot for the next element: a freed one when there is one (taken off the queue), else
  // the pool's size (the caller appends).
  size_t NextIndex() {
    if (freeIndices_.empty()) return pool_.size();
    const size_t index = freeIndices_.front();
    freeIndices_.pop_front();
    return index;
  }
  // Stores the element at NextIndex() and answers that index.
  size_t Insert(const T& element) {
    const size_t index = NextIndex();
    if (index == pool_.size())
      pool_.push_back(element);
    else
      pool_[index] = element;
    return index;
  }
  // Kills a live element and frees its slot; a dead one or an index beyond the pool is
  // reported and changes nothing.
  void remove(size_t index) {
    if (index >= pool_.size()) {
      ReportError(
          Method().c_str(), " attempted to remove element: ", static_cast<unsigned long>(index),
          " in recycle buffer with ", static_cast<unsigned long>(pool_.size()), " elements");
      return;
    }
    T& element = pool_[index];
    if (!element.alive) {
      ReportError(Method().c_str(),
                  " attempted to remove element: ", static_cast<unsigned long>(index),
                  " in recycle buffer that was already dead");
      return;
    }
    element.alive = false;
    element.life = 0;
    freeIndices_.push_back(index);
  }
  // Removes every live element whose life is 0 or below, in pool order.
  void Sweep() {
    for (size_t i = 0; i < pool_.size(); ++i) {
      if (pool_[i].alive && pool_[i].life <= 0) remove(i);
    }
  }

  std::vector<T>& Pool() { return pool_; }
  const std::vector<T>& Pool() const { return pool_; }
  const std::deque<size_t>& FreeIndices() const { return freeIndices_; }

 private:
  static std::string Method() { return TemplateMethodName<T>("recycleBuffer", "remove"); }

  std::deque<size_t> freeIndices_;
  std::vector<T> pool_;
};

// The sheet the particles are textured from.
struct ParticleSheetRefC {
  HandleC<SpriteSheetC> handle;
  RefC<SpriteSheetC> sheet;

  void Release() {
    handle.Invalidate();
    sheet = RefC<SpriteSheetC>();
  }
};

// The initialisation policy: one particle from a request, picks in a fixed order.
class TestInitC {
 public:
  static ParticleC Spawn(const BatchParticleC& request);
};

// The render policy: the instanced quad mesh, the program "CpuParticleRender" and the batch
// that fills "ParticleInstConst".
class TestRenderC {
 public:
  static constexpr uint32_t kBatchCapacity = 512;

  // One batch of instance data; the 16,384-byte block goes to the GPU as it lies.
  struct BatchC {
    ParticleBatchStructC block;
    uint32_t capacity = kBatchCapacity;
    uint32_t count = 0;

    bool IsFull() const { return count >= capacity; }
    // Writes the particle's position and life entries at the count.
    void Add(const ParticleC& particle);
  };

  // Builds nothing but the sheet copy when the effect has no "CpuParticleRender" program.
  TestRenderC(const RefC<EffectC>& effect, const ParticleSheetRefC& sheet);
  virtual ~TestRenderC();
  TestRenderC(const TestRenderC&) = delete;
  TestRenderC& operator=(const TestRenderC&) = delete;

  // Draws the particles in order, 512 per draw.
  void Render(const ParticleC* first, const ParticleC* last);

  // Fills the batch in order and hands it to flush whenever it is full and after the last
  // particle; flush must empty it.
  template <class Flush>
  static void Batch(const ParticleC* first, const ParticleC* last, BatchC& batch, Flush&& flush) {
    for (const ParticleC* particle = first; particle != last; ++particle) {
      if (batch.IsFull()) flush(batch);
      batch.Add(*particle);
    }
    if (batch.count != 0) flush(batch);
  }

  bool HasProgram() const { return !program_.IsNull(); }
  unsigned GetDrawCount() const { return draws_; }

 private:
  void Flush(BatchC& batch);

  RefC<DX10ImmutableMeshC> mesh_;
  RefC<GpuProgramC> program_;
  // The batch holder: the constant buffer, the mesh and the program.
  RefC<ConstantBufferTypedC<ParticleBatchStructC>> constantBuffer_;
  BatchC batch_;
  ParticleSheetRefC sheet_;
  unsigned draws_ = 0;
};
VP_CLASS_NAME(TestRenderC)

// The update policy: spawns, moves under gravity, kills on contact and sweeps.
class TestUpdateC {
 public:
  // Runs one fixed step on the pool; the answer is the gravity used. A missing "gravity" counts
  // as 0 and an empty collision space skips the contact test; each is reported once through
  // the flags.
  static float Update(recycleBuffer<ParticleC>& particles,
                      const std::map<std::string, float>& constants,
                      std::deque<BatchParticleC>& spawnQueue, RigidCollisionSpaceC* collisionSpace,
                      const std::string& bufferName, bool& gravityReported, bool& spaceReported);
};

// A render policy given as an owned reference belongs to the buffer from then on: the buffer's
// Release deletes it.
struct CpuParticleBufferDescC {
  CpuParticleBufferDescC() = default;
  ParticleSheetRefC sheet;
  uint32_t workOnCopies = 0;
  float initialGravity = 0.0f;
  RefC<TestRenderC> render;
};

class CpuParticleBufferC : public ParticleBufferC {
 public:
  // The fixed step is one 60th of a second.
  static constexpr float kStepsPerSecond = 60.0f;
  static constexpr float kLifeLoss = 0.005f;

  CpuParticleBufferC(const CpuParticleBufferDescC& desc, const std::string& name);
  ~CpuParticleBufferC() override { ClearDebugShapes(ownDebugShapes_); }

  void Initialize() override;
  void Release() override;
  void GetDebugShapes(DebugShapeQueueC& queue) override;
  void DebugDraw(DebugShapeQueueC& queue) override;
  // dt is not used: the step is fixed.
  void Update(double dt) override;
  bool Render() override;
  size_t GetParticleCount() override { return renderList_.size(); }

  void Lock();
  void Unlock();
  bool IsLocked() const { return locked_; }

  // The space the particles die in; an empty reference skips the contact test. Queried from
  // the particles-and-navigation worker only.
  void SetCollisionSpace(const RefC<RigidCollisionSpaceC>& space) { collisionSpace_ = space; }
  RefC<RigidCollisionSpaceC> GetCollisionSpace() const { return collisionSpace_; }

  const std::vector<ParticleC>& GetRenderList() const { return renderList_; }
  const recycleBuffer<ParticleC>& GetParticles() const { return particles_; }
  RefC<TestRenderC> GetRenderer() const { return render_; }

 private:
  recycleBuffer<ParticleC> particles_;
  std::vector<ParticleC> renderList_;
  bool locked_ = false;
  ParticleSheetRefC sheet_;
  uint32_t workOnCopies_ = 0;
  float initialGravity_ = 0.0f;
  RefC<TestRenderC> render_;
  RefC<RigidCollisionSpaceC> collisionSpace_;
  DebugShapeQueueC ownDebugShapes_;
  bool gravityReported_ = false;
  bool spaceReported_ = false;
};
VP_CLASS_NAME(CpuParticleBufferC)
