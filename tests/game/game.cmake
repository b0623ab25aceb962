vorpane_test(game_test LABEL threads
  SOURCES game_fixture.cpp game_area_test.cpp actor_class_test.cpp actor_sweep_test.cpp
  DEPS vorpane_game)
target_compile_definitions(game_test PRIVATE
  VORPANE_GAME_LUA="${CMAKE_CURRENT_SOURCE_DIR}/lua")
