-- Start-up settings of the demo level; the engine reads this file from its working folder.
workspace = "."
defaultProj = "Demo"
guiStartupFile = ""
areaBuildFile = "Scripts\\Level_Build.lua"
recycleDirectory = "Recycle"
defaultArea = "Areas\\Level.lua"

fullscreen = false
editorMode = false
screenwidth = 800
screenheight = 600
windowCaption = "Vorpane demo"

godRaysEnabled = true
vSyncEnabled = true
bloomEnabled = true
eyeAdjustEnabled = true
