-- Run in the area before its own script. The engine does not name the area for its scripts:
-- this one-area game is area 0.
envIndex = 0

-- What the recipe checks on itself: each failed check is kept, and Finish prints the verdict
-- once and ends the run at the end of the frame.
local failures = {}
local finished = false

function Check(ok, what)
  if not ok then failures[#failures + 1] = what end
end

function Finish()
  if finished then return end
  finished = true
  if #failures == 0 then
    PrintLn("RECIPE PASSED")
  else
    PrintLn("RECIPE FAILED: " .. table.concat(failures, "; "))
  end
  CppGlobalShutdownHACK()
end

function UpdateCamera(dt)
end

-- Reading back the frame. A script cannot read the window's pixels: the recipe's test
-- (tests/app/recipes_test.cpp) does, when the script prints which boxes of window pixels (left,
-- top, right, bottom; origin top left) it wants. The test writes each box's mean colour and its
-- brightest pixel ({r, g, b}, 0 to 255) to ReadBack.txt, which WaitForReadBack hands to `done`.
-- Run by hand, nothing answers: after 10 seconds `done` gets nil and the frame checks are skipped.
local pending

function ReadBack(boxes, done)
  -- The test answers only the latest request: asking again before the answer came would drop
  -- the earlier request's checks without a word.
  if pending then
    Check(false, "a read-back was asked for before the one before it answered")
    Finish()
    return
  end
  for name, b in pairs(boxes) do
    PrintLn(string.format("RECIPE READ BACK %s %d %d %d %d", name, b[1], b[2], b[3], b[4]))
  end
  PrintLn("RECIPE READ BACK NOW")
  pending = {done = done, waited = 0}
end

-- Call every frame while a read-back may be pending.
function WaitForReadBack(dt)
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
function Near(c, r, g, b)
  return c ~= nil and math.abs(c[1] - r) <= 40 and math.abs(c[2] - g) <= 40 and
         math.abs(c[3] - b) <= 40
end

function Show(c)
  return c and string.format("%d %d %d", c[1], c[2], c[3]) or "nothing"
end
