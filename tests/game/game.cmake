vorpane_lua_test(game_test LUA ${CMAKE_CURRENT_SOURCE_DIR}/lua LABEL threads
  SOURCES game_fixture.cpp game_area_test.cpp actor_class_test.cpp actor_sweep_test.cpp
  DEPS vorpane_game)
