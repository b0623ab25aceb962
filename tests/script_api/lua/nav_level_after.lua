-- After one frame of the navigation worker: both requests were searched within its budget.
expect("processed", pack(CppGetNavPathIsProcessed(jump)), {true})
expect("found", pack(CppGetNavPathFound(jump)), {true})
-- Time is distance along the track: 4 walked, 4 along the jump, 4 walked on the platform.
expect("length", pack(CppGetNavPathMaxTime(jump)), {12})
local track = {
  {"start", 0, 0, 0},
  {"walking", 2, 2, 0},
  {"at the jump's top", 6, 6, 2},
  {"landed", 8, 8, 0},
  {"at the end", 12, 12, 0},
  {"beyond the end", 100, 12, 0},
  {"before the start", -1, 0, 0},
  {"at no time", 0/0, 0, 0},
}
for _, row in ipairs(track) do
  local x, y = CppGetNavPathPosAtTime(jump, row[2])
  expect(row[1] .. " x", math.abs(x - row[3]) < 1e-3, true)
  expect(row[1] .. " y", math.abs(y - row[4]) < 1e-3, true)
end

expect("unreachable is processed", pack(CppGetNavPathIsProcessed(unreachable)), {true})
expect("unreachable is not found", pack(CppGetNavPathFound(unreachable)), {false})
expect("unreachable has no length", pack(CppGetNavPathMaxTime(unreachable)), {0})
expect("an empty path answers the origin", pack(CppGetNavPathPosAtTime(unreachable, 1)), {0, 0})

-- Cleaned up, the path leaves its agent at the next request pass; the script's handle still
-- answers, and once killed answers nothing.
expect("clean-up", pack(CppCleanupPath(unreachable)), {})
expect("kill", pack(CppKillNavItr(unreachable)), {})
expect("killed path has no answers", pack(CppGetNavPathFound(unreachable)), {})
expect("killed twice", pack(CppKillNavItr(unreachable)), {0})
expect("cleaned after kill", pack(CppCleanupPath(unreachable)), {0})

-- Other userdata are refused, never read as a path.
expect("a graph is no path", pack(CppGetNavPathMaxTime(CppCreateGraph())), {})
expect("a file is no path", pack(CppKillNavItr(io.stdout)), {0})
expect("nothing at all", pack(CppGetNavPathPosAtTime()), {})
