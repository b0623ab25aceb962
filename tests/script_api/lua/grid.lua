local snaps = {
  {0.3, 0.2, 0.5, 0},
  {0.2, 0.2, 0, 0},
  {1000, 1000, 399.5, 159.5},   -- the maximum corner is not a grid point
  {-1000, -1000, -400, -160},
  {0 / 0, 0 / 0, -400, -160},   -- NaN goes to the first column and row
}
for _, s in ipairs(snaps) do
  expect("snap " .. s[1] .. "," .. s[2], pack(CppGetClosestCellWorldCooridnates(s[1], s[2])),
         {s[3], s[4]})
end
expect("wrapper without envIndex", pack(GetClosestCellWorldCooridnates(0.3, 0.2)), {0.5, 0})
envIndex = 3
expect("wrapper with envIndex", pack(GetClosestCellWorldCooridnates(0.3, 0.2)), {0.5, 0})

expect("refused resolution", pack(CppSetGridRes(0, 10)), {})
expect("grid unchanged", pack(CppGetClosestCellWorldCooridnates(0.3, 0.2)), {0.5, 0})
CppSetGridBounds(0, 0, 10, 10)
CppSetGridRes(10, 10)
expect("unit cells", pack(CppGetClosestCellWorldCooridnates(2.5, 7.49)), {3, 7})
