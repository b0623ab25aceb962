-- A runner crosses a row of posts and the camera keeps it in view, 2 units below the middle of
-- the window: first through the module (vp.camera.follow), then by hand in UpdateCamera.
local vp = require("vorpane")

local runner = vp.entity{x = 0, y = 0, sprite = {image = "Media\\red.png", sx = 2, sy = 2, z = -1}}
for x = -20, 60, 4 do
  vp.entity{x = x, y = 0, sprite = {image = "Scripts\\Temp_Resources\\white.png", sx = 0.5, sy = 6}}
end

local SPEED = 6 -- units a second, to the right
local seconds = 0
local byHand = false

function OnLoad()
  vp.camera.set(0, 2, 24)
  CppSetAmbientColor(envIndex, 1, 1, 1)
  -- The module moves the camera to the entity (plus dx, dy) in every vp.update; `smooth` between
  -- 0 and 1 makes it trail behind.
  vp.camera.follow(runner, {dy = 2})
end

-- The flat way: the engine calls UpdateCamera(dt) before UpdateArea(dt) every frame.
function UpdateCamera(dt)
  if byHand then
    local x, y = runner:position()
    CppSetCameraPosition(envIndex, x, y + 2)
  end
end

-- Where the runner is and where it shows, in window pixels.
local function Seen()
  local x, y = runner:position()
  local sx, sy = CppCameraWorldToScreenCoordinate(envIndex, x, y)
  return x, sx, sy
end


function UpdateArea(dt)
  local x, y = runner:position()
  runner:set_position(x + SPEED * dt, y)
  vp.update(dt)
  WaitForReadBack(dt)
  seconds = seconds + dt
  if seconds >= 1.5 and not byHand then
    byHand = true
    vp.camera.stop()
    local rx, sx, sy = Seen()
    local cx, cy = CppGetCameraPosition(envIndex)
    Check(rx > 5, "the runner moved: " .. rx)
    Check(math.abs(cx - rx) < 0.01 and math.abs(cy - 2) < 0.01,
          "the module's camera is 2 units above the runner: " .. cx .. ", " .. cy)
    ReadBack({runner = {sx - 5, sy - 5, sx + 5, sy + 5}}, function(seen)
      if seen then
        Check(Near(seen.runner.mean, 255, 0, 0), "the runner shows where the camera says: " .. Show(seen.runner.mean))
      end
    end)
  elseif seconds >= 3 and byHand then
    -- UpdateCamera ran before this frame's move: the camera is one move behind.
    local rx = runner:position()
    local cx = CppGetCameraPosition(envIndex)
    Check(rx > 12, "the runner moved on: " .. rx)
    Check(math.abs(cx - (rx - SPEED * dt)) < 0.01, "followed by hand, a frame behind: " .. cx .. ", " .. rx)
    Finish()
  end
end
