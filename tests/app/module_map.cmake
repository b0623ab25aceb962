# The vorpane module's map helper run by the executable on a small map the test writes.
vorpane_test(app_module_map_test LABEL gpu
  SOURCES module_map_test.cpp
  DEPS app_engine_process vorpane_foundation)
target_compile_definitions(app_module_map_test PRIVATE
  VORPANE_MODULE_TEST_LUA="${CMAKE_CURRENT_SOURCE_DIR}/lua"
  VORPANE_DEMO_MEDIA="${PROJECT_SOURCE_DIR}/demo/Media")
