vorpane_bench(caches_bench SOURCES caches_bench.cpp DEPS vorpane_foundation)
