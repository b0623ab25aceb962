-- The module tests' check: a failed check prints "vp check failed: " and what failed, and is
-- counted for the run's last line. The tests copy this file beside the area script as
-- Scripts/module_check.lua.

local checks = {failed = 0}

function checks.check(ok, what)
  if not ok then
    checks.failed = checks.failed + 1
    PrintLn("vp check failed: " .. what)
  end
end

return checks
