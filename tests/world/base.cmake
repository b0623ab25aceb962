vorpane_test(world_base_test
  SOURCES zorvel_test.cpp debug_queue_test.cpp extensions_test.cpp
  DEPS vorpane_world)
