-- Two crates fall onto the ground and each plays Media/step.wav once, when it lands: the left one
-- through the module's contact callback, the right one by reading its collision events with the
-- flat calls. A crate that rests keeps touching the ground; only the first contact is a landing.
local vp = require("vorpane")

local WHITE = "Scripts\\Temp_Resources\\white.png"
local played = {module = 0, flat = 0}
local channels = {}

local ground = vp.entity{x = 0, y = -1, body = {shape = "box", w = 40, h = 2, static = true},
                         sprite = {image = WHITE, sx = 40, sy = 2}}

-- The module: the sound is added to the entity's emitter without playing; on_contact runs once
-- when the body starts touching another (however many points the contact has).
local left = vp.entity{x = -3, y = 8, body = {shape = "box", w = 2, h = 2, mass = 1},
                       sprite = {image = WHITE, sx = 2, sy = 2},
                       sound = {file = "Media\\step.wav", play = false},
                       on_contact = function(self, other, info)
                         channels.module = self:play_sound(1)
                         played.module = played.module + 1
                       end}

-- The flat way, on an entity made by the module (so its sprite follows its body): an emitter, the
-- sound, and the body's events read every frame.
local right = vp.entity{x = 3, y = 12, body = {shape = "box", w = 2, h = 2, mass = 1},
                        sprite = {image = WHITE, sx = 2, sy = 2}}
CppCreateSoundEmitZorvel(envIndex, right.act, right.ob)
local step = CppSoundEmitAddSound(envIndex, right.act, "Media\\step.wav", false) -- false: 3D

local frames = 0

function OnLoad()
  vp.camera.set(0, 4, 24)
  CppSetAmbientColor(envIndex, 1, 1, 1)
end

function UpdateArea(dt)
  vp.update(dt)
  frames = frames + 1
  -- The contacts of the last physics step, keys 1 to numEvents; nothing when there were none.
  -- A box landing flat touches at two corners: two records, one landing.
  local events = CppGetCollisionEventsFromZorvel(envIndex, right.act, right.ob)
  local landed = false
  if type(events) == "table" then
    for i = 1, events.numEvents do
      local e = events[i]
      -- The first step of a touch, pushing the crate up: a landing, not a slide along a wall.
      if e.isFirstContact and e.forceVecY > 0 then landed = true end
    end
  end
  if landed then
    channels.flat = CppSetSoundEmitPlaySound(envIndex, right.act, right.ob, step)
    played.flat = played.flat + 1
  end
  -- Physics takes one 1/60-second step a frame, whatever dt: count frames, not seconds.
  if frames == 180 then
    Check(played.module == 1, "the module's crate played its sound once: " .. played.module)
    Check(played.flat == 1, "the flat crate played its sound once: " .. played.flat)
    Check(type(channels.module) == "number" and type(channels.flat) == "number",
          "each play answered a channel")
    -- A resting body stays as deep in what it rests on as its landing step took it, up to the
    -- contact slop, 0.2 units: the crate 2 units tall has its centre 0.8 to 1 unit above the
    -- ground's top, and its sprite with it.
    local _, y = right:position()
    Check(y >= 0.8 - 1e-3 and y <= 1, "the crate rests at most 0.2 units deep: " .. 1 - y)
    Finish()
  end
end
