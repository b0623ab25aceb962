-- An area of no native type with a ground navigation map of its own, built from the
-- occluders the area's script places before OnLoad ends.
extType = ""
groundNavMap = "ground"
file = "Scripts\\Follow.lua"
tempFolder = "Temp"
homeFolder = "Areas\\Follow"
chunksFolder = "Areas\\Follow\\Chunks"
