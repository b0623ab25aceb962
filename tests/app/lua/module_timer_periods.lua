-- vp.every refuses a period too small to move the clock from where the timer would first fire,
-- naming the call at the caller's line; a period that stops moving the clock later (a tiny one
-- as the clock passes 2) stops its timer instead of calling it for ever in one frame.

local vp = require("vorpane")

vp.update(2 - 2 ^ -51)
local calls = 0
vp.every(1.5e-16, function() calls = calls + 1 end)
vp.update(0.1)
expect("called until the clock reached 2", calls, 2)

-- Each refusal names the call and the line that made it, as an error of the game's own.
for _, case in ipairs({{1e-300, "too small to advance the clock at 2.0999999999999996 seconds"},
                       {1e-17, "too small to advance the clock"}, {0, "needs a period above 0"},
                       {"1", "needs a period above 0"}, {0 / 0, "needs a period above 0"}}) do
  local line = debug.getinfo(1, "l").currentline + 1
  local ok, message = pcall(function() local timer = vp.every(case[1], print) return timer end)
  if ok then message:cancel() end
  expect("every(" .. tostring(case[1]) .. "): " .. tostring(message), ok == false and
         message:find(":" .. line .. ": vorpane: every", 1, true) ~= nil and
         message:find(case[2], 1, true) ~= nil, true)
end
