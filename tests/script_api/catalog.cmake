vorpane_lua_test(script_catalog_test SCRIPT_API LUA ${CMAKE_CURRENT_SOURCE_DIR}/lua
  SOURCES catalog_test.cpp DEPS vorpane_script_api)
