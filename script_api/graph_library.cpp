// Directed id graphs held by scripts. The graph lives inside its userdata; "CppKillGraph" runs
// its destructor in place and marks it released, so a released graph is refused like a missing
// one. A graph the script drops without killing it is destroyed by the collector, so its
// storage is not lost until the process ends.

#include <iostream>
#include <new>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "foundation/graph.h"
#include "foundation/graph_search.h"
#include "foundation/stream_line.h"
#include "foundation/streams.h"
#include "script_api/component_binding.h"
#include "script_api/manifest.h"

namespace {

using ScriptGraphC = GraphC<unsigned int, unsigned int>;
using IdList = std::vector<unsigned int>;

// Holds a script graph inside the userdata's own storage, together with the flag the lookup
// checks. The box's memory belongs to the userdata. Release ends only the graph's lifetime and
// never frees the box.
struct GraphBoxC {
  ScriptGraphC graph;
  // Set at construction and cleared only by Release. GraphBoxLookup reads this member, so a handle
  // whose graph was released is refused the same way a missing one is.
  bool alive = true;

  // Returns early once alive is false. This means the graph's destructor runs at most once,
  // whether CppKillGraph comes first or the release hook does.
  void Release() {
    if (!alive) return;
    // The destructor is called explicitly because the graph was built by placement new in userdata
    // memory. Deleting it instead would free storage this code does not own.
    graph.~ScriptGraphC();
    alive = false;
  }
};

// This is the release hook handed to the userdata kind. It goes through Release, so a box already
// killed by a script is not destroyed a second time.
void ReleaseGraph(void* box) { static_cast<GraphBoxC*>(box)->Release(); }

}  // namespace

// Names the metatable `GraphMt` that every row's parameter list refers to. It also sets the text
// that starts the report when a handle fails to resolve.
constexpr ScriptUserDataKindC kGraphUserData = MakeScriptUserDataKind<GraphBoxC>(
    "GraphMt", "ERROR: failed to get user graph in: ", ReleaseGraph);

namespace {

using GraphBoxLookup = UserDataLookupC<GraphBoxC, kGraphUserData, &GraphBoxC::alive>;
// Addresses the box itself rather than its graph. The compare and kill rows use it because they
// need the box's identity or its Release.
constexpr GraphBoxLookup kGraphBoxKind{};

// The graph inside a live box.
struct GraphKindC {
  // Pops the handle and answers the embedded graph. The answer is null when the lookup refused the
  // handle (missing or released), so the bound body is never reached. The address is not used
  // here.
  template <class Address>
  static ScriptGraphC* Resolve(lua_State* state, const char* label, Address&) {
    GraphBoxC* box = GraphBoxLookup::Pop(state, label);
    return box == nullptr ? nullptr : &box->graph;
  }
};
constexpr GraphKindC kGraphKind{};

// Builds the box in place in fresh userdata memory of the kind's size. Its alive flag starts true.
// The function returns 1 because it leaves exactly one value, the handle, on the stack.
int CreateGraph(lua_State* state, const char*) {
  new (NewScriptUserData(state, kGraphUserData)) GraphBoxC();
  std::cout << "HACK: be sure to call the destructor on the graph" << std::endl;
  return 1;
}

// The in-degree query is a static graph function that fills a list. The list is returned by value
// so the binding can push it as a table.
constexpr auto kNodesWithInDegree = [](const ScriptGraphC& graph, unsigned int n) {
  IdList ids;
  ScriptGraphC::GetNodesWithInDegree(ids, graph, n);
  return ids;
};

// The node id is passed both as the node's key and as its stored value.
constexpr auto kAddNode = [](ScriptGraphC& graph, unsigned int id) { graph.InsertNode(id, id); };

// The graph reports an edge it cannot add; the call answers as if it had been added.
constexpr auto kAddEdge = [](ScriptGraphC& graph, unsigned int from, unsigned int to) {
  // Every edge added from scripts gets weight 1.
  graph.AddEdge(from, to, 1u);
};

// Prints whether both handles are the same graph before comparing their contents.
constexpr auto kCompare = [](GraphBoxC& a, UserDataArgC<GraphBoxLookup> b) {
  WriteErrorLine(&a == b.object ? "1" : "0");
  return CompareGraphs(a.graph, b.object->graph);
};

// On success the answer is true. When no such edge existed, it prints a message and answers false.
constexpr auto kRemoveEdge = [](ScriptGraphC& graph, unsigned int from, unsigned int to) {
  if (graph.RemoveEdge(from, to)) return true;
  WriteErrorLine("ERROR: cout not remove edge from Lua graph (no edge existed): ", from, " --> ",
                 to);
  return false;
};

constexpr auto kNodeAdjacent = [](const ScriptGraphC& graph, unsigned int id) {
  IdList ids;
  graph.GetAdjacentNodes(id, ids);
  return ids;
};

constexpr auto kNodeConnected = [](ScriptGraphC& graph, unsigned int id) {
  IdList ids;
  GraphGetConnectedNodes(graph, id, ids);
  return ids;
};

// The visited sets are local, so every call searches as if nothing had been seen before. The edges
// walked come back as two lists of equal length, where index i of sources and index i of targets
// form one edge. The tuple becomes the three results.
constexpr auto kBreadthFirst = [](ScriptGraphC& graph, unsigned int start) {
  IdList nodes, sources, targets;
  std::unordered_set<unsigned int> visitedNodes;
  EdgeKeySet visitedEdges;
  GraphBFS(graph, start, BfsNodeListC<unsigned int, unsigned int>{nodes},
           BfsEdgeListC{sources, targets}, visitedNodes, visitedEdges);
  return std::tuple{nodes, sources, targets};
};

// Reached only through the box lookup, which refuses a box whose alive flag is false. A second
// kill on the same handle therefore stops at the lookup, and the message prints once per graph.
constexpr auto kKill = [](GraphBoxC& box) {
  box.Release();
  std::cout << "Deleting graph" << std::endl;
};

constexpr ScriptFamilyE kAction = ScriptFamilyE::kAction;
constexpr ScriptFamilyE kGetter = ScriptFamilyE::kGetter;

// Each bound row first resolves its kind from the leading argument(s). It then reads the listed
// argument types in order and calls the lambda or member with the resolved graph or box.
// CppCreateGraph is a plain body that reads no arguments.
constexpr ScriptFunctionRowC kFunctions[] = {
    {"CppCreateGraph", CreateGraph, ScriptFamilyE::kNoFailure, "", "graph GraphMt",
     "Makes an empty directed graph and answers its handle (`GraphMt`); free it with "
     "`CppKillGraph`."},
    {"LuaGetGraphNodesWithInDegreeN",
     ComponentGetterDefaults<kGraphKind, kNodesWithInDegree, unsigned int>, kGetter,
     "graph GraphMt, n unsigned", "ids table",
     "Answers the ids of the nodes with exactly `n` incoming edges, as a {list}."},
    {"CppAddGraphNode", ComponentActionDefaults<kGraphKind, kAddNode, unsigned int>, kAction,
     "graph GraphMt, id unsigned", "", "Adds node `id` to the graph."},
    {"CppAddGraphEdge", ComponentActionDefaults<kGraphKind, kAddEdge, unsigned int, unsigned int>,
     kAction, "graph GraphMt, from unsigned, to unsigned", "",
     "Adds the edge from node `from` to node `to`."},
    {"CppGraphCompare",
     ComponentGetterValues<kGraphBoxKind, kCompare, UserDataArgC<GraphBoxLookup>>, kGetter,
     "a GraphMt, b GraphMt", "equal boolean",
     "Answers whether the two graphs have the same nodes and edges.", "GraphCompare"},
    {"CppRemoveGraphEdge",
     ComponentActionDefaults<kGraphKind, kRemoveEdge, unsigned int, unsigned int>, kAction,
     "graph GraphMt, from unsigned, to unsigned", "", "Removes the edge from `from` to `to`."},
    {"CppGetGraphNodeAdj", ComponentGetterDefaults<kGraphKind, kNodeAdjacent, unsigned int>,
     kGetter, "graph GraphMt, id unsigned", "ids table",
     "Answers the nodes that `id`'s edges lead to, as a {list}."},
    {"CppGetGraphNodeConnect", ComponentGetterDefaults<kGraphKind, kNodeConnected, unsigned int>,
     kGetter, "graph GraphMt, id unsigned", "ids table",
     "Answers `id` and every node reachable from it, in breadth-first order, as a {list}."},
    {"CppGetGraphHasEdge",
     ComponentGetterDefaults<kGraphKind, &ScriptGraphC::HasEdge, unsigned int, unsigned int>,
     kGetter, "graph GraphMt, from unsigned, to unsigned", "exists boolean",
     "Answers whether the edge from `from` to `to` exists."},
    {"CppGraphBFS", ComponentGetterDefaults<kGraphKind, kBreadthFirst, unsigned int>, kGetter,
     "graph GraphMt, start unsigned", "nodes table, sources table, targets table",
     "Searches breadth-first from `start`; answers the nodes in visiting order, then the edges "
     "walked as {parallel lists} of sources and targets."},
    {"CppGraphClear", ComponentAction<kGraphKind, &ScriptGraphC::Clear>, kAction, "graph GraphMt",
     "", "Removes every node and edge of the graph.", "LuaAddGraphNode"},
    {"CppKillGraph", ComponentAction<kGraphBoxKind, kKill>, kAction, "graph GraphMt", "",
     "Frees the graph; the handle must not be used after.", "LuaAddGraphNode"},
};

}  // namespace

// This library has only native functions; its wrapper list is empty.
const ScriptLibraryC kGraphLibrary = {
    "graph",
    "RegisterGraphLibrary",
    kFunctions,
    {},
    "Directed graphs of unsigned node ids, for scripts: a graph is a userdata handle with the "
    "metatable `GraphMt`, built node by edge and searched breadth-first. Free it with "
    "`CppKillGraph`."};
