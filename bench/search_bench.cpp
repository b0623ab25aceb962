// Walk-graph search cost: one ground request call (12 steps, so 13 nodes settled, cost bound
// 350) and a whole corner-to-corner search, on grid-like graphs of 20k and 100k nodes shaped
// like the ground graph (each walkable cell linked both ways to its four neighbours).

#include <benchmark/benchmark.h>

#include "foundation/graph_search.h"
#include "foundation/ground_graph.h"

namespace {

struct GridGraphC {
  GroundGraphC graph;
  unsigned int width = 0, height = 0;
};

GridGraphC& GridGraph(unsigned int width, unsigned int height) {
  static GridGraphC cache;
  if (cache.width == width && cache.height == height) return cache;
  cache.graph.Clear();
  cache.width = width;
  cache.height = height;
  for (unsigned int y = 0; y < height; ++y)
    for (unsigned int x = 0; x < width; ++x)
      cache.graph.InsertNode(x + y * width, {x * 0.5f, y * 0.5f});
  const GroundEdgeC walk;
  for (unsigned int y = 0; y < height; ++y)
    for (unsigned int x = 0; x < width; ++x) {
      const unsigned int id = x + y * width;
      if (x + 1 < width) {
        cache.graph.AddEdge(id, id + 1, walk);
        cache.graph.AddEdge(id + 1, id, walk);
      }
      if (y + 1 < height) {
        cache.graph.AddEdge(id, id + width, walk);
        cache.graph.AddEdge(id + width, id, walk);
      }
    }
  return cache;
}

void Dims(benchmark::State& state, unsigned int& width, unsigned int& height) {
  width = static_cast<unsigned int>(state.range(0));
  height = static_cast<unsigned int>(state.range(1));
}

// One call of a ground request from the middle of the graph, as its first call (the state is
// fresh every time), which is the dearest: later calls do the same 13 steps on a warm state.
void BM_GroundRequestFirstCall(benchmark::State& state) {
  unsigned int width, height;
  Dims(state, width, height);
  GroundGraphC& graph = GridGraph(width, height).graph;
  GroundEdgeCostFO cost{RefC<GroundGraphC>(&graph)};
  const unsigned int start = width / 2 + (height / 2) * width;
  for (auto _ : state) {
    DijkstraStateC search;
    search.maxCost = 350.0f;
    search.maxSteps = 12;
    benchmark::DoNotOptimize(GraphDijkstras(graph, start, 0, cost, search));
    state.PauseTiming();
    search = DijkstraStateC{};  // freeing is not part of the call
    state.ResumeTiming();
  }
}

// Every call of ground requests run to their end (cost bound 350 reached), averaged per call.
void BM_GroundRequestCall(benchmark::State& state) {
  unsigned int width, height;
  Dims(state, width, height);
  GroundGraphC& graph = GridGraph(width, height).graph;
  GroundEdgeCostFO cost{RefC<GroundGraphC>(&graph)};
  const unsigned int start = width / 2 + (height / 2) * width;
  DijkstraStateC search;
  search.maxCost = 350.0f;
  search.maxSteps = 12;
  for (auto _ : state) {
    benchmark::DoNotOptimize(GraphDijkstras(graph, start, 0, cost, search));
    if (search.done) {
      state.PauseTiming();
      search = DijkstraStateC{};
      search.maxCost = 350.0f;
      search.maxSteps = 12;
      state.ResumeTiming();
    }
  }
}

// A whole search without bounds from one corner to the opposite one: settles every node.
void BM_FullSearch(benchmark::State& state) {
  unsigned int width, height;
  Dims(state, width, height);
  GroundGraphC& graph = GridGraph(width, height).graph;
  GroundEdgeCostFO cost{RefC<GroundGraphC>(&graph)};
  for (auto _ : state) {
    DijkstraStateC search;
    benchmark::DoNotOptimize(
        GraphDijkstras(graph, 0, width * height - 1, cost, search));
    if (search.path.size() != width + height - 1) state.SkipWithError("wrong path");
    state.PauseTiming();
    search = DijkstraStateC{};
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * width * height);
}

// 200 x 100 = 20k nodes, 400 x 250 = 100k nodes.
BENCHMARK(BM_GroundRequestFirstCall)->Args({200, 100})->Args({400, 250})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GroundRequestCall)->Args({200, 100})->Args({400, 250})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullSearch)->Args({200, 100})->Args({400, 250})->Unit(benchmark::kMillisecond);

}  // namespace
