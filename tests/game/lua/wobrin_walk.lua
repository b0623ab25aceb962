-- The character's walk as its scripts run it: request a path, wait until it is processed, set up
-- the iterator, then every frame advance it, place the character at it and let the sprite follow,
-- until the iterator passes the end; then clean the path up. Set by the test: envIndex, wobrin.
-- The ground graph is a straight walk from (0, 0) to (8, 0), nodes 10 to 14 two units apart.
local lib = lib_WobrinCpp
local function call(name, ...) return pack(lib["Cpp" .. name](envIndex, wobrin, ...)) end

-- Nothing requested yet: every path and iterator query answers its neutral value.
expect("no request", call("GetHasPathRequest"), {false})
expect("processed without a path", call("GetPathIsProcessed"), {false})
expect("max time without a path", call("GetPathMaxTime"), {0})
expect("end without a path", call("GetPathEndPos"), {0, 0})
expect("iterator position before any", call("GetPathItrPos"), {0, 0})
expect("before end without iterator", call("GetPathItrBeforeEnd"), {false})
expect("node ids without iterator", call("GetPathItrNodeIds"), {0, 0})
expect("edge type", call("GetPathItrEdgeType"), {0})

expect("moods start at 0", pack(call("GetFear")[1], call("GetHunger")[1]), {0, 0})
call("SetFear", 0.5); call("SetHunger", 0.25); call("SetSadness", 2); call("SetFatigue", -1)
expect("moods", pack(call("GetFear")[1], call("GetHunger")[1], call("GetSadness")[1],
                     call("GetFatigue")[1]), {0.5, 0.25, 2, -1})
call("SetNavGoal", 8, 0)
expect("goal", call("GetNavGoal"), {8, 0})

call("SetSpriteOffset", 0, 1)
expect("sprite offset", call("GetSpriteOffset"), {0, 1})
call("SetFrameSmoothing", 2)
expect("RequestPath", call("RequestPath", 0, 0, 8, 0), {})
expect("requested", call("GetHasPathRequest"), {true})
expect("not processed at once", call("GetPathIsProcessed"), {false})
expect("not found yet", call("GetPathWasFound"), {false})
expect("no end yet", call("GetPathEndPos"), {0, 0})

state = "waiting"
waited = 0
walked = 0
function UpdateArea(dt)
  if state == "waiting" then
    waited = waited + 1
    if call("GetPathIsProcessed")[1] then
      expect("found", call("GetPathWasFound"), {true})
      expect("max time", call("GetPathMaxTime"), {8})
      expect("end", call("GetPathEndPos"), {8, 0})
      call("SetupGroundIterator")
      expect("starts at the first node", call("GetPathItrPos"), {0, 0})
      expect("first edge", call("GetPathItrNodeIds"), {10, 11})
      expect("time 0", call("GetPathItrCurrentTime"), {0})
      expect("look-ahead", call("GetPathItrFuturePos", 3), {3, 0})
      expect("look-ahead does not move it", call("GetPathItrCurrentTime"), {0})
      expect("walk edge", call("GetPathItrEdgeIsJump"), {false})
      state = "walking"
    end
  elseif state == "walking" then
    walked = walked + 1
    call("IncrimentPathItr", dt * 4)
    local at = call("GetPathItrPos")
    expect("future 0 is now", call("GetPathItrFuturePos", 0), {at[1], at[2]})
    call("SetPosition", at[1], at[2])
    call("PositionSpriteUpdate")
    if not call("GetPathItrBeforeEnd")[1] then
      expect("at the end", at, {8, 0})
      expect("last edge", call("GetPathItrNodeIds"), {14, 14})
      call("CleanupPath")
      expect("cleaned up", call("GetHasPathRequest"), {false})
      expect("no iterator after clean-up", call("GetPathItrCurrentTime"), {0})
      state = "done"
    end
  else
    call("PositionSpriteUpdate")
  end
end
