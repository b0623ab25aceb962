-- The agent goes with its object; the script's path handle still holds the path.
expect("object released", pack(CppReleaseObject(env, walker, body)), {})
expect("no agent to ask", pack(CppNavAgentZoneQuery(env, walker, body, 10, 1)), {0})
expect("the path outlives its agent", pack(CppGetNavPathFound(jump)), {true})
local x, y = CppGetNavPathPosAtTime(jump, 6)
expect("and still answers its track", math.abs(x - 6) < 1e-3 and math.abs(y - 2) < 1e-3, true)
-- Forgotten without a kill: the collector lets go of the handle's share.
jump = nil
collectgarbage()
