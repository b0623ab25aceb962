vorpane_test(ai_space_test
  SOURCES ai_space_test.cpp
  DEPS vorpane_navigation)
