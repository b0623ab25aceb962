#pragma once
// Searches over GraphC: the resumable shortest-path search that ground navigation spreads over
// frames, the breadth-first traversal with edge keys, connected nodes and graph comparison.
//
// The shortest-path search is Dijkstra's algorithm in its textbook form: every node starts open,
// each step settles the open node with the smallest tentative distance (a node never reached
// counts as kSearchInfinity), and ties go to the smaller node id. The choice is made with a
// binary heap of (distance, id) entries instead of a scan over the open nodes; stale entries are
// skipped when they surface. Because distances only ever decrease, the heap's top valid entry is
// exactly the node a scan would choose, so results, tie order and the per-call step budget are
// those of the scan (the tests hold the two side by side on random graphs).
//
// Open nodes are not stored: a node is open while it is a node of the graph and not in
// `settled`. That keeps the first call of a search on a large walk graph from touching every
// node.

#include <algorithm>
#include <deque>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/graph.h"
#include "foundation/streams.h"

// Stands for "unreached" and "no bound"; exactly representable as a float.
inline constexpr float kSearchInfinity = 9999999.0f;
inline constexpr unsigned int kSearchUnbounded = 9999999u;

struct SearchHeapEntryC {
  float distance;
  unsigned int id;
};

// The state of one search, owned by the caller and handed to every call of that search.
struct DijkstraStateC {
  std::unordered_map<unsigned int, float> distances;
  std::unordered_map<unsigned int, unsigned int> predecessors;
  std::unordered_set<unsigned int> settled;
  // Receives the path start ... end, appended after whatever it already holds.
  std::vector<unsigned int> path;
  float maxCost = kSearchInfinity;
  // A call settles at most maxSteps + 1 nodes.
  unsigned int maxSteps = kSearchUnbounded;
  bool done = false;
  std::vector<unsigned int> neighbours;
  std::vector<SearchHeapEntryC> heap;

  float DistanceOf(unsigned int id) const {
    auto it = distances.find(id);
    return it == distances.end() ? kSearchInfinity : it->second;
  }
};

namespace search_detail {

// Heap order: the root is the smallest distance, then the smallest id.
inline bool HeapAfter(const SearchHeapEntryC& a, const SearchHeapEntryC& b) {
  if (a.distance != b.distance) return a.distance > b.distance;
  return a.id > b.id;
}

inline void PushOpen(DijkstraStateC& state, unsigned int id, float distance) {
  state.heap.push_back({distance, id});
  std::push_heap(state.heap.begin(), state.heap.end(), HeapAfter);
}

// The open node a full scan would choose. Nodes with a distance come first; when none is left,
// every open node counts as unreached and the smallest id wins.
template <class N, class E>
unsigned int ChooseOpen(const GraphC<N, E>& graph, DijkstraStateC& state) {
  while (!state.heap.empty()) {
    const SearchHeapEntryC top = state.heap.front();
    auto it = state.distances.find(top.id);
    if (it != state.distances.end() && it->second == top.distance &&
        state.settled.count(top.id) == 0)
      return top.id;
    std::pop_heap(state.heap.begin(), state.heap.end(), HeapAfter);
    state.heap.pop_back();
  }
  bool found = false;
  unsigned int best = 0;
  for (const auto& entry : graph.GetNodeMap())
    if ((!found || entry.first < best) && state.settled.count(entry.first) == 0) {
      best = entry.first;
      found = true;
    }
  return best;
}

inline void DropChosen(DijkstraStateC& state, unsigned int id) {
  if (!state.heap.empty() && state.heap.front().id == id) {
    std::pop_heap(state.heap.begin(), state.heap.end(), HeapAfter);
    state.heap.pop_back();
  }
  state.settled.insert(id);
}

inline void ReportMissingSearchNode(const char* text, unsigned int id) {
  StreamLockC lock(StreamMutex());
  gErrorStream << text << id << std::endl;
  AppendToErrorLog("\n");
}

// Appends start ... end, walking the predecessors back from end. The walk is bounded by the
// number of recorded predecessors, so even a cost function that went negative cannot loop it.
inline void AppendPath(DijkstraStateC& state, unsigned int start, unsigned int end) {
  const std::size_t oldLength = state.path.size();
  unsigned int h = end;
  for (std::size_t guard = 0; guard <= state.predecessors.size(); ++guard) {
    auto it = state.predecessors.find(h);
    if (it == state.predecessors.end() || it->second == kSearchUnbounded) break;
    state.path.push_back(h);
    h = it->second;
  }
  state.path.push_back(start);
  std::reverse(state.path.begin() + static_cast<std::ptrdiff_t>(oldLength), state.path.end());
}

}  // namespace search_detail

// One call of a resumable search from start to end; `cost(from, to)` gives an edge's float cost.
//   true                  the path was appended to state.path; done is true
//   false, done false     this call's step budget ran out: call again with the same state
//   false, done true      no path within state.maxCost (an unreachable end chosen before any
//                         other unreachable node answers true with the path (start))
//   false, done unchanged start or end is not a node (reported)
// The graph must not change between the calls of one search.
template <class N, class E, class CostFO>
bool GraphDijkstras(const GraphC<N, E>& graph, unsigned int start, unsigned int end, CostFO&& cost,
                    DijkstraStateC& state) {
  using namespace search_detail;
  if (!graph.HasNode(start)) {
    ReportMissingSearchNode("ERROR: cannot perform Dijkstras, start node was missing: ", start);
    return false;
  }
  if (!graph.HasNode(end)) {
    ReportMissingSearchNode("ERROR: cannot perform Dijkstras, end node was missing: ", end);
    return false;
  }
  if (state.distances.empty()) {
    state.distances[start] = 0.0f;
    PushOpen(state, start, 0.0f);
  }
  unsigned int steps = 0;
  while (state.settled.size() < graph.GetNodeMap().size()) {
    if (steps > state.maxSteps) {
      state.done = false;
      return false;
    }
    ++steps;
    const unsigned int u = ChooseOpen(graph, state);
    if (u == end) break;  // the end is found when chosen, not when first reached
    DropChosen(state, u);
    auto found = state.distances.find(u);
    if (found == state.distances.end() || found->second == kSearchInfinity ||
        found->second > state.maxCost) {
      state.done = true;
      return false;
    }
    const float d = found->second;
    state.neighbours.clear();
    graph.GetAdjacentNodes(u, state.neighbours);
    for (unsigned int v : state.neighbours) {
      const float alt = d + static_cast<float>(cost(u, v));
      auto known = state.distances.find(v);
      if ((known == state.distances.end() ? kSearchInfinity : known->second) > alt) {
        if (known == state.distances.end())
          state.distances.emplace(v, alt);
        else
          known->second = alt;
        state.predecessors[v] = u;
        // Settled nodes are relaxed too (a negative cost may lower them) but never reopened.
        if (state.settled.count(v) == 0) PushOpen(state, v, alt);
      }
    }
  }
  AppendPath(state, start, end);
  state.done = true;
  return true;
}

// Records each node's id, in visiting order.
template <class N, class E>
struct BfsNodeListC {
  std::vector<unsigned int>& ids;
  void operator()(const GraphNodeC<N, E>& node) const { ids.push_back(node.id); }
};

// Records each edge as a pair of parallel from/to entries.
struct BfsEdgeListC {
  std::vector<unsigned int>& from;
  std::vector<unsigned int>& to;
  void operator()(unsigned int a, unsigned int b) const {
    from.push_back(a);
    to.push_back(b);
  }
};

struct BfsIgnoreEdgesC {
  void operator()(unsigned int, unsigned int) const {}
};

// Breadth-first from start along edge directions. Every reachable node goes to `recordNode`
// once, in breadth-first order; every reachable edge goes to `recordEdge` once, also edges into
// nodes already visited. Ids and edge keys already in the two sets count as visited.
template <class N, class E, class NodeRecorder, class EdgeRecorder>
void GraphBFS(GraphC<N, E>& graph, unsigned int start, NodeRecorder&& recordNode,
              EdgeRecorder&& recordEdge, std::unordered_set<unsigned int>& visitedNodes,
              EdgeKeySet& visitedEdges) {
  std::deque<unsigned int> queue{start};
  recordNode(graph.GetNode(start));
  visitedNodes.insert(start);
  std::vector<unsigned int> targets;
  while (!queue.empty()) {
    const unsigned int h = queue.front();
    queue.pop_front();
    const auto& node = graph.GetNode(h);
    targets.clear();
    for (const auto& edge : node.outEdges) targets.push_back(edge.first);
    for (unsigned int l : targets) {
      const unsigned int key = graph.EdgeKey(node.index, graph.GetNodeConst(l).index);
      if (visitedEdges.count(key) == 0) {
        recordEdge(h, l);
        graph.InsertEdgeKey(h, l, visitedEdges);
      }
      if (visitedNodes.count(l) == 0) {
        recordNode(graph.GetNode(l));
        visitedNodes.insert(l);
        queue.push_back(l);
      }
    }
  }
}

// Appends start and every node reachable from it, in visiting order.
template <class N, class E>
void GraphGetConnectedNodes(GraphC<N, E>& graph, unsigned int start,
                            std::vector<unsigned int>& out) {
  out.reserve(out.size() + 16);
  std::unordered_set<unsigned int> visitedNodes;
  EdgeKeySet visitedEdges;
  GraphBFS(graph, start, BfsNodeListC<N, E>{out}, BfsIgnoreEdgesC{}, visitedNodes, visitedEdges);
}

// Same node ids, and per id the same out-edges with equal data and the same in-edges. Node
// data, dense indices and counters do not count.
bool CompareGraphs(const GraphC<unsigned int, unsigned int>& a,
                   const GraphC<unsigned int, unsigned int>& b);
