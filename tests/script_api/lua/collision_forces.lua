-- Impulses, forces, the previous state and the transforms on bodies far from everything, with
-- gravity turned off for them through their gravity basis.

local function near(what, actual, expected, tolerance)
  if type(actual) ~= "number" or math.abs(actual - expected) > tolerance then
    expect(what, actual, "within " .. tolerance .. " of " .. expected)
  end
end

local function floating(ob, x, y, mass, moment)
  expect("body " .. ob, pack(CppCreateCollisionZorvel(env, 0, ob, x, y, 0, mass, moment)), {})
  CppAddCircleToCollision(env, 0, ob, 1, 0, 0.5, 0, 0)
  expect("no gravity " .. ob, pack(CppSetCollisionGravityBasisA(env, 0, ob, 0, 0, 0, 0)), {})
  CppEnableCollision(env, 0, ob)
end

-- One step with velocity (1, 0) from (0, 100): the previous place is the start.
floating(0, 0, 100, 1, 1)
CppSetVelocityCollision(env, 0, 0, 1, 0)
CppSetCollisionAngVelcoity(env, 0, 0, 2)
expect("velocity read back", pack(CppGetVelocityCollision(env, 0, 0)), {1, 0})
expect("angular velocity read back", pack(CppGetCollisionAngVelcoity(env, 0, 0)), {2})
StepPhysics(env, 1)
expect("previous position", pack(CppGetPrevPositionCollision(env, 0, 0)), {0, 100})
expect("previous rotation", pack(CppGetPrevRotationCollision(env, 0, 0)), {0})
local x, y = CppGetPositionCollision(env, 0, 0)
near("moved along x", x, 1 / 60, 2e-4)
expect("stayed at its height", y, 100)
near("turned", CppGetRotationCollision(env, 0, 0), 2 / 60, 2e-3)

-- Resetting forces stops the linear motion only.
CppSetVelocityCollision(env, 0, 0, 3, 4)
CppResetForceCollision(env, 0, 0)
expect("reset velocity", pack(CppGetVelocityCollision(env, 0, 0)), {0, 0})
near("reset keeps spin", CppGetCollisionAngVelcoity(env, 0, 0), 2 * 0.7 ^ (1 / 60), 1e-3)

-- An impulse at an offset: velocity += j / m, angular velocity += (r x j) / I.
floating(1, 20, 100, 2, 3)
expect("impulse applied", pack(CppApplyImpulseCollision(env, 0, 1, 4, 0, 0, 1)), {})
expect("impulse velocity", pack(CppGetVelocityCollision(env, 0, 1)), {2, 0})
near("impulse spin", CppGetCollisionAngVelcoity(env, 0, 1), -4 / 3, 1e-6)

-- A force acts over the step and stays until reset.
CppSetCollisionAngVelcoity(env, 0, 1, 0)
CppSetVelocityCollision(env, 0, 1, 0, 0)
expect("force applied", pack(CppApplyForceCollision(env, 0, 1, 6, 0, 0, 0)), {})
StepPhysics(env, 1)
local vx = CppGetVelocityCollision(env, 0, 1)
near("force after one step", vx, 6 / 2 / 60, 2e-3)
StepPhysics(env, 1)
near("force still acting", CppGetVelocityCollision(env, 0, 1), 2 * 6 / 2 / 60, 4e-3)
CppResetForceCollision(env, 0, 1)
StepPhysics(env, 1)
expect("force gone after reset", pack(CppGetVelocityCollision(env, 0, 1)), {0, 0})

-- A radial impulse centred on the body changes its velocity only.
floating(2, 40, 100, 2, 3)
CppApplyRadialDirectionalForceCollision(env, 40, 100, 2, 3, 0, 0, 0)
expect("radial velocity", pack(CppGetVelocityCollision(env, 0, 2)), {1.5, 0})
expect("radial spin", pack(CppGetCollisionAngVelcoity(env, 0, 2)), {0})
-- Outside the circle, nothing.
CppApplyRadialDirectionalForceCollision(env, 40, 110, 2, 3, 0, 0, 0)
expect("radial miss", pack(CppGetVelocityCollision(env, 0, 2)), {1.5, 0})

-- Mass and moment.
expect("mass", pack(CppGetMassCollision(env, 0, 2)), {2})
expect("set mass", pack(CppSetMassCollision(env, 0, 2, 4)), {})
expect("mass changed", pack(CppGetMassCollision(env, 0, 2)), {4})
expect("zero mass refused", pack(CppSetMassCollision(env, 0, 2, 0)), {0})
expect("mass kept", pack(CppGetMassCollision(env, 0, 2)), {4})
expect("negative moment refused", pack(CppSetMomentCollision(env, 0, 2, -2)), {0})
expect("infinite moment", pack(CppSetMomentCollision(env, 0, 2, -1)), {})
CppApplyImpulseCollision(env, 0, 2, 0, 1, 1, 0)
expect("an infinite moment never turns", pack(CppGetCollisionAngVelcoity(env, 0, 2)), {0})
near("moment of a box", CppComputeMomentForBox(env, 2, 3, 4), 4.1666665, 1e-6)

-- Transforms between body and world space are inverses.
CppSetPositionCollision(env, 0, 2, 10, 20)
CppSetRotationCollision(env, 0, 2, math.pi / 2)
local wx, wy = CppBodyToWorldSpaceCollision(env, 0, 2, 1, 0)
near("body to world x", wx, 10, 1e-5)
near("body to world y", wy, 21, 1e-5)
local bx, by = CppWorldToBodySpaceCollision(env, 0, 2, wx, wy)
near("world to body x", bx, 1, 1e-5)
near("world to body y", by, 0, 1e-5)

-- A point inside the single circle.
local inside, nx, ny, distance, index = CppGetPointQueryCollision(env, 0, 2, 10.5, 20)
expect("point inside", inside, true)
expect("distance negative", distance < 0, true)
expect("part index", index, 0)
expect("point outside", (CppGetPointQueryCollision(env, 0, 2, 15, 20)), false)
