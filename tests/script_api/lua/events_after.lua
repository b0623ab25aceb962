-- After one routing: what arrived, and where the components are.
expect_set("received", received, {"7@" .. near, "8@" .. far, "7@" .. far})
local actors, objects = CppProxyQueryEventZorvels(env, eventActor, sender, 0, 0, 6)
expect_set("near the origin", objects, {sender, near})
expect_set("their actors", actors, {eventActor, eventActor})
expect("nothing there", pack(CppProxyQueryEventZorvels(env, eventActor, sender, 50, 50, 1)), {{}, {}})
CppSetRadiusEvent(env, eventActor, far, 60)
expect("move", pack(CppSetEventObjectPosition(env, eventActor, far, 0, 50)), {})
