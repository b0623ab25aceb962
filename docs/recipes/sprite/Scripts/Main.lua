-- A sprite on screen, made twice: through the vorpane module (left) and through the flat calls
-- the module makes for it (right). Both show Media/red.png, a 16 x 16-pixel image: 1 x 1 unit at
-- 16 pixels a unit, so a scale of 4 makes it 4 x 4 units.
local vp = require("vorpane")

local left = vp.entity{x = -4, y = 0, sprite = {image = "Media\\red.png", sx = 4, sy = 4}}

local right = {}
local frames = 0

function OnLoad()
  -- The camera starts behind the world plane: nothing shows until a zoom is set.
  vp.camera.set(0, 0, 24) -- about 20 units from top to bottom
  -- No light yet: the ambient colour lights every sprite (black at start).
  CppSetAmbientColor(envIndex, 1, 1, 1)
  -- Where nothing is drawn, the sky shows: a gradient, grey at start (area 0 only).
  CppSetSkyColorTop(envIndex, 0, 0, 0)
  CppSetSkyColorBottom(envIndex, 0, 0, 0)

  -- The flat calls: an actor, an object, a clip from the image, the sprite, its clip, its place.
  right.act = CppCreateActor(envIndex, "")
  right.ob = CppCreateObject(envIndex, right.act)
  local clip = CppCreateClipHandleFromImage(envIndex, right.act, "Media\\red.png")
  CppCreateSpriteZorvel(envIndex, right.act, right.ob)
  CppSetSpriteClip(envIndex, right.act, right.ob, clip)
  CppSetSpriteScale(envIndex, right.act, right.ob, 4, 4)
  CppSetSpritePosition(envIndex, right.act, right.ob, 4, 0)
end

-- The box of window pixels around a world point.
local function Around(x, y, half)
  local sx, sy = CppCameraWorldToScreenCoordinate(envIndex, x, y)
  return {sx - half, sy - half, sx + half, sy + half}
end

function UpdateArea(dt)
  vp.update(dt)
  WaitForReadBack(dt)
  frames = frames + 1
  -- A frame shows what the one before it left: give it a few frames to settle.
  if frames == 10 then
    ReadBack({left = Around(-4, 0, 10), right = Around(4, 0, 10), between = Around(0, 0, 10)},
             function(seen)
      if seen then
        Check(Near(seen.left.mean, 255, 0, 0), "the module's sprite is red: " .. Show(seen.left.mean))
        Check(Near(seen.right.mean, 255, 0, 0), "the flat sprite is red: " .. Show(seen.right.mean))
        Check(Near(seen.between.mean, 0, 0, 0), "between them is background: " .. Show(seen.between.mean))
      end
      Finish()
    end)
  end
end
