-- Run in a live area; `env` names it.
-- An actor index of 2 or more, so that an index read in the wrong place names no object.
local a = CppCreateActor(env, "")
while a < 2 do a = CppCreateActor(env, "") end
local o = CppCreateObject(env, a)
local bare = CppCreateObject(env, a)

expect("occluder made", pack(CppCreateSoundOccZorvel(env, a, o)), {})
expect("second occluder refused", pack(CppCreateSoundOccZorvel(env, a, o)), {0})
-- Without a surface the occluder itself reports; the call went through.
expect("position before the surface", pack(CppSetSoundOccPosition(env, a, o, 1, 2)), {})
expect("surface", pack(CppSetSoundOccAsSurface(env, a, o, 0, 10, 0)), {})
expect("position", pack(CppSetSoundOccPosition(env, a, o, 1, 2)), {})
expect("rotation", pack(CppSetSoundOccRotation(env, a, o, 1.5)), {})
expect("scale", pack(CppSetSoundOccScale(env, a, o, 2, 2)), {})
expect("direct", pack(CppSetSoundOccDirectOcclusion(env, a, o, 0)), {})
expect("reverb", pack(CppSetSoundOccReverbOcclusion(env, a, o, 0.5)), {})
expect("no occluder", pack(CppSetSoundOccScale(env, a, bare, 2, 2)), {0})
-- Two numbers short: the object index is read as the offset and the lookup fails.
expect("surface short of arguments", pack(CppSetSoundOccAsSurface(env, a, o, 10, 0)), {0})
