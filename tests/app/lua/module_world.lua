-- The vorpane module in a running area: a crate made from one table falls onto the ground, its
-- components follow its body through the engine's sync alone, it touches the ground once, it is
-- destroyed without a trace; its event reaches another entity once, the camera follows it, and
-- timers fire on their frames. Checks print "vp check failed: ";
-- the run ends with "vp world done".

local vp = require("vorpane")
local envIndex = vp.env
local media = os.getenv("VORPANE_TEST_MEDIA")

local checks = dofile("Scripts/module_check.lua")
local check = checks.check

local kFrames = 600
local kStep = 1 / 60
local frame = 0
local before, crate, ground
local lastBody
local contacts = {}
local fired = {after = {}, every = {}}
local fell = 0
local heard = {}

local function Counts() return VpGetComponentCounts(envIndex) end

local kKinds = {"actors", "objects", "sprites", "bodies", "lights", "lightObjects",
                "navOccluders", "soundEmitters", "events"}

function OnLoad()
  ground = vp.entity{name = "ground", x = 0, y = -0.5,
                     body = {shape = "box", w = 30, h = 1, static = true}}
  vp.entity{name = "ear", x = 5, y = 5, event = {radius = 1},
            on_event = function(self, payload) heard[#heard + 1] = payload end}
  before = Counts()
  -- A description that cannot be made raises before anything is made (the counts below).
  local ok, message = pcall(vp.entity, {body = {shape = "hexagon"}, sprite = {image = "x.png"}})
  check(not ok and tostring(message):find("unknown shape: hexagon") ~= nil, "bad shape")
  ok, message = pcall(vp.entity, {light = {range = 3, shadow = true}})
  check(not ok and tostring(message):find("light.shadow must be a number") ~= nil, "bad light")
  crate = vp.entity{
    name = "crate", x = 0, y = 3,
    sprite = {image = "Scripts\\Temp_Resources\\white.png", depth = 1},
    body = {shape = "box", w = 1, h = 1, mass = 1},
    shadow = true, nav = "block",
    light = {range = 3, color = {1, 0.5, 0.2}},
    sound = {file = media .. "/step.wav", loop = true, volume = 0.2},
    event = {radius = 1},
    on_contact = function(self, other, info) contacts[#contacts + 1] = {self, other, frame} end,
  }
  local made = Counts()
  for _, kind in ipairs(kKinds) do
    check(made[kind] == before[kind] + 1,
          kind .. " made " .. made[kind] .. " from " .. before[kind])
  end
  -- A file played by name is the description's sound, not a second copy of it.
  check(type(crate:play_sound(media .. "/step.wav", {volume = 0})) == "number", "play by name")
  check(crate:play_sound(2) == nil, "the description's file was added twice")
  vp.after(0.5, function() fired.after[#fired.after + 1] = frame end)
  local every
  every = vp.every(0.25, function()
    fired.every[#fired.every + 1] = frame
    if #fired.every == 4 then every:cancel() end
  end)
  check(vp.keys.code("f1") == 0x70 and vp.keys.code("space") == 0x20 and
        vp.keys.code("a") == 0x41 and vp.keys.name(0x25) == "left" and
        vp.keys.code("kp5") == 0x65 and vp.keys.code(13) == 13, "key names")
end

function UpdateCamera(dt) end

-- Each frame the components stand where the body stood when the last script phase ended: the
-- engine synced them then, and the physics step has moved the body since.
local function CheckFollowing()
  local at = VpGetZorvelPositions(envIndex, crate.act, crate.ob)
  for _, kind in ipairs({"sprite", "lightObject", "navOccluder", "soundEmitter", "light", "event",
                         "object"}) do
    local p = at[kind]
    if not p then
      check(false, "no " .. kind)
    elseif lastBody then
      local d = math.abs(p[1] - lastBody[1]) + math.abs(p[2] - lastBody[2])
      check(d < 1e-4, string.format("%s at %.4f %.4f, body was at %.4f %.4f in frame %d", kind,
                                    p[1], p[2], lastBody[1], lastBody[2], frame))
    end
  end
  fell = math.max(fell, 3 - at.body[2])
  lastBody = at.body
end

function UpdateArea(dt)
  frame = frame + 1
  vp.update(kStep)
  if frame == 5 then crate:send(42, -1) end
  if frame == 10 then vp.camera.follow(crate, {dy = 1}) end
  if frame == kFrames then
    local cx, cy = CppGetCameraPosition(envIndex)
    local x, y = crate:position()
    check(cx == x and math.abs(cy - (y + 1)) < 1e-5, "camera follows the crate")
  end
  if frame <= kFrames then
    CheckFollowing()
  elseif frame == kFrames + 1 then
    crate:destroy()
    check(not crate:alive() and vp.entity_of(crate.act) == nil, "crate still listed")
  elseif frame == kFrames + 3 then
    local after = Counts()
    for _, kind in ipairs(kKinds) do
      check(after[kind] == before[kind], kind .. " left " .. after[kind] .. " of " .. before[kind])
    end
    check(fell > 2 and fell < 3, "the crate fell " .. fell)
    check(#contacts == 1, "contacts " .. #contacts)
    check(table.concat(heard, " ") == "42", "events heard " .. table.concat(heard, " "))
    if contacts[1] then
      check(contacts[1][1] == crate and contacts[1][2] == ground, "contact pair")
    end
    check(#fired.after == 1 and fired.after[1] == 30,
          "after fired " .. table.concat(fired.after, " "))
    check(table.concat(fired.every, " ") == "15 30 45 60",
          "every fired " .. table.concat(fired.every, " "))
    -- A borrowed object gets components but is never the module's to release.
    local ground2 = vp.object(ground.act, ground.ob)
    ground2:add{light = {range = 2}}
    ground2:destroy()
    check(Counts().lights == before.lights + 1 and ground:alive(), "borrowed object")
    PrintLn("vp world done, " .. checks.failed .. " failed")
    CppGlobalShutdownHACK()
  end
end
