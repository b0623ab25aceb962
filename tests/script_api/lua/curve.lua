-- y = -x^2 + 2x, travelled from x = 0 to x = 2 in 2 time units.
local c = CppCreateCurve(0, 0, 1, 1, 2, 0, 2)
local samples = {{0, 0, 0}, {1, 1, 1}, {2, 2, 0}, {3, 3, -3}, {-1, -1, -3}}
for _, s in ipairs(samples) do
  expect("t = " .. s[1], pack(CppGetCurvePosAtTime(c, s[1])), {s[2], s[3]})
end
expect("kill returns nothing", pack(CppKillCurve(c)), {})
expect("killed curve still samples", pack(CppGetCurvePosAtTime(c, 1)), {1, 1})
expect("one metatable", getmetatable(c) == getmetatable(CppCreateCurve(0, 0, 1, 1, 2, 0, 2)),
       true)

-- Faulty points still make a curve.
expect("not distinct", type(CppCreateCurve(0, 0, 0, 1, 2, 0, 1)), "userdata")
local outOfOrder = CppCreateCurve(0, 0, 3, 1, 2, 0, 1)
expect("out of order through a", pack(CppGetCurvePosAtTime(outOfOrder, 0)), {0, 0})
expect("out of order through c", pack(CppGetCurvePosAtTime(outOfOrder, 1)), {2, 0})
expect("no arguments", type(CppCreateCurve()), "userdata")

-- Only curves are curves.
expect("nil curve", pack(CppGetCurvePosAtTime(nil, 1)), {0})
expect("nil kill", pack(CppKillCurve(nil)), {0})
local g = CppCreateGraph()
expect("graph as curve", pack(CppGetCurvePosAtTime(g, 1)), {0})
expect("file as curve", pack(CppKillCurve(io.stdout)), {0})
CppKillGraph(g)
