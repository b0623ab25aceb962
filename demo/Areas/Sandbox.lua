-- The second demo level: a side-view level drawn in the Tiled editor (its sticker-knight sandbox,
-- from Debian's `tiled` examples), of the game's area type.
extType = "WobrinWorldC"
file = "Scripts\\Area_Sandbox.lua"
tempFolder = "Temp"
homeFolder = "Areas\\Sandbox"
chunksFolder = "Areas\\Sandbox\\Chunks"
