-- The vorpane module on an actor the game makes its objects on (what a native class's actor
-- needs): objects made from tables share the actor and its clips, stand where they were put, a
-- rogue body stays where it is put, the objects' destroy leaves them to the actor and the
-- actor's destroy leaves nothing behind. Entity positions read through VpGetEntityPosition, which
-- takes any value without raising. Checks print "vp check failed: "; the run ends with
-- "vp actor done".

local vp = require("vorpane")
local env = vp.env
local media = os.getenv("VORPANE_TEST_MEDIA")

local checks = dofile("Scripts/module_check.lua")
local check = checks.check

local kKinds = {"actors", "objects", "sprites", "bodies", "lights", "lightObjects", "events"}
local frame = 0
local before, group, bug, stone, plain

local function Near(x, y, ex, ey) return math.abs(x - ex) + math.abs(y - ey) < 1e-4 end

function OnLoad()
  before = VpGetComponentCounts(env)
  group = vp.actor()
  local sheet = media .. "/bug.sps"
  bug = group:object{x = 2, y = 3, sprite = {sheet = sheet, clip = "fly", play = true},
                     light = {range = 2}, event = {radius = 1}}
  local twin = group:object{x = 4, y = 3, sprite = {sheet = sheet, clip = "fly"}}
  stone = group:object{x = -1, y = 1, shadow = true,
                       body = {shape = "circle", radius = 0.5, dy = 0.25, rogue = true}}
  local made = VpGetComponentCounts(env)
  local grew = {actors = 1, objects = 3, sprites = 2, bodies = 1, lights = 1, lightObjects = 1,
                events = 1}
  for _, kind in ipairs(kKinds) do
    check(made[kind] == before[kind] + grew[kind],
          kind .. " made " .. made[kind] .. " from " .. before[kind])
  end
  check(bug.act == group.act and twin.act == group.act and stone.act == group.act and
        bug.ob ~= twin.ob and twin.ob ~= stone.ob, "objects share the actor")
  -- Each object's components stand where the object was put.
  local at = VpGetZorvelPositions(env, bug.act, bug.ob)
  for _, kind in ipairs({"sprite", "light", "event"}) do
    check(at[kind] and Near(at[kind][1], at[kind][2], 2, 3), kind .. " of the object placed")
  end
  -- A borrowed or actor-owned object is never the module's to release.
  bug:destroy()
  check(VpGetComponentCounts(env).objects == made.objects, "object released by its destroy")
  -- The sprite's own clip again is no change; a new clip of its sheet loads and plays.
  bug:set_clip("fly")
  bug:set_clip("fly", sheet)
  -- Positions: the object's, or the body's; VpGetEntityPosition is the method itself.
  local x, y = bug:position()
  check(Near(x, y, 2, 3), "object position " .. tostring(x) .. " " .. tostring(y))
  x, y = stone:position()
  check(Near(x, y, -1, 1), "body position " .. tostring(x) .. " " .. tostring(y))
  check(bug.position == VpGetEntityPosition, "position is the engine function")
  plain = vp.entity{x = 5, y = 6}
  x, y = VpGetEntityPosition(plain)
  check(Near(x, y, 5, 6), "entity position")
  -- What is not an entity, or a released one, is refused without raising. (A table whose
  -- entries are no numbers reads as the flat functions read such arguments.)
  for _, bad in ipairs({"x", 3, {env, 123456, 0}}) do
    local ok, n = pcall(function(v) return select("#", VpGetEntityPosition(v)) end, bad)
    check(ok and n == 0, "VpGetEntityPosition refuses " .. tostring(bad))
  end
  -- A table of keys binds each; an unknown name raises before any is bound.
  local ok = pcall(vp.bind, {f9 = function() end})
  check(ok, "bind a table")
  local bad, message = pcall(vp.bind, {nosuchkey = function() end})
  check(not bad and tostring(message):find("unknown key name") ~= nil, "bind an unknown key")
end

function UpdateCamera(dt) end

function UpdateArea(dt)
  frame = frame + 1
  vp.update(1 / 60)
  if frame == 60 then
    -- A rogue body collides but is never moved by the solver: it has not fallen.
    local x, y = stone:position()
    check(Near(x, y, -1, 1), "rogue body moved to " .. tostring(x) .. " " .. tostring(y))
    vp.pause_sprites()
    group:destroy()
    plain:destroy()
  elseif frame == 62 then
    local after = VpGetComponentCounts(env)
    for _, kind in ipairs(kKinds) do
      check(after[kind] == before[kind], kind .. " left " .. after[kind] .. " of " .. before[kind])
    end
    PrintLn("vp actor done, " .. checks.failed .. " failed")
    CppGlobalShutdownHACK()
  end
end
