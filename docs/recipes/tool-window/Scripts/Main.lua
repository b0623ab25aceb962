-- A tool window that edits the level while it runs: a text box holds a size, and the button
-- sets the crate's scale to it. The window is built by Scripts/Gui.lua (Config.lua's
-- guiStartupFile, run only in editor mode).
local vp = require("vorpane")

local crate = vp.entity{x = 0, y = 0, sprite = {image = "Scripts\\Temp_Resources\\white.png",
                                                sx = 1, sy = 1}}
local grown = false

-- A control's events are queued and handed to SafeGuiCall at the start of the next frame, with
-- the control's text, the event name given when it was made, and the control's name.
function SafeGuiCall(text, eventName, controlName)
  local handler = _G[eventName]
  if handler then handler(text, controlName) end
end

function OnGrow(text, controlName)
  -- A button's text is its caption: read the box by its window and name.
  local size = tonumber(GetComponentText("Tools", "size"))
  if size then CppSetSpriteScale(envIndex, crate.act, crate.ob, size, size) end
  SetComponentText("Tools", "size", "grown")
  grown = true
end

function OnLoad()
  vp.camera.set(0, 0, 24)
  CppSetAmbientColor(envIndex, 1, 1, 1)
  Check(GetComponentExists("Tools", "grow"), "the tool window has its button")
  Check(GetComponentText("Tools", "size") == "3", "the text box holds 3")
  -- The button is 10 + 50, 44 + 15 pixels into the window at (700, 100) on the screen.
  PrintLn("RECIPE CLICK SCREEN 760 159")
end

function UpdateArea(dt)
  vp.update(dt)
  if grown then
    local x1, _, x2, _, x3, _, x4 = CppGetStandardCornersSprite(envIndex, crate.act, crate.ob)
    local width = math.max(x1, x2, x3, x4) - math.min(x1, x2, x3, x4)
    Check(math.abs(width - 3) < 0.01, "the crate is 3 units wide: " .. width)
    Check(GetComponentText("Tools", "size") == "grown", "the box says so")
    Finish()
  end
end
