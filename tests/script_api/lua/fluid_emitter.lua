-- Run in a live area; `env` names it. The fluid emitter is the object's second sprite: its slot
-- is independent of the sprite's, and the shared bodies report under the emitter's names.
local a = CppCreateActor(env, "")
local o = CppCreateObject(env, a)
local spriteOnly = CppCreateObject(env, a)
local bare = CppCreateObject(env, a)

expect("emitter made", pack(CppCreateFluidEmitZorvel(env, a, o)), {})
expect("second emitter refused", pack(CppCreateFluidEmitZorvel(env, a, o)), {0})
expect("sprite beside the emitter", pack(CppCreateSpriteZorvel(env, a, o)), {})
expect("sprite without emitter", pack(CppCreateSpriteZorvel(env, a, spriteOnly)), {})
expect("emitter of a missing object", pack(CppCreateFluidEmitZorvel(env, a, 99)), {0})

CppSetSpriteOpacity(env, a, spriteOnly, 0.25)
expect("opacity without an emitter", pack(CppSetFluidEmitOpacity(env, a, spriteOnly, 0.75)), {0})

expect("position", pack(CppSetFluidEmitPosition(env, a, o, 3, 4)), {})
expect("scale", pack(CppSetFluidEmitScale(env, a, o, 2, 5)), {})
expect("depth", pack(CppSetFluidEmitDepth(env, a, o, 7)), {})
expect("tone map", pack(CppSetFluidEmitTonemap(env, a, o, 0.5, 0.25, 1, 1)), {})
expect("unreadable depth", pack(CppSetFluidEmitDepth(env, a, o, "deep")), {0})
expect("seconds without an emitter", pack(CppGetSecondsPlayedOfFluidEmitClip(env, a, bare)), {0})
expect("times without an emitter", pack(CppGetNumTimesAnimationPlayedFluidEmit(env, a, bare)), {})
expect("dimensions without a clip", pack(CppGetClipImageDimensionsFluidEmit(env, a, o)), {})

-- Clips come from the actor's list and go to the emitter's slot only.
local clip = CppCreateClipHandleFromSegmentedImage(env, a, "drops.png", 8, 8, 4, 4, 0.5, 0.5, 8)
expect("clip past the list", pack(CppSetFluidEmitClip(env, a, o, clip + 1)), {0})
expect("clip", pack(CppSetFluidEmitClip(env, a, o, clip)), {})
expect("clip dimensions", select("#", CppGetClipImageDimensionsFluidEmit(env, a, o)), 2)
expect("clip on an object without an emitter", pack(CppSetFluidEmitClip(env, a, bare, clip)), {0})
expect("fps", pack(CppSetFluidEmitFps(env, a, o, 60)), {})
expect("play", pack(CppPlayFluidEmit(env, a, o)), {})
expect("twice through", pack(CppSetAnimationProgressFluidEmit(env, a, o, 2)), {})
expect("times played", pack(CppGetNumTimesAnimationPlayedFluidEmit(env, a, o)), {2})
expect("stop", pack(CppStopFluidEmit(env, a, o)), {})
expect("seconds after stop", pack(CppGetSecondsPlayedOfFluidEmitClip(env, a, o)), {0})

expect("debug draw", pack(CppSetEnableParticleDebugDraw(env, true)), {})
expect("debug draw of no area", pack(CppSetEnableParticleDebugDraw(49, true)), {0})
expect("debug draw of a negative area", pack(CppSetEnableParticleDebugDraw(-1, true)), {0})
expect("debug draw without a flag", pack(CppSetEnableParticleDebugDraw(env, "yes")), {0})

-- The object's sync carries the emitter along.
CppSetObjectPosition(env, a, o, -6, 9)
CppStandardZorvelSync(env, a, o)
emitter = {act = a, ob = o, spriteOnly = spriteOnly}
