-- Run in every area after the engine's own start-up script and before the area's script
-- (Config.lua names it as "areaBuildFile"): the place for code that all areas share.

-- The area's index, the first argument of most script functions: the game's one area is the
-- first area of the run, area 0.
envIndex = 0
