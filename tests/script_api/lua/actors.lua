-- The actor library: ids, unknown types, release, sync switches, listeners, and clips and sounds
-- addressed by index.
local act, id = CppCreateActor(env, "")
expect("unknown type creates nothing", pack(CppCreateActor(env, "NoSuchType")), {-1})
expect("no area", pack(CppCreateActor(49, "")), {-1})

local object = CppCreateObject(env, act)
CppCreateObject(env, act)
expect("batch sync", pack(CppActorBatchObjectSync(env, act)), {})
expect("automatic sync on", pack(CppActorSetAutoBatchObjectSync(env, act, true)), {})
expect("listener", pack(CppActorAddZorvelEventListener(env, act, 1)), {})

expect("first clip", CppCreateClipHandleFromImage(env, act, "missing.png"), 0)
expect("second clip", CppCreateClipHandleFromImage(env, act, "missing.png"), 1)
expect("sheet clip", CppCreateClipHandle(env, act, "missing.sps", "walk"), 2)
expect("segmented clip",
       CppCreateClipHandleFromSegmentedImage(env, act, "strip.png", 8, 8, 2, 4, 0.5, 0.5, 16), 3)
expect("first sound", CppSoundEmitAddSound(env, act, "missing.wav", true), 0)
expect("second sound", CppSoundEmitAddSound(env, act, "missing.wav", false), 1)
expect("sound index past the list", pack(CppGetSoundLength(env, act, 2)), {})

expect("release", pack(CppReleaseActor(env, act)), {})
expect("id of a released actor", pack(CppGetActorId(env, act)), {-1})
expect("release again", pack(CppReleaseActor(env, act)), {-1})
expect("count of a released actor", pack(CppNumAliveObjectsActor(env, act)), {-1})
expect("clip of a released actor", pack(CppCreateClipHandleFromImage(env, act, "a.png")), {})
expect("listener of a released actor", pack(CppActorAddZorvelEventListener(env, act, 1)), {-1})
