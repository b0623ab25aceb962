vorpane_test(world_events_test
  SOURCES event_space_test.cpp zorvel_listeners_test.cpp
  DEPS vorpane_world)
