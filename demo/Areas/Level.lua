-- The demo's one area, of the game's area type.
extType = "WobrinWorldC"
file = "Scripts\\Area_Level.lua"
tempFolder = "Temp"
homeFolder = "Areas\\Level"
chunksFolder = "Areas\\Level\\Chunks"
