-- A proxy never passes for another kind of userdata, nor another kind for a proxy: the names of
-- the engine's own metatables are refused, and a userdata is taken back only by the tag the
-- engine wrote into it, whatever metatable it carries now.
CppCreateGraph()
local a = CppCreateActor(env, "")
local b = CppCreateActor(env, "")

-- The engine's kinds (made already or not yet) and the libraries' metatables are refused, and
-- nothing is made: no userdata, no dependency.
for _, name in ipairs({"GraphMt", "CurveMt", "NavPathRefMeta", "FILE*", "directory metatable",
                       "GraphMt\0tail"}) do
  local p = CppCreateSimProxy(env, b, env, a, name)
  expect("refused " .. name, p, nil)
  collectgarbage()
end
expect("no dependency", pack(CppGetActorDependencies(env, a)), {})

-- A proxy of its own name works, and is refused by the other kinds' functions.
local p = CppCreateSimProxy(env, b, env, a, "ProxyMt")
expect("proxy", type(p), "userdata")
expect("not a graph", pack(CppAddGraphNode(p, 1)), {0})
expect("not a path", pack(CppGetNavPathMaxTime(p)), {})
expect("not a curve", pack(CppGetCurvePosAtTime(p, 1)), {0})

-- Wearing the graph's metatable changes nothing: the graph functions and the graph finaliser
-- (run by hand, or by the collector) still refuse it, and it is still a proxy.
local g = CppCreateGraph()
local graphMeta = getmetatable(g)
debug.setmetatable(p, graphMeta)
expect("a graph's metatable does not make a graph", pack(CppAddGraphNode(p, 1)), {0})
graphMeta.__gc(p)
graphMeta.__gc(io.stdout)
graphMeta.__gc(5)
expect("still a proxy", pack(CppKillSimProxy(env, p)), {})
expect("a graph is no proxy", pack(CppKillSimProxy(env, g)), {0})

-- A graph finalised by hand is no graph any more, and the collector does not release it again.
expect("graph works", pack(CppAddGraphNode(g, 1)), {})
graphMeta.__gc(g)
expect("finalised graph refused", pack(CppAddGraphNode(g, 2)), {0})
p = nil
g = nil
collectgarbage()
collectgarbage()
