vorpane_lua_test(script_nav_libraries_test SCRIPT_API LUA ${CMAKE_CURRENT_SOURCE_DIR}/lua
  SOURCES nav_libraries_test.cpp DEPS vorpane_script_api)
