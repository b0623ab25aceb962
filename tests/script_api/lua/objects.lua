-- Actors and objects: creation in index order, ids, placing, release and reuse. `env` is the
-- area's index.
local created = pack(CppCreateActor(env, ""))
expect("an actor without a type", created.n, 2)
local act = created[1]
expect("its id", CppGetActorId(env, act), created[2])

local first = CppCreateObject(env, act)
local second = CppCreateObject(env, act)
expect("objects in index order", pack(first, second), {0, 1})
local firstId = CppGetObjectUniqueId(env, act, first)
expect("ids differ", firstId ~= CppGetObjectUniqueId(env, act, second), true)
expect("alive objects", CppNumAliveObjectsActor(env, act), 2)

expect("placing returns nothing", pack(CppSetObjectPosition(env, act, first, 3, 4)), {})
expect("position", pack(CppGetObjectPosition(env, act, first)), {3, 4})
CppSetObjectRotation(env, act, first, 1.5)
expect("rotation", CppGetObjectRotation(env, act, first), 1.5)
expect("scale is a placeholder", pack(CppGetObjectScale(env, act, first)), {0, 0})
expect("sync", pack(CppStandardZorvelSync(env, act, first)), {})

expect("release", pack(CppReleaseObject(env, act, first)), {})
expect("release again", pack(CppReleaseObject(env, act, first)), {-1})
expect("unreadable index releases nothing", pack(CppReleaseObject(env, act, {})), {-1})
expect("alive after release", CppNumAliveObjectsActor(env, act), 1)
local third = CppCreateObject(env, act)
expect("a freed index is reused", third, first)
expect("with a new id", CppGetObjectUniqueId(env, act, third) ~= firstId, true)

-- Failures give their family's result.
expect("missing actor", pack(CppCreateObject(env, 99)), {-1})
expect("missing object position", pack(CppGetObjectPosition(env, act, 42)), {0, 0})
expect("missing object id", pack(CppGetObjectUniqueId(env, act, 42)), {})
expect("missing object rotation", pack(CppGetObjectRotation(env, act, 42)), {})
expect("missing object placing", pack(CppSetObjectPosition(env, act, 42, 1, 1)), {})
expect("no such area", pack(CppReleaseObject(49, act, 0)), {-1})
