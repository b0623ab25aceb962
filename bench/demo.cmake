vorpane_bench(demo_bench SOURCES demo_bench.cpp DEPS vorpane_app vorpane_game)
target_compile_definitions(demo_bench PRIVATE VORPANE_DEMO_DIR="${PROJECT_SOURCE_DIR}/demo")
