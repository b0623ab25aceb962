-- Projectiles fired from object 0 (a static body without parts) through object 1, a static
-- 2 x 2 box centred at (5, 0). At speed 600 a projectile covers 10 units per step.

CppCreateStaticCollisionZorvel(env, 0, 0, 0, 100, 0, 0, 0)
wall(1, 5, 0, 2, 2)

expect("no projectile yet, an empty table", next(CppGetProjectileIntersections(env, 0, 0)), nil)

-- One gathers every crossing, the other only its first hit.
local all = pack(CppSpawnProjectile(env, 0, 0, -10, 0, 90, 0, 600, true))
local firstOnly = pack(CppSpawnProjectile(env, 0, 0, -10, 0.5, 90, 0.5, 600, false))
expect("slots 0 and 1", pack(all.n, all[2], firstOnly.n, firstOnly[2]), {2, 0, 2, 1})
expect("new unique ids", all[1] ~= firstOnly[1], true)
local uid, other = all[1], firstOnly[1]
expect("alive", pack(CppGetProjectileAlive(env, 0, 0, uid, 0)), {true})

-- Step 1 covers x -10 to 0: nothing.
StepPhysics(env, 1)
expect("nothing in step 1", next(CppGetProjectileIntersections(env, 0, 0)), nil)

-- Step 2 covers 0 to 10, through the whole box.
StepPhysics(env, 1)
local runs = CppGetProjectileIntersections(env, 0, 0)
local run = runs[uid] or {}
expect("gathering run", pack(run.index, run.numHits), {0, 2})
local entry, exit = run[1] or {}, run[2] or {}
expect("entry first", pack(entry.isEntry, entry.actIndex, entry.obIndex), {true, 0, 1})
near("entry x", entry.pointX, 4, 1e-4)
near("entry y", entry.pointY, 0, 1e-4)
near("entry normal x", entry.normX, -1, 1e-4)
near("entry normal y", entry.normY, 0, 1e-4)
expect("then the exit", pack(exit.isEntry, exit.actIndex, exit.obIndex), {false, 0, 1})
near("exit x", exit.pointX, 6, 1e-4)
near("exit normal x", exit.normX, 1, 1e-4)
local single = runs[other] or {}
expect("first-hit run", pack(single.index, single.numHits, (single[1] or {}).isEntry), {1, 1, true})
near("first hit x", (single[1] or {}).pointX, 4, 1e-4)

-- Step 3 covers 10 to 20: past the box, nothing more.
StepPhysics(env, 1)
expect("nothing after the box", next(CppGetProjectileIntersections(env, 0, 0)), nil)

-- The setters steer a live projectile: with the path starting at x = -20, 23.5 travelled and
-- one unit a step, the next step runs from x = 3.5 to 4.5 and enters the box again.
expect("initial path", pack(CppSetProjectileInitialPath(env, 0, 0, uid, 0, -20, 0)), {})
expect("terminal path", pack(CppSetProjectileTerminalPath(env, 0, 0, uid, 0, 90, 0)), {})
expect("distance travelled", pack(CppSetProjectileDistanceTraveled(env, 0, 0, uid, 0, 23.5)), {})
expect("speed", pack(CppSetProjectileSpeed(env, 0, 0, uid, 0, 60)), {})
StepPhysics(env, 1)
local steered = CppGetProjectileIntersections(env, 0, 0)[uid] or {}
expect("steered into the near face", pack(steered.numHits, (steered[1] or {}).isEntry), {1, true})
near("steered entry x", (steered[1] or {}).pointX, 4, 1e-4)

-- Killed: no longer alive, its slot goes to the next spawn with a new unique id.
expect("kill", pack(CppKillProjectile(env, 0, 0, uid, 0)), {})
expect("dead", pack(CppGetProjectileAlive(env, 0, 0, uid, 0)), {false})
expect("kill again", pack(CppKillProjectile(env, 0, 0, uid, 0)), {0})
expect("speed of a dead one", pack(CppSetProjectileSpeed(env, 0, 0, uid, 0, 1)), {0})
local reborn = pack(CppSpawnProjectile(env, 0, 0, 0, 50, 10, 50, 60, false))
expect("slot 0 again", reborn[2], 0)
expect("with a new unique id", reborn[1] ~= uid, true)
expect("the old pair names nothing", pack(CppGetProjectileAlive(env, 0, 0, uid, 0)), {false})

-- A projectile dies in the step after the one that reached its target: 10 units at 60.
for _ = 1, 10 do StepPhysics(env, 1) end
expect("reached its target, still alive", pack(CppGetProjectileAlive(env, 0, 0, reborn[1], 0)), {true})
StepPhysics(env, 1)
expect("then gone", pack(CppGetProjectileAlive(env, 0, 0, reborn[1], 0)), {false})

-- Refusals, with a live projectile at hand.
local live = pack(CppSpawnProjectile(env, 0, 0, 0, 50, 10, 50, 1, false))
local refused = {
  {"spawn without a collision body", pack(CppSpawnProjectile(env, 0, 11, 0, 0, 1, 0, 1, true)), {}},
  {"spawn at NaN speed", pack(CppSpawnProjectile(env, 0, 0, 0, 0, 1, 0, 0 / 0, true)), {}},
  {"spawn towards infinity", pack(CppSpawnProjectile(env, 0, 0, 0, 0, math.huge, 0, 1, true)), {}},
  {"intersections without a collision body", pack(CppGetProjectileIntersections(env, 0, 11)), {}},
  {"alive without a collision body", pack(CppGetProjectileAlive(env, 0, 11, 1, 0)), {}},
  {"kill without a collision body", pack(CppKillProjectile(env, 0, 11, 1, 0)), {0}},
  {"kill with another unique id", pack(CppKillProjectile(env, 0, 0, live[1] + 1, live[2])), {0}},
  {"kill at an index beyond the slots", pack(CppKillProjectile(env, 0, 0, 1, 99)), {0}},
  {"alive at an index beyond the slots", pack(CppGetProjectileAlive(env, 0, 0, 1, 99)), {false}},
  {"NaN speed", pack(CppSetProjectileSpeed(env, 0, 0, live[1], live[2], 0 / 0)), {0}},
  {"infinite path end", pack(CppSetProjectileInitialPath(env, 0, 0, live[1], live[2], 0, -math.huge)), {0}},
  {"uid not an integer", pack(CppSetProjectileSpeed(env, 0, 0, live[1] + 0.5, live[2], 1)), {0}},
}
for _, case in ipairs(refused) do expect(case[1], case[2], case[3]) end
expect("the live one is untouched", pack(CppGetProjectileAlive(env, 0, 0, live[1], live[2])), {true})
