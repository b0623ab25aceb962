-- Runs after the domain start-up script, before the level's own script: the level's one area is
-- the first and only one.
envIndex = 0
