-- After a vision update with the wall in place: the wall is seen, the target no longer.
expect("only the wall", pack(CppGetListOfVisibleActorIdsAi(env, watchers, watcher, 0.5)),
       {{others, wall}})
expect("a fully shaded target passes a threshold of 1", 
       #CppGetListOfVisibleActorIdsAi(env, watchers, watcher, 1), 4)
