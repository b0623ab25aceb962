-- After a vision update with the target in view.
expect("target seen", pack(CppGetListOfVisibleActorIdsAi(env, watchers, watcher, 0.5)),
       {{others, target}})
-- A wall between the two: its 2 x 2 outline casts the target wholly into shadow.
wall = CppCreateObject(env, others)
seen_body(others, wall, 10, 0, 2)
