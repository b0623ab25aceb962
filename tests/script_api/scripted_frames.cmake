# Scripts driving an area that runs its workers, seen through real frame steps.
vorpane_lua_test(script_frames_test SCRIPT_API LUA ${CMAKE_CURRENT_SOURCE_DIR}/lua
  SOURCES scripted_frames_test.cpp DEPS vorpane_script_api)
