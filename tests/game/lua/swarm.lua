-- A swarm of 20 bugs made and bound by its script, each starting somewhere in the disc with a
-- target drawn there too. Set by the test: envIndex, swarm (its objects 1 to 20 show the bugs).
local lib = lib_SwarmCpp
math.randomseed(3)

expect("new radius", pack(lib.CppGetRadius(envIndex, swarm)), {7})
expect("centre", pack(lib.CppSetPosition(envIndex, swarm, 10, 5)), {})
expect("GetPosition", pack(lib.CppGetPosition(envIndex, swarm)), {10, 5})
for i = 1, 20 do
  local bug = lib.CppCreateBug(envIndex, swarm)
  expect("bug index", bug, i - 1)
  lib.CppSetBugObIndex(envIndex, swarm, bug, i)
  local a, r = math.random() * 2 * math.pi, math.random() * 6
  lib.CppSetBugPos(envIndex, swarm, bug, 10 + r * math.cos(a), 5 + r * math.sin(a))
  a, r = math.random() * 2 * math.pi, math.random() * 6
  lib.CppSetBugTarget(envIndex, swarm, bug, 10 + r * math.cos(a), 5 + r * math.sin(a))
end
expect("new bug velocity", pack(lib.CppGetBugVel(envIndex, swarm, 19)), {0, 0})
expect("bug 20 does not exist", pack(lib.CppGetBugPos(envIndex, swarm, 20)), {0, 0})
expect("nor bug -1", pack(lib.CppSetBugPos(envIndex, swarm, -1, 1, 1)), {})
