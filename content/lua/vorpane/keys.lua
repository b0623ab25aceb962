-- Key names beside the virtual-key codes the flat input functions take. The names are the ones
-- the popular Lua 2D engine uses ("a", "1", "space", "return", "lshift", "kp5", "f1"), plus the
-- side-neutral "shift", "ctrl" and "alt"; mouse buttons have their own names ("left", "right",
-- "middle", "x1", "x2"), kept apart because "left" is also the arrow key.

local keys = {}

local codes = {
  backspace = 0x08, tab = 0x09, clear = 0x0C, ["return"] = 0x0D, shift = 0x10, ctrl = 0x11,
  alt = 0x12, pause = 0x13, capslock = 0x14, escape = 0x1B, space = 0x20, pageup = 0x21,
  pagedown = 0x22, ["end"] = 0x23, home = 0x24, left = 0x25, up = 0x26, right = 0x27,
  down = 0x28, select = 0x29, execute = 0x2B, printscreen = 0x2C, insert = 0x2D,
  delete = 0x2E, help = 0x2F, lgui = 0x5B, rgui = 0x5C, menu = 0x5D, sleep = 0x5F,
  ["kp*"] = 0x6A, ["kp+"] = 0x6B, ["kp,"] = 0x6C, ["kp-"] = 0x6D, ["kp."] = 0x6E,
  ["kp/"] = 0x6F, numlock = 0x90, scrolllock = 0x91, lshift = 0xA0, rshift = 0xA1,
  lctrl = 0xA2, rctrl = 0xA3, lalt = 0xA4, ralt = 0xA5, mute = 0xAD, volumedown = 0xAE,
  volumeup = 0xAF, [";"] = 0xBA, ["="] = 0xBB, [","] = 0xBC, ["-"] = 0xBD, ["."] = 0xBE,
  ["/"] = 0xBF, ["`"] = 0xC0, ["["] = 0xDB, ["\\"] = 0xDC, ["]"] = 0xDD, ["'"] = 0xDE,
}
for i = 0, 25 do codes[string.char(97 + i)] = 0x41 + i end
for i = 0, 9 do
  codes[tostring(i)] = 0x30 + i
  codes["kp" .. i] = 0x60 + i
end
for i = 1, 24 do codes["f" .. i] = 0x6F + i end

local names = {}
for name, code in pairs(codes) do names[code] = name end
-- Other names of the same code, which the reverse table must not pick.
codes.enter, codes.kpenter, codes.application = 0x0D, 0x0D, 0x5D

local buttonCodes = {left = 0x01, right = 0x02, middle = 0x04, x1 = 0x05, x2 = 0x06}
local buttonNames = {}
for name, code in pairs(buttonCodes) do buttonNames[code] = name end

keys.codes, keys.names = codes, names
keys.buttonCodes, keys.buttonNames = buttonCodes, buttonNames

-- The code of a key name, or the code itself when given a number; nil for an unknown name.
function keys.code(key)
  if type(key) == "number" then return key end
  return codes[key]
end

-- The name of a key code, or nil when the code has none.
function keys.name(code) return names[code] end

return keys
