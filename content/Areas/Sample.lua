-- The sample's one area: no area type, its own script, and its folders.
extType = ""
file = "Scripts\\Area_Sample.lua"
tempFolder = "Temp"
homeFolder = "Areas\\Sample"
chunksFolder = "Areas\\Sample\\Chunks"
