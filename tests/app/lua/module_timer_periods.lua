-- vp.every refuses a period too small to move the clock at any time of a run's first 2^22
-- seconds (48 days), wherever the clock stands when it is armed, naming the call at the caller's
-- line; periods a game uses run for days; a period that stops moving the clock past those days
-- (a tiny one as the clock passes 2^23) stops its timer instead of calling it for ever in one frame.

local vp = require("vorpane")

-- Each refusal names the call and the line that made it, as an error of the game's own.
local function ExpectRefusals(cases)
  for _, case in ipairs(cases) do
    local line = debug.getinfo(1, "l").currentline + 1
    local ok, message = pcall(function() local timer = vp.every(case[1], print) return timer end)
    if ok then message:cancel() end
    expect("every(" .. tostring(case[1]) .. ") at " .. vp.time() .. ": " .. tostring(message),
           ok == false and message:find(":" .. line .. ": vorpane: every", 1, true) ~= nil and
           message:find(case[2], 1, true) ~= nil, true)
  end
end

-- At 0, as in OnLoad, a tiny period moves the clock from where it first fires, yet the first
-- frame would call it some 2^52 times on its way to the frame's time.
ExpectRefusals({{1e-300, "too small to advance the clock at 4194304 seconds"},
                {1e-320, "too small to advance the clock at 4194304 seconds"},
                {4e-10, "too small to advance the clock at 4194304 seconds"},
                {0, "needs a period above 0"}, {"1", "needs a period above 0"},
                {0 / 0, "needs a period above 0"}})
vp.every(1e-9, print):cancel()  -- still moves the clock at 2^22 seconds

-- Three days into a run, a frame's period still runs on time.
vp.update(3 * 86400)
local ticks = 0
local frames = vp.every(1 / 60, function() ticks = ticks + 1 end)
for _ = 1, 60 do vp.update(1 / 60) end
expect("ticks in the second after three days", ticks, 60)
frames:cancel()
ExpectRefusals({{1e-300, "too small to advance the clock at 4194304 seconds"}})

-- Past 2^22 seconds a period is judged where it first fires; the clock then outgrows it.
vp.update(2 ^ 23 - 2 ^ -29 - vp.time())
expect("the clock just short of 2^23", vp.time(), 2 ^ 23 - 2 ^ -29)
ExpectRefusals({{1e-300, "too small to advance the clock at 8388607.9999999981 seconds"}})
local calls = 0
vp.every(1.5e-16 * 2 ^ 22, function() calls = calls + 1 end)
vp.update(0.1)
expect("called until the clock reached 2^23", calls, 2)
