-- Keys and the mouse. Key codes are Windows virtual-key codes (0x25 to 0x28 the arrows, 0x20
-- space, 0x70 F1); the module also knows them by name ("left", "space", "f1"). Input reaches an
-- area only while the window has the focus.
local vp = require("vorpane")

local player = vp.entity{x = 0, y = 0, sprite = {image = "Media\\red.png", sx = 2, sy = 2}}
local stage = "right"
local jumped, clickedAt = false, nil

-- The module: a function per key press, however short the press (a tap inside one frame counts).
vp.bind("right", function()
  local x, y = player:position()
  player:set_position(x + 1, y)
end)

-- Every press and release, by name, with the virtual-key code.
function vp.on_key_pressed(key, code)
  PrintLn("pressed " .. tostring(key) .. " (" .. code .. ")")
end

-- The cursor in world units, and which button.
function vp.on_mouse_pressed(x, y, button)
  if button == "left" then clickedAt = {x, y} end
end

function OnLoad()
  vp.camera.set(0, 0, 24)
  CppSetAmbientColor(envIndex, 1, 1, 1)
  Press("Right")
end

function UpdateArea(dt)
  vp.update(dt)
  -- The flat way: whether the key is down now, read each frame (a tap between two reads is
  -- missed; the module's callbacks and VpGetKeyPresses are not).
  if CppGetKeyDown(envIndex, 0x20) then jumped = true end

  local x = player:position()
  if stage == "right" and x >= 1 then
    Check(x == 1, "one press of the right arrow moved the player 1 unit: " .. x)
    stage = "space"
    Press("space")
  elseif stage == "space" and jumped then
    stage = "click"
    -- Click 4 units right of and 2 above the world's origin: where is that in the window?
    local sx, sy = CppCameraWorldToScreenCoordinate(envIndex, 4, 2)
    Click(sx, sy)
  elseif stage == "click" and clickedAt then
    stage = "done"
    Check(math.abs(clickedAt[1] - 4) < 0.2 and math.abs(clickedAt[2] - 2) < 0.2,
          "the click landed at (4, 2) in world units: " .. clickedAt[1] .. ", " .. clickedAt[2])
    -- The flat calls read the cursor too: in world units and in window pixels.
    local wx, wy = CppGetMouseWorldCoords(envIndex)
    Check(math.abs(wx - 4) < 0.2 and math.abs(wy - 2) < 0.2, "the cursor is there: " .. wx .. ", " .. wy)
    Finish()
  end
end
