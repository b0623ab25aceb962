-- Simulation proxies: two for one pair count the edge twice; the engine lists no proxies.
local a = CppCreateActor(env, "")
local b = CppCreateActor(env, "")
local first = CppCreateSimProxy(env, b, env, a, "ProxyMt")
local second = CppCreateSimProxy(env, b, env, a, "ProxyMt")
expect("a userdata", type(first), "userdata")
expect("with the metatable named", getmetatable(first) == debug.getregistry().ProxyMt, true)
expect("a depends on b", pack(CppGetActorDependencies(env, a)), {{b}})
expect("b depends on nothing", pack(CppGetActorDependencies(env, b)), {})
expect("kill one", pack(CppKillSimProxy(env, first)), {})
expect("still one edge", pack(CppGetActorDependencies(env, a)), {{b}})
CppKillSimProxy(env, second)
expect("no edge", pack(CppGetActorDependencies(env, a)), {})

expect("a number is no proxy", pack(CppKillSimProxy(env, 5)), {0})
expect("nor a foreign userdata", pack(CppKillSimProxy(env, io.stdout)), {0})
expect("missing actor", pack(CppCreateSimProxy(env, 99, env, a, "ProxyMt")), {})
expect("no area", pack(CppGetActorDependencies(49, a)), {0})

-- A proxy whose actor is gone changes nothing and says nothing.
local c = CppCreateActor(env, "")
gone = CppCreateSimProxy(env, c, env, a, "ProxyMt")
CppReleaseActor(env, c)
