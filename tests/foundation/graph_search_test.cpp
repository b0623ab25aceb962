// The walk-graph search runs a few nodes per frame and resumes; what goes wrong is the resume
// bookkeeping, the tie order and the quirks callers rely on (an unreachable end answering with
// the start). The heap-based search is held against a literal scan on random graphs.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "foundation/graph_search.h"
#include "foundation/ground_graph.h"
#include "tests/support/test_support.h"

using IdGraph = GraphC<unsigned int, unsigned int>;
using Ids = std::vector<unsigned int>;

namespace {

// The cost of an id-graph edge is its data.
struct DataCostFO {
  const IdGraph& graph;
  float operator()(unsigned int a, unsigned int b) const {
    return static_cast<float>(graph.GetEdgeDataConst(a, b));
  }
};

IdGraph Chain(std::initializer_list<std::pair<unsigned int, unsigned int>> edges,
              unsigned int cost = 3) {
  IdGraph graph;
  for (auto [a, b] : edges) {
    if (!graph.HasNode(a)) graph.InsertNode(a, 0);
    if (!graph.HasNode(b)) graph.InsertNode(b, 0);
    graph.AddEdge(a, b, cost);
  }
  return graph;
}

// The search as a plain scan: every node open from the start, the open set walked in ascending
// id order, a strictly smaller distance replacing the choice.
struct ScanStateC {
  std::map<unsigned int, float> distances;
  std::map<unsigned int, unsigned int> predecessors;
  std::set<unsigned int> open;
  Ids path;
  float maxCost = kSearchInfinity;
  unsigned int maxSteps = kSearchUnbounded;
  bool done = false;
};

float Dist(const ScanStateC& s, unsigned int id) {
  auto it = s.distances.find(id);
  return it == s.distances.end() ? kSearchInfinity : it->second;
}

bool ScanDijkstras(const IdGraph& graph, unsigned int start, unsigned int end, ScanStateC& s) {
  if (!graph.HasNode(start) || !graph.HasNode(end)) return false;
  if (s.distances.empty()) {
    s.distances[start] = 0;
    for (const auto& entry : graph.GetNodeMap()) s.open.insert(entry.first);
  }
  unsigned int k = 0;
  while (!s.open.empty()) {
    if (k > s.maxSteps) {
      s.done = false;
      return false;
    }
    ++k;
    unsigned int u = *s.open.begin();
    for (unsigned int id : s.open)
      if (Dist(s, id) < Dist(s, u)) u = id;
    if (u == end) break;
    s.open.erase(u);
    if (s.distances.count(u) == 0 || s.distances[u] == kSearchInfinity ||
        s.distances[u] > s.maxCost) {
      s.done = true;
      return false;
    }
    Ids neighbours;
    graph.GetAdjacentNodes(u, neighbours);
    for (unsigned int v : neighbours) {
      const float alt = s.distances[u] + static_cast<float>(graph.GetEdgeDataConst(u, v));
      if (Dist(s, v) > alt) {
        s.distances[v] = alt;
        s.predecessors[v] = u;
      }
    }
  }
  const std::size_t old = s.path.size();
  for (unsigned int h = end; s.predecessors.count(h) != 0; h = s.predecessors[h])
    s.path.push_back(h);
  s.path.push_back(start);
  std::reverse(s.path.begin() + static_cast<long>(old), s.path.end());
  s.done = true;
  return true;
}

}  // namespace

TEST(Dijkstras, StartEqualsEnd) {
  IdGraph graph = Chain({{1, 2}});
  DijkstraStateC state;
  EXPECT_TRUE(GraphDijkstras(graph, 2, 2, DataCostFO{graph}, state));
  EXPECT_EQ(state.path, Ids{2});
  EXPECT_TRUE(state.done);
}

TEST(Dijkstras, ResumesOneNodePerCallWithZeroSteps) {
  IdGraph graph = Chain({{10, 20}, {20, 30}});
  DijkstraStateC state;
  state.maxSteps = 0;
  state.path = {99};  // kept: the path is appended
  for (int call = 1; call <= 2; ++call) {
    EXPECT_FALSE(GraphDijkstras(graph, 10, 30, DataCostFO{graph}, state)) << call;
    EXPECT_FALSE(state.done);
  }
  EXPECT_TRUE(GraphDijkstras(graph, 10, 30, DataCostFO{graph}, state));
  EXPECT_TRUE(state.done);
  EXPECT_EQ(state.path, (Ids{99, 10, 20, 30}));
  EXPECT_EQ(state.distances.at(30), 6.0f);
}

TEST(Dijkstras, ThirteenNodesPerGroundCall) {
  // A chain of 40 nodes with the ground request's budget: 12 steps settle 13 nodes per call.
  IdGraph graph;
  for (unsigned int i = 0; i < 40; ++i) graph.InsertNode(i, 0);
  for (unsigned int i = 0; i + 1 < 40; ++i) graph.AddEdge(i, i + 1, 3);
  DijkstraStateC state;
  state.maxSteps = 12;
  state.maxCost = 350.0f;
  int calls = 1;
  while (!GraphDijkstras(graph, 0, 39, DataCostFO{graph}, state)) {
    ASSERT_FALSE(state.done);
    EXPECT_EQ(state.settled.size(), 13u * calls);
    ++calls;
  }
  EXPECT_EQ(calls, 4);  // 39 nodes settled in three calls, the end chosen in the fourth
  EXPECT_EQ(state.distances.at(39), 117.0f);
  EXPECT_EQ(state.path.size(), 40u);
}

TEST(Dijkstras, UnreachableNodes) {
  // 5 -> 6, and two unreachable nodes 1 and 9. Ties among unreached nodes go to the smaller id.
  IdGraph graph = Chain({{5, 6}});
  graph.InsertNode(1, 0);
  graph.InsertNode(9, 0);
  DijkstraStateC toNine;
  EXPECT_FALSE(GraphDijkstras(graph, 5, 9, DataCostFO{graph}, toNine));
  EXPECT_TRUE(toNine.done);  // node 1 was chosen first: no path
  EXPECT_TRUE(toNine.path.empty());
  // The unreachable end chosen first answers with the start alone.
  DijkstraStateC toOne;
  EXPECT_TRUE(GraphDijkstras(graph, 5, 1, DataCostFO{graph}, toOne));
  EXPECT_EQ(toOne.path, Ids{5});
}

TEST(Dijkstras, MaxCostBoundary) {
  IdGraph graph = Chain({{1, 2}, {2, 3}, {3, 4}});  // distances 0, 3, 6, 9
  DijkstraStateC atBound;
  atBound.maxCost = 6;  // node 3 at exactly 6 is still expanded
  EXPECT_TRUE(GraphDijkstras(graph, 1, 4, DataCostFO{graph}, atBound));
  EXPECT_EQ(atBound.path, (Ids{1, 2, 3, 4}));
  DijkstraStateC below;
  below.maxCost = 5.5f;
  EXPECT_FALSE(GraphDijkstras(graph, 1, 4, DataCostFO{graph}, below));
  EXPECT_TRUE(below.done);
}

TEST(Dijkstras, EqualCostsKeepTheFirstPredecessor) {
  // 1 -> 2 -> 4 and 1 -> 3 -> 4 cost the same; 2 is settled first (smaller id).
  IdGraph graph = Chain({{1, 2}, {1, 3}, {2, 4}, {3, 4}});
  DijkstraStateC state;
  EXPECT_TRUE(GraphDijkstras(graph, 1, 4, DataCostFO{graph}, state));
  EXPECT_EQ(state.path, (Ids{1, 2, 4}));
}

TEST(Dijkstras, MissingNodesAreReportedAndLeaveTheState) {
  vptest::ErrorLogCapture log;
  vptest::StdoutCapture out;
  IdGraph graph = Chain({{1, 2}});
  DijkstraStateC state;
  EXPECT_FALSE(GraphDijkstras(graph, 7, 8, DataCostFO{graph}, state));
  EXPECT_FALSE(GraphDijkstras(graph, 1, 8, DataCostFO{graph}, state));
  EXPECT_TRUE(state.distances.empty());
  EXPECT_FALSE(state.done);
  EXPECT_EQ(out.Text(),
            "ERROR: cannot perform Dijkstras, start node was missing: 7\n"
            "ERROR: cannot perform Dijkstras, end node was missing: 8\n");
  EXPECT_EQ(log.Text(),
            "ERROR: cannot perform Dijkstras, start node was missing: 7\n\n"
            "ERROR: cannot perform Dijkstras, end node was missing: 8\n\n");
}

// Random graphs with small integer costs (plenty of ties and zero-cost edges), scattered ids,
// unreachable parts, and every kind of budget: each call must answer exactly as the scan does.
TEST(Dijkstras, HeapMatchesScanOnRandomGraphs) {
  std::mt19937 random(20261214);
  for (int round = 0; round < 400; ++round) {
    IdGraph graph;
    const unsigned int nodes = 1 + random() % 40;
    Ids ids;
    for (unsigned int i = 0; i < nodes; ++i) {
      const unsigned int id = random() % 1000;
      if (!graph.HasNode(id)) {
        graph.InsertNode(id, 0);
        ids.push_back(id);
      }
    }
    const unsigned int edges = random() % (3 * ids.size() + 1);
    for (unsigned int e = 0; e < edges; ++e) {
      const unsigned int a = ids[random() % ids.size()], b = ids[random() % ids.size()];
      if (a != b && !graph.HasEdge(a, b)) graph.AddEdge(a, b, random() % 5);
    }
    const unsigned int start = ids[random() % ids.size()], end = ids[random() % ids.size()];
    const unsigned int budgets[] = {0, 1, 2, 12, kSearchUnbounded};
    const float costs[] = {kSearchInfinity, 0, 4, 7.5f};
    DijkstraStateC heap;
    ScanStateC scan;
    heap.maxSteps = scan.maxSteps = budgets[random() % 5];
    heap.maxCost = scan.maxCost = costs[random() % 4];
    for (int call = 0; call < 100; ++call) {
      SCOPED_TRACE(testing::Message() << "round " << round << " call " << call);
      const bool heapResult = GraphDijkstras(graph, start, end, DataCostFO{graph}, heap);
      const bool scanResult = ScanDijkstras(graph, start, end, scan);
      ASSERT_EQ(heapResult, scanResult);
      ASSERT_EQ(heap.done, scan.done);
      ASSERT_EQ(heap.path, scan.path);
      using Distances = std::map<unsigned int, float>;
      using Predecessors = std::map<unsigned int, unsigned int>;
      ASSERT_EQ(Distances(heap.distances.begin(), heap.distances.end()), scan.distances);
      ASSERT_EQ(Predecessors(heap.predecessors.begin(), heap.predecessors.end()),
                scan.predecessors);
      ASSERT_EQ(heap.settled.size() + scan.open.size(), ids.size());
      if (heap.done) break;
    }
    ASSERT_TRUE(heap.done);
  }
}

TEST(GraphBFS, RecordsEveryEdgeOnceAndEveryNodeOnce) {
  // 1 -> 2, 1 -> 3, 2 -> 3 (into a visited node), 3 -> 1 (back to the start), 4 unreachable.
  IdGraph graph = Chain({{1, 2}, {1, 3}, {2, 3}, {3, 1}});
  graph.InsertNode(4, 0);
  Ids nodes, from, to;
  std::unordered_set<unsigned int> visitedNodes;
  EdgeKeySet visitedEdges;
  GraphBFS(graph, 1, BfsNodeListC<unsigned int, unsigned int>{nodes}, BfsEdgeListC{from, to},
           visitedNodes, visitedEdges);
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(nodes[0], 1u);
  std::vector<std::pair<unsigned int, unsigned int>> edges;
  for (std::size_t i = 0; i < from.size(); ++i) edges.emplace_back(from[i], to[i]);
  std::sort(edges.begin(), edges.end());
  EXPECT_EQ(edges,
            (std::vector<std::pair<unsigned int, unsigned int>>{{1, 2}, {1, 3}, {2, 3}, {3, 1}}));
  EXPECT_EQ(visitedEdges.size(), 4u);
}

TEST(GraphBFS, TwoWayEdges) {
  IdGraph graph = Chain({{1, 2}, {2, 1}});
  Ids nodes, from, to;
  std::unordered_set<unsigned int> visitedNodes;
  EdgeKeySet visitedEdges;
  GraphBFS(graph, 1, BfsNodeListC<unsigned int, unsigned int>{nodes}, BfsEdgeListC{from, to},
           visitedNodes, visitedEdges);
  EXPECT_EQ(nodes, (Ids{1, 2}));
  EXPECT_EQ(from, (Ids{1, 2}));
  EXPECT_EQ(to, (Ids{2, 1}));
}

TEST(GraphBFS, ConnectedNodes) {
  IdGraph graph = Chain({{1, 2}, {2, 3}});
  graph.InsertNode(8, 0);
  Ids out{5};
  GraphGetConnectedNodes(graph, 2, out);
  EXPECT_EQ(out, (Ids{5, 2, 3}));
  out.clear();
  GraphGetConnectedNodes(graph, 8, out);  // isolated
  EXPECT_EQ(out, Ids{8});
  vptest::StdoutCapture capture;
  out.clear();
  GraphGetConnectedNodes(graph, 77, out);  // not a node: the default record, id 0
  EXPECT_EQ(out, Ids{0});
  EXPECT_EQ(capture.Text(), kChecked ? "ERROR: node with id: 77 was abscent\n"
                                       "ERROR: node with id: 77 was abscent\n"
                                     : "");
}

TEST(CompareGraphs, ComparesEdgesNotNodeData) {
  IdGraph a = Chain({{1, 2}, {2, 3}});
  IdGraph b;  // same structure, other insertion order and node data
  for (unsigned int id : {3u, 2u, 1u}) b.InsertNode(id, id * 7);
  b.AddEdge(2, 3, 3);
  b.AddEdge(1, 2, 3);
  EXPECT_TRUE(CompareGraphs(a, b));
  IdGraph copy = a;
  EXPECT_TRUE(CompareGraphs(a, copy));
  copy.SetEdgeData(1, 2, 4);
  EXPECT_FALSE(CompareGraphs(a, copy));
  EXPECT_EQ(a.GetEdgeData(1, 2), 3u);  // the copy changed alone
  IdGraph extraNode = a;
  extraNode.InsertNode(4, 0);
  EXPECT_FALSE(CompareGraphs(a, extraNode));
  EXPECT_FALSE(CompareGraphs(extraNode, a));
  IdGraph reversed = Chain({{2, 1}, {2, 3}});
  EXPECT_FALSE(CompareGraphs(a, reversed));
}

TEST(GroundEdgeCost, WalkingAndJumpEdges) {
  GroundGraphC graph;
  graph.InsertNode(1, {0, 0});
  graph.InsertNode(2, {3, 4});
  graph.AddEdge(1, 2, {});
  GroundEdgeC jump;
  jump.arcs.emplace_back();
  graph.AddEdge(2, 1, jump);
  GroundEdgeCostFO cost{RefC<GroundGraphC>(&graph)};
  EXPECT_EQ(cost(1, 2), 3.0f);
  EXPECT_EQ(cost(2, 1), 8.0f);
  // A walk 1 -> 3 -> 4 (cost 6) beats the jump 1 -> 4 (3 + 10).
  graph.InsertNode(3, {0, 5});
  graph.InsertNode(4, {0, 10});
  graph.AddEdge(1, 3, {});
  graph.AddEdge(3, 4, {});
  graph.AddEdge(1, 4, jump);
  DijkstraStateC state;
  state.maxCost = 350.0f;
  state.maxSteps = 12;
  EXPECT_TRUE(GraphDijkstras(graph, 1, 4, cost, state));
  EXPECT_EQ(state.path, (Ids{1, 3, 4}));
  EXPECT_EQ(state.distances.at(4), 6.0f);
}

TEST(GroundEdgeCost, MissingEdgeOrGraphCountsAsWalking) {
  vptest::ErrorLogCapture log;
  GroundGraphC graph;
  graph.InsertNode(1, {0, 0});
  GroundEdgeCostFO cost{RefC<GroundGraphC>(&graph)};
  vptest::StdoutCapture out;
  EXPECT_EQ(cost(1, 9), 3.0f);
  GroundEdgeCostFO none;
  EXPECT_EQ(none(1, 9), 3.0f);
  if (kChecked) {
    EXPECT_NE(out.Text().find("ERROR: cannot get edge data for nodes: 1 and 9, no edge was "
                              "present: \n"),
              std::string::npos);
    // The null graph is reported under the graph type's full name.
    EXPECT_NE(out.Text().find("RefC<class GraphC<class GroundNodeC,class GroundEdgeC> >::"
                              "operator ->"),
              std::string::npos)
        << out.Text();
  }
}
