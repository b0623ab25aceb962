-- Layers, groups, sensors and the force threshold decide which boxes the ground stops and which
-- contacts are reported. The ground is object 0 on layer 0 in group 5; every box starts just above
-- it and is stepped for a third of a second.

local function box(ob, x)
  CppCreateCollisionZorvel(env, 0, ob, x, 2.02, 0, 1, 1)
  CppAddBoxToCollision(env, 0, ob, 2, 2, 0, 0.8)
end

local function height(ob) return select(2, CppGetPositionCollision(env, 0, ob)) end

CppCreateStaticCollisionZorvel(env, 0, 0, 0, 0, 0, 0, 0)
CppAddBoxToCollision(env, 0, 0, 200, 2, 0, 0.8)
expect("ground layer", pack(CppSetLayerCollision(env, 0, 0, 0)), {})
expect("ground group", pack(CppLuaSetGroupCollision(env, 0, 0, 5)), {})
CppEnableCollision(env, 0, 0)

box(1, -40)                              -- layer 1 only: passes through
CppSetLayerCollision(env, 0, 1, 1)
box(2, -20)                              -- the ground's group: passes through
CppLuaSetGroupCollision(env, 0, 2, 5)
box(3, 0)                                -- another group, all layers: stands
CppLuaSetGroupCollision(env, 0, 3, 6)
CppDisableDefaultPhysicsLayer(env, 0)
box(4, 20)                               -- made without the default layer 0: passes through
CppEnableDefaultPhysicsLayer(env, 0)
box(5, 40)                               -- layer 0 taken away and given back: stands
CppDisableAllLayersCollision(env, 0, 5)
CppEnableLayerCollision(env, 0, 5, 0)
box(6, 60)                               -- a sensor: reports the contact, is never pushed
CppSetCollisionIsSensorShape(env, 0, 6, true)
box(7, 80)                               -- a high force threshold: stands, reports nothing
CppSetForceEventThreshold(env, 0, 7, 1000)
box(8, 100)                              -- layer 0 taken away alone: passes through
CppDisableLayerCollision(env, 0, 8, 0)
for ob = 1, 8 do CppEnableCollision(env, 0, ob) end

StepPhysics(env, 20)
for ob, stands in ipairs({false, false, true, false, true, false, true, false}) do
  expect("box " .. ob .. " stands", height(ob) > 1.5, stands)
end
expect("a sensor hears the ground", CppGetCollisionQueueHasEventsCollision(env, 0, 6), true)
expect("below the threshold, silence", CppGetCollisionQueueHasEventsCollision(env, 0, 7), false)
expect("above no threshold, events", CppGetCollisionQueueHasEventsCollision(env, 0, 3), true)
expect("passing through is silent", CppGetCollisionQueueHasEventsCollision(env, 0, 1), false)

-- A hard hit goes over the threshold: a heavy box stopped from 15 units a second.
CppSetMassCollision(env, 0, 7, 100)
CppSetVelocityCollision(env, 0, 7, 0, -15)
StepPhysics(env, 1)
expect("a hard hit is heard", CppGetCollisionQueueHasEventsCollision(env, 0, 7), true)
