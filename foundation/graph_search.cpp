/*
 * Compares two id graphs node by node, checking each node's out-edge data and in-edge sources and
 * ignoring node data and indices.
 */
#include "foundation/graph_search.h"

namespace {

using IdGraph = GraphC<unsigned int, unsigned int>;

bool SameRecord(const IdGraph::NodeC& a, const IdGraph::NodeC& b) {
  // Equal-size maps where every entry of one is in the other include each other.
  if (a.outEdges.size() != b.outEdges.size() || a.inEdges.size() != b.inEdges.size()) return false;
  for (const auto& [target, data] : a.outEdges) {
    auto it = b.outEdges.find(target);
    // A target that is missing from b, or that carries different data, fails the match.
    if (it == b.outEdges.end() || it->second != data) return false;
  }
  for (unsigned int source : a.inEdges)
    if (b.inEdges.count(source) == 0) return false;
  return true;
}

}  // namespace

bool CompareGraphs(const IdGraph& a, const IdGraph& b) {
  const auto& nodesA = a.GetNodeMap();
  const auto& nodesB = b.GetNodeMap();
  // Equal counts plus every id of a being found in b mean the two id sets match.
  if (nodesA.size() != nodesB.size()) return false;
  for (const auto& [id, record] : nodesA) {
    auto it = nodesB.find(id);
    if (it == nodesB.end() || !SameRecord(record, it->second)) return false;
  }
  return true;
}
