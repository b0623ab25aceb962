-- lib_MyActorC in a game area. Set by the test: envIndex, myActor and crystal (actor indices of
-- a test actor and a crystal), gone (a released actor), checked (the readers check types).
local lib = lib_MyActorC
local f32_01 = 0.010000000707805157  -- 0.1 * 0.1 in 32-bit floats

-- The own methods: four in two out, one in one out, two in one out.
expect("Dot", pack(lib.CppDot(envIndex, myActor, 1, 2, 3, 4)), {11, 11})
expect("Dot in floats", pack(lib.CppDot(envIndex, myActor, 0.1, 0, 0.1, 0)), {f32_01, f32_01})
expect("TestFunc rounds to a float", pack(lib.CppTestFunc(envIndex, myActor, 16777216)), {16777216})
expect("TestFunc", pack(lib.CppTestFunc(envIndex, myActor, 1.5)), {2.5})
expect("TestFunc2", pack(lib.CppTestFunc2(envIndex, myActor, 2, -2)), {0})

-- The setters are accepted and change nothing the getters answer.
expect("SetPosition", pack(lib.CppSetPosition(envIndex, myActor, 100, 200)), {})
expect("SetRotation", pack(lib.CppSetRotation(envIndex, myActor, 3)), {})
expect("SetScale", pack(lib.CppSetScale(envIndex, myActor, 5, 5)), {})
expect("SetOffset", pack(lib.CppSetOffset(envIndex, myActor, 9, 9)), {})
for _, name in ipairs({"StaticUpdate", "Stabilize", "Initialize", "SyncProperties"}) do
  expect(name, pack(lib["Cpp" .. name](envIndex, myActor)), {})
end
expect("GetPosition", pack(lib.CppGetPosition(envIndex, myActor)), {7, 0})
expect("GetRotation", pack(lib.CppGetRotation(envIndex, myActor)), {1})
expect("GetScale", pack(lib.CppGetScale(envIndex, myActor)), {1, 1})
expect("GetOffset", pack(lib.CppGetOffset(envIndex, myActor)), {-60, 0})

-- Refused by the typed look-up: methods with results give nothing, the others the number 0.
for _, actor in ipairs({crystal, gone, 999, -1}) do
  local at = " on actor " .. actor
  expect("Dot" .. at, pack(lib.CppDot(envIndex, actor, 1, 2, 3, 4)), {})
  expect("GetPosition" .. at, pack(lib.CppGetPosition(envIndex, actor)), {})
  expect("SetPosition" .. at, pack(lib.CppSetPosition(envIndex, actor, 1, 2)), {0})
  expect("Initialize" .. at, pack(lib.CppInitialize(envIndex, actor)), {0})
end
expect("Dot in no area", pack(lib.CppDot(49, myActor, 1, 2, 3, 4)), {})
if checked then
  expect("TestFunc with text", pack(lib.CppTestFunc(envIndex, myActor, "x")), {})
  expect("SetScale with a table", pack(lib.CppSetScale(envIndex, myActor, {}, 1)), {0})
end
expect("TestFunc2 without arguments", pack(lib.CppTestFunc2()), {})

-- What the scripts' class generator received.
local d = declared.MyActorC
expect("table name and last argument", pack(d.tableName, d.extra), {"lib_MyActorC", ""})
expect("Dot types", pack(table.unpack(d.arguments.Dot)), {"number", "number", "number", "number"})
expect("TestFunc types", pack(table.unpack(d.arguments.TestFunc)), {"number"})
expect("TestFunc2 types", pack(table.unpack(d.arguments.TestFunc2)), {"number", "number"})
expect("SetPosition types", pack(table.unpack(d.arguments.SetPosition)), {"number", "number"})
expect("SetRotation types", pack(table.unpack(d.arguments.SetRotation)), {"number"})
expect("GetPosition types", #d.arguments.GetPosition, 0)
local r = d.results
expect("result counts", pack(r.Dot, r.TestFunc, r.TestFunc2, r.GetPosition, r.GetRotation,
                             r.GetScale, r.GetOffset, r.SetPosition, r.Initialize),
       {2, 1, 1, 2, 1, 2, 2, 0, 0})
local count = 0
for name in pairs(lib) do count = count + 1 end
expect("lib_MyActorC size", count, 15)
