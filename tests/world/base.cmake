vorpane_test(world_base_test
  SOURCES extensions_test.cpp zorvel_listeners_test.cpp
  DEPS vorpane_world)
