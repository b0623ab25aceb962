-- Run in a live area; `env` names it and `tone` is a one-second tone with three sync points.
local a = CppCreateActor(env, "")
local o = CppCreateObject(env, a)
local bare = CppCreateObject(env, a)

expect("emitter made", pack(CppCreateSoundEmitZorvel(env, a, o)), {})
expect("second emitter refused", pack(CppCreateSoundEmitZorvel(env, a, o)), {0})
expect("no object", pack(CppCreateSoundEmitZorvel(env, a, 99)), {0})

local s = CppSoundEmitAddSound(env, a, tone, false)
expect("position", pack(CppSetSoundEmitPosition(env, a, o, 3, 4)), {})
expect("volume in range", pack(CppSetSoundEmitVolume(env, a, o, 0.5)), {})
-- Out of range is the emitter's own report; the call itself went through.
expect("volume out of range", pack(CppSetSoundEmitVolume(env, a, o, 1.2)), {})
expect("emitter missing", pack(CppSetSoundEmitVolume(env, a, bare, 0.5)), {0})
expect("debug draw set", pack(CppSetSoundEmitDebugDraw(env, a, o, true)), {})
expect("debug draw read", pack(CppGetSoundEmitDebugDraw(env, a, o)), {true})
expect("debug draw without emitter", pack(CppGetSoundEmitDebugDraw(env, a, bare)), {})
expect("auto sync default", pack(CppEmitterSetAutoSyncVolumeDefault(env, a, o, false)), {})

local plain = CppSetSoundEmitPlaySound(env, a, o, s)
expect("plain play answers an id", type(plain), "number")
expect("plain channel valid", pack(CppGetChannelValid(env, a, o, plain)), {true})
expect("plain channel plays", pack(CppGetChannelPlaying(env, a, o, plain)), {true})
expect("unknown sound", pack(CppSetSoundEmitPlaySound(env, a, o, 7)), {})
expect("loop", pack(CppSetChannelLoopCount(env, a, o, plain, -1)), {})
expect("frequency", pack(CppSetChannelFrequency(env, a, o, plain, 22050)), {})
expect("channel volume", pack(CppSetChannelVolume(env, a, o, plain, 0.25)), {})
expect("persistent", pack(CppSetChannelPersistent(env, a, o, plain, false)), {})
expect("follows emitter", pack(CppSetChannelAutoEmitSync(env, a, o, plain, true)), {})
expect("pause", pack(CppPauseChannel(env, a, o, plain)), {})
expect("resume", pack(CppPlayChannel(env, a, o, plain)), {})
expect("channel group without emitter", pack(CppPauseChannel(env, a, bare, plain)), {0})
expect("unknown channel", pack(CppPauseChannel(env, a, o, 123456)), {})
expect("unknown channel hits", pack(CppGetChannelHitSyncPoints(env, a, o, 123456)), {})

-- One bad index in a list: the sounds before it start, the call answers -1 alone.
expect("synced with a bad index", pack(CppSoundEmitPlaySyncedSounds(env, a, o, {s, 7})), {-1})
local synced = pack(CppSoundEmitPlaySyncedSounds(env, a, o, {s, s}))
expect("synced count", synced.n, 2)
expect("synced ids differ", synced[1] ~= synced[2], true)
expect("synced not a list", pack(CppSoundEmitPlaySyncedSounds(env, a, o, 5)), {-1})

paused = CppSoundEmitPlaySoundPaused(env, a, o, s)
expect("paused play answers an id", type(paused), "number")
plainChannel = plain

expect("stop", pack(CppStopChannel(env, a, o, synced[1])), {})
expect("stopped channel no longer valid", pack(CppGetChannelValid(env, a, o, synced[1])), {false})
expect("stopped channel refused", pack(CppPauseChannel(env, a, o, synced[1])), {})
