vorpane_lua_test(script_scene_libraries_test SCRIPT_API LUA ${CMAKE_CURRENT_SOURCE_DIR}/lua
  SOURCES scene_libraries_test.cpp DEPS vorpane_script_api)
