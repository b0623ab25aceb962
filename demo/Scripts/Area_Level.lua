-- The demo level: a snowy clearing at dusk. Click somewhere on the ground and the wanderer walks
-- there, jumping over what stands in the way; torches flicker and throw shadows from the stone
-- block and the crate, a swarm of bugs buzzes, crystals glow, a hunter prowls the ledge, clouds
-- drift, ferns bend as the wanderer passes.
--
-- Keys: F1 collision bodies, F2 the wanderer's path, F3 lights, F4 events; ESC ends the run.
-- With VORPANE_SAMPLE_FRAMES=N in the environment the run ends itself after N frames, and with
-- VORPANE_DEMO_TEST set the level loads Scripts/Demo_Test.lua, which drives a test run.

local limit = tonumber(os.getenv("VORPANE_SAMPLE_FRAMES") or "")
local testRun = (os.getenv("VORPANE_DEMO_TEST") or "") ~= ""

local frames = 0
local time = 0 -- seconds of level time; a test run advances it by a fixed step per frame
local fixedStep = testRun and 1 / 60 or nil

level = {} -- what the test script reads

-- ---- building blocks ---------------------------------------------------------------------------

local function NewActor()
  local actIndex = CppCreateActor(envIndex, "")
  return actIndex
end

local function NewSprite(act, clip, x, y, depth)
  local ob = CppCreateObject(envIndex, act)
  CppCreateSpriteZorvel(envIndex, act, ob)
  CppSetSpriteClip(envIndex, act, ob, clip)
  CppSetSpritePosition(envIndex, act, ob, x, y)
  CppSetSpriteDepth(envIndex, act, ob, depth or 0)
  return ob
end

-- Sprites whose clips play, so that a frozen level can stop them.
local playing = {}

local function Play(act, ob)
  CppPlaySprite(envIndex, act, ob)
  playing[#playing + 1] = {act, ob}
end

local function NewLight(act, x, y, range, r, g, b)
  local ob = CppCreateObject(envIndex, act)
  CppCreateLightZorvel(envIndex, act, ob, 0, 0, 0)
  CppSetLightPosition(envIndex, act, ob, x, y)
  CppSetLightRange(envIndex, act, ob, range)
  CppSetLightColor(envIndex, act, ob, r, g, b)
  CppSetShadowOpacity(envIndex, act, ob, 0.85)
  CppSetLightSourceRadius(envIndex, act, ob, 0.2)
  return ob
end

local function StartLoop(act, ob, sound, volume)
  local channel = CppSetSoundEmitPlaySound(envIndex, act, ob, sound)
  if type(channel) == "number" then
    CppSetChannelLoopCount(envIndex, act, ob, channel, -1)
    CppSetChannelVolume(envIndex, act, ob, channel, volume)
  end
  return channel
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

-- Half the wanderer's width: his feet stand on what this span touches, and his body is
-- stopped by what it would overlap, so he never stands beside a block he is falling past.
local kHalfWidth = 0.4

-- The height of the ground under x for a walker at height y: the highest top at or below y + step.
local function GroundHeight(x, y, step)
  local best = -100
  for _, s in ipairs(solids) do
    if x + kHalfWidth >= s[1] and x - kHalfWidth <= s[2] and s[4] <= y + step and s[4] > best then
      best = s[4]
    end
  end
  return best
end

-- Whether the walker's body, feet at x, y, would overlap a solid.
local function Blocked(x, y)
  for _, s in ipairs(solids) do
    if x + kHalfWidth > s[1] and x - kHalfWidth < s[2] and y < s[4] - 0.01 and y + 2.5 > s[3] then
      return true
    end
  end
  return false
end

local function BuildGround(act)
  local top = CppCreateClipHandle(envIndex, act, "Media\\ground.sps", "top")
  local fill = CppCreateClipHandle(envIndex, act, "Media\\ground.sps", "fill")
  for x = -15, 15, 2 do
    NewSprite(act, top, x, -1, 2)
    for y = -3, -9, -2 do NewSprite(act, fill, x, y, 2) end
  end
  -- the stone block, the crate and the ledge, each a collision body and a shadow caster
  local block = {{0, 1, top}, {4.75, 0.75, fill}, {8, 5, top}, {10, 5, top}, {12, 5, top}}
  for _, b in ipairs(block) do
    local ob = NewSprite(act, b[3], b[1], b[2], 2)
    if b[1] == 4.75 then CppSetSpriteScale(envIndex, act, ob, 1.5 / 2, 1.5 / 2) end
  end
  for _, s in ipairs(solids) do
    local ob = CppCreateObject(envIndex, act)
    local cx, cy = (s[1] + s[2]) / 2, (s[3] + s[4]) / 2
    CppCreateStaticCollisionZorvel(envIndex, act, ob, cx, cy, 0, 0, 0)
    CppAddBoxToCollision(envIndex, act, ob, s[2] - s[1], s[4] - s[3], 0, 0.9)
    CppEnableCollision(envIndex, act, ob)
    if s[3] >= 0 or s[4] > 0 then
      CppCreateLightObjectZorvel(envIndex, act, ob)
      CppAddBoxToLightObjectShape(envIndex, act, ob, 0, 0, s[2] - s[1], s[4] - s[3])
      CppSetLightObjectPosition(envIndex, act, ob, cx, cy)
    end
  end
  CppRemapGroundSpaceHACK(envIndex)
end

-- ---- the wanderer ------------------------------------------------------------------------------

local hero = {x = -9, y = 0, vy = 0, grounded = true, goal = nil, jumps = 0, trail = {},
              smoothing = 6, clip = nil}
local kWalkSpeed, kGravity, kJumpHeight = 4.5, 30, 2.5

local function BuildHero()
  local act = NewActor()
  hero.act = act
  hero.walk = CppCreateClipHandle(envIndex, act, "Media\\wobrin.sps", "walk")
  hero.jump = CppCreateClipHandle(envIndex, act, "Media\\wobrin.sps", "jump")
  hero.idle = CppCreateClipHandle(envIndex, act, "Media\\wobrin.sps", "idle")
  hero.ob = NewSprite(act, hero.idle, hero.x, hero.y, 1)
  CppCreateCollisionZorvel(envIndex, act, hero.ob, hero.x, hero.y + 1.5, 0, 1, 1)
  CppAddBoxToCollision(envIndex, act, hero.ob, 1.2, 3, 0, 0.5)
  CppEnableCollisionAsRouge(envIndex, act, hero.ob)
  CppCreateEventZorvel(envIndex, act, hero.ob, hero.x, hero.y + 1.5, 1.5)
  CppCreateSoundEmitZorvel(envIndex, act, hero.ob)
  hero.step = CppSoundEmitAddSound(envIndex, act, "Media\\step.wav", false)
  hero.clip = hero.idle
end

local function SetHeroClip(clip)
  if hero.clip ~= clip then
    hero.clip = clip
    CppSetSpriteClip(envIndex, hero.act, hero.ob, clip)
    CppPlaySprite(envIndex, hero.act, hero.ob)
  end
end

-- One step of the walker towards its goal: walk, jump when a rise stands ahead, fall under gravity.
local function StepWalker(w, dt)
  local dir = 0
  if w.goal then
    local dx = w.goal - w.x
    if math.abs(dx) > 0.05 then dir = dx > 0 and 1 or -1 end
  end
  if w.grounded and dir ~= 0 then
    local ahead = GroundHeight(w.x + dir * 1.4, w.y, kJumpHeight)
    if ahead > w.y + 0.3 then
      w.vy = math.sqrt(2 * kGravity * (ahead - w.y + 0.9))
      w.grounded = false
      w.jumps = w.jumps + 1
    end
  end
  local nx = w.x + dir * math.min(kWalkSpeed * dt, math.abs((w.goal or w.x) - w.x))
  if not Blocked(nx, w.y) then w.x = nx end
  local floor = GroundHeight(w.x, w.y, 0.3)
  if w.grounded then
    if floor < w.y - 0.01 then w.grounded = false; w.vy = 0 else w.y = floor end
  end
  if not w.grounded then
    w.vy = w.vy - kGravity * dt
    w.y = w.y + w.vy * dt
    floor = GroundHeight(w.x, w.y - w.vy * dt, 0.3)
    if w.y <= floor then
      w.y, w.vy, w.grounded = floor, 0, true
      return "landed", dir
    end
  end
  return w.grounded and "ground" or "air", dir
end

-- The path the wanderer will take to its goal, found by running the walker ahead.
local function PlanPath()
  local w = {x = hero.x, y = hero.y, vy = hero.vy, grounded = hero.grounded, goal = hero.goal,
             jumps = 0}
  local points = {{w.x, w.y}}
  for i = 1, 600 do
    local state, dir = StepWalker(w, 1 / 30)
    points[#points + 1] = {w.x, w.y}
    if dir == 0 and state ~= "air" then break end
  end
  return points, w.jumps
end

local function UpdateHero(dt)
  local state, dir = StepWalker(hero, dt)
  if state == "landed" and hero.step then
    CppSetSoundEmitPlaySound(envIndex, hero.act, hero.ob, hero.step)
  end
  if not hero.grounded then SetHeroClip(hero.jump)
  elseif dir ~= 0 then SetHeroClip(hero.walk)
  else SetHeroClip(hero.idle) end
  if dir ~= 0 then CppSetSpriteHorizontalFlip(envIndex, hero.act, hero.ob, dir < 0) end
  if hero.goal and dir == 0 and hero.grounded then
    PrintLn(string.format("demo wanderer reached %.2f %.2f after %d jumps", hero.x, hero.y,
                          hero.jumps))
    hero.goal = nil
    hero.path = nil
  end
  -- bodies, emitter and event follow at once; the sprite shows the mean of recent positions
  CppSetPositionCollision(envIndex, hero.act, hero.ob, hero.x, hero.y + 1.5)
  CppSetSoundEmitPosition(envIndex, hero.act, hero.ob, hero.x, hero.y + 1.5)
  CppSetEventObjectPosition(envIndex, hero.act, hero.ob, hero.x, hero.y + 1.5)
  local sx, sy, n = 0, 0, #hero.trail
  for _, p in ipairs(hero.trail) do sx, sy = sx + p[1], sy + p[2] end
  if n > 0 then CppSetSpritePosition(envIndex, hero.act, hero.ob, sx / n, sy / n) end
  table.insert(hero.trail, 1, {hero.x, hero.y})
  while #hero.trail > hero.smoothing do table.remove(hero.trail) end
end

-- Sends the wanderer to the ground under a clicked point.
function GoTo(x, y)
  if x < -15 or x > 15 then return end
  hero.goal = x
  hero.jumps = 0
  hero.path, hero.plannedJumps = PlanPath()
  PrintLn(string.format("demo wanderer goes to %.2f (%d points, %d jumps planned)", x,
                        #hero.path, hero.plannedJumps))
end

-- ---- torches -----------------------------------------------------------------------------------

local torches = {}

local function BuildTorch(x, y)
  local act = NewActor()
  local torch = {act = act, x = x, y = y, seed = #torches * 7.3}
  local pole = CppCreateClipHandle(envIndex, act, "Media\\torch.sps", "default")
  local flame = CppCreateClipHandle(envIndex, act, "Media\\flame.sps", "burn")
  NewSprite(act, pole, x, y, 1)
  torch.flame = NewSprite(act, flame, x, y + 2.2, 0)
  Play(act, torch.flame)
  torch.light = NewLight(act, x, y + 3, 11, 1.0, 0.6, 0.25)
  CppSetLightVolumetricOpacity(envIndex, act, torch.light, 0.35)
  CppSetLightVolumetricRange(envIndex, act, torch.light, 6)
  CppCreateSoundEmitZorvel(envIndex, act, torch.flame)
  CppSetSoundEmitPosition(envIndex, act, torch.flame, x, y + 3)
  local fire = CppSoundEmitAddSound(envIndex, act, "Media\\fire.wav", false)
  StartLoop(act, torch.flame, fire, 0.4)
  torches[#torches + 1] = torch
end

local function UpdateTorches()
  for _, t in ipairs(torches) do
    local f = 0.8 + 0.12 * math.sin(time * 13 + t.seed) + 0.08 * math.sin(time * 31 + t.seed * 2)
    CppSetLightColor(envIndex, t.act, t.light, 1.3 * f, 0.75 * f, 0.3 * f)
    CppSetLightRange(envIndex, t.act, t.light, 11 + f * 1.5)
  end
end

-- ---- the swarm ---------------------------------------------------------------------------------

local swarm = {x = -5, y = 7, bugs = {}}

local function BuildSwarm()
  local act = NewActor()
  swarm.act = act
  local clip = CppCreateClipHandle(envIndex, act, "Media\\bug.sps", "fly")
  for i = 1, 14 do
    local ob = NewSprite(act, clip, swarm.x, swarm.y, 0)
    Play(act, ob)
    swarm.bugs[i] = {ob = ob, phase = i * 0.9, radius = 0.6 + (i % 4) * 0.35, speed = 1.5 + (i % 3) * 0.7}
  end
  swarm.glow = NewLight(act, swarm.x, swarm.y, 3, 0.8, 0.9, 0.3)
  swarm.emitter = swarm.bugs[1].ob
  CppCreateSoundEmitZorvel(envIndex, act, swarm.emitter)
  local buzz = CppSoundEmitAddSound(envIndex, act, "Media\\buzz.wav", false)
  StartLoop(act, swarm.emitter, buzz, 0.5)
end

local function UpdateSwarm()
  local cx = swarm.x + 2.5 * math.sin(time * 0.4)
  local cy = swarm.y + 0.8 * math.sin(time * 0.7)
  for _, b in ipairs(swarm.bugs) do
    local a = time * b.speed + b.phase
    CppSetSpritePosition(envIndex, swarm.act, b.ob, cx + math.cos(a) * b.radius * 1.4,
                         cy + math.sin(a * 1.3) * b.radius)
  end
  CppSetLightPosition(envIndex, swarm.act, swarm.glow, cx, cy)
  CppSetSoundEmitPosition(envIndex, swarm.act, swarm.emitter, cx, cy)
end

-- ---- crystals, hunter, clouds, ferns -----------------------------------------------------------

local crystals = {}

local function BuildCrystals()
  local act = NewActor()
  local clip = CppCreateClipHandle(envIndex, act, "Media\\crystal.sps", "shine")
  for i, pos in ipairs({{-13.5, 0}, {14, 0}, {11.5, 5.5}}) do
    local ob = NewSprite(act, clip, pos[1], pos[2], 1)
    Play(act, ob)
    local light = NewLight(act, pos[1], pos[2] + 1.2, 4, 0.3, 0.8, 1.0)
    crystals[i] = {act = act, light = light, seed = i}
  end
  -- the chime's cue markers make the crystals pulse in time with it
  CppCreateSoundEmitZorvel(envIndex, act, crystals[1].light)
  local chime = CppSoundEmitAddSound(envIndex, act, "Media\\chime_cues.wav", true)
  crystals.emitter = crystals[1].light
  crystals.channel = StartLoop(act, crystals.emitter, chime, 0.3)
  crystals.hits = 0
  crystals.pulse = 0
end

local function UpdateCrystals(dt)
  if type(crystals.channel) == "number" then
    local hits = CppGetChannelHitSyncPoints(envIndex, crystals[1].act, crystals.emitter,
                                            crystals.channel)
    if type(hits) == "number" and hits ~= crystals.hits then
      crystals.hits = hits
      crystals.pulse = 1
    end
  end
  crystals.pulse = math.max(0, crystals.pulse - dt * 3)
  for _, c in ipairs(crystals) do
    local k = 0.7 + 0.3 * math.sin(time * 2 + c.seed) + crystals.pulse
    CppSetLightColor(envIndex, c.act, c.light, 0.3 * k, 0.8 * k, 1.0 * k)
  end
end

local hunter = {x = 10, dir = 1}

local function BuildHunter()
  local act = NewActor()
  hunter.act = act
  local clip = CppCreateClipHandle(envIndex, act, "Media\\hunter.sps", "prowl")
  hunter.ob = NewSprite(act, clip, hunter.x, 5.5, 1)
  Play(act, hunter.ob)
end

local function UpdateHunter(dt)
  hunter.x = hunter.x + hunter.dir * 1.2 * dt
  if hunter.x > 12 then hunter.dir = -1 elseif hunter.x < 8 then hunter.dir = 1 end
  -- it stops to watch the wanderer when he comes close
  if math.abs(hero.x - hunter.x) < 3 then hunter.x = hunter.x - hunter.dir * 1.2 * dt end
  CppSetSpritePosition(envIndex, hunter.act, hunter.ob, hunter.x, 5.5)
  CppSetSpriteHorizontalFlip(envIndex, hunter.act, hunter.ob, hunter.dir < 0)
end

local clouds = {}

local function BuildSky()
  CppSetSkyColorTop(envIndex, 0.02, 0.03, 0.12)
  CppSetSkyColorBottom(envIndex, 0.3, 0.16, 0.25)
  CppSetAmbientColor(envIndex, 0.1, 0.1, 0.16)
  local act = NewActor()
  local puff = CppCreateClipHandle(envIndex, act, "Media\\cloud.sps", "puff")
  local wisp = CppCreateClipHandle(envIndex, act, "Media\\cloud.sps", "wisp")
  for i, c in ipairs({{-12, 13, puff, 0.5}, {-2, 14.5, wisp, 0.3}, {7, 12.5, puff, 0.4},
                      {15, 14, wisp, 0.6}}) do
    local ob = NewSprite(act, c[3], c[1], c[2], 3)
    CppSetSpriteOpacity(envIndex, act, ob, 0.85)
    clouds[i] = {act = act, ob = ob, x = c[1], y = c[2], speed = c[4]}
  end
  local windAct = NewActor()
  local ob = CppCreateObject(envIndex, windAct)
  CppCreateSoundEmitZorvel(envIndex, windAct, ob)
  local wind = CppSoundEmitAddSound(envIndex, windAct, "Media\\wind.wav", true)
  StartLoop(windAct, ob, wind, 0.25)
end

local function UpdateSky(dt)
  for _, c in ipairs(clouds) do
    c.x = c.x + c.speed * dt
    if c.x > 20 then c.x = -20 end
    CppSetSpritePosition(envIndex, c.act, c.ob, c.x, c.y)
  end
end

local foliage = {}

local function BuildFoliage()
  local act = NewActor()
  foliage.act = act
  local clip = CppCreateClipHandle(envIndex, act, "Media\\fern.sps", "bend")
  for _, x in ipairs({-11.5, -6.5, -3, 2.5, 6.5, 14.5}) do
    local fern = CppCreateObject(envIndex, act)
    CppCreateSpriteZorvel(envIndex, act, fern)
    CppSetSpriteClip(envIndex, act, fern, clip)
    CppPauseSprite(envIndex, act, fern)
    CppSetSpriteDepth(envIndex, act, fern, 0)
    CppSetObjectPosition(envIndex, act, fern, x, 0)
    CppSetObjectRotation(envIndex, act, fern, math.pi / 2)
    CppSetSpritePosition(envIndex, act, fern, x, 0)
    local influence = CppCreateObject(envIndex, act)
    foliage[#foliage + 1] = {x = x, fern = fern, influence = influence}
  end
end

-- A fern leans away from the wanderer while he is within reach, and stands straight otherwise.
local function UpdateFoliage()
  for _, f in ipairs(foliage) do
    local dx = hero.x - f.x
    local ix, iy = f.x, 3
    if math.abs(dx) < 1.8 and hero.y < 1.5 then ix, iy = f.x - dx * 2, 0.5 end
    CppSetObjectPosition(envIndex, foliage.act, f.influence, ix, iy)
  end
  UpdateFoluageHostInfluence({actorIndex = foliage.act})
end

-- ---- debug keys --------------------------------------------------------------------------------

local kF1 = 0x70
local debugFlags = {false, false, false, false}
local keyWasDown = {}

local function ToggleDebug(i)
  debugFlags[i] = not debugFlags[i]
  local on = debugFlags[i]
  if i == 1 then CppSetEnabledDebugDrawPhysics(envIndex, on)
  elseif i == 2 then CppSetEnvironmentPathDrawEnable(envIndex, on)
  elseif i == 3 then CppEnableDebugDrawLighting(envIndex, on)
  else CppEnableDebugDrawEvent(envIndex, on) end
end

local function UpdateInput()
  for i = 1, 4 do
    local down = CppGetKeyDown(envIndex, kF1 + i - 1) == true
    if down and not keyWasDown[i] then ToggleDebug(i) end
    keyWasDown[i] = down
  end
  if CppGetMouseLeftClick(envIndex) == true then
    local x, y = CppGetMouseWorldCoords(envIndex)
    if type(x) == "number" then GoTo(x, y) end
  end
  if debugFlags[2] and hero.path then
    for i = 2, #hero.path do
      local a, b = hero.path[i - 1], hero.path[i]
      CppDebugDrawPushLine(envIndex, a[1], a[2] + 0.1, b[1], b[2] + 0.1, 1, 1, 0, 1)
    end
  end
end

-- ---- the frame functions -----------------------------------------------------------------------

function OnLoad()
  CppSetCameraPosition(envIndex, 0, 5)
  CppSetCameraZoomOut(envIndex, 26)
  CppSetGotRaysEnabled(true)
  BuildSky()
  BuildGround(NewActor())
  BuildFoliage()
  BuildHero()
  BuildTorch(-5, 0)
  BuildTorch(7.5, 0)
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
  CppSetDomainDeltaPause(envIndex, true)
  for _, p in ipairs(playing) do CppPauseSprite(envIndex, p[1], p[2]) end
  CppPauseSprite(envIndex, hero.act, hero.ob)
end

function UpdateArea(dt)
  frames = frames + 1
  dt = fixedStep or dt
  if not level.frozen then
    time = time + dt
    UpdateInput()
    UpdateHero(dt)
    UpdateTorches()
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
