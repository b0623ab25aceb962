// Object pool costs: create/delete churn through counted handles, and a walk over a cache in
// which most slots are free (a walk costs time per slot, not per live object).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "foundation/checkable.h"
#include "foundation/type_name.h"
#include "foundation/vorurozez_object_cache.h"

class BenchElementC : public CheckableC {
 public:
  explicit BenchElementC(uint32_t id = 0) : id(id) {}
  bool IsAlive() const { return alive; }
  uint32_t GetUniqueId() const { return id; }
  void Release() { alive = false; }
  uint32_t id;
  bool alive = true;
  float payload[6] = {};
};
VP_CLASS_NAME(BenchElementC)

namespace {

using CacheC = VorurozezObjectCacheC<BenchElementC>;

// Steady state of a pool with `live` objects: delete the oldest, create one in its place.
void BM_CreateDeleteChurn(benchmark::State& state) {
  const auto live = static_cast<size_t>(state.range(0));
  CacheC cache("Churn");
  std::vector<HandleC<BenchElementC>> handles;
  handles.reserve(live);
  uint32_t id = 1;
  for (size_t i = 0; i < live; ++i) handles.push_back(cache.CreateObject(BenchElementC(id++)));
  size_t oldest = 0;
  for (auto _ : state) {
    cache.DeleteAndReleaseObject(handles[oldest]);
    handles[oldest] = cache.CreateObject(BenchElementC(id++));
    oldest = (oldest + 1) % live;
  }
  state.SetItemsProcessed(state.iterations());
  for (auto& h : handles) cache.DeleteAndReleaseObject(h);
}
BENCHMARK(BM_CreateDeleteChurn)->Arg(64)->Arg(4096);

// A locked walk over 10000 slots of which one in `stride` is live.
void BM_SparseWalk(benchmark::State& state) {
  const auto stride = static_cast<uint32_t>(state.range(0));
  CacheC cache("Sparse");
  std::vector<HandleC<BenchElementC>> handles;
  for (uint32_t i = 0; i < 10000; ++i) handles.push_back(cache.CreateObject(BenchElementC(i + 1)));
  for (uint32_t i = 0; i < 10000; ++i) {
    if (i % stride != 0) cache.DeleteAndReleaseObject(handles[i]);
  }
  for (auto _ : state) {
    uint32_t sum = 0;
    cache.ForEachLocked([&](BenchElementC& element) { sum += element.id; });
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 10000);
  for (auto& h : handles) {
    if (h.IsValid()) cache.DeleteAndReleaseObject(h);
  }
}
BENCHMARK(BM_SparseWalk)->Arg(1)->Arg(10)->Arg(100);

}  // namespace
