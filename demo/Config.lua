-- Start-up settings of the demo level; the engine reads this file from its working folder.
workspace = "."
defaultProj = "Demo"
guiStartupFile = ""
areaBuildFile = "Scripts\\Level_Build.lua"
recycleDirectory = "Recycle"
-- VORPANE_DEMO_AREA=Areas\\Sandbox.lua starts the second level, drawn in the Tiled editor.
defaultArea = os.getenv("VORPANE_DEMO_AREA") or "Areas\\Level.lua"

fullscreen = false
editorMode = false
screenwidth = 800
screenheight = 600
windowCaption = "Vorpane demo"

godRaysEnabled = true
vSyncEnabled = true
bloomEnabled = true
eyeAdjustEnabled = true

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
