-- Config.lua's guiStartupFile, run in editor mode (editorMode = true) in the first area before
-- its build file and its own script: envIndex is not set yet, and the world is empty. Tool
-- windows are separate windows of the desktop; sizes and places are in screen pixels.
CreateWindow("Tools", "Crate tools", 700, 100, 220, 90)
-- A label and a text box: "Size" then the box; return in the box queues "OnSize".
CreateLabelTextBoxPair("Tools", "size", "Size", 10, 10, 50, 120, 24, "OnSize")
SetComponentText("Tools", "size", "3")
-- A click on the button queues "OnGrow".
CreateButton("Tools", "grow", "Grow", 10, 44, 100, 30, "OnGrow")
