-- A callback of every kind fails once; the frame's other callbacks still run, the camera still
-- follows, and `lines` holds the line of each failure for the test to find in the reports. The
-- keys pressed in a frame go in `pressed` (the test's stand-in for the input driver).

local vp = require("vorpane")
lines = {}
local ran = {}
local function Fail(kind)
  lines[kind] = debug.getinfo(2, "l").currentline
  error(kind .. " boom", 2)
end

vp.bind("a", function() Fail("binding") end)
vp.bind("a", function() ran[#ran + 1] = "bound" end)
function vp.on_key_pressed(key)
  if key == "a" then Fail("key") end
  ran[#ran + 1] = "key " .. key
end
function vp.on_mouse_pressed() Fail("mouse") end
vp.every(0.1, function() Fail("timer") end)
vp.after(0.1, function() ran[#ran + 1] = "after" end)
vp.every(0.1, function() ran[#ran + 1] = "every" end)
local target = vp.entity{x = 3, y = 4, on_event = function(self, payload)
  if payload == 7 then Fail("event") end
  ran[#ran + 1] = "event " .. payload
end}
vp.camera.follow(target)

pressed = {vp.keys.code("a"), vp.keys.buttonCodes.left, vp.keys.code("b")}
expect("the frame runs to its end", pcall(vp.update, 0.1), true)
vp.pass_events(target.act, {7, target.ob, 8, target.ob})
expect("the other callbacks ran", table.concat(ran, ", "),
       "bound, key b, after, every, event 8")
expect("the camera followed", pack(CppGetCameraPosition(vp.env)), {3, 4})
vp.update(0.1)
expect("the failing timer keeps its period and the others theirs", table.concat(ran, ", "),
       "bound, key b, after, every, event 8, every")
