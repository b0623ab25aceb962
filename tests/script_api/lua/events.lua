-- Event components: three objects of one actor, two near the origin and one far away; the
-- second blocks tag 3. Events go out now and arrive in the next script phase.
eventActor = CppCreateActor(env, "")
sender = CppCreateObject(env, eventActor)
near = CppCreateObject(env, eventActor)
far = CppCreateObject(env, eventActor)
expect("create", pack(CppCreateEventZorvel(env, eventActor, sender, 0, 0, 10)), {})
expect("create twice", pack(CppCreateEventZorvel(env, eventActor, sender, 0, 0, 10)), {0})
CppCreateEventZorvel(env, eventActor, near, 5, 0, 10)
CppCreateEventZorvel(env, eventActor, far, 100, 0, 1)
expect("block a tag", pack(CppAddFilterTagToEvent(env, eventActor, near, 3)), {})
expect("debug draw", pack(CppSetEventDebugDraw(env, eventActor, near, true)), {})
expect("debug draw read", CppGetEventDebugDraw(env, eventActor, near), true)
expect("no event component", pack(CppGetEventDebugDraw(env, eventActor, CppCreateObject(env, eventActor))), {})

expect("push", pack(CppPushEventToEventZorvel(env, eventActor, sender, 7, -1, 0)), {})
CppPushEventToEventZorvel(env, eventActor, sender, 8, -1, 3)

-- What the script phase hands to the actors' scripts: (payload, object index) pairs.
received = {}
function PassRecievedEventToActor(actor, list)
  for i = 1, #list, 2 do received[#received + 1] = list[i] .. "@" .. list[i + 1] end
end
