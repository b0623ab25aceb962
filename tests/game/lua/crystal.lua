-- lib_CrystalCpp in a game area: the twelve common methods. Set by the test: envIndex, crystal,
-- myActor (an actor of another class).
local lib = lib_CrystalCpp

expect("SetPosition", pack(lib.CppSetPosition(envIndex, crystal, 1.5, -2)), {})
expect("SetRotation", pack(lib.CppSetRotation(envIndex, crystal, 0.25)), {})
expect("SetScale", pack(lib.CppSetScale(envIndex, crystal, 2, 3)), {})
expect("SetOffset", pack(lib.CppSetOffset(envIndex, crystal, -1, 0.5)), {})
for _, name in ipairs({"StaticUpdate", "Stabilize", "Initialize", "SyncProperties"}) do
  expect(name, pack(lib["Cpp" .. name](envIndex, crystal)), {})
end
expect("GetPosition", pack(lib.CppGetPosition(envIndex, crystal)), {7, 0})
expect("GetRotation", pack(lib.CppGetRotation(envIndex, crystal)), {1})
expect("GetScale", pack(lib.CppGetScale(envIndex, crystal)), {1, 1})
expect("GetOffset", pack(lib.CppGetOffset(envIndex, crystal)), {-60, 0})

expect("GetPosition on a test actor", pack(lib.CppGetPosition(envIndex, myActor)), {})
expect("SetRotation on a test actor", pack(lib.CppSetRotation(envIndex, myActor, 1)), {0})

local count = 0
for name in pairs(lib) do count = count + 1 end
expect("lib_CrystalCpp size", count, 12)
expect("declared", declared.CrystalCpp.tableName, "lib_CrystalCpp")
