vorpane_test(world_model_test
  SOURCES actor_life_test.cpp actor_set_test.cpp object_test.cpp
  DEPS vorpane_world)
