-- A light, a box that casts a shadow, and two probes that measure the light falling on them: the
-- one behind the box gets less than the one in the open.

local act
local open, hidden
local frames = 0

local function Probe(x, y)
  local ob = CppCreateObject(envIndex, act)
  CppCreateLightObjectZorvel(envIndex, act, ob)
  CppSetLightObjectPosition(envIndex, act, ob, x, y)
  CppSetLightObjectQueryGeometryToCircle(envIndex, act, ob, 0.5) -- measured, casts no shadow
  return ob
end

function OnLoad()
  CppSetCameraZoomOut(envIndex, 24)
  CppCameraRecompute(envIndex)
  act = CppCreateActor(envIndex, "")

  -- A white floor 40 units square, lit by the light.
  local floor = CppCreateObject(envIndex, act)
  local clip = CppCreateClipHandleFromImage(envIndex, act, "Scripts\\Temp_Resources\\white.png")
  CppCreateSpriteZorvel(envIndex, act, floor)
  CppSetSpriteClip(envIndex, act, floor, clip)
  CppSetSpriteScale(envIndex, act, floor, 40, 40)
  CppSetZSprite(envIndex, act, floor, 1) -- behind everything at Z 0

  -- The light: no colour until one is set; range in world units.
  local lamp = CppCreateObject(envIndex, act)
  CppCreateLightZorvel(envIndex, act, lamp, 0, 0, 0)
  CppSetLightPosition(envIndex, act, lamp, -6, 0)
  CppSetLightRange(envIndex, act, lamp, 16)
  CppSetLightColor(envIndex, act, lamp, 1, 0.9, 0.7)
  CppSetShadowOpacity(envIndex, act, lamp, 1)

  -- The occluder: a 2 x 2 box outline 3 units right of the light.
  local block = CppCreateObject(envIndex, act)
  CppCreateLightObjectZorvel(envIndex, act, block)
  CppAddBoxToLightObjectShape(envIndex, act, block, 0, 0, 2, 2)
  CppSetLightObjectPosition(envIndex, act, block, -3, 0)

  hidden = Probe(2, 0)  -- behind the box, 8 units from the light
  open = Probe(-6, 8)   -- in the open, 8 units from the light
end

function UpdateArea(dt)
  frames = frames + 1
  if frames == 60 then
    local r1 = CppGetLightObjectIllumination(envIndex, act, open)
    local r2 = CppGetLightObjectIllumination(envIndex, act, hidden)
    Check(r1 > 0.1, "the open probe is lit: " .. r1)
    Check(r2 < r1 * 0.5, "the probe behind the box gets less light: " .. r2 .. " against " .. r1)
    Finish()
  end
end
