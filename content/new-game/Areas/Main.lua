-- The game's one area, loaded at start-up because Config.lua names this file as "defaultArea":
-- its script, and the folders the area's scripts read back (CppGetAreaDirectory and the like).
extType = ""
file = "Scripts\\Main.lua"
tempFolder = "Temp"
homeFolder = "Areas\\Main"
chunksFolder = "Areas\\Main\\Chunks"
