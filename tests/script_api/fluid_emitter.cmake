# The fluid emitter library driven from Lua in a live area, with the particles it lets go.
vorpane_lua_test(script_fluid_emitter_test SCRIPT_API LUA ${CMAKE_CURRENT_SOURCE_DIR}/lua
  SOURCES fluid_emitter_test.cpp DEPS vorpane_script_api)
