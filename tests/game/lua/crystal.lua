-- lib_CrystalCpp in a game area: the twelve common methods. Set by the test: envIndex, crystal,
-- myActor (an actor of another class).
dofile(gameLua .. "/expect.lua")
local lib = lib_CrystalCpp

expect("SetPosition", r(), lib.CppSetPosition(envIndex, crystal, 1.5, -2))
expect("SetRotation", r(), lib.CppSetRotation(envIndex, crystal, 0.25))
expect("SetScale", r(), lib.CppSetScale(envIndex, crystal, 2, 3))
expect("SetOffset", r(), lib.CppSetOffset(envIndex, crystal, -1, 0.5))
for _, name in ipairs({"StaticUpdate", "Stabilize", "Initialize", "SyncProperties"}) do
  expect(name, r(), lib["Cpp" .. name](envIndex, crystal))
end
expect("GetPosition", r(7, 0), lib.CppGetPosition(envIndex, crystal))
expect("GetRotation", r(1), lib.CppGetRotation(envIndex, crystal))
expect("GetScale", r(1, 1), lib.CppGetScale(envIndex, crystal))
expect("GetOffset", r(-60, 0), lib.CppGetOffset(envIndex, crystal))

expect("GetPosition on a test actor", r(), lib.CppGetPosition(envIndex, myActor))
expect("SetRotation on a test actor", r(0), lib.CppSetRotation(envIndex, myActor, 1))

local count = 0
for name in pairs(lib) do count = count + 1 end
expect("lib_CrystalCpp size", r(12), count)
expect("declared", r("lib_CrystalCpp"), declared.CrystalCpp.tableName)
