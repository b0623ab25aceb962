-- The demo level: a snowy clearing at dusk. Click the ground and the wanderer walks there,
-- jumping what stands in his way; torches flicker and throw shadows from the stone block and the
-- crate, bugs buzz, crystals glow, a hunter prowls the ledge, clouds drift, ferns bend as he
-- passes. Written on the vorpane module (docs/lua-module.md) beside the flat calls.
--
-- Keys: F1 collision bodies, F2 the wanderer's path, F3 lights, F4 events; ESC ends the run.
-- VORPANE_SAMPLE_FRAMES=N ends the run after N frames; with VORPANE_DEMO_TEST set the level
-- loads Scripts/Demo_Test.lua, which drives a test run.

local vp = require("vorpane")
local env = vp.env
local limit = tonumber(os.getenv("VORPANE_SAMPLE_FRAMES") or "")
local testRun = (os.getenv("VORPANE_DEMO_TEST") or "") ~= ""
local frames, time = 0, 0 -- level time; a test run advances it by a fixed step per frame
local fixedStep = testRun and 1 / 60 or nil
level = {} -- what the test script reads

-- ---- building blocks ---------------------------------------------------------------------------

local function NewActor() return (CppCreateActor(env, "")) end

local function NewSprite(act, clip, x, y, depth)
  local ob = CppCreateObject(env, act)
  CppCreateSpriteZorvel(env, act, ob)
  CppSetSpriteClip(env, act, ob, clip)
  CppSetSpritePosition(env, act, ob, x, y)
  CppSetSpriteDepth(env, act, ob, depth or 0)
  return ob
end

-- Sprites whose clips play, so that a frozen level can stop them.
local playing = {}

local function Play(act, ob)
  CppPlaySprite(env, act, ob)
  playing[#playing + 1] = {act, ob}
end

-- ---- the ground --------------------------------------------------------------------------------

-- Solid boxes {left, right, bottom, top}: the ground, the stone block the wanderer must jump,
-- the ledge the hunter prowls, the crate.
local solids = {
  {-16, 16, -10, 0},
  {-1, 1, 0, 2},
  {7, 13, 4.5, 5.5},
  {4, 5.5, 0, 1.5},
}

local function BuildGround(act)
  local top = CppCreateClipHandle(env, act, "Media\\ground.sps", "top")
  local fill = CppCreateClipHandle(env, act, "Media\\ground.sps", "fill")
  for x = -15, 15, 2 do
    NewSprite(act, top, x, -1, 2)
    for y = -3, -9, -2 do NewSprite(act, fill, x, y, 2) end
  end
  -- the stone block, the crate and the ledge
  for _, b in ipairs({{0, 1, top}, {4.75, 0.75, fill}, {8, 5, top}, {10, 5, top}, {12, 5, top}}) do
    local ob = NewSprite(act, b[3], b[1], b[2], 2)
    if b[1] == 4.75 then CppSetSpriteScale(env, act, ob, 0.75, 0.75) end
  end
  -- each solid's one box is its body, its navigation occluder and, above ground, its shadow
  for _, s in ipairs(solids) do
    local w, h = s[2] - s[1], s[4] - s[3]
    vp.entity{x = s[1] + w / 2, y = s[3] + h / 2, nav = "block", shadow = s[3] >= 0,
              body = {shape = "box", w = w, h = h, static = true, friction = 0.9}}
  end
  -- the "ground" navigation map is built from the occluders at the next remap
  CppRemapGroundSpaceHACK(env)
end

-- ---- the wanderer ------------------------------------------------------------------------------

-- The wanderer is the game's main character: a click asks his ground agent for a path, which the
-- navigation worker searches; once found he walks its iterator, jumping where its edges jump, and
-- his sprite follows the mean of his last positions.
local hero = {x = -9, y = 0, jumps = 0, clip = nil, state = "idle"}
local kWalkSpeed = 4.5

local function BuildHero()
  local w = NewNativeActor("WobrinCpp")
  hero.w = w
  local act = w.actorIndex
  hero.act = act
  hero.walk = CppCreateClipHandle(env, act, "Media\\wobrin.sps", "walk")
  hero.jump = CppCreateClipHandle(env, act, "Media\\wobrin.sps", "jump")
  hero.idle = CppCreateClipHandle(env, act, "Media\\wobrin.sps", "idle")
  hero.ob = NewSprite(act, hero.idle, hero.x, hero.y, 1)
  local feet = CppCreateObject(env, act)
  for _, ob in ipairs({hero.ob, feet}) do
    CppCreateCollisionZorvel(env, act, ob, hero.x, hero.y, 0, 1, 1)
    CppAddCircleToCollision(env, act, ob, 0.7, 0, 0.5, 0, ob == hero.ob and 1.6 or 0.4)
    CppEnableCollisionAsRouge(env, act, ob)
  end
  CppCreateEventZorvel(env, act, hero.ob, hero.x, hero.y + 1.5, 1.5)
  CppCreateSoundEmitZorvel(env, act, hero.ob)
  CppCreateNavAgentZorvel(env, act, hero.ob, "ground")
  hero.step = CppSoundEmitAddSound(env, act, "Media\\step.wav", false)
  hero.clip = hero.idle
  w:SetFrameSmoothing(5)
  w:SetPosition(hero.x, hero.y)
end

local function SetHeroClip(clip)
  if hero.clip ~= clip then
    hero.clip = clip
    CppSetSpriteClip(env, hero.act, hero.ob, clip)
    CppPlaySprite(env, hero.act, hero.ob)
  end
end

-- The rest of the path being walked, while its debug drawing is on.
local function DrawPath()
  local w, last = hero.w, nil
  for t = 0, w:GetPathMaxTime() - w:GetPathItrCurrentTime(), 0.25 do
    local x, y = w:GetPathItrFuturePos(t)
    if last then CppDebugDrawPushLine(env, last[1], last[2] + 0.1, x, y + 0.1, 1, 1, 0, 1) end
    last = {x, y}
  end
end

local function UpdateHero(dt)
  local w = hero.w
  if hero.state == "searching" and w:GetPathIsProcessed() then
    if w:GetPathWasFound() then
      w:SetupGroundIterator()
      hero.state, hero.jumps, hero.lastJump = "walking", 0, nil
    else
      PrintLn("demo no path to the clicked point")
      w:CleanupPath()
      hero.state = "idle"
    end
  elseif hero.state == "walking" then
    w:IncrimentPathItr(dt * kWalkSpeed)
    local x, y = w:GetPathItrPos()
    local jumping = w:GetPathItrEdgeIsJump()
    if jumping then
      local from, to = w:GetPathItrNodeIds()
      local edge = from .. ">" .. to
      if hero.lastJump ~= edge then hero.jumps, hero.lastJump = hero.jumps + 1, edge end
    elseif hero.lastJump and hero.step then
      CppSetSoundEmitPlaySound(env, hero.act, hero.ob, hero.step)
      hero.lastJump = nil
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
      PrintLn(string.format("demo wanderer reached %.2f %.2f after %d jumps", hero.x, hero.y,
                            hero.jumps))
    end
  end
  if hero.state ~= "walking" then SetHeroClip(hero.idle) end
  if vp.debug.flags.paths and hero.state == "walking" then DrawPath() end
  w:PositionSpriteUpdate()
end

-- Sends the wanderer to the ground under a clicked point.
function GoTo(x, y)
  if x < -15 or x > 15 then return end
  if hero.w:GetHasPathRequest() then hero.w:CleanupPath() end
  hero.w:SetNavGoal(x, y)
  hero.w:RequestPath(hero.x, hero.y, x, y)
  hero.state = "searching"
  PrintLn(string.format("demo wanderer goes to %.2f %.2f", x, y))
end

-- ---- torches -----------------------------------------------------------------------------------

-- A torch of the game: object 0 holds its light, which the torch flickers and lifts a little
-- every frame, object 1 the flame, which it keeps 4.5 units above object 0; object 2 is the pole.
local torches = {}
local kFlameAbove = 4.5

local function BuildTorch(x, lightY)
  local t = NewNativeActor("TorchCpp")
  local act = t.actorIndex
  local pole = CppCreateClipHandle(env, act, "Media\\torch.sps", "default")
  local flame = CppCreateClipHandle(env, act, "Media\\flame.sps", "burn")
  local base = CppCreateObject(env, act)
  CppSetObjectPosition(env, act, base, x, lightY)
  vp.object(act, base):add{light = {shadow = 0.9, radius = 0.2, volumetric = 0.35,
                                    volumetric_range = 6}}
  local fire = NewSprite(act, flame, x, lightY + kFlameAbove, 0)
  Play(act, fire)
  local top = lightY + kFlameAbove + 0.1
  CppSetSpriteScale(env, act, NewSprite(act, pole, x, 0, 1), 1.4, top / 2.5)
  t:SetRGB(2.4, 1.45, 0.6)
  vp.object(act, fire):add{sound = {file = "Media\\fire.wav", loop = true, volume = 0.4}}
  CppSetSoundEmitPosition(env, act, fire, x, top)
  torches[#torches + 1] = t
end

-- ---- the swarm ---------------------------------------------------------------------------------

-- The game's swarm steers its bugs about its centre; each bug is an object with a sprite, a few
-- carry a glow, and one carries the buzz. The level moves the centre slowly about.
local swarm = {x = -9, y = 9}

local function BuildSwarm()
  local s = NewNativeActor("SwarmCpp")
  swarm.s = s
  local act = s.actorIndex
  local clip = CppCreateClipHandle(env, act, "Media\\bug.sps", "fly")
  s:SetRadius(2.2)
  s:SetSpeed(1.2)
  s:SetMaxSpeed(2.5)
  s:SetMaxForce(0.3)
  s:SetPosition(swarm.x, swarm.y)
  for i = 1, 10 do
    local ob = NewSprite(act, clip, swarm.x, swarm.y, 0)
    Play(act, ob)
    if i == 1 then CppCreateEventZorvel(env, act, ob, swarm.x, swarm.y, 2) end
    -- every bug glows a little: the swarm moves each bug's light with it
    vp.object(act, ob):add{light = {range = 1.5, color = {0.25, 0.3, 0.1}}}
    local bug = s:CreateBug()
    s:SetBugObIndex(bug, ob)
    s:SetBugPos(bug, swarm.x + math.cos(i) * 1.5, swarm.y + math.sin(i) * 1.5)
    s:SetBugTarget(bug, swarm.x, swarm.y)
    if i == 2 then
      vp.object(act, ob):add{sound = {file = "Media\\buzz.wav", loop = true, volume = 0.5}}
    end
  end
end

local function UpdateSwarm()
  swarm.s:SetPosition(swarm.x + 2.5 * math.sin(time * 0.4), swarm.y + 0.8 * math.sin(time * 0.7))
end

-- ---- crystals, hunter, clouds, ferns -----------------------------------------------------------

local crystals = {}

local function BuildCrystals()
  local act = NewActor()
  local clip = CppCreateClipHandle(env, act, "Media\\crystal.sps", "shine")
  for i, pos in ipairs({{-13.5, 0}, {14, 0}, {11.5, 5.5}}) do
    local ob = NewSprite(act, clip, pos[1], pos[2], 1)
    Play(act, ob)
    crystals[i] = vp.entity{x = pos[1], y = pos[2] + 1.2,
      light = {range = 4, color = {0.3, 0.8, 1.0}, shadow = 0.85, radius = 0.2}}
    crystals[i].seed = i
  end
  -- the chime's cue markers make the crystals pulse in time with it
  crystals[1]:add{sound = {file = "Media\\chime_cues.wav", is2d = true, loop = true, volume = 0.3}}
  crystals.hits, crystals.pulse = 0, 0
end

local function UpdateCrystals(dt)
  local c = crystals[1]
  local hits = c.channel and CppGetChannelHitSyncPoints(env, c.act, c.ob, c.channel)
  if type(hits) == "number" and hits ~= crystals.hits then
    crystals.hits, crystals.pulse = hits, 1
  end
  crystals.pulse = math.max(0, crystals.pulse - dt * 3)
  for _, c in ipairs(crystals) do
    local k = 0.7 + 0.3 * math.sin(time * 2 + c.seed) + crystals.pulse
    CppSetLightColor(env, c.act, c.ob, 0.3 * k, 0.8 * k, 1.0 * k)
  end
end

-- The game's hunter keeps a goal for its scripts and carries its eye light along when placed;
-- here it paces the ledge and stops to watch the wanderer when he comes near.
local hunter = {x = 10, dir = 1}

local function BuildHunter()
  local h = NewNativeActor("HunterCpp")
  hunter.h = h
  local act = h.actorIndex
  local clip = CppCreateClipHandle(env, act, "Media\\hunter.sps", "prowl")
  hunter.ob = NewSprite(act, clip, hunter.x, 5.5, 1)
  Play(act, hunter.ob)
  -- the hunter carries its light and emitter along; it prowls without a sound of its own
  vp.object(act, hunter.ob):add{light = {range = 1.5, color = {0.9, 0.2, 0.1}}, sound = {}}
end

local function UpdateHunter(dt)
  local h = hunter.h
  if math.abs(hero.x - hunter.x) >= 3 then hunter.x = hunter.x + hunter.dir * 1.2 * dt end
  if hunter.x > 12 then hunter.dir = -1 elseif hunter.x < 8 then hunter.dir = 1 end
  h:SetNavGoal(hunter.dir > 0 and 12 or 8, 5.5)
  h:SetPosition(hunter.x, 6.2)
  CppSetSpritePosition(env, h.actorIndex, hunter.ob, hunter.x, 5.5)
  CppSetSpriteHorizontalFlip(env, h.actorIndex, hunter.ob, hunter.dir < 0)
end

-- The game's sky scrolls its run of clouds; the level brings a cloud that left its view back on
-- the other side.
local clouds = {}

local function BuildSky()
  CppSetSkyColorTop(env, 0.02, 0.03, 0.12)
  CppSetSkyColorBottom(env, 0.3, 0.16, 0.25)
  CppSetAmbientColor(env, 0.1, 0.1, 0.16)
  local sky = NewNativeActor("SkyCpp")
  clouds.sky = sky
  local act = sky.actorIndex
  local puff = CppCreateClipHandle(env, act, "Media\\cloud.sps", "puff")
  local wisp = CppCreateClipHandle(env, act, "Media\\cloud.sps", "wisp")
  local first, last
  for i, c in ipairs({{-12, 13, puff}, {-2, 14.5, wisp}, {7, 12.5, puff}, {15, 14, wisp}}) do
    local ob = NewSprite(act, c[3], c[1], c[2], 3)
    CppSetObjectPosition(env, act, ob, c[1], c[2])
    first, last = first or ob, ob
    clouds[i] = ob
  end
  sky:SetCloudObjectBounds(first, last)
  sky:SetCloudOpacity(0.85)
  vp.entity{sound = {file = "Media\\wind.wav", is2d = true, loop = true, volume = 0.25}}
end

local function UpdateSky(dt)
  local act = clouds.sky.actorIndex
  for _, ob in ipairs(clouds) do
    local x, y = CppGetObjectPosition(env, act, ob)
    if x < -20 then CppSetObjectPosition(env, act, ob, x + 40, y) end
  end
  clouds.sky:UpdateClouds(0.5 * dt, 0, 0)
end

local foliage = {}

local function BuildFoliage()
  local act = NewActor()
  foliage.act = act
  local clip = CppCreateClipHandle(env, act, "Media\\fern.sps", "bend")
  for _, x in ipairs({-11.5, -6.5, -3, 2.5, 6.5, 14.5}) do
    local fern = NewSprite(act, clip, x, 0, 0)
    CppPauseSprite(env, act, fern)
    CppSetObjectPosition(env, act, fern, x, 0)
    CppSetObjectRotation(env, act, fern, math.pi / 2)
    local influence = CppCreateObject(env, act)
    foliage[#foliage + 1] = {x = x, fern = fern, influence = influence}
  end
end

-- A fern leans away from the wanderer while he is within reach, and stands straight otherwise.
local function UpdateFoliage()
  for _, f in ipairs(foliage) do
    local dx = hero.x - f.x
    local ix, iy = f.x, 3
    if math.abs(dx) < 1.8 and hero.y < 1.5 then ix, iy = f.x - dx * 2, 0.5 end
    CppSetObjectPosition(env, foliage.act, f.influence, ix, iy)
  end
  UpdateFoluageHostInfluence({actorIndex = foliage.act})
end

-- ---- input -------------------------------------------------------------------------------------

vp.debug.keys{f1 = "physics", f2 = "paths", f3 = "lights", f4 = "events"}

function vp.on_mouse_pressed(x, y, button)
  if button == "left" and type(x) == "number" then GoTo(x, y) end
end

-- ---- the frame functions -----------------------------------------------------------------------

function OnLoad()
  vp.camera.set(0, 5, 26)
  CppSetGotRaysEnabled(true)
  BuildSky()
  BuildGround(NewActor())
  BuildFoliage()
  BuildHero()
  BuildTorch(-3.5, 1.5)
  BuildTorch(6.3, 1.5)
  BuildSwarm()
  BuildCrystals()
  BuildHunter()
  level.hero, level.torches, level.solids, level.GoTo = hero, torches, solids, GoTo
  if testRun then dofile("Scripts/Demo_Test.lua") end
  PrintLn("demo level loaded")
end

function UpdateCamera(dt)
end

-- Stops the level where it stands: the scripts, the area's clock and every playing clip.
level.frozen = false

function level.Freeze()
  level.frozen = true
  CppSetDomainDeltaPause(env, true)
  for _, p in ipairs(playing) do CppPauseSprite(env, p[1], p[2]) end
  CppPauseSprite(env, hero.act, hero.ob)
end

function UpdateArea(dt)
  frames = frames + 1
  dt = fixedStep or dt
  if not level.frozen then
    time = time + dt
    vp.update(dt)
    UpdateHero(dt)
    UpdateSwarm()
    UpdateCrystals(dt)
    UpdateHunter(dt)
    UpdateSky(dt)
    UpdateFoliage()
  end
  if level.OnFrame then level.OnFrame(frames) end
  if limit and frames >= limit then
    PrintLn("demo ran " .. frames .. " frames")
    CppGlobalShutdownHACK()
  end
end
