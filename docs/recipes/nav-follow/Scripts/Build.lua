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
