# Random calls on a live game area (script_fuzz_test.cpp): a short run with a fixed seed in every
# configuration; tools/test.sh runs it longer with a fresh seed under the sanitizers.
vorpane_lua_test(game_script_fuzz_test LUA ${CMAKE_CURRENT_SOURCE_DIR}/lua LABEL threads
  SOURCES game_fixture.cpp script_fuzz_test.cpp DEPS vorpane_game)
