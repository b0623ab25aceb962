// Directed id graphs held by scripts. The graph lives inside its userdata; "CppKillGraph" runs
// its destructor in place and marks it released, so a released graph is refused like a missing
// one. A graph the script drops without killing it is destroyed by the collector, so its
// storage is not lost until the process ends.

#include <iostream>
#include <new>
#include <unordered_set>
#include <vector>

#include "foundation/graph.h"
#include "foundation/graph_search.h"
#include "foundation/streams.h"
#include "host/error_line.h"
#include "script_api/manifest.h"

namespace {

using ScriptGraphC = GraphC<unsigned int, unsigned int>;
using IdList = std::vector<unsigned int>;

struct GraphBoxC {
  ScriptGraphC graph;
  bool alive = true;

  void Release() {
    if (!alive) return;
    graph.~ScriptGraphC();
    alive = false;
  }
};

void ReleaseGraph(void* box) { static_cast<GraphBoxC*>(box)->Release(); }

}  // namespace

constexpr ScriptUserDataKindC kGraphUserData = MakeScriptUserDataKind<GraphBoxC>(
    "GraphMt", "ERROR: failed to get user graph in: ", ReleaseGraph);

namespace {

GraphBoxC* PopGraphBox(lua_State* state, const char* label) {
  auto* box = PopScriptUserData<GraphBoxC>(state, kGraphUserData, label);
  if (box == nullptr || box->alive) return box;
  WriteErrorLine(kGraphUserData.failure, label);
  return nullptr;
}

ScriptGraphC* PopGraph(lua_State* state, const char* label) {
  GraphBoxC* box = PopGraphBox(state, label);
  return box == nullptr ? nullptr : &box->graph;
}

int CreateGraph(lua_State* state, const char*) {
  new (NewScriptUserData(state, kGraphUserData)) GraphBoxC();
  std::cout << "HACK: be sure to call the destructor on the graph" << std::endl;
  return 1;
}

int NodesWithInDegree(lua_State* state, const char* label) {
  unsigned int n = 0;
  ReadArgs(state, label, n);
  const ScriptGraphC* graph = PopGraph(state, label);
  if (graph == nullptr) return kScriptFailure;
  IdList ids;
  ScriptGraphC::GetNodesWithInDegree(ids, *graph, n);
  return Push(state, ids);
}

int AddNode(lua_State* state, const char* label) {
  unsigned int id = 0;
  ReadArgs(state, label, id);
  ScriptGraphC* graph = PopGraph(state, label);
  if (graph != nullptr) graph->InsertNode(id, id);
  return ActionResult(graph != nullptr);
}

int AddEdge(lua_State* state, const char* label) {
  unsigned int from = 0;
  unsigned int to = 0;
  ReadArgs(state, label, from, to);
  ScriptGraphC* graph = PopGraph(state, label);
  if (graph != nullptr) graph->AddEdge(from, to, 1u);
  return ActionResult(graph != nullptr);
}

int Compare(lua_State* state, const char* label) {
  GraphBoxC* b = PopGraphBox(state, label);
  GraphBoxC* a = PopGraphBox(state, label);
  if (a == nullptr || b == nullptr) return kScriptFailure;
  WriteErrorLine(a == b ? "1" : "0");
  return Push(state, CompareGraphs(a->graph, b->graph));
}

int RemoveEdge(lua_State* state, const char* label) {
  unsigned int from = 0;
  unsigned int to = 0;
  ReadArgs(state, label, from, to);
  ScriptGraphC* graph = PopGraph(state, label);
  if (graph == nullptr) return kScriptFailure;
  if (graph->RemoveEdge(from, to)) return 0;
  WriteErrorLine("ERROR: cout not remove edge from Lua graph (no edge existed): ", from, " --> ",
                 to);
  return kScriptFailure;
}

int NodeAdjacent(lua_State* state, const char* label) {
  unsigned int id = 0;
  ReadArgs(state, label, id);
  const ScriptGraphC* graph = PopGraph(state, label);
  if (graph == nullptr) return kScriptFailure;
  IdList ids;
  graph->GetAdjacentNodes(id, ids);
  return Push(state, ids);
}

int NodeConnected(lua_State* state, const char* label) {
  unsigned int id = 0;
  ReadArgs(state, label, id);
  ScriptGraphC* graph = PopGraph(state, label);
  if (graph == nullptr) return kScriptFailure;
  IdList ids;
  GraphGetConnectedNodes(*graph, id, ids);
  return Push(state, ids);
}

int HasEdge(lua_State* state, const char* label) {
  unsigned int from = 0;
  unsigned int to = 0;
  ReadArgs(state, label, from, to);
  const ScriptGraphC* graph = PopGraph(state, label);
  if (graph == nullptr) return kScriptFailure;
  return Push(state, graph->HasEdge(from, to));
}

int BreadthFirst(lua_State* state, const char* label) {
  unsigned int start = 0;
  ReadArgs(state, label, start);
  ScriptGraphC* graph = PopGraph(state, label);
  if (graph == nullptr) return kScriptFailure;
  IdList nodes, sources, targets;
  std::unordered_set<unsigned int> visitedNodes;
  EdgeKeySet visitedEdges;
  GraphBFS(*graph, start, BfsNodeListC<unsigned int, unsigned int>{nodes},
           BfsEdgeListC{sources, targets}, visitedNodes, visitedEdges);
  return Push(state, nodes, sources, targets);
}

int Clear(lua_State* state, const char* label) {
  ScriptGraphC* graph = PopGraph(state, label);
  if (graph != nullptr) graph->Clear();
  return ActionResult(graph != nullptr);
}

int Kill(lua_State* state, const char* label) {
  GraphBoxC* box = PopGraphBox(state, label);
  if (box == nullptr) return kScriptFailure;
  box->Release();
  std::cout << "Deleting graph" << std::endl;
  return 0;
}

constexpr ScriptFamilyE kAction = ScriptFamilyE::kAction;
constexpr ScriptFamilyE kGetter = ScriptFamilyE::kGetter;

constexpr ScriptFunctionRowC kFunctions[] = {
    {"CppCreateGraph", CreateGraph, ScriptFamilyE::kNoFailure, "", "graph GraphMt",
     "Makes an empty directed graph and answers its handle (`GraphMt`); free it with "
     "`CppKillGraph`."},
    {"LuaGetGraphNodesWithInDegreeN", NodesWithInDegree, kGetter, "graph GraphMt, n unsigned",
     "ids table", "Answers the ids of the nodes with exactly `n` incoming edges, as a {list}."},
    {"CppAddGraphNode", AddNode, kAction, "graph GraphMt, id unsigned", "",
     "Adds node `id` to the graph."},
    {"CppAddGraphEdge", AddEdge, kAction, "graph GraphMt, from unsigned, to unsigned", "",
     "Adds the edge from node `from` to node `to`."},
    {"CppGraphCompare", Compare, kGetter, "a GraphMt, b GraphMt", "equal boolean",
     "Answers whether the two graphs have the same nodes and edges.", "GraphCompare"},
    {"CppRemoveGraphEdge", RemoveEdge, kAction, "graph GraphMt, from unsigned, to unsigned", "",
     "Removes the edge from `from` to `to`."},
    {"CppGetGraphNodeAdj", NodeAdjacent, kGetter, "graph GraphMt, id unsigned", "ids table",
     "Answers the nodes that `id`'s edges lead to, as a {list}."},
    {"CppGetGraphNodeConnect", NodeConnected, kGetter, "graph GraphMt, id unsigned", "ids table",
     "Answers `id` and every node reachable from it, in breadth-first order, as a {list}."},
    {"CppGetGraphHasEdge", HasEdge, kGetter, "graph GraphMt, from unsigned, to unsigned",
     "exists boolean", "Answers whether the edge from `from` to `to` exists."},
    {"CppGraphBFS", BreadthFirst, kGetter, "graph GraphMt, start unsigned",
     "nodes table, sources table, targets table",
     "Searches breadth-first from `start`; answers the nodes in visiting order, then the edges "
     "walked as {parallel lists} of sources and targets."},
    {"CppGraphClear", Clear, kAction, "graph GraphMt", "",
     "Removes every node and edge of the graph.", "LuaAddGraphNode"},
    {"CppKillGraph", Kill, kAction, "graph GraphMt", "",
     "Frees the graph; the handle must not be used after.", "LuaAddGraphNode"},
};

}  // namespace

const ScriptLibraryC kGraphLibrary = {
    "graph",
    "RegisterGraphLibrary",
    kFunctions,
    {},
    "Directed graphs of unsigned node ids, for scripts: a graph is a userdata handle with the "
    "metatable `GraphMt`, built node by edge and searched breadth-first. Free it with "
    "`CppKillGraph`."};
