// The graph backs the caches' slot dependencies, the walk graph and script graphs. What breaks
// silently is the two-sided bookkeeping (out-edges vs in-edges) and dense-index reuse, so those
// are checked after every kind of change, and each failure message is pinned byte for byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/graph.h"
#include "tests/support/report_text.h"
#include "tests/support/test_support.h"

using Graph = GraphC<unsigned int, unsigned int>;
using vptest::CheckedOnly;
using vptest::StdoutCapture;

namespace {

// Both sides of every edge agree, no loops, indices unique and within the counter.
void ExpectConsistent(const Graph& graph) {
  // Gathers every dense index so that duplicates can be found once all nodes have been visited.
  std::vector<unsigned int> indices;
  for (const auto& [id, node] : graph.GetNodeMap()) {
    EXPECT_EQ(node.id, id);
    indices.push_back(node.index);
    // Indices start at 1 and never pass the counter. A removed node's index goes back to the free
    // list rather than extending the range.
    EXPECT_GE(node.index, 1u);
    EXPECT_LE(node.index, static_cast<unsigned int>(graph.GetNodeCounter()));
    for (const auto& [target, data] : node.outEdges) {
      EXPECT_NE(target, id);
      // ASSERT returns from the helper on failure, so the map lookup on the next line never runs
      // for a missing target.
      ASSERT_TRUE(graph.HasNode(target)) << id << "->" << target;
      EXPECT_EQ(graph.GetNodeMap().at(target).inEdges.count(id), 1u);
    }
    for (unsigned int source : node.inEdges) {
      ASSERT_TRUE(graph.HasNode(source)) << source << "->" << id;
      EXPECT_EQ(graph.GetNodeMap().at(source).outEdges.count(id), 1u);
    }
  }
  // Sorting puts equal indices side by side, so adjacent_find reaches the end only when every
  // index is unique.
  std::sort(indices.begin(), indices.end());
  EXPECT_EQ(std::adjacent_find(indices.begin(), indices.end()), indices.end());
}

}  // namespace

// Trace: nodes 10, 20 and 30 take indices 1, 2 and 3. Removing 10 and then 20 frees 1 and then 2.
// Nodes 40 and 50 reuse them in that order, and 60 finds the free list empty, so it takes a new
// index, 4.
TEST(Graph, DenseIndicesAreReusedFirstInFirstOut) {
  Graph graph;
  for (unsigned int id : {10u, 20u, 30u}) graph.InsertNode(id, 0);
  EXPECT_EQ(graph.GetNode(10).index, 1u);
  EXPECT_EQ(graph.GetNode(20).index, 2u);
  graph.RemoveNode(10);
  graph.RemoveNode(20);
  graph.InsertNode(40, 0);
  graph.InsertNode(50, 0);
  graph.InsertNode(60, 0);
  EXPECT_EQ(graph.GetNode(40).index, 1u);
  EXPECT_EQ(graph.GetNode(50).index, 2u);
  EXPECT_EQ(graph.GetNode(60).index, 4u);
  EXPECT_EQ(graph.GetNodeCounter(), 4);
  // Clear resets the counter and the free list along with the nodes, so the next node starts again
  // at index 1.
  graph.Clear();
  graph.InsertNode(7, 0);
  EXPECT_EQ(graph.GetNode(7).index, 1u);
}

TEST(Graph, RemovingANodeRemovesEveryEdgeOnBothSides) {
  Graph graph;
  for (unsigned int id = 1; id <= 5; ++id) graph.InsertNode(id, id * 10);
  // Node 3 has edges out, in, and both ways.
  for (auto [a, b] : {std::pair{3u, 1u}, {1u, 3u}, {2u, 3u}, {3u, 4u}, {4u, 5u}, {5u, 3u}})
    ASSERT_TRUE(graph.AddEdge(a, b, a * 100 + b));
  // Node 3 links to 1 in both directions, to 4 outward and from 2 and 5 inward. Each neighbour
  // must lose it from both its out-edge and in-edge sets.
  graph.RemoveNode(3);
  ExpectConsistent(graph);
  EXPECT_FALSE(graph.HasNode(3));
  for (const auto& [id, node] : graph.GetNodeMap()) {
    EXPECT_EQ(node.outEdges.count(3), 0u) << id;
    EXPECT_EQ(node.inEdges.count(3), 0u) << id;
  }
  // The untouched edge 4->5 keeps its data, which is 4 * 100 + 5 = 405.
  EXPECT_TRUE(graph.HasEdge(4, 5));
  EXPECT_EQ(graph.GetEdgeData(4, 5), 405u);
}

TEST(Graph, EdgesAreDirectedAndKeepTheirFirstData) {
  Graph graph;
  graph.InsertNode(1, 0);
  graph.InsertNode(2, 0);
  EXPECT_TRUE(graph.AddEdge(1, 2, 5));
  EXPECT_TRUE(graph.AddEdge(2, 1, 6));
  // Capturing starts only after the two successful adds, so the expected text holds just the
  // rejected duplicate.
  StdoutCapture out;
  EXPECT_FALSE(graph.AddEdge(1, 2, 9));
  EXPECT_EQ(graph.GetEdgeData(1, 2), 5u);
  EXPECT_TRUE(graph.RemoveEdge(1, 2));
  EXPECT_FALSE(graph.HasEdge(1, 2));
  EXPECT_TRUE(graph.HasEdge(2, 1));
  EXPECT_TRUE(graph.SetEdgeData(2, 1, 8));
  EXPECT_EQ(graph.GetEdgeDataConst(2, 1), 8u);
  ExpectConsistent(graph);
  EXPECT_EQ(out.Text(), CheckedOnly("ERROR: cannot add edge between nodes: 1 and 2, node already "
                                    "existed \n"));
}

// Every failure prints its line and leaves the graph as it was.
TEST(Graph, FailureMessages) {
  // act is a plain function pointer, so every case's lambda must be captureless and get all it
  // needs from the graph argument.
  struct Case {
    const char* name;
    void (*act)(Graph&);
    const char* text;
  };
  const Case cases[] = {
      {"duplicate node", [](Graph& g) { g.InsertNode(1, 0); },
       "ERROR: cannot insert node with id: 1. Already esists in graph\n"},
      {"remove missing node", [](Graph& g) { g.RemoveNode(9); },
       "ERROR: cannot remove node with id: 9. Node by that id did not exist\n"},
      {"loop", [](Graph& g) { EXPECT_FALSE(g.AddEdge(5, 5, 0)); },
       "ERROR: cannot add loop (attempted on node): 5\n"},
      {"edge target missing", [](Graph& g) { EXPECT_FALSE(g.AddEdge(1, 9, 0)); },
       "ERROR: cannot insert edge between nodes: 1 and 9, the following was missing: \n9\n"},
      {"edge source missing", [](Graph& g) { EXPECT_FALSE(g.AddEdge(8, 9, 0)); },
       "ERROR: cannot insert edge between nodes: 8 and 9, the following was missing: \n8\n"},
      {"remove missing edge", [](Graph& g) { EXPECT_FALSE(g.RemoveEdge(2, 1)); },
       "ERROR: cannot remove edge between nodes: 2 and 1, no edge was present: \n"},
      {"set missing edge", [](Graph& g) { EXPECT_FALSE(g.SetEdgeData(1, 9, 3)); },
       "ERROR: cannot set edge data for nodes: 1 and 9, no edge was present: \n"},
      {"missing edge data",
       [](Graph& g) {
         // Both the mutable and the const getter return 0 for a missing edge, and each prints its
         // own line.
         EXPECT_EQ(g.GetEdgeData(2, 1), 0u);
         EXPECT_EQ(g.GetEdgeDataConst(2, 1), 0u);
       },
       "ERROR: cannot get edge data for nodes: 2 and 1, no edge was present: \n"
       "ERROR: cannot get edge data for nodes: 2 and 1, no edge was present: \n"},
      {"missing node",
       [](Graph& g) {
         // 4000000000 still fits an unsigned int, and the message shows it unsigned. The fallback
         // node reads as id 0 and index 0.
         EXPECT_EQ(g.GetNode(4000000000u).id, 0u);
         EXPECT_EQ(g.GetNodeConst(9).index, 0u);
       },
       "ERROR: node with id: 4000000000 was abscent\nERROR: node with id: 9 was abscent\n"},
      {"adjacent of missing node",
       [](Graph& g) {
         // The 42 already in the vector shows that a failed lookup neither clears nor appends.
         std::vector<unsigned int> out{42};
         g.GetAdjacentNodes(9, out);
         EXPECT_EQ(out, std::vector<unsigned int>{42});
       },
       "ERROR: cannot get adjacent nodes to: 9. Node by that id did not exist\n"},
      {"adjacent twice", [](Graph& g) { g.GetNode(1).AddAdjacent(g.GetNode(2), 7); },
       "ERROR: cannot add adjacent edge to node, node was already adjacent to: 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh graph with nodes 1 and 2 and the edge 1->2. The copy records the
    // counter, so a failed call cannot be seen consuming an index.
    Graph graph;
    graph.InsertNode(1, 11);
    graph.InsertNode(2, 22);
    graph.AddEdge(1, 2, 3);
    const Graph before = graph;
    StdoutCapture out;
    c.act(graph);
    EXPECT_EQ(out.Text(), CheckedOnly(c.text));
    // ASSERT stops the case before the lookups below reach a node that is gone.
    ASSERT_EQ(graph.GetNodeMap().size(), 2u);
    EXPECT_EQ(graph.GetNode(1).data, 11u);
    EXPECT_EQ(graph.GetEdgeData(1, 2), 3u);
    EXPECT_FALSE(graph.HasEdge(2, 1));
    EXPECT_EQ(graph.GetNodeCounter(), before.GetNodeCounter());
    ExpectConsistent(graph);
  }
}

TEST(Graph, AdjacentNodesAppendWithoutClearing) {
  Graph graph;
  for (unsigned int id = 1; id <= 3; ++id) graph.InsertNode(id, 0);
  graph.AddEdge(1, 2, 0);
  graph.AddEdge(1, 3, 0);
  std::vector<unsigned int> out{99};
  graph.GetAdjacentNodes(1, out);
  // Only the appended part is sorted, because neighbour order is not pinned, while the leading 99
  // must stay first.
  std::sort(out.begin() + 1, out.end());
  EXPECT_EQ(out, (std::vector<unsigned int>{99, 2, 3}));
  graph.GetAdjacentNodes(3, out);  // no out-edges: unchanged
  EXPECT_EQ(out.size(), 3u);
}

// Removing node 1 frees index 1 and drops the edge 1->2. The copy then carries that free index and
// diverges from the original from there.
TEST(Graph, CopyIsIndependent) {
  Graph graph;
  graph.InsertNode(1, 0);
  graph.InsertNode(2, 0);
  graph.AddEdge(1, 2, 4);
  graph.RemoveNode(1);
  Graph copy = graph;
  EXPECT_EQ(copy.GetFreeIndices(), graph.GetFreeIndices());
  copy.InsertNode(1, 0);
  copy.AddEdge(2, 1, 5);
  EXPECT_EQ(copy.GetNode(1).index, 1u);  // the free index travelled with the copy
  EXPECT_FALSE(graph.HasNode(1));
  // Node 2 in the original has no out-edge, so the copy's edge 2->1 did not leak back.
  EXPECT_TRUE(graph.GetNode(2).outEdges.empty());
  EXPECT_EQ(graph.GetFreeIndices().size(), 1u);
}

TEST(Graph, EdgeKeysUseDenseIndicesAndCounter) {
  Graph graph;
  for (unsigned int id : {100u, 200u, 300u}) graph.InsertNode(id, 0);
  EdgeKeySet keys;
  graph.InsertEdgeKey(100, 300, keys);  // 1 + 3 * 3
  graph.InsertEdgeKey(300, 100, keys);  // 3 + 1 * 3
  // The repeated key collapses in the set, leaving two keys.
  graph.InsertEdgeKey(100, 300, keys);
  EXPECT_EQ(keys, (EdgeKeySet{10, 6}));
}

TEST(Graph, NodesWithInDegree) {
  Graph graph;
  for (unsigned int id = 1; id <= 4; ++id) graph.InsertNode(id, 0);
  graph.AddEdge(1, 2, 0);
  graph.AddEdge(3, 2, 0);
  graph.AddEdge(2, 4, 0);
  std::vector<unsigned int> out{7};
  // Nodes 1 and 3 have no in-edges and are appended after the 7 already there. Node 4 has
  // in-degree 1 and is left out.
  Graph::GetNodesWithInDegree(out, graph, 0);
  std::sort(out.begin() + 1, out.end());
  EXPECT_EQ(out, (std::vector<unsigned int>{7, 1, 3}));
  out.clear();
  // Node 2 alone has in-degree 2, from 1 and 3.
  Graph::GetNodesWithInDegree(out, graph, 2);
  EXPECT_EQ(out, std::vector<unsigned int>{2});
}
