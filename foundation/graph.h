#pragma once
// The engine's directed graph: nodes under caller-chosen ids, at most one edge per ordered pair.
//
// Each node record keeps both its out-edges and the ids pointing at it, so a node and all its
// edges go in time proportional to its degree. Each node also gets a small dense index (reused
// first in, first out) from which the traversals build edge keys: index(a) + index(b) * counter
// stays unique per ordered pair while the counter is below 65536.
//
// Failures print one plain line on standard output (not the error stream, so not the log) and
// change nothing. The release build drops the lines but keeps every test, so a bad id can never
// corrupt the graph or read outside it.

#include <deque>
#include <iostream>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/config.h"
#include "foundation/streams.h"
#include "foundation/type_name.h"

using EdgeKeySet = std::unordered_set<unsigned int>;

// One plain console line, kept whole against other threads' reports.
template <class... Items>
void PrintGraphMessage(const Items&... items) {
  if (!kChecked) return;
  StreamLockC lock(StreamMutex());
  (std::cout << ... << items) << std::endl;
}

template <class N, class E>
struct GraphNodeC {
  std::unordered_map<unsigned int, E> outEdges;
  std::unordered_set<unsigned int> inEdges;
  N data{};
  unsigned int id = 0;
  unsigned int index = 0;

  void AddAdjacent(GraphNodeC& other, const E& edgeData) {
    if (outEdges.count(other.id) != 0) {
      PrintGraphMessage("ERROR: cannot add adjacent edge to node, node was already adjacent to: ",
                        id);
      return;
    }
    outEdges.emplace(other.id, edgeData);
    other.inEdges.insert(id);
  }

  void RemoveAdjacent(GraphNodeC& other) {
    outEdges.erase(other.id);
    other.inEdges.erase(id);
  }
};

template <class N, class E>
class GraphC {
 public:
  using NodeC = GraphNodeC<N, E>;
  using NodeMap = std::unordered_map<unsigned int, NodeC>;

  GraphC() = default;
  GraphC(const GraphC&) = default;
  GraphC& operator=(const GraphC&) = default;
  // Virtual so that a track deleted through its graph base is destroyed whole.
  virtual ~GraphC() = default;

  void InsertNode(unsigned int id, const N& data) {
    if (nodes_.count(id) != 0) {
      PrintGraphMessage("ERROR: cannot insert node with id: ", id, ". Already esists in graph");
      return;
    }
    NodeC& node = nodes_[id];
    node.data = data;
    node.id = id;
    node.index = NewNodeIndex();
  }

  unsigned int NewNodeIndex() {
    if (!freeIndices_.empty()) {
      const unsigned int index = freeIndices_.front();
      freeIndices_.pop_front();
      return index;
    }
    return static_cast<unsigned int>(++nodeCounter_);
  }

  void RemoveNode(unsigned int id) {
    auto it = nodes_.find(id);
    if (it == nodes_.end()) {
      PrintGraphMessage("ERROR: cannot remove node with id: ", id,
                        ". Node by that id did not exist");
      return;
    }
    // Copies: RemoveEdge changes the containers being walked.
    std::vector<unsigned int> targets;
    for (const auto& edge : it->second.outEdges) targets.push_back(edge.first);
    for (unsigned int target : targets) RemoveEdge(id, target);
    const std::vector<unsigned int> sources(it->second.inEdges.begin(), it->second.inEdges.end());
    for (unsigned int source : sources) RemoveEdge(source, id);
    freeIndices_.push_back(it->second.index);
    nodes_.erase(id);
  }

  virtual bool AddEdge(unsigned int a, unsigned int b, const E& data) {
    if (a == b) {
      PrintGraphMessage("ERROR: cannot add loop (attempted on node): ", a);
      return false;
    }
    auto from = nodes_.find(a);
    auto to = nodes_.find(b);
    if (from == nodes_.end() || to == nodes_.end()) {
      PrintGraphMessage("ERROR: cannot insert edge between nodes: ", a, " and ", b,
                        ", the following was missing: ");
      PrintGraphMessage(from == nodes_.end() ? a : b);
      return false;
    }
    if (from->second.outEdges.count(b) != 0) {
      PrintGraphMessage("ERROR: cannot add edge between nodes: ", a, " and ", b,
                        ", node already existed ");
      return false;
    }
    from->second.AddAdjacent(to->second, data);
    return true;
  }

  virtual bool RemoveEdge(unsigned int a, unsigned int b) {
    if (!HasEdge(a, b)) {
      PrintGraphMessage("ERROR: cannot remove edge between nodes: ", a, " and ", b,
                        ", no edge was present: ");
      return false;
    }
    nodes_.find(a)->second.RemoveAdjacent(nodes_.find(b)->second);
    return true;
  }

  virtual bool SetEdgeData(unsigned int a, unsigned int b, const E& data) {
    if (!HasEdge(a, b)) {
      PrintGraphMessage("ERROR: cannot set edge data for nodes: ", a, " and ", b,
                        ", no edge was present: ");
      return false;
    }
    nodes_.find(a)->second.outEdges.find(b)->second = data;
    return true;
  }

  virtual void InsertEdgeKey(unsigned int a, unsigned int b, EdgeKeySet& keys) {
    keys.insert(EdgeKey(GetNodeConst(a).index, GetNodeConst(b).index));
  }

  bool HasNode(unsigned int id) const { return nodes_.count(id) != 0; }

  bool HasEdge(unsigned int a, unsigned int b) const {
    auto from = nodes_.find(a);
    return from != nodes_.end() && nodes_.count(b) != 0 && from->second.outEdges.count(b) != 0;
  }

  NodeC& GetNode(unsigned int id) {
    auto it = nodes_.find(id);
    if (it != nodes_.end()) return it->second;
    PrintGraphMessage("ERROR: node with id: ", id, " was abscent");
    return defaultNode_;
  }

  const NodeC& GetNodeConst(unsigned int id) const {
    auto it = nodes_.find(id);
    if (it != nodes_.end()) return it->second;
    PrintGraphMessage("ERROR: node with id: ", id, " was abscent");
    return defaultNode_;
  }

  // Appends the targets of id's out-edges; never clears `out`.
  void GetAdjacentNodes(unsigned int id, std::vector<unsigned int>& out) const {
    auto it = nodes_.find(id);
    if (it == nodes_.end()) {
      PrintGraphMessage("ERROR: cannot get adjacent nodes to: ", id,
                        ". Node by that id did not exist");
      return;
    }
    for (const auto& edge : it->second.outEdges) out.push_back(edge.first);
  }

  // Edge costs read this in the search's inner loop: two lookups, since a target in a's
  // out-edges is always a node.
  E& GetEdgeData(unsigned int a, unsigned int b) {
    if (E* data = FindEdgeData(*this, a, b)) return *data;
    PrintEdgeDataMissing(a, b);
    return defaultEdge_;
  }

  const E& GetEdgeDataConst(unsigned int a, unsigned int b) const {
    if (const E* data = FindEdgeData(*this, a, b)) return *data;
    PrintEdgeDataMissing(a, b);
    return defaultEdge_;
  }

  void Clear() {
    nodes_.clear();
    freeIndices_.clear();
    nodeCounter_ = 0;
  }

  // Appends, in node-map order, every node with exactly n incoming edges.
  static void GetNodesWithInDegree(std::vector<unsigned int>& out, const GraphC& graph,
                                   unsigned int n) {
    for (const auto& entry : graph.nodes_)
      if (entry.second.inEdges.size() == n) out.push_back(entry.first);
  }

  // The key of the edge between two dense indices, in 32-bit unsigned arithmetic.
  unsigned int EdgeKey(unsigned int indexA, unsigned int indexB) const {
    return indexA + indexB * static_cast<unsigned int>(nodeCounter_);
  }

  const NodeMap& GetNodeMap() const { return nodes_; }
  int GetNodeCounter() const { return nodeCounter_; }
  const std::deque<unsigned int>& GetFreeIndices() const { return freeIndices_; }

 protected:
  // The edge's data, or null; const or not as the graph is.
  template <class Graph>
  static auto FindEdgeData(Graph& graph, unsigned int a, unsigned int b)
      -> decltype(&graph.defaultEdge_) {
    auto from = graph.nodes_.find(a);
    if (from == graph.nodes_.end()) return nullptr;
    auto edge = from->second.outEdges.find(b);
    return edge == from->second.outEdges.end() ? nullptr : &edge->second;
  }

  void PrintEdgeDataMissing(unsigned int a, unsigned int b) const {
    PrintGraphMessage("ERROR: cannot get edge data for nodes: ", a, " and ", b,
                      ", no edge was present: ");
  }

  NodeMap nodes_;
  int nodeCounter_ = 0;
  std::deque<unsigned int> freeIndices_;
  E defaultEdge_{};
  NodeC defaultNode_{};
};

template <class N, class E>
struct TypeNameC<GraphC<N, E>> {
  static std::string Get() {
    return "class " + TemplateName("GraphC", {TypeName<N>(), TypeName<E>()});
  }
};
