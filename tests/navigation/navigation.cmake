vorpane_test(navigation_test
  SOURCES ground_build_test.cpp path_test.cpp space_test.cpp walk_test.cpp
  DEPS vorpane_navigation)
