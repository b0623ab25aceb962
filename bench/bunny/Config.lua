-- The bunny benchmark's project: an 800 x 600 window, no vertical sync, no post effects (the
-- benchmark turns them on for its lit variant).
workspace = "."
defaultProj = "Bunny"
guiStartupFile = ""
areaBuildFile = "Scripts\\Build.lua"
recycleDirectory = "Recycle"
defaultArea = "Areas\\Bunny.lua"
fullscreen = false
editorMode = false
screenwidth = 800
screenheight = 600
windowCaption = "Bunny benchmark"
godRaysEnabled = false
vSyncEnabled = false
bloomEnabled = false
eyeAdjustEnabled = false
