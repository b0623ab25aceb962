-- Text on screen. Text is drawn for one frame: draw it every frame to keep it. Its box is in
-- window pixels from the top left; the fonts are "default", "small" and "medium".
local vp = require("vorpane")

local frames = 0
local score = 0

function OnLoad()
  vp.camera.set(0, 0, 24)
  -- A dark sky, so the text stands out (the sky is grey at start).
  CppSetSkyColorTop(envIndex, 0, 0, 0)
  CppSetSkyColorBottom(envIndex, 0, 0, 0)
end

function UpdateArea(dt)
  vp.update(dt)
  WaitForReadBack(dt)
  frames = frames + 1
  score = score + 1

  -- The module: text, top-left pixel, options (font, colour 0 to 1, clip box w x h).
  vp.text("Score " .. score, 20, 20, {font = "medium", color = {0, 1, 0}})

  -- The flat call: text, the share of its characters shown (0 to 1, for text that types itself
  -- out), the box left, top, right, bottom in pixels, the font, the colour r, g, b, a.
  CppDrawText(envIndex, "Press F1 for help", 1, 20, 400, 620, 460, "default", 1, 1, 0, 1)

  if frames == 10 then
    ReadBack({score = {20, 20, 200, 45}, help = {20, 400, 320, 440}, empty = {20, 200, 300, 300}},
             function(seen)
      if seen then
        Check(Near(seen.score.bright, 0, 255, 0), "the score is drawn in green: " .. Show(seen.score.bright))
        Check(Near(seen.help.bright, 255, 255, 0), "the help line is drawn in yellow: " .. Show(seen.help.bright))
        Check(Near(seen.empty.bright, 0, 0, 0), "no text between them: " .. Show(seen.empty.bright))
      end
      Finish()
    end)
  end
end
