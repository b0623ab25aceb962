vorpane_lua_test(collision_library_test SCRIPT_API LUA ${CMAKE_CURRENT_SOURCE_DIR}/lua
  SOURCES collision_library_test.cpp
  DEPS vorpane_script_api)
