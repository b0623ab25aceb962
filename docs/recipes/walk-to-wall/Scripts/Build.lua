-- Run in the area before its own script. The engine does not name the area for its scripts:
-- this one-area game is area 0.
envIndex = 0

-- Check, Finish, ReadBack, WaitForReadBack, Near, Show, Press and Click: the recipe's verdict and
-- its frame read-back, from the engine's check module (docs/lua-module.md).
require("vorpane.check").install()

function UpdateCamera(dt)
end
