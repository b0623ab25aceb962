vorpane_test(area_environment_test
  SOURCES area_environment_test.cpp
  DEPS vorpane_script_api)
