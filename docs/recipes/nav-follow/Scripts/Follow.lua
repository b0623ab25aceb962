-- A creature that follows the player over crates that fall and come to rest.
--
-- The floor is a navigation occluder from the start; each crate is a falling body whose
-- occluder is put in place and the map remapped once the crate has come to rest. The remap
-- runs away from the frame; paths being walked are searched again from where the creature
-- stands, and its time along the path goes on, so it just keeps walking.
--
-- The player here walks back and forth on its own; read the keys instead in a game. After 15
-- seconds the recipe checks that the crates rest and the creature climbed over one; the player
-- then stops, and the run ends once the creature is near it.

local frames = 0
local highest = -math.huge -- the highest the creature has stood
local kWalkSpeed = 4.0 -- world units a second along the path
local kAskEvery = 0.5 -- seconds between looks at where the player is
local kMoved = 1.5 -- how far the player must have gone from the path's goal for a new path

local function Occluder(act, ob, width, height, x, y)
  CppCreateNavOccZorvel(envIndex, act, ob)
  CppNavOccAddBox(envIndex, act, ob, width, height)
  CppSetNavOccPosition(envIndex, act, ob, x, y)
end

-- ---- the level ---------------------------------------------------------------------------------

local level = CppCreateActor(envIndex, "")
local floor = CppCreateObject(envIndex, level)
CppCreateStaticCollisionZorvel(envIndex, level, floor, 0, -1, 0, 0, 0)
CppAddBoxToCollision(envIndex, level, floor, 40, 2, 0, 0.9)
CppEnableCollision(envIndex, level, floor)
Occluder(level, floor, 40, 2, 0, -1)
CppNavOccEnable(envIndex, level, floor)

-- Crates fall from where they are made; their occluders wait until they rest.
local crates = {}
local function DropCrate(x, y)
  local ob = CppCreateObject(envIndex, level)
  CppCreateCollisionZorvel(envIndex, level, ob, x, y, 0, 1, 1e9) -- a huge moment: no tumbling
  CppAddBoxToCollision(envIndex, level, ob, 1.2, 1.2, 0, 0.9)
  CppEnableCollision(envIndex, level, ob)
  Occluder(level, ob, 1.2, 1.2, x, y)
  crates[#crates + 1] = {ob = ob, still = 0, resting = false}
end

local function UpdateCrates()
  for _, crate in ipairs(crates) do
    local vx, vy = CppGetVelocityCollision(envIndex, level, crate.ob)
    local moving = vx == nil or math.abs(vx) + math.abs(vy) > 0.05
    crate.still = moving and 0 or crate.still + 1
    if crate.resting and moving then
      crate.resting = false -- knocked loose: off the map until it rests again
      CppNavOccDisable(envIndex, level, crate.ob)
      VpRemapGroundNavMap(envIndex, "ground")
    elseif not crate.resting and crate.still >= 10 then
      crate.resting = true
      local x, y = CppGetPositionCollision(envIndex, level, crate.ob)
      CppSetNavOccPosition(envIndex, level, crate.ob, x, y)
      CppNavOccEnable(envIndex, level, crate.ob)
      VpRemapGroundNavMap(envIndex, "ground")
      PrintLn(string.format("follow: a crate came to rest at %.2f %.2f", x, y))
    end
  end
end

-- ---- the player and the creature ---------------------------------------------------------------

local player = {act = CppCreateActor(envIndex, ""), x = 8, y = 0, dir = -1}
player.ob = CppCreateObject(envIndex, player.act)

local creature = {act = CppCreateActor(envIndex, ""), x = -12, y = 0, wait = 0}
creature.ob = CppCreateObject(envIndex, creature.act)
CppCreateNavAgentZorvel(envIndex, creature.act, creature.ob, "ground")
CppSetObjectPosition(envIndex, creature.act, creature.ob, creature.x, creature.y)

local function MovePlayer(dt)
  player.x = player.x + player.dir * 2.5 * dt
  if player.x < -14 or player.x > 14 then player.dir = -player.dir end
  CppSetObjectPosition(envIndex, player.act, player.ob, player.x, player.y)
end

local function DropPath(path)
  CppCleanupPath(path)
  CppKillNavItr(path)
end

local function AskForPath()
  creature.asked = CppPushNavRequest(envIndex, creature.act, creature.ob, creature.x, creature.y,
                                     player.x, player.y)
  creature.goal = player.x
end

-- The time along the path nearest the creature: a new path starts at the ground node nearest
-- it, which may lie a little behind or ahead.
local function TimeNearest(path, x, y)
  local best, bestTime = math.huge, 0
  for t = 0, CppGetNavPathMaxTime(path), 0.1 do
    local px, py = CppGetNavPathPosAtTime(path, t)
    local d = (px - x) ^ 2 + (py - y) ^ 2
    if d < best then best, bestTime = d, t end
  end
  return bestTime
end

local function MoveCreature(dt)
  creature.wait = creature.wait - dt
  -- A search under way is never replaced: on a slow machine a new one every half second might
  -- never end, and the creature would stand still.
  if creature.wait <= 0 and not creature.asked then
    creature.wait = kAskEvery
    if not creature.path or math.abs(player.x - creature.goal) > kMoved then AskForPath() end
  end
  -- A new path takes over once it is found; until then the creature walks the one it has.
  local asked = creature.asked
  if asked and CppGetNavPathIsProcessed(asked) then
    creature.asked = nil
    if CppGetNavPathFound(asked) then
      if creature.path then DropPath(creature.path) end
      creature.path, creature.t = asked, TimeNearest(asked, creature.x, creature.y)
    else
      DropPath(asked) -- asked again soon
    end
  end
  local path = creature.path
  if not path then return end
  -- The path's time goes on across remaps: keep adding to it.
  creature.t = math.min(creature.t + kWalkSpeed * dt, CppGetNavPathMaxTime(path))
  creature.x, creature.y = CppGetNavPathPosAtTime(path, creature.t)
  -- A remap searches again from the object's position: keep it where the creature is.
  CppSetObjectPosition(envIndex, creature.act, creature.ob, creature.x, creature.y)
  highest = math.max(highest, creature.y)
end

-- ---- what the engine calls ---------------------------------------------------------------------

function OnLoad()
  DropCrate(-6, 6)
  DropCrate(2, 9)
  DropCrate(2.3, 14)
end

function UpdateCamera(dt)
end

-- How long the creature has, once the player stops, to come within reach: a path search runs
-- away from the frames, so on a loaded machine it takes more of them.
local kCatchUpFrames = 1800

function UpdateArea(dt)
  frames = frames + 1
  UpdateCrates()
  if frames <= 900 then MovePlayer(dt) end
  MoveCreature(dt)
  if frames % 60 == 0 then
    PrintLn(string.format("follow: creature at %.2f %.2f, player at %.2f %.2f", creature.x,
                          creature.y, player.x, player.y))
  end
  if frames == 900 then
    local resting = 0
    for _, crate in ipairs(crates) do resting = resting + (crate.resting and 1 or 0) end
    Check(resting == #crates, resting .. " of " .. #crates .. " crates came to rest")
    Check(highest > 1.5, "the creature climbed a crate: it stood at most " .. highest .. " up")
  end
  -- The player stands still from here on; the creature must reach it.
  local near = math.abs(creature.x - player.x) < 5
  if frames >= 900 and (near or frames == 900 + kCatchUpFrames) then
    Check(near, "the creature keeps up: " .. creature.x .. " against the player's " .. player.x)
    Finish()
  end
end
