-- The module's map helper in a running area: a small map drawn as the editor writes it
-- (Maps/small.tmx, written by the test) loads centred on the origin, its objects and properties
-- are found, markers become the game's things through a table of constructors and through a
-- callback, a ground map is made over its extent, and unloading leaves nothing of it.
-- Checks print "vp check failed: "; the run ends with "vp map done".

local vp = require("vorpane")

local checks = dofile("Scripts/module_check.lua")
local check = checks.check

local function near(a, b) return type(a) == "number" and math.abs(a - b) < 1e-4 end

local kKinds = {"actors", "objects", "sprites", "bodies", "lightObjects", "navOccluders"}
-- What an entity of the test has; its event component goes in the next frame's event phase.
local kEntityKinds = {"actors", "objects", "sprites", "bodies", "lights", "lightObjects",
                      "navOccluders", "events"}
local before
local frames = 0

function OnLoad()
  check(vp.load_map == vp.map.load, "vp.load_map")
  before = VpGetComponentCounts(vp.env)
  -- 20 x 10 tiles of 16 pixels at 16 a unit: 20 x 10 units, centred.
  local level = vp.load_map("Maps\\small.tmx", {scale = 16, nav = "bodies"})
  check(level ~= nil, "the map loaded")
  if not level then return end
  local left, bottom, right, top = level:bounds()
  check(near(left, -10) and near(bottom, -5) and near(right, 10) and near(top, 5),
        string.format("bounds %s %s %s %s", left, bottom, right, top))
  check(level.info.bodies == 1 and level.info.navOccluders == 1, "bodies " .. level.info.bodies)
  -- An isometric map is centred and bounded by the diamond the editor draws: 96 x 48 pixels.
  local diamond = vp.load_map("Maps\\diamond.tmx", {scale = 16})
  check(diamond ~= nil, "the diamond loaded")
  if diamond then
    local l, b, r, t = diamond:bounds()
    check(near(l, -3) and near(b, -1.5) and near(r, 3) and near(t, 1.5),
          string.format("diamond bounds %s %s %s %s", l, b, r, t))
    diamond:unload()
  end
  -- With the defaults a light the module makes (its depths -30 to 5) reaches every layer, and
  -- the game's sprites (at z 0) stand in front of them all.
  for _, l in ipairs(level.layers) do
    check(l.depth <= 5 and l.lastDepth >= -30 and l.z > 0 and l.lastZ > 0,
          string.format("layer %s at depths %d to %d, z %g to %g", l.name, l.depth, l.lastDepth,
                        l.z, l.lastZ))
  end

  -- Looking up: by name, by type, by layer, by a function; properties of the map, a layer and
  -- an object, with a fallback.
  local exit = level:find("exit")
  check(exit and exit.type == "door" and near(exit.cx, 8) and near(exit.cy, -3),
        "exit at " .. tostring(exit and exit.cx) .. " " .. tostring(exit and exit.cy))
  check(level:find(3) == exit, "find by id")
  check(level:find("nobody") == nil, "find a missing name")
  check(#level:objects_of("coin") == 2, "coins " .. #level:objects_of("coin"))
  check(#level:objects_of{layer = "markers", shape = "point"} == 3, "points on markers")
  check(#level:objects_of(function(o) return o.cx > 0 end) == 2, "objects right of the middle")
  check(level:property("gravity") == -9.5, "map property " .. tostring(level:property("gravity")))
  check(level:property("music", level:layer("markers")) == "calm", "layer property")
  check(level:property("bodyType", level:find("floor")) == "static", "object property")
  check(level:property("missing", nil, 7) == 7, "fallback")
  check(level:layer("none") == nil, "missing layer")

  -- Markers through constructors keyed by type (first) or name; the coin with a picture loses
  -- it, the game's own coin standing in its place.
  local spritesBefore = VpGetComponentCounts(vp.env).sprites
  local made, count = level:spawn({
    hero = function(o, m) return {x = o.cx, y = o.cy, map = m} end,
    coin = function(o) return "coin " .. o.id end,
    exit = function() return "by name" end,
  }, {remove = true})
  check(count == 4, "spawned " .. count)
  local hero = level:objects_of("hero")[1]
  check(made[hero.id] and near(made[hero.id].x, -8) and near(made[hero.id].y, -4) and
        made[hero.id].map == level, "hero made at its marker")
  check(made[exit.id] == "by name", "a type with no constructor, then the name: " .. tostring(made[exit.id]))
  check(VpGetComponentCounts(vp.env).sprites == spritesBefore - 1, "the coin's picture went")
  -- A callback sees every object with a type or a name.
  local seen = {}
  local _, all = level:spawn(function(o) seen[#seen + 1] = o.name ~= "" and o.name or o.type end)
  check(all == 6, "callback saw " .. all .. ": " .. table.concat(seen, " "))

  -- A spawner whose entity has an agent, run before the agent's ground map exists, raises an
  -- error naming the map at the game's line; nothing of the entity stays (its components, its
  -- listing). Once ground_nav has made the map, the same spawner makes it.
  local walker = {hero = function(o)
    return vp.entity{x = o.cx, y = o.cy + 1, body = {shape = "box", w = 1, h = 1},
                     sprite = {image = "Scripts\\Temp_Resources\\white.png", play = true},
                     shadow = true, nav = "block", light = {range = 2}, event = {radius = 1},
                     contacts = true, agent = "small"}
  end}
  local unmade = VpGetComponentCounts(vp.env)
  local ok, message = pcall(level.spawn, level, walker)
  message = tostring(message)
  check(not ok and message:find('^[^\n]*Area_Sample%.lua:%d+: vorpane: [^\n]*ground map "small"'),
        "no map for the agent: " .. message)
  local counts = VpGetComponentCounts(vp.env)
  for _, kind in ipairs(kKinds) do
    check(counts[kind] == unmade[kind], kind .. " left " .. counts[kind] .. " of " .. unmade[kind])
  end
  check(next(vp.entities()) == nil, "the refused entity is listed")

  -- A ground map over the map's extent, built from its floor.
  level:ground_nav("small")
  check(VpIsNavRemapping(vp.env) == false, "the first build runs at once")
  local walkers = level:spawn(walker)
  local walking = walkers[hero.id]
  check(walking ~= nil and walking:alive() and
        type(CppPushNavRequest(vp.env, walking.act, walking.ob, -8, -4, 5, -4)) ==
        "userdata", "the agent made once its map exists")
  if walking then walking:destroy() end

  level:unload()
  level:unload() -- a second unload does nothing
  local after = VpGetComponentCounts(vp.env)
  for _, kind in ipairs(kKinds) do
    check(after[kind] == before[kind], kind .. " left " .. after[kind] .. " of " .. before[kind])
  end
  check(vp.load_map("Maps\\missing.tmx") == nil, "a missing map answers nil")
end

function UpdateCamera(dt) end

-- Two frames on, the event components of the refused and the destroyed entity are gone too.
function UpdateArea(dt)
  frames = frames + 1
  if frames < 3 then return end
  local after = VpGetComponentCounts(vp.env)
  for _, kind in ipairs(kEntityKinds) do
    check(after[kind] == before[kind], kind .. " left " .. after[kind] .. " of " .. before[kind])
  end
  PrintLn("vp map done, " .. checks.failed .. " failed")
  CppGlobalShutdownHACK()
end
