-- A clip from a sprite sheet. Media/lamp.sps cuts Media/lamp.png (32 x 16 pixels: a red square,
-- then a green one) into two 16 x 16 frames and names a clip "blink" that shows frame 0, then
-- frame 1, at 2 frames a second: one play lasts 1 second. The sheet's image is the .sps file's
-- name with ".png".
local vp = require("vorpane")

local left = vp.entity{x = -3, y = 0,
                       sprite = {sheet = "Media\\lamp.sps", clip = "blink", sx = 4, sy = 4, play = true}}
local right = {}
local seconds = 0
local stage = "playing"

function OnLoad()
  vp.camera.set(0, 0, 24)
  CppSetAmbientColor(envIndex, 1, 1, 1)

  -- The flat calls: the clip by the sheet's file and the clip's name, then play it.
  right.act = CppCreateActor(envIndex, "")
  right.ob = CppCreateObject(envIndex, right.act)
  local clip = CppCreateClipHandle(envIndex, right.act, "Media\\lamp.sps", "blink")
  CppCreateSpriteZorvel(envIndex, right.act, right.ob)
  CppSetSpriteClip(envIndex, right.act, right.ob, clip)
  CppSetSpriteScale(envIndex, right.act, right.ob, 4, 4)
  CppSetSpritePosition(envIndex, right.act, right.ob, 3, 0)
  CppPlaySprite(envIndex, right.act, right.ob)
end

local function Around(x, y)
  local sx, sy = CppCameraWorldToScreenCoordinate(envIndex, x, y)
  return {sx - 5, sy - 5, sx + 5, sy + 5}
end

-- Stops both sprites at `progress` of their clip (0 its start, 1 one whole play).
local function Hold(progress)
  for _, s in ipairs({left, right}) do
    CppPauseSprite(envIndex, s.act, s.ob)
    CppSetAnimationProgressSprite(envIndex, s.act, s.ob, progress)
  end
end

-- Frames to let pass before a read-back: a frame shows what the one before it left.
local wait = 0

function UpdateArea(dt)
  vp.update(dt)
  WaitForReadBack(dt)
  seconds = seconds + dt
  wait = wait - 1
  if stage == "playing" and seconds >= 1.5 then
    -- Plays are counted with their fraction: 1.5 seconds of a 1-second clip is 1.5 plays.
    local plays = CppGetNumTimesAnimationPlayedSprite(envIndex, right.act, right.ob)
    Check(plays > 1 and plays < 2.5, "the clip played about one and a half times: " .. plays)
    Hold(0.25) -- in frame 0
    stage, wait = "red", 5
  elseif stage == "red" and wait == 0 then
    stage = "reading"
    ReadBack({left = Around(-3, 0), right = Around(3, 0)}, function(seen)
      if seen then
        Check(Near(seen.left.mean, 255, 0, 0), "a quarter in, the module's sprite shows frame 0: " .. Show(seen.left.mean))
        Check(Near(seen.right.mean, 255, 0, 0), "a quarter in, the flat sprite shows frame 0: " .. Show(seen.right.mean))
      end
      Hold(0.75) -- in frame 1
      stage, wait = "green", 5
    end)
  elseif stage == "green" and wait == 0 then
    stage = "reading"
    ReadBack({left = Around(-3, 0), right = Around(3, 0)}, function(seen)
      if seen then
        Check(Near(seen.left.mean, 0, 255, 0), "three quarters in, frame 1: " .. Show(seen.left.mean))
        Check(Near(seen.right.mean, 0, 255, 0), "three quarters in, frame 1: " .. Show(seen.right.mean))
      end
      Finish()
    end)
  end
end
