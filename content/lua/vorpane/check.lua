-- vorpane.check: a game that checks itself. Checks are kept, the verdict is printed once and the
-- run ends; a test running the game reads the verdict from its output. A script cannot read the
-- window's pixels or press keys, so it prints what it wants and the test answers through the X
-- server (tests/app/recipes_test.cpp is such a test; docs/lua-module.md gives the protocol).
--
--   local check = require("vorpane.check")
--   check.check(y < 1.3, "the crate rests on the ground: " .. y)
--   check.finish()
--
-- One table a Lua state: the failures and the pending read-back belong to the area that
-- required the module.

local check = {}

local failures = {}
local finished = false

-- Keeps `what` when `ok` is false.
function check.check(ok, what)
  if not ok then failures[#failures + 1] = what end
end

-- Prints the verdict once and ends the run at the end of the frame.
function check.finish()
  if finished then return end
  finished = true
  if #failures == 0 then
    PrintLn("RECIPE PASSED")
  else
    PrintLn("RECIPE FAILED: " .. table.concat(failures, "; "))
  end
  CppGlobalShutdownHACK()
end

-- Reading back the frame: the script prints which boxes of window pixels (left, top, right,
-- bottom; origin top left) it wants; the test writes each box's mean colour and its brightest
-- pixel ({r, g, b}, 0 to 255) to ReadBack.txt, which wait_for_read_back hands to `done`. Run by
-- hand, nothing answers: after 10 seconds `done` gets nil and the frame checks are skipped.
local pending

function check.read_back(boxes, done)
  -- The test answers only the latest request: asking again before the answer came would drop
  -- the earlier request's checks without a word.
  if pending then
    check.check(false, "a read-back was asked for before the one before it answered")
    check.finish()
    return
  end
  for name, b in pairs(boxes) do
    PrintLn(string.format("RECIPE READ BACK %s %d %d %d %d", name, b[1], b[2], b[3], b[4]))
  end
  PrintLn("RECIPE READ BACK NOW")
  pending = {done = done, waited = 0}
end

-- Call every frame while a read-back may be pending.
function check.wait_for_read_back(dt)
  if not pending then return end
  local file = io.open("ReadBack.txt")
  if not file then
    pending.waited = pending.waited + dt
    if pending.waited < 10 then return end
    PrintLn("nothing read the frame back (run by hand?): its checks are skipped")
  end
  local results
  if file then
    results = {}
    for line in file:lines() do
      local name, r, g, b, br, bg, bb = line:match("^(%S+) (%d+) (%d+) (%d+) (%d+) (%d+) (%d+)$")
      if name then
        results[name] = {mean = {tonumber(r), tonumber(g), tonumber(b)},
                         bright = {tonumber(br), tonumber(bg), tonumber(bb)}}
      end
    end
    file:close()
    os.remove("ReadBack.txt")
  end
  local done = pending.done
  pending = nil
  done(results)
end

-- Whether colour c ({r, g, b}, 0 to 255) is within 40 of (r, g, b) in every channel.
function check.near(c, r, g, b)
  return c ~= nil and math.abs(c[1] - r) <= 40 and math.abs(c[2] - g) <= 40 and
         math.abs(c[3] - b) <= 40
end

function check.show(c)
  return c and string.format("%d %d %d", c[1], c[2], c[3]) or "nothing"
end

-- Keys and clicks from the test: it taps the named X keys ("Right", "space", "F1") or clicks the
-- left button at a window pixel, and repeats that every 2 seconds until the script prints its
-- next line. Run by hand, press them yourself.
function check.press(keys)
  PrintLn("RECIPE PRESS " .. keys)
end

function check.click(x, y)
  PrintLn(string.format("RECIPE CLICK %d %d", x, y))
end

-- Defines the functions as globals under the names a build script's areas call them by (Check,
-- Finish, ReadBack, WaitForReadBack, Near, Show, Press, Click), in `env` or the global table.
function check.install(env)
  env = env or _G
  env.Check, env.Finish, env.Near, env.Show = check.check, check.finish, check.near, check.show
  env.ReadBack, env.WaitForReadBack = check.read_back, check.wait_for_read_back
  env.Press, env.Click = check.press, check.click
  return check
end

return check
