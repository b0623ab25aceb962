vorpane_lua_test(script_foliage_test SCRIPT_API LUA ${CMAKE_CURRENT_SOURCE_DIR}/lua
  SOURCES foliage_test.cpp DEPS vorpane_script_api)
