local g = CppCreateGraph()
expect("adjacent of a missing node", pack(CppGetGraphNodeAdj(g, 1)), {{}})
expect("edge before its nodes", pack(CppAddGraphEdge(g, 1, 2)), {})
expect("no such edge", pack(CppGetGraphHasEdge(g, 1, 2)), {false})
for id = 1, 3 do expect("add node", pack(CppAddGraphNode(g, id)), {}) end
CppAddGraphEdge(g, 1, 1)
expect("loop refused", pack(CppGetGraphHasEdge(g, 1, 1)), {false})
CppAddGraphEdge(g, 1, 2)
expect_set("in-degree 0", LuaGetGraphNodesWithInDegreeN(g, 0), {1, 3})
expect_set("in-degree 1", LuaGetGraphNodesWithInDegreeN(g, 1), {2})

CppAddGraphEdge(g, 1, 3)
CppAddGraphEdge(g, 2, 3)
local nodes, from, to = CppGraphBFS(g, 1)
expect("search starts at start", nodes[1], 1)
expect_set("search reaches all", nodes, {1, 2, 3})
local edges = {}
for k = 1, #from do edges[k] = from[k] .. ">" .. to[k] end
expect("edge lists match", #from, #to)
expect_set("each edge once", edges, {"1>2", "1>3", "2>3"})
local connected = CppGetGraphNodeConnect(g, 2)
expect("connected starts with id", connected[1], 2)
expect_set("connected", connected, {2, 3})
expect_set("adjacent", CppGetGraphNodeAdj(g, 1), {2, 3})

expect("remove missing edge", pack(CppRemoveGraphEdge(g, 3, 1)), {0})
expect("remove edge", pack(CppRemoveGraphEdge(g, 2, 3)), {})
expect_set("in-degree after removal", LuaGetGraphNodesWithInDegreeN(g, 1), {2, 3})

local h = CppCreateGraph()
for id = 1, 3 do CppAddGraphNode(h, id) end
CppAddGraphEdge(h, 1, 2)
CppAddGraphEdge(h, 1, 3)
expect("compare itself", pack(CppGraphCompare(g, g)), {true})
expect("compare equal", pack(CppGraphCompare(g, h)), {true})
CppAddGraphNode(h, 4)
expect("compare different", pack(CppGraphCompare(g, h)), {false})

expect("clear", pack(CppGraphClear(g)), {})
expect("cleared", #LuaGetGraphNodesWithInDegreeN(g, 0), 0)
CppAddGraphNode(g, 1)
CppAddGraphNode(g, 2)
CppAddGraphEdge(g, 1, 2)
expect("rebuilt after clear", pack(CppGetGraphHasEdge(g, 1, 2)), {true})

-- A released graph is refused like a missing one, a second kill included.
expect("kill", pack(CppKillGraph(g)), {})
expect("kill again", pack(CppKillGraph(g)), {0})
expect("add to killed", pack(CppAddGraphNode(g, 5)), {0})
expect("query killed", pack(CppGetGraphHasEdge(g, 1, 2)), {})
expect("compare killed", pack(CppGraphCompare(g, h)), {})
expect("compare with a killed one", pack(CppGraphCompare(h, g)), {})

-- Only graphs are graphs.
local c = CppCreateCurve(0, 0, 1, 1, 2, 0, 2)
expect("curve as graph", pack(CppAddGraphNode(c, 1)), {0})
expect("compare with a curve", pack(CppGraphCompare(h, c)), {})
expect("file as graph", pack(CppGraphBFS(io.stdout, 1)), {})
expect("number as graph", pack(CppGraphClear(7)), {0})
-- A wrong value in front stays on top, so the graph read behind it fails too.
if checked then expect("wrong id type", pack(CppAddGraphEdge(h, {}, 2)), {0}) end
CppKillGraph(h)
