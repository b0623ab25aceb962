// The ground map on a level of 500 static boxes and 100 triangles spread over 2,000 x 200 world
// units: the whole build with the time of each stage and the build's peak memory, then path
// requests advanced frame by frame on the built map.
//
//   map_ms, standable_ms, walk_graph_ms, downsample_ms, jumps_ms   time per stage
//   peak_MiB      the process's peak resident memory over the build (reset before it)
//   nodes, jumps  the graph it produced
//   us_per_step   one request's search call (at most 13 expansions)
//   expansions/s  nodes settled per second of search
//   frame_share   share of a 16.7 ms frame taken by one frame of 100 live requests

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <random>
#include <string>

#include "bench/process_status.h"
#include "foundation/streams.h"
#include "foundation/graph_search.h"
#include "navigation/ground_nav.h"
#include "navigation/nav_space.h"

namespace {

constexpr int kBoxes = 500;
constexpr int kTriangles = 100;

void PlaceLevel(NavSpaceC& space) {
  std::mt19937 random(20261214);
  std::uniform_real_distribution<float> x(-1000.0f, 1000.0f);
  std::uniform_real_distribution<float> y(-100.0f, 100.0f);
  std::uniform_real_distribution<float> width(2.0f, 14.0f);
  std::uniform_real_distribution<float> height(0.5f, 3.0f);
  for (int i = 0; i < kBoxes; ++i) {
    HandleC<NavOccC> box = space.CreateOccluder({1, static_cast<uint32_t>(i)});
    box->AddBox(width(random), height(random));
    box->SetPosition({x(random), y(random)});
    box->Enable();
  }
  for (int i = 0; i < kTriangles; ++i) {
    HandleC<NavOccC> slope = space.CreateOccluder({2, static_cast<uint32_t>(i)});
    const float w = width(random);
    const float h = height(random) * 2.0f;
    slope->AddTriangle({0.0f, 0.0f}, {w, h}, {w, 0.0f});
    slope->SetPosition({x(random), y(random)});
    slope->Enable();
  }
}

// Peak resident memory since the last reset, in MiB.
double PeakMiB() { return vpbench::ProcessStatusMiB("VmHWM"); }

void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct LevelC {
  NavSpaceC space{0};
  GroundNavC* ground = nullptr;
  LevelC() {
    AttachStdoutToConsole();
    space.Initialize();
    space.debugDraw = false;
    ground = static_cast<GroundNavC*>(space.CreateBuffer<GroundNavC>("ground").Get());
    ground->SetupSpace();
    PlaceLevel(space);
  }
};

LevelC& BuiltLevel() {
  static LevelC level;
  static bool built = false;
  if (!built) {
    level.space.RemapSpace("ground");
    built = true;
  }
  return level;
}

double Ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

void BM_GroundBuild(benchmark::State& state) {
  for (auto _ : state) {
    LevelC level;
    GroundGraphC& graph = *level.ground->GetGraph();
    RigidCollisionSpaceC& world = *level.space.GetOccluderWorld();
    ResetPeak();
    const double before = PeakMiB();
    using Clock = std::chrono::steady_clock;
    const auto t0 = Clock::now();
    WalkGridC occupancy;
    GroundNavC::CreateWalkGrid(occupancy, GroundNavDescC{});
    level.ground->MapProcess(occupancy, 0);
    const auto t1 = Clock::now();
    WalkGridC standable;
    GroundNavC::CreateWalkGrid(standable, GroundNavDescC{});
    GroundNavC::MarkStandableCells(occupancy, standable);
    const auto t2 = Clock::now();
    GroundNavC::BuildWalkGraph(graph, standable, world);
    const auto t3 = Clock::now();
    for (int pass = 0; pass < 3; ++pass) GroundNavC::DownsampleGraph(graph);
    const auto t4 = Clock::now();
    GroundNavC::BuildJumpEdges(graph, world, GroundNavDescC{}.jumpReach);
    const auto t5 = Clock::now();
    state.counters["peak_MiB"] = PeakMiB() - before;
    state.counters["map_ms"] = Ms(t0, t1);
    state.counters["standable_ms"] = Ms(t1, t2);
    state.counters["walk_graph_ms"] = Ms(t2, t3);
    state.counters["downsample_ms"] = Ms(t3, t4);
    state.counters["jumps_ms"] = Ms(t4, t5);
    state.counters["total_ms"] = Ms(t0, t5);
    int jumps = 0;
    for (const auto& entry : graph.GetNodeMap())
      for (const auto& edge : entry.second.outEdges) jumps += edge.second.arcs.empty() ? 0 : 1;
    state.counters["nodes"] = static_cast<double>(graph.GetNodeMap().size());
    state.counters["jumps"] = jumps;
  }
}
BENCHMARK(BM_GroundBuild)->Unit(benchmark::kMillisecond)->Iterations(1);

// 100 agents, each with one request in flight; a finished request is replaced (outside the
// timing) so every frame advances 100 searches. Argument 0: between random nodes, mostly on
// separate pieces (short searches, each with its two closest-node scans); argument 1: from a
// random node to the last node a breadth-first walk reaches from it (long searches, so the
// figures are those of steady 13-expansion steps).
void BM_PathRequestFrames(benchmark::State& state) {
  LevelC& level = BuiltLevel();
  const GroundGraphC& graph = *level.ground->GetGraph();
  std::vector<GroundNodeC> points;
  for (const auto& entry : graph.GetNodeMap()) points.push_back(entry.second.data);
  std::mt19937 random(7);
  std::uniform_int_distribution<std::size_t> pick(0, points.size() - 1);
  std::vector<unsigned int> ids;
  for (const auto& entry : graph.GetNodeMap()) ids.push_back(entry.first);
  const bool connected = state.range(0) == 1;
  std::vector<unsigned int> reached;
  auto request = [&](GroundAgentC& agent) {
    const std::size_t first = pick(random);
    GroundNodeC a = points[first];
    GroundNodeC b = points[pick(random)];
    if (connected) {
      reached.clear();
      GraphGetConnectedNodes(*level.ground->GetGraph(), ids[first], reached);
      b = graph.GetNodeConst(reached.back()).data;
    }
    return agent.CreatePathRequest({a.x, a.y}, {b.x, b.y}, nullptr);
  };
  std::vector<RefC<NavAgentBaseC>> agents;
  std::vector<GroundPathRefC> paths;
  for (int i = 0; i < 100; ++i) {
    agents.push_back(level.space.CreateAgent("ground", {9, static_cast<uint32_t>(i)}));
    paths.push_back(request(*agents.back().Cast<GroundAgentC>()));
  }
  std::size_t expansions = 0;
  std::size_t steps = 0;
  std::vector<std::size_t> settledBefore(paths.size());
  for (auto _ : state) {
    for (std::size_t i = 0; i < paths.size(); ++i)
      settledBefore[i] = paths[i]->Search().settled.size();
    level.space.UpdateBuffers();
    state.PauseTiming();
    for (std::size_t i = 0; i < paths.size(); ++i) {
      expansions += paths[i]->Search().settled.size() - settledBefore[i];
      ++steps;
      if (paths[i]->GetIsProcessed()) {
        paths[i]->cleanUp = 1;
        paths[i] = request(*agents[i].Cast<GroundAgentC>());
      }
    }
    state.ResumeTiming();
  }
  state.counters["expansions/s"] =
      benchmark::Counter(static_cast<double>(expansions), benchmark::Counter::kIsRate);
  state.counters["us_per_step"] = benchmark::Counter(
      static_cast<double>(steps), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["frame_share"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 0.0167,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  for (RefC<NavAgentBaseC>& agent : agents) level.space.DeleteAgent(agent);
}
BENCHMARK(BM_PathRequestFrames)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One request's search call (at most 13 expansions) alone, on the longest route in the map's
// largest piece: the steady cost of a step without the closest-node scans of a new request.
void BM_RequestStep(benchmark::State& state) {
  LevelC& level = BuiltLevel();
  GroundGraphC& graph = *level.ground->GetGraph();
  unsigned int start = 0;
  std::vector<unsigned int> best;
  std::vector<unsigned int> reached;
  for (const auto& entry : graph.GetNodeMap()) {
    reached.clear();
    GraphGetConnectedNodes(graph, entry.first, reached);
    if (reached.size() > best.size()) {
      best = reached;
      start = entry.first;
    }
  }
  const GroundEdgeCostFO cost{RefC<GroundGraphC>(&graph)};
  const auto fresh = [] {
    DijkstraStateC search;
    search.maxCost = GroundPathC::kCostBound;
    search.maxSteps = GroundPathC::kStepBudget;
    return search;
  };
  DijkstraStateC search = fresh();
  std::size_t expansions = 0;
  for (auto _ : state) {
    const std::size_t before = search.settled.size();
    GraphDijkstras(graph, start, best.back(), cost, search);
    expansions += search.settled.size() - before;
    if (search.done) {
      state.PauseTiming();
      search = fresh();
      state.ResumeTiming();
    }
  }
  state.counters["piece_nodes"] = static_cast<double>(best.size());
  state.counters["expansions/s"] =
      benchmark::Counter(static_cast<double>(expansions), benchmark::Counter::kIsRate);
  state.counters["expansions/step"] =
      static_cast<double>(expansions) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RequestStep)->Unit(benchmark::kMicrosecond);

}  // namespace
