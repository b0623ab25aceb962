# What an area's listener hears from sounds placed by scripts, read from the output device.
vorpane_lua_test(script_hearing_test SCRIPT_API LUA ${CMAKE_CURRENT_SOURCE_DIR}/lua LABEL audio
  SOURCES hearing_test.cpp DEPS vorpane_script_api)
