-- Numbers that are no place at all, given to every row that takes numbers, on live components.
-- Nothing may raise; the test then rebuilds the ground map and runs frames over what is left.
local a = CppCreateActor(env, "")
local o = CppCreateObject(env, a)
CppCreateNavOccZorvel(env, a, o)
CppCreateNavZoneZorvel(env, a, o)
CppCreateNavAgentZorvel(env, a, o, "ground")
CppCreateAgentZorvel(env, a, o)
CppEnableAgentVision(env, a, o)
CppEnableAgentVisualOcclusion(env, a, o)
CppNavOccAddBox(env, a, o, 1, 1)
CppNavOccEnable(env, a, o)
CppNavZoneAddBox(env, a, o, 1, 1)
CppNavZoneEnable(env, a, o)

local rows = {
  {"CppSetNavOccPosition", 2}, {"CppSetNavOccRotation", 1}, {"CppSetNavOccScale", 2},
  {"CppNavOccAddBox", 2}, {"CppNavOccAddTriangle", 6},
  {"CppSetNavZonePosition", 2}, {"CppSetNavZoneScale", 2}, {"CppNavZoneAddBox", 2},
  {"CppNavAgentZoneQuery", 2},
  {"CppSetPositionAi", 2}, {"CppAddBoxToAiVisOcc", 4}, {"CppAddBoxToAiVisOccShapeMinMax", 4},
  {"CppAddTriangleToAiVisOcc", 6}, {"CppSetAiVisOccPosition", 2}, {"CppSetAiVisOccRotation", 1},
  {"CppSetAiVisOccScale", 2}, {"CppSetAiOccQueryGeometryToCircle", 1},
  {"CppSetVisionRangeAi", 1}, {"CppSetVisionArcRangeAi", 1}, {"CppSetVisionAngleAi", 1},
  {"CppSetVisionPosition", 3},
}
paths = {}
for _, bad in ipairs({0/0, 1/0, -1/0, 1e30}) do
  for _, row in ipairs(rows) do
    local args = {env, a, o}
    for i = 1, row[2] do args[#args + 1] = bad end
    local ok, err = pcall(_G[row[1]], table.unpack(args))
    expect(row[1] .. " with " .. tostring(bad) .. " raised", ok, true)
  end
  CppAgentZorvelSync(env, a, o)
  CppGetListOfVisibleActorIdsAi(env, a, o, bad)
  paths[#paths + 1] = CppPushNavRequest(env, a, o, 0, 0, 5, 0)
  local p = paths[#paths]
  if type(p) == "userdata" then CppGetNavPathPosAtTime(p, bad) end
end
