vorpane_bench(particles_bench SOURCES particles_bench.cpp DEPS vorpane_scene)
