vorpane_test(physics_collision_test
  SOURCES collision_space_test.cpp collision_shape_test.cpp
  DEPS vorpane_physics)
