-- Run in a live area; `env` names it and `white` is a 4 x 4 white image. A white sprite over the
-- whole view, a light at its centre, and a light object 10 units to the right of the light.
act = CppCreateActor(env, "")
local floor = CppCreateObject(env, act)
local lamp = CppCreateObject(env, act)
local block = CppCreateObject(env, act)

expect("sprite", pack(CppCreateSpriteZorvel(env, act, floor)), {})
-- One frame of the whole image, its pivot at the centre.
local clip = CppCreateClipHandleFromSegmentedImage(env, act, white, 4, 4, 1, 1, 0.5, 0.5, 1)
expect("clip", pack(CppSetSpriteClip(env, act, floor, clip)), {})
expect("unit resolution", pack(CppSetUnitResolutionSprite(env, act, floor, 1, 1)), {})
expect("scale", pack(CppSetSpriteScale(env, act, floor, 64, 64)), {})  -- 64 units square
expect("sprite position", pack(CppSetSpritePosition(env, act, floor, 0, 0)), {})

expect("light", pack(CppCreateLightZorvel(env, act, lamp, 0, 0, 0)), {})
expect("light position", pack(CppSetLightPosition(env, act, lamp, 0, 0)), {})
expect("light range", pack(CppSetLightRange(env, act, lamp, 30)), {})
expect("light colour", pack(CppSetLightColor(env, act, lamp, 1, 1, 1)), {})
expect("shadow opacity", pack(CppSetShadowOpacity(env, act, lamp, 1)), {})

expect("light object", pack(CppCreateLightObjectZorvel(env, act, block)), {})
expect("box", pack(CppAddBoxToLightObjectShape(env, act, block, 0, 0, 4, 4)), {})
expect("light object position", pack(CppSetLightObjectPosition(env, act, block, 10, 0)), {})
