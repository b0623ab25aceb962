vorpane_test(collision_library_test
  SOURCES collision_library_test.cpp script_api_fixture.cpp
  DEPS vorpane_script_api)
target_compile_definitions(collision_library_test PRIVATE
  VORPANE_SCRIPT_API_LUA="${CMAKE_CURRENT_SOURCE_DIR}/lua")
