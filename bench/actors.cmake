vorpane_bench(actors_bench SOURCES actors_bench.cpp DEPS vorpane_world)
