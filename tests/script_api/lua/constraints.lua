-- Joints tuned from scripts. Object 0 is a static anchor at (0, 50) holding a two-ball pendulum
-- of pin joints (its joint 0) and a pivot joint (its joint 1).

wall(0, 0, 50, 1, 1)
ball(1, 5, 50)
ball(2, 10, 50)
expect("pin anchor-1", pack(CppAddPinJointCollisionConstraint(env, 0, 0, env, 0, 1, 0, 0, 0, 0)), {0})
expect("pin 1-2 is ball 1's second joint", pack(CppAddPinJointCollisionConstraint(env, 0, 1, env, 0, 2, 0, 0, 0, 0)), {1})
ball(3, -20, 50)
expect("pivot", pack(CppAddPivotJointCollisionConstraint(env, 0, 0, env, 0, 3, -20, 0, 0, 0)), {1})

-- The pendulum swings on lengths 3 and 5 once the upper pin is shortened.
expect("shorten the upper pin", pack(CppSetLengthPinJointConstraint(env, 0, 0, 0, 3)), {})
StepPhysics(env, 240)
near("upper link", distance(0, 1), 3, 0.05)
near("lower link", distance(1, 2), 5, 0.05)
-- The lower pin reached through ball 1, whose second joint it is.
expect("anchor 1 of the lower pin", pack(CppSetAnchor1PinJointConstraint(env, 0, 1, 1, 0, 0)), {})
expect("anchor 2 of the lower pin", pack(CppSetAnchor2PinJointConstraint(env, 0, 1, 1, 0, 0)), {})

-- The pivot's anchor on the anchor body moves the ball it holds.
expect("pivot anchor 1", pack(CppSetAnchor1PivotJointConstraint(env, 0, 0, 1, -25, 0)), {})
expect("pivot anchor 2", pack(CppSetAnchor2PivotJointConstraint(env, 0, 0, 1, 0, 0)), {})
StepPhysics(env, 240)
local px, py = CppGetPositionCollision(env, 0, 3)
near("pivot x", px, -25, 0.05)
near("pivot y", py, 50, 0.05)

-- A spring from a static post hangs its ball at rest length plus the stretch of its weight
-- (m g / k); its first anchor moves in the post's frame, its second in the ball's.
wall(4, 30, 50, 1, 1)
ball(5, 30, 46)
expect("spring", pack(CppAddSpringCollisionConstraint(env, 0, 4, env, 0, 5, 0, 0, 0, 0, 4, 98, 10)), {0})
expect("rest distance", pack(CppSetRestDistanceSpringConstraint(env, 0, 4, 0, 6)), {})
expect("stiffness", pack(CppSetStiffnessSpringConstraint(env, 0, 4, 0, 196)), {})
expect("damping", pack(CppSetDampingSpringConstraint(env, 0, 4, 0, 20)), {})
expect("anchor on the post", pack(CppSetAnchor1SpringConstraint(env, 0, 4, 0, 2, 3)), {})
expect("anchor on the ball", pack(CppSetAnchor2SpringConstraint(env, 0, 4, 0, 0, 1)), {})
-- Started under the new anchor, so it only bobs and the spring's damping settles it.
CppSetPositionCollision(env, 0, 5, 32, 46)
StepPhysics(env, 600)
local sx, sy = CppGetPositionCollision(env, 0, 5)
near("spring ball below the moved anchor", sx, 32, 0.05)
near("rest 6, stretch 19.6 / 196, anchor 1 above the centre", sy, 53 - 6.1 - 1, 0.05)

-- A rotary spring holds the first body's angle minus the second's at its rest angle: the
-- weightless ball turns to minus the rest angle of the unturning post.
wall(6, 60, 60, 1, 1)
ball(7, 60, 50)
CppSetCollisionGravityBasisA(env, 0, 7, 0, 0, 0, 0)
expect("rotary spring", pack(CppAddRotarySpringCollisionConstraint(env, 0, 6, env, 0, 7, 0, 1, 1)), {0})
expect("rest angle", pack(CppSetRestAngleRotarySpringConstraint(env, 0, 6, 0, 1)), {})
expect("rotary stiffness", pack(CppSetStiffnessRotarySpringConstraint(env, 0, 6, 0, 20)), {})
expect("rotary damping", pack(CppSetDampingRotarySpringConstraint(env, 0, 6, 0, 2)), {})
StepPhysics(env, 600)
near("turned to the rest angle", CppGetRotationCollision(env, 0, 7), -1, 0.05)

-- Refusals change nothing and answer 0.
local refused = {
  {"spring setter on a pin joint", function() return CppSetStiffnessSpringConstraint(env, 0, 0, 0, 1) end},
  {"pin setter on a pivot joint", function() return CppSetLengthPinJointConstraint(env, 0, 0, 1, 1) end},
  {"index equal to the count", function() return CppSetLengthPinJointConstraint(env, 0, 0, 2, 1) end},
  {"negative index", function() return CppSetLengthPinJointConstraint(env, 0, 0, -1, 1) end},
  {"index not an integer", function() return CppSetLengthPinJointConstraint(env, 0, 0, 0.5, 1) end},
  {"object without collision", function() return CppSetLengthPinJointConstraint(env, 0, 11, 0, 1) end},
  {"missing object", function() return CppSetLengthPinJointConstraint(env, 0, 99, 0, 1) end},
  {"NaN length", function() return CppSetLengthPinJointConstraint(env, 0, 0, 0, 0 / 0) end},
  {"infinite anchor", function() return CppSetAnchor1SpringConstraint(env, 0, 4, 0, math.huge, 0) end},
  {"table for a number", function() return CppSetRestDistanceSpringConstraint(env, 0, 4, 0, {}) end},
  {"anchor without y", function() return CppSetAnchor2PivotJointConstraint(env, 0, 0, 1, 1) end},
}
for _, case in ipairs(refused) do expect(case[1], pack(case[2]()), {0}) end
StepPhysics(env, 60)
near("the upper link kept its length", distance(0, 1), 3, 0.05)
local after = pack(CppGetPositionCollision(env, 0, 5))
near("the spring kept its anchor", after[1], 32, 0.05)

-- A removed joint's index stays dead.
expect("remove the pivot", pack(CppRemoveCollisionConstraint(env, 0, 0, 1)), {})
expect("setter on the removed pivot", pack(CppSetAnchor1PivotJointConstraint(env, 0, 0, 1, 0, 0)), {0})
