-- A small level built by script in area `env`: a floor with its top at y = 0 from x = 0 to 4, a
-- platform of the same height from x = 8 to 12 that only a jump reaches, and a wall far to the
-- right whose top no walk or jump reaches. Then an agent asks for paths; the test runs frames.
local level = CppCreateActor(env, "")

local function occluder(left, bottom, right, top)
  local o = CppCreateObject(env, level)
  expect("occluder made", pack(CppCreateNavOccZorvel(env, level, o)), {})
  expect("box", pack(CppNavOccAddBox(env, level, o, right - left, top - bottom)), {})
  expect("placed", pack(CppSetNavOccPosition(env, level, o, (left + right) / 2, (bottom + top) / 2)), {})
  expect("enabled", pack(CppNavOccEnable(env, level, o)), {})
  return o
end

occluder(-0.1, -1, 4.1, 0)
occluder(7.9, -1, 12.1, 0)
wall = occluder(29.9, -1, 31.1, 10)
-- Shapes count only from the next remap.
CppRemapGroundSpaceHACK(env)

-- A zone around the platform, known to queries as 3.
zone = CppCreateObject(env, level)
expect("zone made", pack(CppCreateNavZoneZorvel(env, level, zone)), {})
expect("second zone refused", pack(CppCreateNavZoneZorvel(env, level, zone)), {0})
CppNavZoneAddBox(env, level, zone, 4, 4)
CppSetNavZonePosition(env, level, zone, 10, 1)
CppNavZoneSetId(env, level, zone, 3)
CppNavZoneEnable(env, level, zone)

walker = CppCreateActor(env, "")
body = CppCreateObject(env, walker)
expect("agent made", pack(CppCreateNavAgentZorvel(env, walker, body, "ground")), {})
expect("second agent refused", pack(CppCreateNavAgentZorvel(env, walker, body, "ground")), {0})
bare = CppCreateObject(env, walker)
expect("unknown map refused", pack(CppCreateNavAgentZorvel(env, walker, bare, "air")), {0})
expect("no agent was stored", pack(CppPushNavRequest(env, walker, bare, 0, 0, 1, 0)), {0})

jump = CppPushNavRequest(env, walker, body, 0, 0, 12, 0)
unreachable = CppPushNavRequest(env, walker, body, 0, 0, 30.5, 10)
expect("a path handle", type(jump), "userdata")
expect("no request to a point that is none", pack(CppPushNavRequest(env, walker, body, 0, 0, 0/0, 0)), {0})
expect("no request to a point not read", pack(CppPushNavRequest(env, walker, body, 0, 0, 12, "up")), {0})
expect("not processed in the frame of the request", pack(CppGetNavPathIsProcessed(jump)), {false})
expect("nothing found yet", pack(CppGetNavPathFound(jump)), {false})

local ids, depths = CppNavAgentZoneQuery(env, walker, body, 10, 1)
expect("zone at its centre", pack(table.unpack(ids)), {3})
expect("depth is positive inside", depths[1] > 0, true)
expect("no zone on the floor", pack(CppNavAgentZoneQuery(env, walker, body, 0, 0)), {{}, {}})
