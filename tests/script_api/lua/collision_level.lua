-- A small level built and stepped from a script: a static ground, two stacked boxes, a triangle
-- ramp and a ball rolling down it. `env` names the area, actor 0 holds the objects, and
-- StepPhysics(env, n) runs n physics steps of 1/60 s.

local GROUND, LOW, HIGH, BALL, RAMP = 0, 1, 2, 3, 4

local function near(what, actual, expected, tolerance)
  if type(actual) ~= "number" or math.abs(actual - expected) > tolerance then
    expect(what, actual, "within " .. tolerance .. " of " .. expected)
  end
end

expect("static ground", pack(CppCreateStaticCollisionZorvel(env, 0, GROUND, 0, 0, 0, 0, 0)), {})
expect("ground box is part 0", pack(CppAddBoxToCollision(env, 0, GROUND, 100, 2, 0, 0.8)), {0})
expect("ground is static", pack(CppGetIsStaticCollision(env, 0, GROUND)), {true})
CppEnableCollision(env, 0, GROUND)

local boxMoment = CppComputeMomentForBox(env, 1, 2, 2)
near("moment of a 2 by 2 box of mass 1", boxMoment, 8 / 12, 1e-6)
for ob, y in pairs({[LOW] = 2.02, [HIGH] = 4.06}) do
  expect("box " .. ob, pack(CppCreateCollisionZorvel(env, 0, ob, -10, y, 0, 1, boxMoment)), {})
  expect("box part " .. ob, pack(CppAddBoxToCollision(env, 0, ob, 2, 2, 0, 0.8)), {0})
  expect("box not static " .. ob, pack(CppGetIsStaticCollision(env, 0, ob)), {false})
  CppEnableCollision(env, 0, ob)
end

CppCreateStaticCollisionZorvel(env, 0, RAMP, 0, 0, 0, 0, 0)
expect("ramp", pack(CppAddTriangleToCollision(env, 0, RAMP, 10, 1, 10, 11, 30, 1, 0, 0.9)), {0})
CppEnableCollision(env, 0, RAMP)

CppCreateCollisionZorvel(env, 0, BALL, 14, 10.5, 0, 1, 0.5)
expect("ball", pack(CppAddCircleToCollision(env, 0, BALL, 1, 0, 0.9, 0, 0)), {0})
CppEnableCollision(env, 0, BALL)

expect("nothing touched before a step", pack(CppGetCollisionEventsFromZorvel(env, 0, LOW)), {})
expect("no events before a step", pack(CppGetCollisionQueueHasEventsCollision(env, 0, LOW)), {false})

StepPhysics(env, 30)

-- The stack rests: each box at its height (within the collision slop), nearly still.
for ob, y in pairs({[LOW] = 2, [HIGH] = 4}) do
  local x, py = CppGetPositionCollision(env, 0, ob)
  near("box " .. ob .. " x", x, -10, 0.01)
  near("box " .. ob .. " y", py, y, 0.25)
  local vx, vy = CppGetVelocityCollision(env, 0, ob)
  near("box " .. ob .. " vx", vx, 0, 0.05)
  near("box " .. ob .. " vy", vy, 0, 0.05)
end

-- The lower box touches the ground below and the upper box above, and says who they are.
local events = CppGetCollisionEventsFromZorvel(env, 0, LOW)
expect("lower box has events", type(events), "table")
expect("queue agrees", pack(CppGetCollisionQueueHasEventsCollision(env, 0, LOW)), {true})
local touched, count = {}, 0
for i = 1, events.numEvents do
  local e = events[i]
  count = count + 1
  touched[e.obIndex] = true
  expect("actor of event " .. i, e.actIndex, 0)
  near("normal of event " .. i, math.abs(e.colNormY), 1, 1e-3)
  near("contact height of event " .. i, math.abs(e.pointY - 2), 1, 0.25)
  expect("friction of event " .. i, type(e.friction), "number")
  expect("first contact flag " .. i, type(e.isFirstContact), "boolean")
  if not (e.forceVecY ~= 0) then expect("impulse of event " .. i, e.forceVecY, "not 0") end
  for _, key in ipairs({"depth", "surfaceVelX", "surfaceVelY", "forceVecX", "pointX",
                        "colNormX", "materialIndex"}) do
    expect(key .. " of event " .. i, type(e[key]), "number")
  end
end
expect("numEvents counts the keys", count, #events)
expect("ground below", touched[GROUND], true)
expect("upper box above", touched[HIGH], true)

-- The ball rolls down the ramp towards +x.
StepPhysics(env, 60)
local bx, by = CppGetPositionCollision(env, 0, BALL)
local vx, vy = CppGetVelocityCollision(env, 0, BALL)
if not (bx > 15 and vx > 0 and vy < 0) then
  expect("ball rolling down", {bx, by, vx, vy}, "x > 15, vx > 0, vy < 0")
end
if not (CppGetCollisionAngVelcoity(env, 0, BALL) < 0) then
  expect("ball turns clockwise", CppGetCollisionAngVelcoity(env, 0, BALL), "below 0")
end
local rampEvents = CppGetCollisionEventsFromZorvel(env, 0, BALL)
expect("ball touches the ramp", rampEvents and rampEvents[1].obIndex, RAMP)

-- Switched off, the world stands still and produces no events; the functions keep working.
CppSetEnablePhysicsSimulation(env, false)
StepPhysics(env, 1)
local px, py = CppGetPositionCollision(env, 0, BALL)
StepPhysics(env, 5)
expect("ball frozen", pack(CppGetPositionCollision(env, 0, BALL)), {px, py})
expect("no events while off", pack(CppGetCollisionEventsFromZorvel(env, 0, BALL)), {})
CppSetEnablePhysicsSimulation(env, true)
StepPhysics(env, 1)
expect("moving again", select(1, CppGetPositionCollision(env, 0, BALL)) ~= px, true)
