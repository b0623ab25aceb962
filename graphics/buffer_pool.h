#pragma once
// Pools of reusable screen-size targets. The render pipeline borrows a target for a pass by
// holding a handle to it; a buffer whose handle count is 0 is free for the next borrower, and
// the render-target pool gives one such buffer back to the platform every so often.

#include <cstdint>

#include "foundation/handle.h"
#include "foundation/ref.h"
#include "foundation/vorurozez_object_cache.h"
#include "graphics/pixel_buffer.h"

using PooledBufferC = ObjectRefC<PixelBufferC>;
using PoolHandleC = HandleC<PooledBufferC>;

struct VorurozezBufferPoolC {
  static constexpr uint32_t kObjectLimit = 1201;
  static constexpr uint32_t kTrimPeriod = 500;

  VorurozezBufferPoolC() : cache("VorurozezBufferPool", kObjectLimit) {}

  VorurozezObjectCacheC<PooledBufferC> cache;
  uint32_t trimPeriod = kTrimPeriod;
  uint32_t callCounter = 0;
};

// A new counted handle to the first live buffer (in slot order) that nobody else holds; the
// null handle when every buffer is held.
PoolHandleC GetUnreferencedHandle(VorurozezBufferPoolC& pool);

// A free buffer of the pool, or a new screen-size one added to it; the null handle when the
// pool is full.
PoolHandleC GetPooledRenderTarget(VorurozezBufferPoolC& pool);
PoolHandleC GetPooledDepthTarget(VorurozezBufferPoolC& pool);

// Called once per rendered frame on the render-target pool: every (period + 1)th call lets the
// first free buffer go.
void TrimVorurozezBufferPool(VorurozezBufferPoolC& pool);

// A render target and a depth target held together by lights and passes. Lets the depth target
// go first.
struct PixelBufferHandlePair {
  PixelBufferHandlePair() = default;
  PixelBufferHandlePair(const PoolHandleC& first, const PoolHandleC& second)
      : first(first), second(second) {}
  PixelBufferHandlePair(const PixelBufferHandlePair&) = default;
  PixelBufferHandlePair& operator=(const PixelBufferHandlePair&) = default;
  ~PixelBufferHandlePair() {
    second.Invalidate();
    first.Invalidate();
  }

  PoolHandleC first;
  PoolHandleC second;
};
