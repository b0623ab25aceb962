-- Input through the vorpane module at a slow frame rate: every frame takes about 150 ms, so a
-- key or button tapped for a few milliseconds is up again before the next frame looks. The
-- module's callbacks print what they see; the flat "down now" reading is counted beside them.

local vp = require("vorpane")
local envIndex = vp.env

local frame = 0
local flatDown = 0

function vp.on_key_pressed(key) PrintLn("vp key pressed " .. key) end
function vp.on_key_released(key) PrintLn("vp key released " .. key) end
function vp.on_mouse_pressed(x, y, button)
  PrintLn("vp mouse pressed " .. button .. (type(x) == "number" and " in the world" or ""))
end
function vp.on_mouse_released(x, y, button) PrintLn("vp mouse released " .. button) end

function OnLoad() end
function UpdateCamera(dt) end

function UpdateArea(dt)
  frame = frame + 1
  vp.update(dt)
  if CppGetKeyDown(envIndex, vp.keys.code("a")) == true then flatDown = flatDown + 1 end
  if frame == 3 then PrintLn("vp input ready") end
  -- After this frame's callbacks: a tap the test sees no callback for by the second such line
  -- came before the window system told the window of its focus, and is tapped again.
  PrintLn("vp frame")
  if frame % 10 == 0 then PrintLn("vp flat saw a down in " .. flatDown .. " frames") end
  local until_ = os.clock() + 0.15
  while os.clock() < until_ do end
end
