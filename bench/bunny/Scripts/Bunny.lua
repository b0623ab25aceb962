-- Bunnies: VORPANE_BUNNIES sprites of one 32 x 32 image at 100 pixels a unit (32 pixels on screen
-- in the 800 x 600 view), each moved and bounced off the view's edges every frame by one CppSetSpritePosition
-- call. VORPANE_BUNNY_LIGHTS adds that many shadow-casting lights with a box occluder each.

local env = 0
local count = tonumber(os.getenv("VORPANE_BUNNIES") or "") or 1000
local lights = tonumber(os.getenv("VORPANE_BUNNY_LIGHTS") or "") or 0
local minX, maxX, minY, maxY = -4.0, 4.0, -3.0, 3.0
local gravity = 0.0075

-- At 3 / tan(22.5 degrees) from z = 0 the 45-degree view spans 8 x 6 units: 100 pixels a unit.
CppSetCameraZoomOut(env, 3 / math.tan(math.pi / 8))

local act = CppCreateActor(env, "")
local clip = CppCreateClipHandleFromSegmentedImage(env, act, "Media\\bunny.png", 32, 32, 1, 1,
                                                   0.5, 0.5, 100)
local set = CppSetSpritePosition
local bunnies = {}
for i = 1, count do
  local ob = CppCreateObject(env, act)
  CppCreateSpriteZorvel(env, act, ob)
  CppSetSpriteClip(env, act, ob, clip)
  CppSetUnitResolutionSprite(env, act, ob, 100, 100)
  local b = {ob = ob, x = minX + (i * 37) % 800 / 100, y = minY + (i * 91) % 600 / 100,
             vx = ((i % 7) - 3.5) / 100, vy = ((i % 5) - 2) / 100}
  bunnies[i] = b
  set(env, act, ob, b.x, b.y)
end

for i = 1, lights do
  local ob = CppCreateObject(env, act)
  local x, y = -3.5 + (i - 1) % 4 * 2.33, (i <= 4) and 1.5 or -1.5
  CppCreateLightZorvel(env, act, ob, 0, 0, 0)
  CppSetLightPosition(env, act, ob, x, y)
  CppSetLightRange(env, act, ob, 4)
  CppSetLightColor(env, act, ob, 0.6, 0.5 + i * 0.05, 0.4)
  CppLightEnableShadowLayer(env, act, ob, 0)
  local occluder = CppCreateObject(env, act)
  CppCreateLightObjectZorvel(env, act, occluder)
  CppAddBoxToLightObjectShape(env, act, occluder, 0, 0, 0.3, 0.3)
  CppSetLightObjectPosition(env, act, occluder, x + 0.6, y - 0.4)
  CppLightObjectEnableShadowLayer(env, act, occluder, 0)
end

function OnLoad()
end

function UpdateCamera(dt)
end

function UpdateArea(dt)
  for i = 1, #bunnies do
    local b = bunnies[i]
    local x, y = b.x + b.vx, b.y + b.vy
    b.vy = b.vy - gravity
    if x > maxX then b.vx = -b.vx x = maxX elseif x < minX then b.vx = -b.vx x = minX end
    if y < minY then b.vy = b.vy * -0.85 y = minY elseif y > maxY then b.vy = 0 y = maxY end
    b.x, b.y = x, y
    set(env, act, b.ob, x, y)
  end
end
