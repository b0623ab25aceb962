-- The second demo level: the sticker-knight sandbox that ships with the Tiled editor, loaded as
-- a map (VpLoadTiledMap), lit at dusk by a sun of our own. Its ground pieces are static bodies as
-- the map marks them, and light and navigation occluders as we ask; the wanderer starts at the
-- map's hero marker and walks to the far end over the ground map made from those shapes, by way
-- of two floating platforms, jumping where the ground steps up and down.
--
-- Run it with VORPANE_DEMO_AREA=Areas\Sandbox.lua; VORPANE_SAMPLE_FRAMES=N ends the run after N
-- frames, ESC ends it too. With VORPANE_DEMO_TEST set the level steps a fixed 1/30 s a frame
-- (a test's machine draws slowly) and reports what a test checks: counts by kind, and every
-- frame whether the wanderer stands inside a body.

local env = envIndex
local limit = tonumber(os.getenv("VORPANE_SAMPLE_FRAMES") or "")
local testRun = (os.getenv("VORPANE_DEMO_TEST") or "") ~= ""
local fixedStep = testRun and 1 / 30 or nil
local mapPath = "/usr/share/doc/tiled/examples/sticker-knight/map/sandbox.tmx.gz"
-- The map's 2528 x 1440 pixels, 79 x 45 units, centred on the origin.
local kLeft, kTop, kPixelsPerUnit = -39.5, 22.5, 32
local kWalkSpeed = 4.5
local kNavMap = "sandbox"
local frames = 0

sandbox = {} -- what a test reads

-- ---- the map -----------------------------------------------------------------------------------

-- The map's bodies as world rectangles {left, bottom, right, top} (its ground objects are all
-- unturned tiles and rectangles), for the test's check that the wanderer never stands in one.
local function BodyBoxes(objects)
  local boxes = {}
  for _, o in ipairs(objects) do
    if o.properties.bodyType == "static" and o.rotation == 0 then
      local bottom = o.shape == "tile" and o.y or o.y - o.height
      boxes[#boxes + 1] = {o.x, bottom, o.x + o.width, bottom + o.height}
    end
  end
  return boxes
end

local function LoadMap()
  -- Its ground is marked for bodies only: every body also casts shadows and blocks the way.
  local map, act = VpLoadTiledMap(env, mapPath, kLeft, kTop, kPixelsPerUnit,
                                  {hide = {"bounds"}, light = "bodies", nav = "bodies"})
  if map == nil then return false end
  sandbox.map, sandbox.act = map, act
  sandbox.objects = VpGetTiledMapObjects(map)
  for _, layer in ipairs(VpGetTiledMapLayers(map)) do
    if layer.name == "game" then sandbox.gameLayer = layer end
  end
  for _, o in ipairs(sandbox.objects) do
    if o.type == "hero" then sandbox.start = {o.x + o.width / 2, o.y} end
  end
  sandbox.boxes = BodyBoxes(sandbox.objects)
  -- The ground map over the map's extent alone: cells of half a unit, jumps of 7.5 units.
  local info = VpGetTiledMapInfo(map)
  VpCreateGroundNavMap(env, kNavMap, 0.5, info.left, info.top - info.heightInUnits,
                       info.left + info.widthInUnits, info.top, 7.5)
  VpRemapGroundNavMap(env, kNavMap)
  return true
end

local function BuildSun()
  CppSetAmbientColor(env, 0.35, 0.3, 0.4)
  -- The map's sun picture stands in the parallax layer, left of the tower.
  local act = CppCreateActor(env, "")
  local sun = CppCreateObject(env, act)
  CppCreateLightZorvel(env, act, sun, 0, 0, 0)
  CppSetLightPosition(env, act, sun, -32, 10)
  CppSetLightRange(env, act, sun, 70)
  CppSetLightColor(env, act, sun, 1.0, 0.85, 0.6)
  CppSetShadowOpacity(env, act, sun, 0.8)
  CppSetLightSourceRadius(env, act, sun, 0.5)
end

-- ---- the wanderer ------------------------------------------------------------------------------

-- The game's wanderer, as in the first level: his ground agent asks the sandbox's map for paths
-- and he walks their iterators; he stands among the map's "game" layer, in front of the ground
-- and behind what the "above" layer draws.
local hero = {state = "idle", jumps = 0, goals = {}}

local function BuildHero(x, y)
  local w = NewNativeActor("WobrinCpp")
  hero.w, hero.x, hero.y = w, x, y
  local act = w.actorIndex
  hero.act = act
  hero.walk = CppCreateClipHandle(env, act, "Media\\wobrin.sps", "walk")
  hero.jump = CppCreateClipHandle(env, act, "Media\\wobrin.sps", "jump")
  hero.idle = CppCreateClipHandle(env, act, "Media\\wobrin.sps", "idle")
  local ob = CppCreateObject(env, act)
  hero.ob, hero.clip = ob, hero.idle
  CppCreateSpriteZorvel(env, act, ob)
  CppSetSpriteClip(env, act, ob, hero.idle)
  CppSetSpritePosition(env, act, ob, x, y)
  local layer = sandbox.gameLayer
  if layer then
    CppSetSpriteDepth(env, act, ob, layer.lastDepth)
    CppSetZSprite(env, act, ob, layer.lastZ - 1e-4)
  end
  -- his second object is his feet, as the game's wanderer has them
  local feet = CppCreateObject(env, act)
  for _, part in ipairs({ob, feet}) do
    CppCreateCollisionZorvel(env, act, part, x, y, 0, 1, 1)
    CppAddCircleToCollision(env, act, part, 0.7, 0, 0.5, 0, part == ob and 1.6 or 0.4)
    CppEnableCollisionAsRouge(env, act, part)
  end
  CppCreateNavAgentZorvel(env, act, ob, kNavMap)
  w:SetFrameSmoothing(5)
  w:SetPosition(x, y)
end

local function SetHeroClip(clip)
  if hero.clip ~= clip then
    hero.clip = clip
    CppSetSpriteClip(env, hero.act, hero.ob, clip)
    CppPlaySprite(env, hero.act, hero.ob)
  end
end

local function GoTo(x, y)
  local w = hero.w
  if w:GetHasPathRequest() then w:CleanupPath() end
  w:SetNavGoal(x, y)
  w:RequestPath(hero.x, hero.y, x, y)
  hero.state = "searching"
end

-- Walks the path found, one leg of the tour after another.
local function UpdateHero(dt)
  local w = hero.w
  if hero.state == "idle" and #hero.goals > 0 then
    local goal = table.remove(hero.goals, 1)
    GoTo(goal[1], goal[2])
  end
  if hero.state == "searching" and w:GetPathIsProcessed() then
    if w:GetPathWasFound() then
      w:SetupGroundIterator()
      hero.state = "walking"
    else
      PrintLn("sandbox: no path to the next goal")
      w:CleanupPath()
      hero.state, hero.goals = "idle", {}
    end
  elseif hero.state == "walking" then
    w:IncrimentPathItr(dt * kWalkSpeed)
    local x, y = w:GetPathItrPos()
    local jumping = w:GetPathItrEdgeIsJump()
    if jumping then
      local from, to = w:GetPathItrNodeIds()
      local edge = from .. ">" .. to
      if hero.lastJump ~= edge then hero.jumps, hero.lastJump = hero.jumps + 1, edge end
    end
    if x ~= hero.x then CppSetSpriteHorizontalFlip(env, hero.act, hero.ob, x < hero.x) end
    SetHeroClip(jumping and hero.jump or hero.walk)
    hero.x, hero.y = x, y
    w:SetPosition(x, y)
    if not w:GetPathItrBeforeEnd() then
      hero.x, hero.y = w:GetPathEndPos()
      w:SetPosition(hero.x, hero.y)
      w:CleanupPath()
      hero.state = "idle"
      if #hero.goals == 0 then
        PrintLn(string.format("sandbox wanderer reached %.2f %.2f after %d jumps in %d frames",
                              hero.x, hero.y, hero.jumps, frames))
      end
    end
  end
  if hero.state ~= "walking" then SetHeroClip(hero.idle) end
  w:PositionSpriteUpdate()
end

-- ---- the test's watch --------------------------------------------------------------------------

-- How deep the wanderer's feet stand in any body (0 when in none), and how far below the lowest
-- ground top he has been.
local watch = {deepest = 0, lowest = math.huge}

local function Watch()
  local x, y = hero.x, hero.y
  for _, b in ipairs(sandbox.boxes) do
    if x > b[1] and x < b[3] and y > b[2] and y < b[4] then
      watch.deepest = math.max(watch.deepest, math.min(b[4] - y, y - b[2], x - b[1], b[3] - x))
    end
  end
  watch.lowest = math.min(watch.lowest, y)
end

local function ReportCounts()
  local info = VpGetTiledMapInfo(sandbox.map)
  local sprites = 0
  for _, layer in ipairs(VpGetTiledMapLayers(sandbox.map)) do sprites = sprites + layer.sprites end
  PrintLn(string.format("sandbox counts: bodies %d lightOccluders %d navOccluders %d sprites %d " ..
                        "dynamicBodies %d", info.bodies, info.lightOccluders, info.navOccluders,
                        sprites, info.dynamicBodies))
end

-- Where each of the map's dynamic bodies (its push blocks) and its picture stand.
local function ReportBlocks()
  for _, o in ipairs(sandbox.objects) do
    if o.properties.bodyType == "dynamic" and o.obIndex then
      local at = VpGetZorvelPositions(env, sandbox.act, o.obIndex)
      PrintLn(string.format("sandbox block %d from %.3f %.3f body %.3f %.3f sprite %.3f %.3f", o.id,
                            o.x + o.width / 2, o.y + o.height / 2, at.body[1], at.body[2],
                            at.sprite[1], at.sprite[2]))
    end
  end
end

-- ---- the frame functions -----------------------------------------------------------------------

function OnLoad()
  if not LoadMap() then
    PrintLn("the sandbox map did not load")
    return
  end
  BuildSun()
  BuildHero(sandbox.start[1], sandbox.start[2])
  -- Up onto the lower floating platform, a step up onto the next, then down and on to the
  -- right-hand wall.
  local right = kLeft + 79 - 2
  hero.goals = {{-4.5, -4}, {0.5, -2}, {right, -8}}
  sandbox.hero = hero
  CppSetCameraZoomOut(env, 26)
  PrintLn(string.format("sandbox loaded, wanderer at %.2f, %.2f", sandbox.start[1], sandbox.start[2]))
  if testRun then ReportCounts() end
end

function UpdateCamera(dt)
  if hero.w then
    -- The camera follows him, kept within the map.
    local x = math.max(kLeft + 18, math.min(kLeft + 79 - 18, hero.x))
    CppSetCameraPosition(env, x, math.max(kTop - 45 + 12, math.min(kTop - 12, hero.y + 4)))
  end
end

function UpdateArea(dt)
  frames = frames + 1
  dt = fixedStep or dt
  if CppGetKeyClicked(env, 27) then CppGlobalShutdownHACK() end
  if hero.w then
    UpdateHero(dt)
    if testRun then Watch() end
  end
  local done = testRun and hero.w and hero.state == "idle" and #hero.goals == 0
  if (limit and frames >= limit) or done then
    if testRun then
      PrintLn(string.format("sandbox test: deepest %.3f lowest %.3f", watch.deepest, watch.lowest))
      ReportBlocks()
    end
    PrintLn("sandbox ran " .. frames .. " frames")
    CppGlobalShutdownHACK()
  end
end
