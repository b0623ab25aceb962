-- The settings of @GAME_NAME@. `Vorpane FOLDER` runs the game folder that holds this file; every
-- key is explained in @ENGINE_DOCS@/writing-a-game.md.
workspace = "."
defaultProj = "@GAME_NAME@"
guiStartupFile = "Scripts\\Gui.lua"
areaBuildFile = "Scripts\\Build.lua"
recycleDirectory = "Recycle"
defaultArea = "Areas\\Main.lua"

fullscreen = false
editorMode = false
screenwidth = 800
screenheight = 600
windowCaption = "@GAME_NAME@"

godRaysEnabled = false
vSyncEnabled = true
bloomEnabled = true
eyeAdjustEnabled = false

-- Engine additions: a report repeated frame after frame shows once on the console, with its
-- count when it stops (the error log keeps every copy).
collapseRepeatedReports = true
-- Errors drawn over the frame until F6 closes them (on by default only in editor mode).
showErrorsOnScreen = true
-- Saving a script reloads the area in place; F7 reloads by hand (on by default only in editor mode).
reloadOnSave = true
-- F8 shows the frame profiler: where each of the last 240 frames' time went (on by default only
-- in editor mode).
frameProfiler = true
