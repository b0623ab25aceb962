vorpane_lua_test(game_classes_test LUA ${CMAKE_CURRENT_SOURCE_DIR}/lua LABEL threads
  SOURCES game_fixture.cpp hunter_test.cpp sky_test.cpp torch_test.cpp swarm_test.cpp wobrin_test.cpp
  DEPS vorpane_game)
