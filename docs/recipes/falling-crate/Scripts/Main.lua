-- A crate falls onto the ground and rests there. Its sprite follows its body with no call per
-- frame: the actor's automatic sync moves the object to the body and the sprite to the object.

local crate = {}
local frames = 0
local landed = false

-- A white box w x h units at (x, y): the 16 x 16-pixel image is 1 x 1 unit at 16 pixels a unit,
-- so the sprite's scale is its size in units. The body has one box shape of the same size.
local function Box(act, x, y, w, h, static)
  local ob = CppCreateObject(envIndex, act)
  local clip = CppCreateClipHandleFromImage(envIndex, act, "Scripts\\Temp_Resources\\white.png")
  CppCreateSpriteZorvel(envIndex, act, ob)
  CppSetSpriteClip(envIndex, act, ob, clip)
  CppSetSpriteScale(envIndex, act, ob, w, h)
  CppSetSpritePosition(envIndex, act, ob, x, y)
  if static then
    CppCreateStaticCollisionZorvel(envIndex, act, ob, x, y, 0, 0, 0)
  else
    local mass = 1
    CppCreateCollisionZorvel(envIndex, act, ob, x, y, 0, mass,
                             CppComputeMomentForBox(envIndex, mass, w, h))
  end
  CppAddBoxToCollision(envIndex, act, ob, w, h, 0.1, 0.8) -- elasticity, friction
  CppEnableCollision(envIndex, act, ob)
  return ob
end

-- The centre of a sprite as drawn: the mean of its four corners.
local function SpriteCentre(act, ob)
  local x1, y1, x2, y2, x3, y3, x4, y4 = CppGetStandardCornersSprite(envIndex, act, ob)
  return (x1 + x2 + x3 + x4) / 4, (y1 + y2 + y3 + y4) / 4
end

function OnLoad()
  CppSetCameraPosition(envIndex, 0, 4)
  CppSetCameraZoomOut(envIndex, 24) -- about 20 units from top to bottom
  CppCameraRecompute(envIndex)
  CppSetAmbientColor(envIndex, 1, 1, 1)

  local ground = CppCreateActor(envIndex, "")
  Box(ground, 0, -1, 40, 2, true) -- its top at y = 0

  crate.act = CppCreateActor(envIndex, "")
  crate.ob = Box(crate.act, 0, 10, 2, 2)
  CppActorSetAutoBatchObjectSync(envIndex, crate.act, true)
end

function UpdateArea(dt)
  frames = frames + 1
  -- The contacts of the last physics step; nothing when there were none.
  local events = CppGetCollisionEventsFromZorvel(envIndex, crate.act, crate.ob)
  if type(events) == "table" then
    for i = 1, events.numEvents do
      local e = events[i]
      if e.isFirstContact and e.forceVecY > 0 then
        landed = true -- a landing sound would start here
      end
    end
  end
  if frames == 240 then
    local bx, by = CppGetPositionCollision(envIndex, crate.act, crate.ob)
    local sx, sy = SpriteCentre(crate.act, crate.ob)
    Check(math.abs(by - 1) < 0.3, "the crate rests on the ground, its centre 1 unit up: " .. by)
    Check(math.abs(sx - bx) < 0.01 and math.abs(sy - by) < 0.01,
          "the sprite is where the body is: " .. sx .. ", " .. sy)
    Check(landed, "the landing was reported as a first contact pushing the crate up")
    Finish()
  end
end
