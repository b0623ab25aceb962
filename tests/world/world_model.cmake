vorpane_test(world_model_test LABEL threads
  SOURCES world_model_test.cpp
  DEPS vorpane_world_model)
