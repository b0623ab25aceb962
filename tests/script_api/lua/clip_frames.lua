-- Run in a live area whose workers step it; `env` names it. A sprite plays a clip of four frames
-- in a row, placed half a frame in so each frame step lands inside a frame.
function UpdateCamera(dt) end
function UpdateArea(dt) steps = (steps or 0) + 1 end
function SwapBroadcastAndReceivedBuffers() end
function ClearReceivedBuffer() end
function UpdateActors() end
function UpdateDeletion() end

act = CppCreateActor(env, "")
ob = CppCreateObject(env, act)
expect("sprite", pack(CppCreateSpriteZorvel(env, act, ob)), {})
local clip = CppCreateClipHandleFromSegmentedImage(env, act, "strip.png", 8, 8, 4, 4, 0.5, 0.5, 8)
expect("clip", pack(CppSetSpriteClip(env, act, ob, clip)), {})
expect("fps", pack(CppSetSpriteFps(env, act, ob, 30)), {})
expect("half a frame in", pack(CppSetAnimationProgressSprite(env, act, ob, 0.125)), {})
expect("play", pack(CppPlaySprite(env, act, ob)), {})
