-- Loaded by the level when VORPANE_DEMO_TEST is set: tells the test where to click, and once the
-- wanderer has arrived freezes the level so the test can read the frame back. The test clicks
-- through the window system and ends the run with ESC; VORPANE_SAMPLE_FRAMES stays the backstop.

local kGoalX, kGoalY = 10.5, 0.5
local arrivedAt = nil

local function Screen(x, y)
  local sx, sy = CppCameraWorldToScreenCoordinate(envIndex, x, y)
  return math.floor(sx + 0.5), math.floor(sy + 0.5)
end

function level.OnFrame(frame)
  if frame == 10 then
    PrintLn(string.format("demo test click at %d %d", Screen(kGoalX, kGoalY)))
  end
  local hero = level.hero
  if not arrivedAt and hero.jumps > 0 and hero.state == "idle" then
    arrivedAt = frame
    level.Freeze()
  end
  if arrivedAt and frame == arrivedAt + 60 then
    -- ground under the crate, which hides it from the right torch while the stone block hides
    -- it from the left one, and ground as far from the right torch on its open side
    local lx, ly = Screen(7.8, -1.2)
    local sx, sy = Screen(4.8, -1.2)
    PrintLn(string.format("demo test frozen; lit %d %d shadow %d %d", lx, ly, sx, sy))
  end
end
