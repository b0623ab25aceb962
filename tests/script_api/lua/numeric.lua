expect("compose", pack(CppComposeIntegers(3, 4)), {0})
-- The low bytes of the hash of 0 are 39, 217, 78 and of 1 are 182, 129, 134.
expect("colour of 0", pack(CppHashIntegerToColor(0)), {39 / 217, 1, 78 / 217})
expect("colour of 1", pack(CppHashIntegerToColor(1)), {1, 129 / 182, 134 / 182})
expect("colour is stable", pack(CppHashIntegerToColor(12345)), {CppHashIntegerToColor(12345)})
-- Integers pass through single precision on the way in.
expect("narrowed", pack(CppHashIntegerToColor(16777217)), {CppHashIntegerToColor(16777216)})
-- Unreadable input computes with the defaults instead of failing.
expect("no argument", pack(CppHashIntegerToColor()), {39 / 217, 1, 78 / 217})
if checked then
  expect("negative", pack(CppHashIntegerToColor(-1)), {39 / 217, 1, 78 / 217})
end

local pi = 3.1415927410125732
local cases = {
  -- centre x, y, radius, line start, line end, side, area beyond
  {0, 5, 1, 0, 0, 1, 0, 1, 0, "circle wholly left, right side"},
  {0, 5, 1, 0, 0, 1, 0, -1, pi, "circle wholly left, left side"},
  {0, 0, 1, -1, 0, 1, 0, 1, 1.5707963705062866, "line through the centre"},
  {0, 0, 0, -1, 0, 1, 0, 1, 0, "radius 0, right"},
  {0, 0, 0, -1, 0, 1, 0, -1, 0, "radius 0, left"},
}
for _, c in ipairs(cases) do
  expect(c[10], pack(CppGetCirclePortionOverLine(c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8])),
         {c[9]})
end
