-- Two bodies jump from the ground. The world damps every speed: each 1/60-second step a body
-- moves by its speed / 60, then its speed is multiplied by 0.7^(1/60) (0.7 over a second) and
-- gravity adds -19.6 / 60. So a jump from v = sqrt(2 g h), which would reach h without damping,
-- falls short; the speed for a wanted height comes from the same step rule.
local vp = require("vorpane")

local WHITE = "Scripts\\Temp_Resources\\white.png"
local HEIGHT = 4.5 -- units the jump should lift the body
local DAMPING = 0.7 ^ (1 / 60)
local G = 19.6

-- The height a body rises from vertical speed v, step by step as the world moves it.
local function JumpHeight(v)
  local h = 0
  while v > 0 do
    h = h + v / 60
    v = v * DAMPING - G / 60
  end
  return h
end

-- The vertical speed that rises `height`: halve the range of speeds until it is found.
local function JumpSpeed(height)
  local low, high = 0, 1000
  for _ = 1, 60 do
    local mid = (low + high) / 2
    if JumpHeight(mid) < height then low = mid else high = mid end
  end
  return high
end

vp.entity{x = 0, y = -1, body = {shape = "box", w = 30, h = 2, static = true},
          sprite = {image = WHITE, sx = 30, sy = 2}}
local function Jumper(x, image)
  return vp.entity{x = x, y = 0.5, sprite = {image = image, sx = 1, sy = 1},
                   body = {shape = "box", w = 1, h = 1, mass = 1}}
end
local damped = Jumper(-3, "Media\\red.png")   -- jumps with JumpSpeed(HEIGHT)
local plain = Jumper(3, "Media\\blue.png")    -- jumps with sqrt(2 g h)
local flyer = vp.entity{x = 20, y = 50, body = {shape = "box", w = 1, h = 1, mass = 1}}

local frames = 0
local start = {}
local peak = {}
local JUMP = 60 -- the frame the two jump, once they rest

function OnLoad()
  vp.camera.set(0, 3, 20)
  CppSetAmbientColor(envIndex, 1, 1, 1)
end

function UpdateArea(dt)
  vp.update(dt)
  frames = frames + 1
  if frames == JUMP then
    for _, e in ipairs({damped, plain}) do
      local _, y = e:position()
      start[e], peak[e] = y, y
    end
    damped:set_velocity(0, JumpSpeed(HEIGHT))
    plain:set_velocity(0, math.sqrt(2 * G * HEIGHT))
    flyer:set_velocity(0, 10)
  elseif frames == JUMP + 1 then
    -- One step later: 10 * 0.7^(1/60) - 19.6 / 60.
    local _, vy = flyer:velocity()
    Check(math.abs(vy - 9.614) < 0.001, string.format("a speed of 10 is %.4f a step later", vy))
  end
  if frames > JUMP then
    for _, e in ipairs({damped, plain}) do
      local _, y = e:position()
      peak[e] = math.max(peak[e], y)
    end
  end
  -- Physics takes one step a frame: count frames. Both are down again 2 seconds after.
  if frames == JUMP + 120 then
    local rose, short = peak[damped] - start[damped], peak[plain] - start[plain]
    Check(math.abs(rose - HEIGHT) < 0.02,
          string.format("JumpSpeed(%.1f) = %.3f rose %.3f", HEIGHT, JumpSpeed(HEIGHT), rose))
    Check(math.abs(short - 3.99) < 0.02,
          string.format("sqrt(2 g h) = %.3f rose only %.3f", math.sqrt(2 * G * HEIGHT), short))
    Finish()
  end
end
