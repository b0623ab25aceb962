-- The sample area: counts its frames, says when its first one runs (the engine benchmark times
-- start-up by that line) and, when VORPANE_SAMPLE_FRAMES is set, ends the run after that many.

local frames = 0
local limit = tonumber(os.getenv("VORPANE_SAMPLE_FRAMES") or "")

function OnLoad()
  PrintLn("sample area loaded")
end

function UpdateCamera(dt)
end

function UpdateArea(dt)
  frames = frames + 1
  if frames == 1 then
    PrintLn("sample area first frame")
  end
  if limit and frames >= limit then
    PrintLn("sample area ran " .. frames .. " frames")
    CppGlobalShutdownHACK()
  end
end
