-- The area's script: OnLoad builds the scene, UpdateArea runs every frame. ESC or closing the
-- window ends the run. The script functions are listed in docs/script-api.md; the functions the
-- engine calls, and when, in docs/writing-a-game.md.

-- The scene below is built with the engine's script functions directly. The engine's Lua module
-- makes the same in fewer lines (entities from tables, callbacks, timers): see docs/lua-module.md
-- and start with
--   local vp = require("vorpane")

local scene = {}
local time = 0

function OnLoad()
  CppSetCameraPosition(envIndex, 0, 0)
  CppSetCameraZoomOut(envIndex, 10)
  CppSetSkyColorTop(envIndex, 0.02, 0.03, 0.1)
  CppSetSkyColorBottom(envIndex, 0.2, 0.12, 0.25)
  CppSetAmbientColor(envIndex, 0.12, 0.12, 0.18)

  -- An actor owns objects; each object carries components: here a sprite and a light.
  local act = CppCreateActor(envIndex, "")
  -- A clip of a sprite sheet: Media/crystal.png with its frames in Media/crystal.sps, lit
  -- through its normal map Media/crystalNormal.png.
  local clip = CppCreateClipHandle(envIndex, act, "Media\\crystal.sps", "shine")
  local crystal = CppCreateObject(envIndex, act)
  CppCreateSpriteZorvel(envIndex, act, crystal)
  CppSetSpriteClip(envIndex, act, crystal, clip)
  CppSetSpritePosition(envIndex, act, crystal, 0, 0)
  CppPlaySprite(envIndex, act, crystal)

  local light = CppCreateObject(envIndex, act)
  CppCreateLightZorvel(envIndex, act, light, 0, 0, 0)
  CppSetLightRange(envIndex, act, light, 6)
  CppSetLightColor(envIndex, act, light, 1.0, 0.8, 0.5)
  scene.act, scene.light = act, light

  PrintLn("@GAME_NAME@ loaded")
end

function UpdateCamera(dt)
end

function UpdateArea(dt)
  time = time + dt
  -- The light circles the crystal, so its lit side follows.
  CppSetLightPosition(envIndex, scene.act, scene.light, 2 * math.cos(time), 1 + math.sin(time))
end
