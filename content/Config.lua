-- Start-up settings of the sample project; the engine reads this file from its working folder.
workspace = "."
defaultProj = "Sample"
guiStartupFile = "Scripts\\Gui_Startup.lua"
areaBuildFile = "Scripts\\src\\Domain\\Area_Build.lua"
recycleDirectory = "Recycle"
defaultArea = "Areas\\Sample.lua"

fullscreen = false
editorMode = false
screenwidth = 800
screenheight = 600
windowCaption = "Vorpane sample"

godRaysEnabled = false
vSyncEnabled = true
bloomEnabled = false
eyeAdjustEnabled = false
