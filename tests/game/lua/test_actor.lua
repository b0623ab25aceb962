-- lib_MyActorC in a game area. Set by the test: envIndex, myActor and crystal (actor indices of
-- a test actor and a crystal), gone (a released actor), checked (the readers check types).
dofile(gameLua .. "/expect.lua")
local lib = lib_MyActorC
local f32_01 = 0.010000000707805157  -- 0.1 * 0.1 in 32-bit floats

-- The own methods: four in two out, one in one out, two in one out.
expect("Dot", r(11, 11), lib.CppDot(envIndex, myActor, 1, 2, 3, 4))
expect("Dot in floats", r(f32_01, f32_01), lib.CppDot(envIndex, myActor, 0.1, 0, 0.1, 0))
expect("TestFunc rounds to a float", r(16777216), lib.CppTestFunc(envIndex, myActor, 16777216))
expect("TestFunc", r(2.5), lib.CppTestFunc(envIndex, myActor, 1.5))
expect("TestFunc2", r(0), lib.CppTestFunc2(envIndex, myActor, 2, -2))

-- The setters are accepted and change nothing the getters answer.
expect("SetPosition", r(), lib.CppSetPosition(envIndex, myActor, 100, 200))
expect("SetRotation", r(), lib.CppSetRotation(envIndex, myActor, 3))
expect("SetScale", r(), lib.CppSetScale(envIndex, myActor, 5, 5))
expect("SetOffset", r(), lib.CppSetOffset(envIndex, myActor, 9, 9))
for _, name in ipairs({"StaticUpdate", "Stabilize", "Initialize", "SyncProperties"}) do
  expect(name, r(), lib["Cpp" .. name](envIndex, myActor))
end
expect("GetPosition", r(7, 0), lib.CppGetPosition(envIndex, myActor))
expect("GetRotation", r(1), lib.CppGetRotation(envIndex, myActor))
expect("GetScale", r(1, 1), lib.CppGetScale(envIndex, myActor))
expect("GetOffset", r(-60, 0), lib.CppGetOffset(envIndex, myActor))

-- Refused by the typed look-up: results methods give nothing, the others the number 0.
for _, actor in ipairs({crystal, gone, 999, -1}) do
  local at = " on actor " .. actor
  expect("Dot" .. at, r(), lib.CppDot(envIndex, actor, 1, 2, 3, 4))
  expect("GetPosition" .. at, r(), lib.CppGetPosition(envIndex, actor))
  expect("SetPosition" .. at, r(0), lib.CppSetPosition(envIndex, actor, 1, 2))
  expect("Initialize" .. at, r(0), lib.CppInitialize(envIndex, actor))
end
expect("Dot in no area", r(), lib.CppDot(49, myActor, 1, 2, 3, 4))
if checked then
  expect("TestFunc with text", r(), lib.CppTestFunc(envIndex, myActor, "x"))
  expect("SetScale with a table", r(0), lib.CppSetScale(envIndex, myActor, {}, 1))
end
expect("TestFunc2 without arguments", r(), lib.CppTestFunc2())

-- What the scripts' class generator received.
local d = declared.MyActorC
expect("table name", r("lib_MyActorC", ""), d.tableName, d.extra)
expectList("Dot types", {"number", "number", "number", "number"}, d.arguments.Dot)
expectList("TestFunc types", {"number"}, d.arguments.TestFunc)
expectList("TestFunc2 types", {"number", "number"}, d.arguments.TestFunc2)
expectList("SetPosition types", {"number", "number"}, d.arguments.SetPosition)
expectList("SetRotation types", {"number"}, d.arguments.SetRotation)
expectList("GetPosition types", {}, d.arguments.GetPosition)
expect("result counts", r(2, 1, 1, 2, 1, 2, 2, 0, 0),
       d.results.Dot, d.results.TestFunc, d.results.TestFunc2, d.results.GetPosition,
       d.results.GetRotation, d.results.GetScale, d.results.GetOffset, d.results.SetPosition,
       d.results.Initialize)
local count = 0
for name in pairs(lib) do count = count + 1 end
expect("lib_MyActorC size", r(15), count)
