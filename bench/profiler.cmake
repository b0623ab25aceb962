vorpane_bench(profiler_bench SOURCES profiler_bench.cpp DEPS vorpane_app vorpane_game)
target_compile_definitions(profiler_bench PRIVATE VORPANE_DEMO_DIR="${PROJECT_SOURCE_DIR}/demo")
