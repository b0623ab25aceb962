-- The demo level: a snowy clearing at dusk. Click the ground and the wanderer walks there,
-- jumping what stands in his way; torches flicker and throw shadows from the stone block and the
-- crate, bugs buzz, crystals glow, a hunter prowls the ledge, clouds drift, ferns bend as he
-- passes. Written on the vorpane module (docs/lua-module.md): plain things are entities; the game's
-- native classes get their objects from tables (vp.actor), and what they do each frame is below.
--
-- Keys: a left click sends the wanderer there; F1 collision bodies, F2 his path, F3 lights,
-- F4 events (the level's toggles); F5 pause, F6 closes the error overlay, F7 reloads the area,
-- F8 the frame profiler, ESC ends the run (the engine's own).
-- VORPANE_SAMPLE_FRAMES=N ends the run after N frames; with VORPANE_DEMO_TEST set the level
-- loads Scripts/Demo_Test.lua, which drives a test run.

local vp = require("vorpane")
local env = vp.env
local limit = tonumber(os.getenv("VORPANE_SAMPLE_FRAMES") or "")
local testRun = (os.getenv("VORPANE_DEMO_TEST") or "") ~= ""
local frames, time = 0, 0 -- level time; a test run advances it by a fixed step per frame
local fixedStep = testRun and 1 / 60 or nil
level = {frozen = false} -- what the test script reads

-- ---- the ground --------------------------------------------------------------------------------

-- Solid boxes {left, right, bottom, top}: the ground, the stone block the wanderer must jump,
-- the ledge the hunter prowls, the crate.
local solids = {{-16, 16, -10, 0}, {-1, 1, 0, 2}, {7, 13, 4.5, 5.5}, {4, 5.5, 0, 1.5}}

local function Tile(clip, scale)
  return {sheet = "Media\\ground.sps", clip = clip, depth = 2, sx = scale}
end

local function BuildGround()
  local ground = vp.actor()
  for x = -15, 15, 2 do
    ground:object{x = x, y = -1, sprite = Tile("top")}
    for y = -3, -9, -2 do ground:object{x = x, y = y, sprite = Tile("fill")} end
  end
  -- the stone block, the crate and the ledge
  for _, b in ipairs({{0, 1, "top"}, {4.75, 0.75, "fill", 0.75}, {8, 5, "top"}, {10, 5, "top"},
                      {12, 5, "top"}}) do
    ground:object{x = b[1], y = b[2], sprite = Tile(b[3], b[4])}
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
-- his sprite follows the mean of his last positions. Object 0 carries his sprite, body, event,
-- footstep and agent, object 1 his feet; both bodies are rogue, placed by him, never pushed.
local hero = {x = -9, y = 0, jumps = 0, state = "idle"}
local kWalkSpeed = 4.5

local function BuildHero()
  local w = vp.actor("WobrinCpp")
  hero.w = w
  local function Body(dy) return {shape = "circle", radius = 0.7, friction = 0.5, moment = 1,
                                  dy = dy, rogue = true} end
  hero.e = w:object{x = hero.x, y = hero.y, body = Body(1.6), event = {radius = 1.5},
                    sprite = {sheet = "Media\\wobrin.sps", clip = "idle", depth = 1},
                    sound = {file = "Media\\step.wav", play = false}, agent = "ground"}
  w:object{x = hero.x, y = hero.y, body = Body(0.4)}
  w:SetFrameSmoothing(5)
  w:SetPosition(hero.x, hero.y)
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
    elseif hero.lastJump then
      hero.e:play_sound(1) -- he lands
      hero.lastJump = nil
    end
    if x ~= hero.x then hero.e:set_flip(x < hero.x) end
    hero.e:set_clip(jumping and "jump" or "walk")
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
  if hero.state ~= "walking" then hero.e:set_clip("idle") end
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
  local t = vp.actor("TorchCpp")
  t:object{x = x, y = lightY,
           light = {shadow = 0.9, radius = 0.2, volumetric = 0.35, volumetric_range = 6}}
  t:object{x = x, y = lightY + kFlameAbove,
           sprite = {sheet = "Media\\flame.sps", clip = "burn", play = true},
           sound = {file = "Media\\fire.wav", loop = true, volume = 0.4}}
  t:object{x = x, y = 0, sprite = {sheet = "Media\\torch.sps", depth = 1, sx = 1.4,
                                   sy = (lightY + kFlameAbove + 0.1) / 2.5}}
  t:SetRGB(2.4, 1.45, 0.6)
  torches[#torches + 1] = t
end

-- ---- the swarm ---------------------------------------------------------------------------------

-- The game's swarm steers its bugs about its centre; each bug is an object with a sprite and a
-- faint glow, the first carries the swarm's event and the second its buzz. The level moves the
-- centre slowly about.
local swarm = {x = -9, y = 9}

local function BuildSwarm()
  local s = vp.actor("SwarmCpp")
  swarm.s = s
  s:SetRadius(2.2)
  s:SetSpeed(1.2)
  s:SetMaxSpeed(2.5)
  s:SetMaxForce(0.3)
  s:SetPosition(swarm.x, swarm.y)
  for i = 1, 10 do
    local bug = s:object{x = swarm.x, y = swarm.y, event = i == 1 and {radius = 2} or nil,
                         sprite = {sheet = "Media\\bug.sps", clip = "fly", play = true},
                         light = {range = 1.5, color = {0.25, 0.3, 0.1}},
                         sound = i == 2 and {file = "Media\\buzz.wav", loop = true, volume = 0.5}
                                 or nil}
    local id = s:CreateBug()
    s:SetBugObIndex(id, bug.ob)
    s:SetBugPos(id, swarm.x + math.cos(i) * 1.5, swarm.y + math.sin(i) * 1.5)
    s:SetBugTarget(id, swarm.x, swarm.y)
  end
end

local function UpdateSwarm()
  swarm.s:SetPosition(swarm.x + 2.5 * math.sin(time * 0.4), swarm.y + 0.8 * math.sin(time * 0.7))
end

-- ---- crystals, hunter, clouds, ferns -----------------------------------------------------------

-- Each crystal glows from a light just above it; the chime's cue markers make them pulse in time.
local crystals = {hits = 0, pulse = 0}

local function BuildCrystals()
  local rock = vp.actor()
  for i, pos in ipairs({{-13.5, 0}, {14, 0}, {11.5, 5.5}}) do
    rock:object{x = pos[1], y = pos[2],
                sprite = {sheet = "Media\\crystal.sps", clip = "shine", depth = 1, play = true}}
    crystals[i] = rock:object{x = pos[1], y = pos[2] + 1.2,
      light = {range = 4, color = {0.3, 0.8, 1.0}, shadow = 0.85, radius = 0.2}}
  end
  crystals[1]:add{sound = {file = "Media\\chime_cues.wav", is2d = true, loop = true, volume = 0.3}}
end

local function UpdateCrystals(dt)
  local c = crystals[1]
  local hits = c.channel and CppGetChannelHitSyncPoints(env, c.act, c.ob, c.channel)
  if type(hits) == "number" and hits ~= crystals.hits then
    crystals.hits, crystals.pulse = hits, 1
  end
  crystals.pulse = math.max(0, crystals.pulse - dt * 3)
  for i, c in ipairs(crystals) do
    local k = 0.7 + 0.3 * math.sin(time * 2 + i) + crystals.pulse
    CppSetLightColor(env, c.act, c.ob, 0.3 * k, 0.8 * k, 1.0 * k)
  end
end

-- The game's hunter keeps a goal for its scripts and carries its eye light and its (silent)
-- emitter along when placed; here it paces the ledge and stops to watch the wanderer when he
-- comes near.
local hunter = {x = 10, dir = 1}

local function BuildHunter()
  hunter.h = vp.actor("HunterCpp")
  hunter.e = hunter.h:object{x = hunter.x, y = 5.5, sound = {},
    sprite = {sheet = "Media\\hunter.sps", clip = "prowl", depth = 1, play = true},
    light = {range = 1.5, color = {0.9, 0.2, 0.1}}}
end

local function UpdateHunter(dt)
  local h = hunter.h
  if math.abs(hero.x - hunter.x) >= 3 then hunter.x = hunter.x + hunter.dir * 1.2 * dt end
  if hunter.x > 12 then hunter.dir = -1 elseif hunter.x < 8 then hunter.dir = 1 end
  h:SetNavGoal(hunter.dir > 0 and 12 or 8, 5.5)
  h:SetPosition(hunter.x, 6.2)
  CppSetSpritePosition(env, h.act, hunter.e.ob, hunter.x, 5.5)
  hunter.e:set_flip(hunter.dir < 0)
end

-- The game's sky scrolls its run of clouds; the level brings a cloud that left its view back on
-- the other side.
local clouds = {}

local function BuildSky()
  CppSetSkyColorTop(env, 0.02, 0.03, 0.12)
  CppSetSkyColorBottom(env, 0.3, 0.16, 0.25)
  CppSetAmbientColor(env, 0.1, 0.1, 0.16)
  local sky = vp.actor("SkyCpp")
  clouds.sky = sky
  for i, c in ipairs({{-12, 13, "puff"}, {-2, 14.5, "wisp"}, {7, 12.5, "puff"},
                      {15, 14, "wisp"}}) do
    clouds[i] = sky:object{x = c[1], y = c[2],
                           sprite = {sheet = "Media\\cloud.sps", clip = c[3], depth = 3}}
  end
  sky:SetCloudObjectBounds(clouds[1].ob, clouds[#clouds].ob)
  sky:SetCloudOpacity(0.85)
  vp.entity{sound = {file = "Media\\wind.wav", is2d = true, loop = true, volume = 0.25}}
end

local function UpdateSky(dt)
  for _, cloud in ipairs(clouds) do
    local x, y = CppGetObjectPosition(env, cloud.act, cloud.ob)
    if x < -20 then CppSetObjectPosition(env, cloud.act, cloud.ob, x + 40, y) end
  end
  clouds.sky:UpdateClouds(0.5 * dt, 0, 0)
end

-- The foliage host's objects come in pairs: a fern, and the influence that bends it. The host
-- reads the bend from the fern object's angle; its sprite stays as drawn.
local foliage = {}

local function BuildFoliage()
  local host = vp.actor()
  foliage.host = host
  for _, x in ipairs({-11.5, -6.5, -3, 2.5, 6.5, 14.5}) do
    local fern = host:object{x = x, y = 0,
                             sprite = {sheet = "Media\\fern.sps", clip = "bend", pause = true}}
    CppSetObjectRotation(env, host.act, fern.ob, math.pi / 2)
    foliage[#foliage + 1] = {x = x, fern = fern, influence = host:object{}}
  end
end

-- A fern leans away from the wanderer while he is within reach, and stands straight otherwise.
local function UpdateFoliage()
  for _, f in ipairs(foliage) do
    local dx = hero.x - f.x
    local ix, iy = f.x, 3
    if math.abs(dx) < 1.8 and hero.y < 1.5 then ix, iy = f.x - dx * 2, 0.5 end
    CppSetObjectPosition(env, f.influence.act, f.influence.ob, ix, iy)
  end
  UpdateFoluageHostInfluence(foliage.host)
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
  BuildGround()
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

function UpdateCamera(dt) end

-- Stops the level where it stands: the scripts, the area's clock and every playing clip.
function level.Freeze()
  level.frozen = true
  CppSetDomainDeltaPause(env, true)
  vp.pause_sprites()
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
