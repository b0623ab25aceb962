-- Run in a live area; `env` names it and `tone` is a one-second tone. A looping 3D tone 10 units
-- to the right of the listener, and an object ready to become a wall.
a = CppCreateActor(env, "")
source = CppCreateObject(env, a)
wall = CppCreateObject(env, a)
expect("emitter", pack(CppCreateSoundEmitZorvel(env, a, source)), {})
expect("occluder", pack(CppCreateSoundOccZorvel(env, a, wall)), {})
expect("listener", pack(CppSetListenerTransform(env, 0, 0, 0, 0, 0, 0)), {})
expect("emitter position", pack(CppSetSoundEmitPosition(env, a, source, 10, 0)), {})
local s = CppSoundEmitAddSound(env, a, tone, false)  -- not 2D
local channel = CppSetSoundEmitPlaySound(env, a, source, s)
expect("channel", type(channel), "number")
expect("loops", pack(CppSetChannelLoopCount(env, a, source, channel, -1)), {})
