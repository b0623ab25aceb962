vorpane_bench(bench_search SOURCES search_bench.cpp DEPS vorpane_foundation)
