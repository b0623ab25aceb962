vorpane_test(world_area_test LABEL threads
  SOURCES area_world_test.cpp
  DEPS vorpane_world)
