vorpane_lua_test(script_sound_test SCRIPT_API LUA ${CMAKE_CURRENT_SOURCE_DIR}/lua LABEL audio
  SOURCES sound_libraries_test.cpp DEPS vorpane_script_api)
