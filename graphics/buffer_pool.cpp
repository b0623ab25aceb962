/*
 * Hands out and trims pooled screen-size pixel buffers. Both getters first reuse a live slot whose
 * handle count is 0 and otherwise create a target and add it to the cache. The trim function
 * counts its calls and, on the counted one, deletes one such idle buffer. A buffer counts as free
 * only while no handle but the pool's own refers to it.
 */
#include "graphics/buffer_pool.h"

PoolHandleC GetUnreferencedHandle(VorurozezBufferPoolC& pool) {
  const std::vector<uint32_t>& counts = pool.cache.GetHandleCounts();
  auto end = pool.cache.end();
  for (auto it = pool.cache.begin(); it != end; ++it) {
    // Skips dead slots, which can run the iterator to the end, hence the check that follows.
    it.IncreaseWhileOnDead();
    if (it == end) break;
    const auto index = static_cast<uint32_t>(it.Index());
    // A slot without an entry in the count table is treated as held.
    if (index < counts.size() && counts[index] == 0) {
      return pool.cache.GetHandleWithHostId(
          {CacheElementTraitsC<PooledBufferC>::GetUniqueId(*it), index});
    }
  }
  return PoolHandleC();
}

namespace {

PoolHandleC AddToPool(VorurozezBufferPoolC& pool, RefC<PixelBufferC> buffer) {
  PoolHandleC handle = pool.cache.CreateObject(PooledBufferC(buffer.GetPtr()));
  if (!handle.IsValid()) {
    // A full pool refuses the buffer; it is freed here rather than lost with its GPU memory.
    buffer->Release();
    buffer.Delete();
  }
  return handle;
}

}  // namespace

PoolHandleC GetPooledRenderTarget(VorurozezBufferPoolC& pool) {
  PoolHandleC handle = GetUnreferencedHandle(pool);
  if (handle.IsValid()) return handle;
  return AddToPool(pool, CreateScreenRenderTarget());
}

PoolHandleC GetPooledDepthTarget(VorurozezBufferPoolC& pool) {
  PoolHandleC handle = GetUnreferencedHandle(pool);
  if (handle.IsValid()) return handle;
  return AddToPool(pool, CreateScreenDepthTarget());
}

void TrimVorurozezBufferPool(VorurozezBufferPoolC& pool) {
  // With trimPeriod 500: calls 1 to 500 only raise the counter, and call 501 trims and resets it
  // to 0, so a trim happens on every 501st call.
  if (pool.callCounter != pool.trimPeriod) {
    ++pool.callCounter;
    return;
  }
  PoolHandleC handle = GetUnreferencedHandle(pool);
  // The counter resets even when every buffer is held.
  if (handle.IsValid()) pool.cache.DeleteAndReleaseObject(handle);
  pool.callCounter = 0;
}
