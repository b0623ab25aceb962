#pragma once
// The particle space of an area: its particle buffers by name, the occluders that particles die
// on (with a collision space of their own), two sprite spaces of its own (occlusion sprites and
// fluid emitters) and the particle render block.
//
// Threads: the area's particles-and-navigation worker calls Update, and only that worker queries
// the particle collision space (through the CPU buffers). Everything else (buffer creation,
// constants, occluders, fluid emitters, Render, Release) runs on the main thread while the
// workers wait at the barrier. The buffer map is not locked.
//
// Every walk over the buffers goes in name order.

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "foundation/handle.h"
#include "foundation/ref.h"
#include "foundation/type_name.h"
#include "foundation/vorurozez_object_cache.h"
#include "graphics/effect.h"
#include "graphics/pixel_buffer.h"
#include "graphics/render_states.h"
#include "physics/collision_space.h"
#include "scene/particle_occluder.h"
#include "scene/sprite_space.h"
#include "space/debug_shapes.h"
#include "space/subsystem.h"

// A spawn request: `count` particles with values picked uniformly in the given ranges. Fifteen
// 32-bit words; angles in radians, spreads taken plus or minus.
struct BatchParticleC {
  float minX = 0, minY = 0, maxX = 0, maxY = 0;
  // The two words the CPU buffer does not read: the batch's start time and its lifetime, in the
  // units of the clock given to IsExpired.
  float startTime = 0;
  float lifetime = 0;
  float minSpeed = 0, maxSpeed = 0;
  float direction = 0, directionSpread = 0;
  float angleBase = 0, angleSpread = 0;
  float minLife = 0, maxLife = 0;
  uint32_t count = 0;

  // Expired once strictly more than the lifetime has passed since the start; a comparison with
  // a value that is not a number is not expired.
  bool IsExpired(double now) const { return static_cast<double>(lifetime) < now - startTime; }
};
static_assert(sizeof(BatchParticleC) == 15 * 4);

// The base of all particle buffers: the spawn queue, the name, the named constants and the
// gravity of the last update.
class ParticleBufferC {
 public:
  explicit ParticleBufferC(std::string name) : name_(std::move(name)) {}
  ParticleBufferC(const ParticleBufferC&) = delete;
  ParticleBufferC& operator=(const ParticleBufferC&) = delete;
  virtual ~ParticleBufferC() = default;

  // Changes an existing constant; false after a report when there is none by that name.
  virtual bool SetConstant(const std::string& name, float value);
  // Adds a new constant; false after a report when the name is taken.
  virtual bool AddConstant(const std::string& name, float value);
  // 0 after a report when there is none by that name.
  virtual float GetConstant(const std::string& name);
  virtual void Initialize() = 0;
  // Frees the buffer's resources before it is deleted.
  virtual void Release() = 0;
  virtual void GetDebugShapes(DebugShapeQueueC& queue) = 0;
  virtual void DebugDraw(DebugShapeQueueC& queue) = 0;
  virtual void Update(double dt) = 0;
  // False when nothing was drawn.
  virtual bool Render() = 0;
  virtual size_t GetParticleCount() = 0;

  // Spawn requests are queued on the main thread while the workers wait; the next update
  // consumes them all.
  void QueueSpawn(const BatchParticleC& request) { spawnQueue_.push_back(request); }
  const std::deque<BatchParticleC>& GetSpawnQueue() const { return spawnQueue_; }
  const std::string& GetName() const { return name_; }
  const std::map<std::string, float>& GetConstants() const { return constants_; }
  float GetGravity() const { return gravity_; }

 protected:
  std::deque<BatchParticleC> spawnQueue_;
  std::string name_;
  std::map<std::string, float> constants_;
  float gravity_ = 0.0f;
};
VP_CLASS_NAME(ParticleBufferC)

// Resource slots laid out for particles simulated on the GPU. Nothing fills or reads them.
struct ParticleGpuResourcesC {
  struct SlotC {
    std::shared_ptr<void> first, second, third;
  };
  std::array<SlotC, 30> slots;
  std::array<std::shared_ptr<void>, 11> further;
  float settings[4] = {1e-6f, 60.0f, 60.0f, 0.001f};
};

// An off-screen target for particle effects. Nothing draws into or samples it yet.
class ParticleRenderBlockC {
 public:
  ParticleRenderBlockC() = default;
  ParticleRenderBlockC(const ParticleRenderBlockC&) = delete;
  ParticleRenderBlockC& operator=(const ParticleRenderBlockC&) = delete;
  ~ParticleRenderBlockC();

  // Links to the effect and creates the 512 by 512 half-float target with its viewport and
  // views. Main thread, with a graphics device.
  void CreateRenderTarget(const RefC<EffectC>& effect);
  void ReleaseRenderTarget();

  RefC<PixelBufferC> GetRenderTarget() const { return target_; }
  RefC<ViewportC> GetViewport() const { return viewport_; }
  RefC<EffectC> GetEffect() const { return effect_; }
  ParticleGpuResourcesC& GetGpuResources() { return resources_; }

 private:
  ParticleGpuResourcesC resources_;
  RefC<PixelBufferC> target_;
  RefC<ViewportC> viewport_;
  RefC<EffectC> effect_;
};

struct CpuParticleBufferDescC;

class ParticleSpaceC : public MinimalSubsystemC {
 public:
  explicit ParticleSpaceC(uint32_t areaIndex);
  ParticleSpaceC(const ParticleSpaceC&) = delete;
  ParticleSpaceC& operator=(const ParticleSpaceC&) = delete;
  ~ParticleSpaceC();

  // A new CPU buffer under the name, testing against this space's collision space; an empty
  // reference after a report when the name is taken.
  RefC<ParticleBufferC> CreateCpuBuffer(const std::string& name,
                                        const CpuParticleBufferDescC& desc);
  // Stores the buffer under the name. A taken name releases and deletes the buffer passed in
  // (never the stored one) and answers an empty reference.
  RefC<ParticleBufferC> AddParticleBuffer(const std::string& name, RefC<ParticleBufferC> buffer);
  // An empty reference after a report when the name is missing; a released buffer's name gives
  // its empty reference without a report.
  RefC<ParticleBufferC> GetBuffer(const std::string& name);
  RefC<RigidCollisionSpaceC> GetCollisionSpace() {
    return RefC<RigidCollisionSpaceC>(&collisionSpace_);
  }

  // On the particles-and-navigation worker.
  void Update(double dt);
  // On the main thread, by the frame render pipeline. False when no buffer drew anything.
  bool Render();
  void DebugDraw(DebugShapeQueueC& queue);
  // Releases and deletes every buffer (their names stay), the render target and the collision
  // space.
  void Release();

  // Occluders: a static body in the particle collision space and an occlusion sprite.
  HandleC<ParticleOccluderC> CreateOccluder(int32_t hostUniqueId, int32_t hostObjectIndex);
  void DeleteOccluder(HandleC<ParticleOccluderC>& handle);
  HandleC<SpriteC> CreateFluidEmitter();
  void DeleteFluidEmitter(HandleC<SpriteC>& handle);

  bool GetDebugDraw() const { return debugDraw; }
  void SetDebugDraw(bool enabled) { debugDraw = enabled; }
  SpriteSpaceC& GetOccluderSpriteSpace() { return occluderSprites_; }
  SpriteSpaceC& GetFluidEmitterSpriteSpace() { return fluidEmitterSprites_; }
  VorurozezObjectCacheC<ParticleOccluderC>& GetOccluderCache() { return occluders_; }
  ParticleRenderBlockC& GetRenderBlock() { return renderBlock_; }

 private:
  // Calls the function for every buffer in name order; an empty reference reports itself and
  // is passed over.
  template <class Function>
  void ForEachBuffer(Function&& function);

  VorurozezObjectCacheC<ParticleOccluderC> occluders_{"CpuParticleOccluders"};
  RigidCollisionSpaceC collisionSpace_;
  SpriteSpaceC occluderSprites_;
  SpriteSpaceC fluidEmitterSprites_;
  ParticleRenderBlockC renderBlock_;
  std::map<std::string, RefC<ParticleBufferC>> buffers_;
};
VP_CLASS_NAME(ParticleSpaceC)
