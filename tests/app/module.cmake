# The vorpane Lua module run by the executable: Lua test scripts stand in for the sample area's
# script; the input test types on the X server.
vorpane_test(app_module_test LABEL gpu
  SOURCES module_test.cpp
  DEPS app_engine_process vorpane_foundation)
target_compile_definitions(app_module_test PRIVATE
  VORPANE_MODULE_TEST_LUA="${CMAKE_CURRENT_SOURCE_DIR}/lua"
  VORPANE_DEMO_MEDIA="${PROJECT_SOURCE_DIR}/demo/Media")

find_package(X11 REQUIRED)
vorpane_test(app_module_input_test LABEL display
  SOURCES module_input_test.cpp
  DEPS app_engine_process vorpane_foundation X11::X11 X11::Xtst)
target_compile_definitions(app_module_input_test PRIVATE
  VORPANE_MODULE_TEST_LUA="${CMAKE_CURRENT_SOURCE_DIR}/lua")
# It moves the X server's keyboard focus, which tests running beside it must not see.
set(serial ${CMAKE_CURRENT_BINARY_DIR}/app_module_input_test_serial.cmake)
file(WRITE ${serial} "if(app_module_input_test_TESTS)\n  set_tests_properties(\${app_module_input_test_TESTS} PROPERTIES RUN_SERIAL TRUE)\nendif()\n")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${serial})
