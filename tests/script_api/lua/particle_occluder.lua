-- Run in a live area; `env` names it.
local a = CppCreateActor(env, "")
local o = CppCreateObject(env, a)
local bare = CppCreateObject(env, a)

expect("occluder made", pack(CppCreateParticleOccZorvel(env, a, o)), {})
expect("second occluder refused", pack(CppCreateParticleOccZorvel(env, a, o)), {0})
expect("box", pack(CppParticleOccAddBox(env, a, o, 4, 2)), {})
expect("triangle", pack(CppParticleOccAddTriangle(env, a, o, 0, 0, 1, 0, 0, 1)), {})
expect("position", pack(CppParticleOccSetPosition(env, a, o, 5, 6)), {})
expect("rotation", pack(CppParticleOccSetRotation(env, a, o, 0.5)), {})
expect("scale", pack(CppParticleOccSetScale(env, a, o, 2, 2)), {})
expect("no occluder", pack(CppParticleOccSetScale(env, a, bare, 2, 2)), {0})
-- One value more in front: applied all the same, with the stack line.
expect("extra value in front", pack(CppParticleOccSetRotation(99, env, a, o, 0.25)), {})
