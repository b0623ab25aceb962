# Random calls on a live game area (script_fuzz_test.cpp): a short run with a fixed seed in every
# configuration; tools/test.sh runs it longer with a fresh seed under the sanitizers. Its calls
# make tool windows, so it needs the display.
vorpane_lua_test(game_script_fuzz_test LUA ${CMAKE_CURRENT_SOURCE_DIR}/lua LABEL display
  SOURCES game_fixture.cpp script_fuzz_test.cpp DEPS vorpane_game)
