vorpane_bench(game_bench SOURCES game_bench.cpp DEPS vorpane_game)
