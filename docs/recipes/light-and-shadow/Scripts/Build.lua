-- Run in the area before its own script. The engine does not name the area for its scripts:
-- this one-area game is area 0.
envIndex = 0

-- What the recipe checks on itself: each failed check is kept, and Finish prints the verdict
-- and ends the run.
local failures = {}

function Check(ok, what)
  if not ok then failures[#failures + 1] = what end
end

function Finish()
  if #failures == 0 then
    PrintLn("RECIPE PASSED")
  else
    PrintLn("RECIPE FAILED: " .. table.concat(failures, "; "))
  end
  CppGlobalShutdownHACK()
end

function UpdateCamera(dt)
end
