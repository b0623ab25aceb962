-- lib_HunterCpp: the goal, the placement of object 0 with its light and emitter, and the
-- constant answers. Set by the test: envIndex, hunter, bare (a hunter whose object 0 has no
-- light or emitter), crystal.
local lib = lib_HunterCpp

expect("new goal", pack(lib.CppGetNavGoal(envIndex, hunter)), {0, 0})
expect("SetNavGoal", pack(lib.CppSetNavGoal(envIndex, hunter, 0.1, 0.2)), {})
expect("goal as floats", pack(lib.CppGetNavGoal(envIndex, hunter)),
       {0.10000000149011612, 0.20000000298023224})
expect("SetNavGoal with a string", pack(lib.CppSetNavGoal(envIndex, hunter, 5, "x")), {0})
expect("goal kept", pack(lib.CppGetNavGoal(envIndex, hunter)),
       {0.10000000149011612, 0.20000000298023224})
expect("GetNavGoal on a crystal", pack(lib.CppGetNavGoal(envIndex, crystal)), {})

expect("SetPosition", pack(lib.CppSetPosition(envIndex, hunter, 3, -4)), {})
expect("GetPosition", pack(lib.CppGetPosition(envIndex, hunter)), {3, -4})
lib.CppSetRotation(envIndex, hunter, 1.5)
expect("GetRotation", pack(lib.CppGetRotation(envIndex, hunter)), {1.5})
lib.CppSetScale(envIndex, hunter, 4, 5)
lib.CppSetOffset(envIndex, hunter, 4, 5)
expect("GetScale", pack(lib.CppGetScale(envIndex, hunter)), {1, 1})
expect("GetOffset", pack(lib.CppGetOffset(envIndex, hunter)), {0, 0})

-- Without a light or an emitter the object still moves.
expect("bare SetPosition", pack(lib.CppSetPosition(envIndex, bare, 8, 9)), {})
expect("bare GetPosition", pack(lib.CppGetPosition(envIndex, bare)), {8, 9})
