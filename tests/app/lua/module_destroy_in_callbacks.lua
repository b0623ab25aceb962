-- Callbacks that destroy entities, their own included, and make new ones, in the middle of the
-- module's dispatch. Three sensor gems overlap the player, listed before it: the first gem picks
-- itself up and leaves a spark, the second takes the third with it; an entity gone gets no
-- further call, and the spark listens from the next frame. Each frame steps the physics first,
-- as the engine does, and hands out events before vp.update, as the engine does before
-- UpdateArea.

-- The keys pressed in a frame go in `pressed` (the test's stand-in for the input driver).
local vp = require("vorpane")
local calls = {}
local function Note(text) calls[#calls + 1] = text end
local function Name(e) return e.name or "body" end
local function Frame(events)
  StepPhysics(vp.env, 1)
  for _, e in ipairs(events or {}) do vp.pass_events(e.act, {1, e.ob, 2, e.ob}) end
  expect("the frame runs to its end", pcall(vp.update, 1 / 60), true)
  local noted = table.concat(calls, ", ")
  calls = {}
  return noted
end

-- The gems share a group, so they touch the player (and the ear, below) only.
local function Gem(name, on_contact)
  return vp.entity{name = name, x = 0, y = 0, on_contact = on_contact,
                   body = {shape = "box", w = 1, h = 1, mass = 1, sensor = true, group = 1}}
end

local spark
local gem1 = Gem("gem1", function(self, other)
  Note("gem1 touches " .. Name(other))
  self:destroy()
  spark = Gem("spark", function(s, o) Note("spark touches " .. Name(o)) end)
end)
local gem3
local gem2 = Gem("gem2", function(self, other)
  Note("gem2 touches " .. Name(other))
  gem3:destroy()
end)
gem3 = Gem("gem3", function(self, other) Note("gem3 touches " .. Name(other)) end)
local gem4 = Gem("gem4", function(self, other) Note("gem4 touches " .. Name(other)) end)
local player = vp.entity{name = "player", x = 0, y = 0,
                         body = {shape = "box", w = 1, h = 1, mass = 1},
                         on_contact = function(self, other)
                           Note("player touches " .. Name(other))
                         end}
function vp.on_contact(a, b) Note("pair " .. Name(a) .. " " .. Name(b)) end
-- An entity that destroys itself (and the fourth gem) on its first event hears no more of the
-- list, and vp.on_event is not called with it. Its body is named in the gems' contacts, which
-- the frame reads after it is gone: they are not reported.
local ear = vp.entity{name = "ear", x = 0, y = 0, body = {shape = "box", w = 1, h = 1, group = 2},
                      on_event = function(self, payload)
  Note("ear hears " .. payload)
  self:destroy()
  gem4:destroy()
end}
function vp.on_event(e, payload) Note("vp hears " .. Name(e) .. " " .. payload) end

expect("the first frame", Frame({ear}),
       "ear hears 1, gem1 touches player, gem2 touches player, player touches gem2, " ..
       "pair gem2 player")
expect("gone", pack(gem1:alive(), gem2:alive(), gem3:alive(), gem4:alive(), ear:alive(),
                    spark and spark:alive()), {false, true, false, false, false, true})
vp.on_contact, vp.on_event = nil, nil
expect("the spark made in a callback listens from the next frame", Frame(),
       "spark touches player, player touches spark")

-- A binding that destroys the player, makes an entity and binds again: the new binding waits for
-- the next press, on_key_pressed still runs, and the contacts the frame read before the player
-- went are not reported.
vp.bind("space", function()
  Note("bound")
  player:destroy()
  vp.entity{name = "new"}
  vp.bind("space", function() Note("bound later") end)
end)
function vp.on_key_pressed(key) Note("pressed " .. key) end
pressed = {vp.keys.code("space")}
expect("the first press", Frame(), "bound, pressed space")
pressed = {vp.keys.code("space")}
expect("the second press", Frame(), "bound, bound later, pressed space")
expect("the player is gone", player:alive(), false)
