vorpane_lua_test(game_nav_map_test LUA ${CMAKE_CURRENT_SOURCE_DIR}/lua LABEL threads
  SOURCES game_fixture.cpp nav_map_test.cpp
  DEPS vorpane_game)
