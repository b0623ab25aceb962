// Walk-graph search cost: one ground request call (12 steps, so 13 nodes settled, cost bound
// 350) and a whole corner-to-corner search, on grid-like graphs of 20k and 100k nodes shaped
// like the ground graph (each walkable cell linked both ways to its four neighbours).

#include <benchmark/benchmark.h>

#include <utility>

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

// The graph of the benchmark's size, its cost object and its middle node.
struct SearchSetupC {
  GroundGraphC& graph;
  unsigned int width, height;
  GroundEdgeCostFO cost;
  unsigned int middle;

  explicit SearchSetupC(benchmark::State& state)
      : graph(GridGraph(static_cast<unsigned int>(state.range(0)),
                        static_cast<unsigned int>(state.range(1)))
                  .graph),
        width(static_cast<unsigned int>(state.range(0))),
        height(static_cast<unsigned int>(state.range(1))),
        cost{RefC<GroundGraphC>(&graph)},
        middle(width / 2 + (height / 2) * width) {}
};

// A ground path request's search state.
DijkstraStateC GroundRequest() {
  DijkstraStateC search;
  search.maxCost = 350.0f;
  search.maxSteps = 12;
  return search;
}

// Replaces the state without timing the old one's freeing.
void Restart(benchmark::State& state, DijkstraStateC& search, DijkstraStateC fresh) {
  state.PauseTiming();
  search = std::move(fresh);
  state.ResumeTiming();
}

// One call of a ground request from the middle of the graph, as its first call (the state is
// fresh every time).
void BM_GroundRequestFirstCall(benchmark::State& state) {
  SearchSetupC setup(state);
  DijkstraStateC search = GroundRequest();
  for (auto _ : state) {
    benchmark::DoNotOptimize(GraphDijkstras(setup.graph, setup.middle, 0, setup.cost, search));
    Restart(state, search, GroundRequest());
  }
}

// Every call of ground requests run to their end (cost bound 350 reached), averaged per call.
void BM_GroundRequestCall(benchmark::State& state) {
  SearchSetupC setup(state);
  DijkstraStateC search = GroundRequest();
  for (auto _ : state) {
    benchmark::DoNotOptimize(GraphDijkstras(setup.graph, setup.middle, 0, setup.cost, search));
    if (search.done) Restart(state, search, GroundRequest());
  }
}

// A whole search without bounds from one corner to the opposite one: settles every node.
void BM_FullSearch(benchmark::State& state) {
  SearchSetupC setup(state);
  const unsigned int last = setup.width * setup.height - 1;
  DijkstraStateC search;
  for (auto _ : state) {
    benchmark::DoNotOptimize(GraphDijkstras(setup.graph, 0, last, setup.cost, search));
    if (search.path.size() != setup.width + setup.height - 1) state.SkipWithError("wrong path");
    Restart(state, search, DijkstraStateC{});
  }
  state.SetItemsProcessed(state.iterations() * (last + 1));
}

// 200 x 100 = 20k nodes, 400 x 250 = 100k nodes.
BENCHMARK(BM_GroundRequestFirstCall)
    ->Args({200, 100})
    ->Args({400, 250})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GroundRequestCall)->Args({200, 100})->Args({400, 250})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullSearch)->Args({200, 100})->Args({400, 250})->Unit(benchmark::kMillisecond);

}  // namespace
