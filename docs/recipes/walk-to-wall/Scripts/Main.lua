-- A character walks into a wall and stays at its face. It is driven by a force that brings its
-- speed to the walking speed in the next physics step. Beside it, one moved by setting its
-- velocity every frame walks into the wall: the step moves a body before its contacts push
-- back, so each step drives it in by its speed / 60 and the wall pushes only part of it out.
local vp = require("vorpane")

local WHITE = "Scripts\\Temp_Resources\\white.png"
local SPEED = 6   -- units a second, to the right
local MASS = 1
local FACE = 8    -- the wall's left face

-- Two corridors, one above the other: a floor with its top at y = base, a wall at x 8 to 10.
local function Corridor(base)
  vp.entity{x = 0, y = base - 1, body = {shape = "box", w = 30, h = 2, static = true},
            sprite = {image = WHITE, sx = 30, sy = 2}}
  vp.entity{x = FACE + 1, y = base + 3, body = {shape = "box", w = 2, h = 6, static = true},
            sprite = {image = WHITE, sx = 2, sy = 6}}
end
Corridor(0)
Corridor(-10)

-- Friction 0: the drive alone speeds the character up and stops it, and it does not cling to a
-- wall it presses against in the air.
local function Character(y, image)
  return vp.entity{x = 0, y = y + 1, sprite = {image = image, sx = 1, sy = 2},
                   body = {shape = "box", w = 1, h = 2, mass = MASS, friction = 0}}
end
local walker = Character(0, "Media\\red.png")
local pusher = Character(-10, "Media\\blue.png")

-- The force that makes the body's speed along x `speed` after the next step: the step adds
-- force / mass / 60 to the speed, before the contacts stop what drives into the wall. Forces
-- add up and act until reset (CppResetForceCollision also stops the body), so the drive adds
-- the change from the force it set the frame before, which it keeps on the entity.
local function Walk(e, speed)
  local vx = e:velocity()
  local force = MASS * (speed - vx) * 60
  CppApplyForceCollision(envIndex, e.act, e.ob, force - (e.drive or 0), 0, 0, 0)
  e.drive = force
end

-- How far the character's right side is into the wall (negative: short of its face).
local function Depth(e)
  local x = e:position()
  return x + 0.5 - FACE
end

local frames = 0
local deepest = -math.huge

function OnLoad()
  vp.camera.set(4, -4, 30)
  CppSetAmbientColor(envIndex, 1, 1, 1)
end

function UpdateArea(dt)
  vp.update(dt)
  frames = frames + 1
  Walk(walker, SPEED)
  local _, vy = pusher:velocity()
  pusher:set_velocity(SPEED, vy) -- the way that walks into walls
  -- Physics takes one 1/60-second step a frame: count frames. The walker reaches the wall
  -- within 2 seconds; then it keeps pushing for 3 more.
  if frames > 120 then deepest = math.max(deepest, Depth(walker)) end
  if frames == 300 then
    local walked, pushed = Depth(walker), Depth(pusher)
    -- At the face, in by at most the contact slop (0.2 units) at any time it pushed.
    Check(walked > -0.01 and deepest <= 0.2,
          string.format("the walker stays at the wall's face: %.3f in, at most %.3f", walked,
                        deepest))
    -- Set to 6 units a second every frame, a body ends about 1.2 units into the wall.
    Check(pushed > 1 and pushed < 1.3,
          string.format("the velocity-set body is 1.2 units into the wall: %.3f", pushed))
    Finish()
  end
end
