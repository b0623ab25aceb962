-- A pickup where the player starts: a sensor and a box that overlap from the moment the area's
-- script loads, so their pair begins in the area's first physics step, which runs before the
-- first UpdateArea. Its first contact reaches the script once, in the first frame, by the flat
-- read and by the module's on_contact, as a pickup entered later does. Checks print
-- "vp check failed: "; the run ends with "vp first contact done".

local vp = require("vorpane")
local envIndex = vp.env

local checks = dofile("Scripts/module_check.lua")
local check = checks.check

local frame = 0
local picked = {}   -- pickup name -> frames its on_contact ran
local firsts = {}   -- frames whose flat read of the start pickup held a first contact
local counts = {}   -- the start pickup's records, by frame

local function Pickup(name, x, y)
  return vp.entity{name = name, x = x, y = y,
                   body = {shape = "circle", radius = 0.5, static = true, sensor = true},
                   on_contact = function(self, other, info)
                     local list = picked[name] or {}
                     list[#list + 1] = frame
                     picked[name] = list
                   end}
end

vp.entity{x = 0, y = -0.5, body = {shape = "box", w = 30, h = 1, static = true}}
local start = Pickup("start", -3, 1.2)
local player = vp.entity{x = -3, y = 1, body = {shape = "box", w = 1, h = 2, mass = 1}}
Pickup("later", 3, 1.2)
local faller = vp.entity{x = 3, y = 6, body = {shape = "box", w = 1, h = 2, mass = 1}}

function OnLoad() end
function UpdateCamera(dt) end

function UpdateArea(dt)
  frame = frame + 1
  -- The flat read first: the module reads the same queue, and reading empties nothing.
  local events = CppGetCollisionEventsFromZorvel(envIndex, start.act, start.ob)
  if type(events) == "table" then
    counts[frame] = events.numEvents
    for i = 1, events.numEvents do
      local e = events[i]
      if e.isFirstContact then
        check(e.actIndex == player.act, "the start pickup's first contact names the player")
        if firsts[#firsts] ~= frame then firsts[#firsts + 1] = frame end
      end
    end
  else
    counts[frame] = 0
  end
  vp.update(1 / 60)
  if frame == 120 then
    check(table.concat(firsts, " ") == "1",
          "first contacts of the start pickup in frames: " .. table.concat(firsts, " "))
    check(table.concat(picked.start or {}, " ") == "1",
          "the start pickup's on_contact ran in frames: " .. table.concat(picked.start or {}, " "))
    check(picked.later ~= nil and #picked.later == 1 and picked.later[1] > 1,
          "the later pickup's on_contact ran in frames: " .. table.concat(picked.later or {}, " "))
    -- The first frame holds the last step's records after the first contacts of the one before;
    -- from then on a frame holds the last step's alone, as many as the touch has points (until
    -- the player has been still for a second and sleeps).
    check(counts[2] > 0 and counts[1] > counts[2],
          "records of the first two frames: " .. counts[1] .. " " .. counts[2])
    for f = 3, 30 do
      if counts[f] ~= counts[2] then
        check(false, "frame " .. f .. " has " .. counts[f] .. " records, frame 2 " .. counts[2])
        break
      end
    end
    PrintLn("vp first contact done, " .. checks.failed .. " failed")
    CppGlobalShutdownHACK()
  end
end
