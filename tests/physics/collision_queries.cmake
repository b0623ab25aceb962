vorpane_test(physics_collision_query_test
  SOURCES collision_query_test.cpp collision_constraint_test.cpp projectile_test.cpp
  DEPS vorpane_physics)
