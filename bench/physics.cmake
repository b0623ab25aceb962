vorpane_bench(physics_scenes SOURCES physics_scenes.cpp DEPS vorpane_rigid)
