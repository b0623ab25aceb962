-- AI vision in area `env`: a watcher at the origin looking along +x, a target ahead of it. The
-- watcher's own occluder shares the cone's group, so the cone never gathers it.
local watchers = CppCreateActor(env, "")
watcher = CppCreateObject(env, watchers)
others = CppCreateActor(env, "")
local padding = CppCreateObject(env, others)
target = CppCreateObject(env, others)

-- An agent with a visual occluder: a query circle, and a box outline when `box` is given.
function seen_body(actor, object, x, y, box)
  expect("agent", pack(CppCreateAgentZorvel(env, actor, object)), {})
  expect("occluder", pack(CppEnableAgentVisualOcclusion(env, actor, object)), {})
  if box then
    expect("outline", pack(CppAddBoxToAiVisOcc(env, actor, object, 0, 0, box, box)), {})
  end
  expect("query circle", pack(CppSetAiOccQueryGeometryToCircle(env, actor, object, 1)), {})
  expect("placed", pack(CppSetPositionAi(env, actor, object, x, y)), {})
  expect("synced", pack(CppAgentZorvelSync(env, actor, object)), {})
end

seen_body(watchers, watcher, 0, 0)
expect("second agent refused", pack(CppCreateAgentZorvel(env, watchers, watcher)), {0})
expect("no cone yet", pack(CppSetVisionRangeAi(env, watchers, watcher, 30)), {0})
expect("no cone sees nothing", pack(CppGetListOfVisibleActorIdsAi(env, watchers, watcher, 0.5)), {{}})
expect("cone", pack(CppEnableAgentVision(env, watchers, watcher)), {})
expect("range", pack(CppSetVisionRangeAi(env, watchers, watcher, 30)), {})
expect("arc", pack(CppSetVisionArcRangeAi(env, watchers, watcher, 0.6)), {})
expect("angle", pack(CppSetVisionAngleAi(env, watchers, watcher, 0)), {})
expect("cone group", pack(CppSetVisionGroup(env, watchers, watcher, 7)), {})
expect("own occluder group", pack(CppSetGroupAiVisOcc(env, watchers, watcher, 7)), {})
expect("cone placed by sync", pack(CppAgentZorvelSync(env, watchers, watcher)), {})

seen_body(others, target, 16, 0)
expect("nothing seen before the first vision update",
       pack(CppGetListOfVisibleActorIdsAi(env, watchers, watcher, 0.5)), {{}})
