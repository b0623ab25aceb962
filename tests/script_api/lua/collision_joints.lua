-- Proxies, gravity bases, joints and springs. Object 0 is a static anchor at (0, 50); the other
-- bodies are small balls.

local function near(what, actual, expected, tolerance)
  if type(actual) ~= "number" or math.abs(actual - expected) > tolerance then
    expect(what, actual, "within " .. tolerance .. " of " .. expected)
  end
end

local function ball(ob, x, y)
  CppCreateCollisionZorvel(env, 0, ob, x, y, 0, 1, 0.5)
  CppAddCircleToCollision(env, 0, ob, 0.5, 0, 0.5, 0, 0)
  CppEnableCollision(env, 0, ob)
end

local function distance(a, b)
  local ax, ay = CppGetPositionCollision(env, 0, a)
  local bx, by = CppGetPositionCollision(env, 0, b)
  return math.sqrt((ax - bx) ^ 2 + (ay - by) ^ 2)
end

CppCreateStaticCollisionZorvel(env, 0, 0, 0, 50, 0, 0, 0)
CppAddCircleToCollision(env, 0, 0, 0.5, 0, 0.5, 0, 0)
CppEnableCollision(env, 0, 0)

-- A pin joint keeps a pendulum's length; a pivot joint holds a ball at the anchor.
ball(1, 5, 50)
expect("pin joint is the anchor's joint 0", pack(CppAddPinJointCollisionConstraint(env, 0, 0, env, 0, 1, 0, 0, 0, 0)), {0})
ball(2, -20, 50)
expect("pivot joint 1", pack(CppAddPivotJointCollisionConstraint(env, 0, 0, env, 0, 2, -20, 0, 0, 0)), {1})
-- A spring hangs its bob at rest length plus the stretch of its weight (m g / k).
ball(3, 30, 46)
CppCreateStaticCollisionZorvel(env, 0, 4, 30, 50, 0, 0, 0)
expect("spring", pack(CppAddSpringCollisionConstraint(env, 0, 4, env, 0, 3, 0, 0, 0, 0, 4, 98, 10)), {0})
StepPhysics(env, 240)
near("pendulum length", distance(0, 1), 5, 0.05)
local px, py = CppGetPositionCollision(env, 0, 2)
near("pivot x", px, -20, 0.05)
near("pivot y", py, 50, 0.05)
near("spring stretch", distance(4, 3), 4 + 19.6 / 98, 0.05)
local impulse = CppGetCollisionConstraintImpulse(env, 0, 0, 0)
expect("the pin joint carries the pendulum", type(impulse) == "number" and impulse ~= 0, true)

-- Removing a joint lets the pendulum fall; removing it twice is refused.
expect("remove", pack(CppRemoveCollisionConstraint(env, 0, 0, 0)), {})
expect("remove again", pack(CppRemoveCollisionConstraint(env, 0, 0, 0)), {0})
expect("no impulse of a removed joint", pack(CppGetCollisionConstraintImpulse(env, 0, 0, 0)), {})
StepPhysics(env, 60)
if not (distance(0, 1) > 5.5) then expect("pendulum falls", distance(0, 1), "beyond 5.5") end

-- A rotary spring turns its body back to the rest angle.
ball(5, 60, 50)
CppCreateStaticCollisionZorvel(env, 0, 6, 60, 50, 0, 0, 0)
CppSetCollisionGravityBasisA(env, 0, 5, 0, 0, 0, 0)
expect("rotary spring", pack(CppAddRotarySpringCollisionConstraint(env, 0, 6, env, 0, 5, 0, 20, 2)), {0})
CppSetRotationCollision(env, 0, 5, 1)
StepPhysics(env, 240)
near("back at rest", CppGetRotationCollision(env, 0, 5), 0, 0.05)

-- A response proxy outside the world takes the impulses of its body's contacts: a ball resting
-- on the anchor pushes its proxy up, or down through a basis that turns impulses around.
CppCreateCollisionZorvel(env, 0, 7, 0, 50.99, 0, 1, 0.5)
CppAddCircleToCollision(env, 0, 7, 0.5, 0, 0.5, 0, 0)
CppEnableCollision(env, 0, 7)
CppCreateCollisionZorvel(env, 0, 8, 100, 100, 0, 1, 1)
CppAddCircleToCollision(env, 0, 8, 0.5, 0, 0.5, 0, 0)
expect("proxy", pack(CppSetResponseProxy(env, 0, 7, env, 0, 8)), {})
StepPhysics(env, 1)
local _, up = CppGetVelocityCollision(env, 0, 8)
if not (up > 0) then expect("proxy pushed up", up, "above 0") end
CppSetVelocityCollision(env, 0, 8, 0, 0)
expect("basis", pack(CppSetResponseProxyBasisA(env, 0, 7, -1, 0, 0, -1)), {})
StepPhysics(env, 1)
local _, down = CppGetVelocityCollision(env, 0, 8)
if not (down < 0) then expect("proxy pushed down", down, "below 0") end
CppSetVelocityCollision(env, 0, 8, 0, 0)
expect("proxy removed", pack(CppRemoveCollisionProxy(env, 0, 7)), {})
StepPhysics(env, 1)
expect("no more copies", pack(CppGetVelocityCollision(env, 0, 8)), {0, 0})

-- A gravity basis turns gravity for one body: (0, -g) through columns (0, 1), (-1, 0) is (-g, 0).
ball(9, 200, 0)
expect("gravity basis", pack(CppSetCollisionGravityBasisA(env, 0, 9, 0, 1, -1, 0)), {})
StepPhysics(env, 10)
local gx, gy = CppGetVelocityCollision(env, 0, 9)
if not (gx < -2 and math.abs(gy) < 1e-6) then expect("falls sideways", {gx, gy}, "vx < -2, vy 0") end
