vorpane_lua_test(script_physics_libraries_test SCRIPT_API LUA ${CMAKE_CURRENT_SOURCE_DIR}/lua
  SOURCES physics_libraries_test.cpp
  DEPS vorpane_script_api)
