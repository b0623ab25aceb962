vorpane_lua_test(game_catalog_test LUA ${CMAKE_CURRENT_SOURCE_DIR}/lua LABEL threads
  SOURCES game_fixture.cpp lib_catalog_test.cpp DEPS vorpane_game)
