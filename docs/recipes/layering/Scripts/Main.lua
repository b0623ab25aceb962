-- Two sprites of different images overlap in front of a wall. Z decides which covers which: the
-- camera looks towards +z, so the smaller Z is in front. Depth does not: it only orders sprites
-- that share an image. The red square has the larger depth and still goes behind the blue one
-- until its Z is smaller.
local vp = require("vorpane")

local wall = vp.entity{x = 0, y = 0, sprite = {image = "Scripts\\Temp_Resources\\white.png",
                                               sx = 24, sy = 16, z = 8}}
local red = vp.entity{x = -1, y = 0, sprite = {image = "Media\\red.png", sx = 4, sy = 4,
                                               z = 0, depth = 50}}
local blue = vp.entity{x = 1, y = 0, sprite = {image = "Media\\blue.png", sx = 4, sy = 4,
                                               z = -1, depth = 0}}
-- The next read-back is asked for only once the one before has answered and a few frames have
-- shown what its answer changed: the test takes longer to answer than the engine a frame.
local stage, wait = "front", 10

function OnLoad()
  vp.camera.set(0, 0, 24)
  CppSetAmbientColor(envIndex, 1, 1, 1)
end

local function Around(x, y)
  local sx, sy = CppCameraWorldToScreenCoordinate(envIndex, x, y)
  return {sx - 5, sy - 5, sx + 5, sy + 5}
end

-- The overlap (x from -1 to 1), each square's own part, and the wall beside them.
local function Boxes()
  return {overlap = Around(0, 0), red = Around(-2.5, 0), blue = Around(2.5, 0), wall = Around(8, 0)}
end

function UpdateArea(dt)
  vp.update(dt)
  WaitForReadBack(dt)
  wait = wait - 1
  if stage == "front" and wait == 0 then
    stage = "reading"
    ReadBack(Boxes(), function(seen)
      if seen then
        Check(Near(seen.overlap.mean, 0, 0, 255), "blue (Z -1) covers red (Z 0): " .. Show(seen.overlap.mean))
        Check(Near(seen.red.mean, 255, 0, 0), "red shows beside it: " .. Show(seen.red.mean))
        Check(Near(seen.wall.mean, 255, 255, 255), "the wall (Z 8) shows behind: " .. Show(seen.wall.mean))
      end
      -- The flat call the module's `z` makes: now red is in front.
      CppSetZSprite(envIndex, red.act, red.ob, -2)
      stage, wait = "moved", 5
    end)
  elseif stage == "moved" and wait == 0 then
    stage = "reading"
    ReadBack(Boxes(), function(seen)
      if seen then
        Check(Near(seen.overlap.mean, 255, 0, 0), "red (Z -2) covers blue: " .. Show(seen.overlap.mean))
        Check(Near(seen.blue.mean, 0, 0, 255), "blue shows beside it: " .. Show(seen.blue.mean))
      end
      Finish()
    end)
  end
end
